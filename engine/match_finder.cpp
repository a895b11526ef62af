#include "engine/match_finder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace quarn::engine {

void dict_init(MatchFinder& f) {
  for (uint16_t i = TREE_HEAD_BASE; i < TREE_HEAD_BASE + 256; ++i) f.tree_right[i] = NO_NODE;
  for (uint16_t i = 0; i < WINDOW_SIZE; ++i) f.tree_parent[i] = NO_NODE;
}

namespace {

// Eight string bytes as one number whose order is the order of the bytes
// compared one after another as unsigned values.
inline uint64_t load_ordered(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return word;
}

// r takes p's place: same parent, same children; p leaves the tree.
void replace_node(MatchFinder& f, uint16_t p, uint16_t r) {
  f.tree_parent[r] = f.tree_parent[p];
  f.tree_left[r] = f.tree_left[p];
  f.tree_right[r] = f.tree_right[p];
  f.tree_parent[f.tree_left[p]] = r;
  f.tree_parent[f.tree_right[p]] = r;
  const uint16_t u = f.tree_parent[p];
  if (f.tree_right[u] == p) {
    f.tree_right[u] = r;
  } else {
    f.tree_left[u] = r;
  }
  f.tree_parent[p] = NO_NODE;
}

}  // namespace

void dict_insert(MatchFinder& f, uint16_t r) {
  // Strings are compared over bytes 1 to 14 (byte 0 is shared by every
  // string of a tree) as two overlapping eight-byte numbers, bytes 1 to 8
  // and 7 to 14, whose order is the order of a byte-by-byte comparison; the
  // second one reaches into the window's mirrored tail. The first differing
  // byte and its order come out as from a byte loop.
  const uint8_t* window = f.window.data();
  const uint8_t* key = window + r;
  const uint64_t key_low = load_ordered(key + 1);
  const uint64_t key_high = load_ordered(key + 7);
  f.tree_left[r] = NO_NODE;
  f.tree_right[r] = NO_NODE;
  // The best agreement so far as one number, smaller being better: 8 - k
  // above (k the agreement in bytes, byte 0 included; negative past 8) and
  // the distance code below, so that a longer match always wins and an
  // equally long one only when nearer. Agreements of MATCH_THRESHOLD or
  // less are never reported, so the best starts there, with match_position
  // kept when nothing better is met.
  const int32_t distance_base = r - 1;
  int32_t best = ((8 - MATCH_THRESHOLD) << 12) | f.match_position;
  uint32_t owner = TREE_HEAD_BASE + key[0];
  uint16_t* link = &f.tree_right[owner];  // a tree head has only its right link
  // A plain branching walk: on the long, mostly one-sided paths of sorted
  // or repetitive data the direction predicts well and the processor runs
  // many nodes ahead, which beats both selecting the direction without a
  // branch and fetching both children ahead (measured 1.4 to 1.5 times
  // faster on such paths, a little faster on text). The second string word
  // is read only when the first eight bytes agree, which is rare.
  for (uint32_t p = *link; p != NO_NODE; p = *link) {
    const uint64_t p_low = load_ordered(window + p + 1);
    const uint64_t diff = key_low ^ p_low;
    int32_t length_part;
    if (diff != 0) [[likely]] {
      // The highest differing bit gives the first differing byte: bits
      // 63-56 are the word's first byte.
      length_part = (63 ^ __builtin_clzll(diff)) & 0x38;
      link = key_low > p_low ? &f.tree_right[p] : &f.tree_left[p];
    } else {
      const uint64_t p_high = load_ordered(window + p + 7);
      const uint64_t diff_high = key_high ^ p_high;
      if (diff_high == 0) {
        f.match_length = MAX_MATCH;
        f.match_position = static_cast<uint16_t>(((r - p) & WINDOW_MASK) - 1);
        replace_node(f, static_cast<uint16_t>(p), r);
        return;
      }
      // The high word starts six bytes further on.
      length_part = ((63 ^ __builtin_clzll(diff_high)) & 0x38) - (6 << 3);
      link = key_high > p_high ? &f.tree_right[p] : &f.tree_left[p];
    }
    const int32_t score =
        (length_part * 512) | ((distance_base - static_cast<int32_t>(p)) & WINDOW_MASK);
    best = score < best ? score : best;
    owner = p;
  }
  *link = r;
  f.tree_parent[r] = static_cast<uint16_t>(owner);
  const auto best_length = static_cast<uint16_t>(8 - (best >> 12));
  if (best_length > MATCH_THRESHOLD) {
    f.match_length = best_length;
    f.match_position = static_cast<uint16_t>(best & WINDOW_MASK);
  } else {
    f.match_length = 0;
  }
}

void dict_delete(MatchFinder& f, uint16_t p) {
  if (f.tree_parent[p] == NO_NODE) return;
  uint16_t q;
  if (f.tree_right[p] == NO_NODE) {
    q = f.tree_left[p];
  } else if (f.tree_left[p] == NO_NODE) {
    q = f.tree_right[p];
  } else {
    q = f.tree_left[p];
    if (f.tree_right[q] != NO_NODE) {
      // The greatest node of p's left subtree moves up; its own left
      // subtree takes its old place.
      do {
        q = f.tree_right[q];
      } while (f.tree_right[q] != NO_NODE);
      f.tree_right[f.tree_parent[q]] = f.tree_left[q];
      f.tree_parent[f.tree_left[q]] = f.tree_parent[q];
      f.tree_left[q] = f.tree_left[p];
      f.tree_parent[f.tree_left[p]] = q;
    }
    f.tree_right[q] = f.tree_right[p];
    f.tree_parent[f.tree_right[p]] = q;
  }
  f.tree_parent[q] = f.tree_parent[p];
  const uint16_t u = f.tree_parent[p];
  if (f.tree_right[u] == p) {
    f.tree_right[u] = q;
  } else {
    f.tree_left[u] = q;
  }
  f.tree_parent[p] = NO_NODE;
}

}  // namespace quarn::engine
