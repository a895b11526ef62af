// Adaptive Huffman code for the 269 symbols (256 literals, 13 match
// lengths). Nodes are kept in one array ordered by frequency (the sibling
// property); counting a symbol raises the frequencies on its path and, where
// a node outgrows its neighbours, swaps it with the last node of lower
// frequency. When the root reaches FREQ_LIMIT every leaf frequency is halved
// and the tree is rebuilt.
//
// Encoder and decoder run the same updates, so the tree is never sent. Every
// tie rule here (where a node moves to, where a rebuilt node is inserted,
// when halving happens) is part of the stream format.
#pragma once

#include <bit>
#include <cstdint>

#include "engine/bit_io.h"
#include "engine/constants.h"

namespace quarn::engine {

// The levels nearest the root, which model_update passes over without a
// branch per level. Code lengths vary from symbol to symbol, so a loop over
// them ends where the processor cannot guess; over a fixed number of levels
// it can.
inline constexpr unsigned MODEL_PATH_HEAD = 7;

// What a decoder's path names at head level j when the code is shorter than
// that: a count of its own behind the tree's frequencies, followed by a
// 0xFFFF that keeps it from ever asking for a move. Raising it costs the
// same as raising a real node; each level has its own, so that the raises
// of one update do not wait on each other as they would on one shared count.
// Between two halvings fewer than FREQ_LIMIT updates happen, and the counts
// start again from zero at each.
inline constexpr uint16_t path_filler(unsigned level) {
  return static_cast<uint16_t>(NODE_COUNT + 1 + 2 * level);
}

struct SymbolModel {
  // Frequency per node, non-decreasing; [NODE_COUNT] is a 0xFFFF sentinel,
  // then the path fillers' counts, each with a 0xFFFF above it.
  uint16_t node_freq[NODE_COUNT + 1 + 2 * MODEL_PATH_HEAD];
  uint16_t node_child[NODE_COUNT];                  // first (even) child; NODE_COUNT + s for leaf s
  uint16_t node_parent[NODE_COUNT + SYMBOL_COUNT];  // parent per node (root: 0), then the
                                                    // node of each symbol's leaf
};

// Longest code: no leaf lies deeper than 21 levels, since a leaf at depth d
// needs a root frequency of at least the (d + 2)-th Fibonacci number.
inline constexpr unsigned SYMBOL_CODE_MAX_BITS = 21;

// Told of every change to the tree's shape, so that a structure derived from
// it (the decoder's table) can follow: `swapped(p, q)` after the subtrees at
// p and q have traded places, `rebuilt()` after a halving. The encoder needs
// neither and passes this one, which costs nothing.
struct NoTreeWatch {
  void swapped(uint16_t, uint16_t) {}
  void rebuilt() {}
};

void model_init(SymbolModel& m);
// Counts one occurrence of the symbol, halving first when the root is full.
void model_update(SymbolModel& m, uint16_t symbol);
// Halves every leaf frequency and rebuilds the internal nodes.
void model_rescale(SymbolModel& m);

// Writes the symbol's current code (1 to 21 bits), then counts it.
void encode_symbol(SymbolModel& m, BitWriter& w, uint16_t symbol);
// Reads one code, counts its symbol and returns it (0 to 268).
uint16_t decode_symbol(SymbolModel& m, BitReader& r);

// Points the children of the node at `node` back to it.
inline void adopt_children(SymbolModel& m, unsigned node) {
  const unsigned child = m.node_child[node];
  m.node_parent[child] = static_cast<uint16_t>(node);
  if (child < NODE_COUNT) m.node_parent[child + 1] = static_cast<uint16_t>(node);
}

// Nodes a swap's scan tests at once.
inline constexpr unsigned SCAN_STRIDE = 8;

// The update as the format defines it, from node p up to the root: each
// node gains one, and one that now outweighs the node after it trades
// places with the last node of lower frequency before the walk goes on.
template <typename TreeWatch>
void model_update_walk(SymbolModel& m, unsigned p, TreeWatch& watch) {
  do {
    const auto f = static_cast<uint16_t>(m.node_freq[p] + 1);
    m.node_freq[p] = f;
    if (m.node_freq[p + 1] < f) {
      // Move past every node of lower frequency, never past an equal one.
      // The frequencies after p are in order, so those below f come first
      // and counting them finds the place; eight at a time, without a
      // branch per node, where eight lie below the sentinel.
      unsigned q = p + 1;
      while (q + SCAN_STRIDE < NODE_COUNT) {
        unsigned below = 0;
#pragma GCC unroll 8
        for (unsigned k = 1; k <= SCAN_STRIDE; ++k) below += m.node_freq[q + k] < f;
        q += below;
        if (below < SCAN_STRIDE) break;
      }
      while (m.node_freq[q + 1] < f) ++q;
      m.node_freq[p] = m.node_freq[q];
      m.node_freq[q] = f;
      const uint16_t a = m.node_child[p];
      m.node_child[p] = m.node_child[q];
      m.node_child[q] = a;
      adopt_children(m, q);
      adopt_children(m, p);
      watch.swapped(static_cast<uint16_t>(p), static_cast<uint16_t>(q));
      p = q;
    }
    p = m.node_parent[p];
  } while (p != 0);
}

// The same update for a symbol whose path the caller has just followed, as
// the decoder has from its table: `path[j]` is the node at depth j + 1,
// `path[depth - 1]` the symbol's leaf, and each entry j from `depth` up to
// MODEL_PATH_HEAD holds path_filler(j).
//
// The walk up is a chain of dependent loads; with the path in hand the
// levels are independent up to the first node that moves, which few symbols
// meet. Below that node each level only gains one: its test reads its own
// frequency and the next node's, and neither has been touched by the levels
// below, all of which lie at lower indices. So the levels deeper than
// MODEL_PATH_HEAD go first, one at a time, then the tests of the head are
// made all at once and, where none asks for a move, the head gains one
// together, the root last. The fillers' tests come out false, and what
// they gain counts nothing.
template <typename TreeWatch>
void model_update(SymbolModel& m, uint16_t symbol, const uint16_t* path, unsigned depth,
                  TreeWatch& watch) {
  const uint16_t root = m.node_freq[ROOT_NODE];
  if (root == FREQ_LIMIT) {
    model_rescale(m);
    watch.rebuilt();
    model_update_walk(m, m.node_parent[NODE_COUNT + symbol], watch);
    return;
  }
  for (unsigned j = depth; j-- > MODEL_PATH_HEAD;) {
    const unsigned n = path[j];
    const auto f = static_cast<uint16_t>(m.node_freq[n] + 1);
    if (m.node_freq[n + 1] < f) {
      model_update_walk(m, n, watch);
      return;
    }
    m.node_freq[n] = f;
  }
  unsigned moves = 0;  // bit j: the node at path[j] would move
#pragma GCC unroll 8
  for (unsigned j = 0; j < MODEL_PATH_HEAD; ++j) {
    const unsigned n = path[j];
    moves |= static_cast<unsigned>(m.node_freq[n + 1] <= m.node_freq[n]) << j;
  }
  if (moves == 0) {
#pragma GCC unroll 8
    for (unsigned j = 0; j < MODEL_PATH_HEAD; ++j) ++m.node_freq[path[j]];
    m.node_freq[ROOT_NODE] = static_cast<uint16_t>(root + 1);
    return;
  }
  // The deepest node that moves: the levels below it gain one, and the
  // walk goes on from it.
  const auto first_move = static_cast<unsigned>(std::bit_width(moves)) - 1;
  for (unsigned j = depth < MODEL_PATH_HEAD ? depth : MODEL_PATH_HEAD; --j > first_move;) {
    ++m.node_freq[path[j]];
  }
  model_update_walk(m, path[first_move], watch);
}

}  // namespace quarn::engine
