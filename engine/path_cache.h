// Search paths kept from earlier insertions, so that an insertion into a
// deep tree need not walk it from the top.
//
// In sorted or regularly numbered data a tree grows long one-sided chains,
// and every insertion walks a chain to its end, comparing strings at every
// node: hundreds of nodes a byte. Yet the path of a new key K2 repeats, node
// for node, the path of an earlier key K of the same tree, down to where the
// two keys part. A slot keeps such a path, each node with its agreement a
// with K (bytes equal from the first, 1 to 15) and the side K went. For a
// node x of that path and c the agreement of K with K2, K2 meets x exactly
// as K did when a < c (agreement a, same side); when a > c, or a == c and
// K went the side that K2 goes from K, K2's agreement with x is c and it
// goes that same side. Only where a >= c and K went the other way must x be
// compared again: the first such node is where the paths may part. Up to
// there the new path's agreements are min(a, c) and no string is read.
//
// The match that the walk would report depends on every node it meets,
// their agreements and their distances, so the reused part is scanned, not
// skipped: the longest agreement and, among nodes that reach it, the
// nearest. The scans run over small arrays, straight through, and the
// compiler turns them into vector code; the walk they replace chases
// pointers and reads strings at random places.
//
// The trees change between two insertions into one tree: positions leave
// (dict_delete) or are replaced by an equal string. Each slot's path is kept
// exactly the search path of its key through the current tree: a position
// that leaves is marked dead (the path runs on through the child that took
// its place), and when it had two children the node moved up into its place
// joins the path with its agreement measured. Agreements are kept exact for
// every node, so nothing about the tree is assumed beyond the dictionary's
// own invariants (a position's string does not change while it is in a tree).
//
// Several slots serve one tree, since data with records of a fixed length
// interleaves as many sorted sequences as a record has positions: an
// insertion takes the slot whose key agrees longest with its own. Slots are
// used only for trees whose walks have grown deep: on text the plain walk is
// short and cheaper than any bookkeeping.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/constants.h"

