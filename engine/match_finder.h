// Dictionary of earlier strings for the encoder: a forest of 256 unbalanced
// binary search trees of window positions, one per first byte, each ordered
// by the 14 bytes that follow. Inserting a position walks down its tree and
// meets, on the way, the nearest smaller and greater strings, so the longest
// agreement in the tree is seen; among equally long ones the nearest
// examined position wins. A string equal in all 15 bytes replaces the older
// node, which keeps runs from growing a tree.
//
// The tie rules decide which match the encoder sends, and so every bit of the
// stream: they must not change.
//
// Sorted data makes the trees deep, and an insertion there walks a long path
// that the previous insertions into the same tree walked too; dict_insert
// then takes the nodes it shares with such a path from a PathCache
// (engine/path_cache.h) without comparing strings, and walks only the rest.
// The nodes met, and so the result and the tree, are those of the plain
// walk from the top, which dict_insert_plain keeps as the reference.
#pragma once

#include <array>
#include <cstdint>

#include "engine/constants.h"
#include "engine/path_cache.h"
#include "engine/window.h"

namespace quarn::engine {

inline constexpr uint16_t TREE_HEAD_BASE = NODE_RING + 1;  // head of tree b is TREE_HEAD_BASE + b

// The search's window: a ring of NODE_RING bytes followed by 14 bytes that
// repeat ring places 0 to 13, so that the 15-byte string at any place lies
// in one piece. Text position j sits at (SEARCH_START + j) & NODE_MASK: the
// first text byte lands MAX_MATCH places before the ring's end, as in the
// format's window of 4096, and the ring starts as that window twice over
// (spaces, then zeros under the first look-ahead, and zeros in the
// repeated tail), so that a place the text never reaches reads as it would
// there.
using SearchWindow = std::array<uint8_t, NODE_RING + MAX_MATCH - 1>;
inline constexpr uint16_t SEARCH_START = NODE_RING - MAX_MATCH;

// The place of text position x (positions before the text wrap around).
inline uint16_t search_place(uint64_t x) { return static_cast<uint16_t>((x + SEARCH_START) & NODE_MASK); }

inline void search_window_preset(SearchWindow& window) {
  Window one;
  window_preset(one);
  for (uint16_t i = 0; i < NODE_RING; ++i) window[i] = one[i & WINDOW_MASK];
  for (uint16_t i = NODE_RING; i < window.size(); ++i) window[i] = one[i - WINDOW_SIZE];
}

// Stores a byte at place p, and in the repeated tail too when p is one of
// the places it repeats.
inline void search_window_put(SearchWindow& window, uint16_t p, uint8_t byte) {
  window[p] = byte;
  if (p < MAX_MATCH - 1) window[p + NODE_RING] = byte;
}

struct MatchFinder {
  SearchWindow window{};                 // the text; bytes 8192.. repeat 0..13
  uint16_t tree_left[NODE_RING + 1];     // left child of each position, or NO_NODE
  uint16_t tree_right[NODE_RING + 257];  // right child; 8193..8448 are the tree heads
  uint16_t tree_parent[NODE_RING + 1];   // parent position or head; NO_NODE when in no tree;
                                         // entry NO_NODE is scratch for unlinking
  uint16_t match_length = 0;             // longest agreement of the last insertion: 0 or 3..15
  uint16_t match_position = 0;           // its distance back less one, 0..4095
  PathCache paths;                       // earlier search paths of deep trees
};

// Empties all trees.
void dict_init(MatchFinder& f);
// Inserts position r (in no tree) and leaves the best match in
// match_length / match_position. The look-ahead must be in the window.
void dict_insert(MatchFinder& f, uint16_t r);
// The same, always walking from the top of the tree: the reference that
// dict_insert must agree with. Both keep the path cache right, so the two
// may be mixed on one finder.
void dict_insert_plain(MatchFinder& f, uint16_t r);
// True when an insertion into tree b walks from the top, keeping no path.
inline bool dict_walks_plainly(const MatchFinder& f, uint8_t b) {
  return f.paths.tree_slots[b] == 0 && f.paths.deep[b] == 0;
}

// What an insertion found: a length of 0 (nothing to send) or 3 to 15, and
// the distance back less one.
struct FoundMatch {
  uint16_t length;
  uint16_t position;
};

// What the last insertion found.
inline FoundMatch dict_found(const MatchFinder& f) { return {f.match_length, f.match_position}; }

// Inserts r and then s, as two calls of dict_insert would, when their
// trees differ and both walk plainly; their matches go to found[0] and
// found[1], and match_length / match_position are left as after s.
void dict_insert_two(MatchFinder& f, uint16_t r, uint16_t s, FoundMatch found[2]);
// Moves the trees of the first bytes b with moving[b] != 0 from one finder
// to another that has been fed the same bytes and keeps none of them: their
// nodes and links go over as they are, and the paths `from` kept in them
// are dropped.
void dict_move_trees(MatchFinder& from, MatchFinder& to, const uint8_t (&moving)[256]);
// Removes position p from its tree; nothing when it is in none.
void dict_delete(MatchFinder& f, uint16_t p);

}  // namespace quarn::engine
