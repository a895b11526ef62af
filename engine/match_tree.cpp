#include "engine/match_tree.h"

#include <algorithm>
#include <iterator>

namespace quarn::engine {

void tree_init(MatchTree& m) { std::fill(std::begin(m.tree_root), std::end(m.tree_root), 0u); }

uint32_t tree_insert(MatchTree& m, const uint8_t* at, uint32_t position, uint32_t length_limit,
                     uint32_t depth_limit, TreeMatch* found) {
  uint32_t* const root = &m.tree_root[hash_three(at, TREE_HASH_BITS)];
  uint32_t node = *root;
  *root = position;
  // Where the next node smaller (greater) than the new string goes: at
  // first the new root's own links, then the greater (smaller) link of the
  // last node put on that side.
  uint32_t* smaller = &m.tree_link[2 * (position % TREE_SLOTS)];
  uint32_t* greater = smaller + 1;
  uint32_t best_length = MATCH_THRESHOLD;
  uint32_t count = 0;
  for (uint32_t depth = depth_limit;; --depth) {
    const uint32_t distance = position - node;
    if (distance - 1 >= WINDOW_SIZE || depth == 0) {
      *smaller = 0;
      *greater = 0;
      break;
    }
    const uint8_t* there = at - distance;
    uint32_t length = string_agreement(there, at);
    if (length > length_limit) length = length_limit;
    if (length > best_length) {
      best_length = length;
      found[count++] = {static_cast<uint16_t>(length), static_cast<uint16_t>(distance)};
    }
    uint32_t* const links = &m.tree_link[2 * (node % TREE_SLOTS)];
    if (length == length_limit) {
      // Equal as far as the text allows: the new string takes its place.
      *smaller = links[0];
      *greater = links[1];
      break;
    }
    if (there[length] < at[length]) {
      *smaller = node;
      smaller = &links[1];
      node = links[1];
    } else {
      *greater = node;
      greater = &links[0];
      node = links[0];
    }
  }
  return count;
}

}  // namespace quarn::engine
