// Table-driven reading of the adaptive symbol code. The code tree changes
// shape only when an update swaps two subtrees or a halving rebuilds it;
// between those it is a fixed prefix code, so the first DECODE_TABLE_BITS
// levels of the walk from the root can be looked up at once: one entry per
// value of the next bits, giving the node that many bits lead to (or the leaf
// reached on the way) and how many bits that took. Codes longer than the
// table continue bit by bit from there.
//
// The table follows the tree through the model's swap and rebuild hooks. A
// swap changes the codes of the leaves under the two swapped nodes only, so
// just the entries under those nodes are rewritten, and only where a node
// lies within the table's depth; a halving rebuilds all of it. Each entry
// also keeps the nodes its bits pass, from which the model's update starts
// without walking up the tree, and each node knows whether it lies within
// the table, so that the many swaps below it cost nothing here.
//
// The entries are an accelerator, never a second source of truth: a
// symbol read through the table is the one the plain walk gives, with the
// same bits taken and the same model update.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/bit_io.h"
#include "engine/constants.h"
#include "engine/symbol_model.h"

namespace quarn::engine {

// Depth of the looked-up part. Deeper tables catch more codes in one step
// but cost more entries to rewrite per swap near the root. On English text
// 92% of the codes are 7 bits or shorter, and a third of the swaps lie within
// 7 levels of the root; 6 to 8 bits come out alike, 9 and more slower.
inline constexpr uint8_t DECODE_TABLE_BITS = 7;

// Entry layout: the walk's next node value, a `node_child` value (a first
// child below NODE_COUNT, or NODE_COUNT + s for the leaf of symbol s), in
// the low bits, and the number of bits the entry stands for above them.
inline constexpr unsigned DECODE_ENTRY_NODE_BITS = 10;
inline constexpr uint16_t DECODE_ENTRY_NODE_MASK = (1u << DECODE_ENTRY_NODE_BITS) - 1;
static_assert(NODE_COUNT + SYMBOL_COUNT <= DECODE_ENTRY_NODE_MASK + 1);
static_assert(DECODE_TABLE_BITS < (1u << (16 - DECODE_ENTRY_NODE_BITS)));
static_assert(DECODE_TABLE_BITS <= BIT_FILL && DECODE_TABLE_BITS <= SYMBOL_CODE_MAX_BITS);
// The entries' paths are the head of the path model_update takes, with a
// path filler for each level below a short code's leaf.
static_assert(DECODE_TABLE_BITS == MODEL_PATH_HEAD);
inline constexpr unsigned DECODE_PATH_ROW = std::bit_ceil(unsigned{DECODE_TABLE_BITS});
static_assert(DECODE_PATH_ROW <= SYMBOL_CODE_MAX_BITS);

// A node's place in the table's part of the tree: its depth (0 to
// DECODE_TABLE_BITS) above the bits of its path, which take the low
// DECODE_TABLE_BITS bits; NODE_BELOW_TABLE for every node deeper than the
// table.
inline constexpr uint16_t NODE_BELOW_TABLE = 0xFFFF;
static_assert((DECODE_TABLE_BITS << DECODE_TABLE_BITS | ((1u << DECODE_TABLE_BITS) - 1)) <
              NODE_BELOW_TABLE);

struct DecodeTable {
  // Indexed by the next DECODE_TABLE_BITS bits of the stream, first bit
  // highest: where the walk from the root stands after following them, and
  // how many of them it followed (1 to DECODE_TABLE_BITS; fewer where a leaf
  // comes first).
  uint16_t entry[1u << DECODE_TABLE_BITS];
  // For the same index: the nodes the walk passed, path[i][j] at depth
  // j + 1, as many as the entry followed, then path_filler(j), as
  // model_update takes a path. Rows are padded to a power of two, so that
  // a row's address is a shift and its copy one move.
  uint16_t path[1u << DECODE_TABLE_BITS][DECODE_PATH_ROW];
  // Per node, where it stands within the table's depth, so that a swap
  // below the table (most of them) is known as such at once instead of by
  // a walk up to the root.
  uint16_t node_place[NODE_COUNT];
};

// Fills every entry from the model's current tree.
void decode_table_build(DecodeTable& t, const SymbolModel& m);
// Rewrites what lies under p and q after their subtrees have traded places,
// where one of them stands within the table's depth.
void decode_table_patch(DecodeTable& t, const SymbolModel& m, uint16_t p, uint16_t q);

// The model's hooks, pointed at the table.
struct DecodeTableWatch {
  DecodeTable& table;
  const SymbolModel& model;
  void swapped(uint16_t p, uint16_t q) {
    // Swapped nodes keep their own places; only what lies under them moves.
    if ((table.node_place[p] & table.node_place[q]) != NODE_BELOW_TABLE) {
      decode_table_patch(table, model, p, q);
    }
  }
  void rebuilt() { decode_table_build(table, model); }
};

// Reads one code from the bits in hand (at least SYMBOL_CODE_MAX_BITS) and
// returns its symbol (0 to 268), with the code's length in `length` and the
// nodes it passed in `path` (path[j] at depth j + 1, as model_update takes
// them). The model is not updated.
inline uint16_t read_symbol_in_hand(const SymbolModel& m, const DecodeTable& t, BitReader& r,
                                    uint16_t (&path)[SYMBOL_CODE_MAX_BITS], unsigned& length) {
  uint64_t bits = r.in_bits;
  const auto index = static_cast<unsigned>(bits >> (64 - DECODE_TABLE_BITS));
  const unsigned entry = t.entry[index];
  std::memcpy(path, t.path[index], sizeof t.path[index]);
  unsigned n = entry & DECODE_ENTRY_NODE_MASK;
  unsigned used = entry >> DECODE_ENTRY_NODE_BITS;
  bits <<= used;
  while (n < NODE_COUNT) {
    const auto node = static_cast<unsigned>(n + (bits >> 63));
    path[used] = static_cast<uint16_t>(node);
    n = m.node_child[node];
    bits <<= 1;
    ++used;
  }
  r.in_bits = bits;
  r.in_bit_count -= used;
  length = used;
  return static_cast<uint16_t>(n - NODE_COUNT);
}

// Reads one code, counts its symbol and returns it (0 to 268), exactly as
// decode_symbol(m, r) does, keeping the table in step with the model.
inline uint16_t decode_symbol(SymbolModel& m, DecodeTable& t, BitReader& r) {
  bit_refill(r);
  uint16_t path[SYMBOL_CODE_MAX_BITS];
  unsigned length;
  const uint16_t symbol = read_symbol_in_hand(m, t, r, path, length);
  DecodeTableWatch watch{t, m};
  model_update(m, symbol, path, length, watch);
  return symbol;
}

}  // namespace quarn::engine
