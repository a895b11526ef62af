// Match finder of the best level: for every position, the nearest match of
// each length that the window holds, not only the longest.
//
// Positions with the same hash of their first three bytes form one binary
// search tree, ordered by their 15-byte strings, in which every node is
// newer than the nodes below it: the position being inserted becomes the
// root, and the walk down from the old root splits the tree into the
// strings smaller and greater than the new one, which become its two
// subtrees. The walk meets the positions in order from newest to oldest,
// and among them, for every length L, the nearest position that agrees
// with the new string in L bytes or more: all positions between that one
// and the new string in the tree's order agree at least as far, so they
// are older, and none of them can hide it from the walk. So each time the
// walk meets a longer agreement than before, that length (and every
// shorter one not yet reported) has its nearest match there.
//
// A node whose 15 bytes all agree with the new string gives it its two
// subtrees and leaves the tree: the newer equal string is always the
// better match, and runs keep trees small. A walk stops at the first node
// more than a window back (everything below it is older still), or after a
// fixed number of nodes, which bounds the cost on unlucky data by cutting
// off the older part of the tree.
//
// Positions are absolute (codec/text_buffer.h) and compared only by their
// differences. Every reported length comes from comparing the bytes
// themselves, so even a link made stale by wrapping positions cannot give
// a wrong match.
#pragma once

#include <cstdint>

#include "engine/constants.h"
#include "engine/string_agreement.h"

namespace quarn::engine {

inline constexpr unsigned TREE_HASH_BITS = 14;
// Link slots per position, modulo this: more than a window, so that the
// newest position never takes the slot of one still in reach.
inline constexpr uint32_t TREE_SLOTS = 2 * WINDOW_SIZE;

struct MatchTree {
  uint32_t tree_root[1u << TREE_HASH_BITS];  // newest position per hash; 0 when none
  uint32_t tree_link[2 * TREE_SLOTS];        // per position modulo TREE_SLOTS: the roots of
                                             // its smaller and its greater subtree
};

struct TreeMatch {
  uint16_t length;    // 3 to 15
  uint16_t distance;  // 1 to WINDOW_SIZE bytes back
};

void tree_init(MatchTree& m);

// Inserts `position`, whose string starts at `at` with `length_limit` (3 to
// 15) bytes of text, and writes to `found`, by increasing length, the
// nearest match of each length longer than the ones before it: at most 13
// entries, their number returned. The window before `at` must be in the
// buffer. At most `depth_limit` nodes are visited.
uint32_t tree_insert(MatchTree& m, const uint8_t* at, uint32_t position, uint32_t length_limit,
                     uint32_t depth_limit, TreeMatch* found);

}  // namespace quarn::engine