namespace quarn::engine {

inline constexpr uint16_t PATH_SLOTS = 16;       // at most 16: bits of a uint16_t
inline constexpr uint16_t PATH_CAPACITY = 4096;  // nodes a slot keeps; the rest is walked
inline constexpr uint16_t DEEP_WALK = 32;         // a plain walk this long gives its tree slots
inline constexpr uint8_t MISSES_ALLOWED = 8;     // then a slot that does not pay is given up

// Agreements as kept in a slot: 1 to 14 bytes, or AGREE_ALL when all 15 are
// equal; 0 marks the node's entry dead (or the other side's array).
inline constexpr uint8_t AGREE_ALL = MAX_MATCH;

struct PathSlot {
  uint64_t key_low = 0;   // bytes 1 to 8 of the key's string, as load_ordered makes them
  uint64_t key_high = 0;  // bytes 7 to 14
  uint32_t last_use = 0;  // PathCache::clock when last used; 0 when empty
  uint16_t length = 0;    // entries in use, dead ones included
  uint16_t live = 0;      // entries not dead
  uint16_t begin = 0;     // entries before it are all dead (the top of a sorted tree leaves first)
  uint8_t tree = 0;       // first byte of the key: the tree the path runs in
  uint8_t misses = 0;     // insertions in a row that walked more nodes than they reused
  uint8_t right_most = 0;  // no right agreement is higher
  uint8_t left_most = 0;   // no left agreement is higher
  // The entries before `mark` are what the last insertion kept of the path;
  // no right (left) agreement among them is higher than mark_right_most
  // (mark_left_most). The next key then parts below them unless it agrees
  // at least as much: mostly it parts where the last one was walked.
  uint8_t mark_right_most = 0;
  uint8_t mark_left_most = 0;
  uint16_t mark = 0;
  // What the last path_reuse found over the entries from scan_from to
  // scan_end, while no entry among them has changed since (scan_valid):
  // the best score, as of scan_newest, and the side maxima. In sorted data
  // the next key reuses the same entries with an agreement no lower, so
  // only the entries appended since need a look.
  bool scan_valid = false;
  uint8_t scan_right_most = 0;
  uint8_t scan_left_most = 0;
  uint16_t scan_from = 0;
  uint16_t scan_end = 0;
  uint16_t scan_best = 0;
  uint16_t scan_newest = 0;
  // No entry before reach[v] has an agreement of v or more on either side.
  // A bound kept through every change, exact right after a search for it:
  // in sorted data the deep entries of a long path keep their agreements,
  // and a search for the longest from the top would read the whole path on
  // every insertion.
  uint16_t reach[AGREE_ALL + 1]{};
  uint16_t node[PATH_CAPACITY];  // the path's nodes from the top; NO_NODE when dead
  // The agreement of the key with the node when the key went right of it
  // (else 0), and when it went left (else 0). A node equal to the key in all
  // 15 bytes has AGREE_ALL in both; a dead entry 0 in both.
  uint8_t right_agreement[PATH_CAPACITY];
  uint8_t left_agreement[PATH_CAPACITY];
};

struct PathCache {
  PathSlot slots[PATH_SLOTS];
  uint32_t clock = 0;
  uint16_t tree_slots[256];            // bit k: slot k holds a path of tree b
  // Per place modulo the window (path_place): bit k, a live node there is on
  // slot k's path, and its index on it. Places a window apart are never on
  // one slot's path, as no tree holds both; but a searcher that deletes a
  // tree's leaving positions late may hold both in two trees for a while,
  // so whether a node is on a path is asked of path_slots_of.
  uint16_t on_path[WINDOW_SIZE];
  uint16_t path_index[PATH_SLOTS][WINDOW_SIZE];
  uint8_t deep[256];                   // 1 when the tree's last plain walk was DEEP_WALK or longer
};

// Eight string bytes as one number whose order is the order of the bytes
// compared one after another as unsigned values.
inline uint64_t load_ordered(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return word;
}

// How many bytes two strings of one tree agree in, from byte 0 (which they
// share): 1 to 14, or AGREE_ALL. Each string is given as its bytes 1 to 8 and
// 7 to 14 from load_ordered.
inline uint8_t string_agreement(uint64_t low_a, uint64_t high_a, uint64_t low_b, uint64_t high_b) {
  const uint64_t low = low_a ^ low_b;
  if (low != 0) return static_cast<uint8_t>(1 + (std::countl_zero(low) >> 3));
  const uint64_t high = high_a ^ high_b;
  if (high != 0) return static_cast<uint8_t>(7 + (std::countl_zero(high) >> 3));
  return AGREE_ALL;
}

// Forgets every path.
void path_cache_init(PathCache& c);

// Position p leaves its tree; `q` is the node that takes its place when p
// has two children (else ignored). Called before the tree is relinked.
// `window` gives the strings, for measuring q against the paths' keys.
void path_cache_delete(PathCache& c, const uint8_t* window, uint16_t p, uint16_t q,
                       bool two_children);
// Position r, equal to p in all 15 bytes, takes p's place in the tree.
void path_cache_replace(PathCache& c, uint16_t p, uint16_t r);

inline uint16_t path_place(uint16_t p) { return p & (WINDOW_SIZE - 1); }
// Index of live node p in slot k's path; p must be on it.
inline uint16_t path_find(const PathCache& c, uint16_t k, uint16_t p) {
  return c.path_index[k][path_place(p)];
}
// Whether a node at p's place may be on a path: the cheap test, enough
// where none is, which on text is nearly everywhere.
inline bool path_place_used(const PathCache& c, uint16_t p) { return c.on_path[path_place(p)] != 0; }
// The slots whose paths hold live node p, as bits.
inline uint16_t path_slots_of(const PathCache& c, uint16_t p) {
  const uint16_t at = path_place(p);
  uint16_t mine = 0;
  for (uint16_t slots = c.on_path[at]; slots != 0; slots &= static_cast<uint16_t>(slots - 1)) {
    const auto k = static_cast<uint16_t>(std::countr_zero(slots));
    if (c.slots[k].node[c.path_index[k][at]] == p) mine = static_cast<uint16_t>(mine | (1u << k));
  }
  return mine;
}
// Empties slot k.
void path_clear(PathCache& c, uint16_t k);
// Drops the entries of slot k from `from` on.
void path_truncate(PathCache& c, uint16_t k, uint16_t from);
// First entry of slot's path where a key that agrees with the slot's key in
// `agreement` bytes, and lies right of it when `goes_right`, may leave the
// path: the first node where the slot's key went the other way with at
// least that agreement. The length when there is none.
uint16_t path_parting(const PathSlot& s, uint8_t agreement, bool goes_right);
// Lowers every agreement of the path to at most `agreement`, making them the
// agreements with a new key that agrees with the old in that many bytes and
// follows the whole path. Returns the best node for the new key as
// (15 - agreement) << 12 | distance code, `newest` being the position before
// the new key's (dead entries count as agreement 0).
uint16_t path_reuse(PathSlot& s, uint8_t agreement, uint16_t newest);
// Makes slot `to` hold the live entries of slot `from` before `end`.
void path_copy(PathCache& c, uint16_t to, uint16_t from, uint16_t end);
// Squeezes the dead entries out of slot k's path.
void path_compact(PathCache& c, uint16_t k);
// Appends node p with its agreement to slot k's path, when there is room.
inline void path_push(PathCache& c, uint16_t k, uint16_t p, uint8_t agreement, bool went_right) {
  PathSlot& s = c.slots[k];
  if (s.length == PATH_CAPACITY) return;
  s.node[s.length] = p;
  s.right_agreement[s.length] = went_right ? agreement : 0;
  s.left_agreement[s.length] = went_right ? 0 : agreement;
  uint8_t& most = went_right ? s.right_most : s.left_most;
  most = agreement > most ? agreement : most;
  c.on_path[path_place(p)] = static_cast<uint16_t>(c.on_path[path_place(p)] | (1u << k));
  c.path_index[k][path_place(p)] = s.length;
  ++s.length;
  ++s.live;
}

}  // namespace quarn::engine
