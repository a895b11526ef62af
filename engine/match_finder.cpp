#include "engine/match_finder.h"

#include <bit>

namespace quarn::engine {

void dict_init(MatchFinder& f) {
  for (uint16_t i = TREE_HEAD_BASE; i < TREE_HEAD_BASE + 256; ++i) f.tree_right[i] = NO_NODE;
  for (uint16_t i = 0; i < NODE_RING; ++i) f.tree_parent[i] = NO_NODE;
  path_cache_init(f.paths);
}

namespace {

// The right or the left link of u (a node, or a tree head when `right`),
// chosen without a branch: on text which side a walk takes, or a node
// hangs on, is a coin toss that the processor would guess wrong half the
// time.
inline uint16_t* child_link(MatchFinder& f, uint32_t u, bool right) {
  const auto left_base = reinterpret_cast<uintptr_t>(f.tree_left);
  const auto to_right = reinterpret_cast<uintptr_t>(f.tree_right) - left_base;
  const uintptr_t side = to_right & (0 - uintptr_t{right});
  return reinterpret_cast<uint16_t*>(left_base + side + 2 * uintptr_t{u});
}

// The link of u that holds p.
inline uint16_t* link_holding(MatchFinder& f, uint32_t u, uint16_t p) {
  return child_link(f, u, f.tree_right[u] == p);
}

// r takes p's place: same parent, same children; p leaves the tree.
void replace_node(MatchFinder& f, uint16_t p, uint16_t r) {
  if (path_place_used(f.paths, p)) path_cache_replace(f.paths, p, r);
  f.tree_parent[r] = f.tree_parent[p];
  f.tree_left[r] = f.tree_left[p];
  f.tree_right[r] = f.tree_right[p];
  f.tree_parent[f.tree_left[p]] = r;
  f.tree_parent[f.tree_right[p]] = r;
  *link_holding(f, f.tree_parent[p], p) = r;
  f.tree_parent[p] = NO_NODE;
}

// The greatest node of the subtree below q.
inline uint16_t greatest(const MatchFinder& f, uint16_t q) {
  while (f.tree_right[q] != NO_NODE) q = f.tree_right[q];
  return q;
}

// The best agreement so far as one number, smaller being better: 8 - k
// above (k the agreement in bytes, byte 0 included; negative past 8) and
// the distance code below, so that a longer match always wins and an
// equally long one only when nearer.
inline int32_t score(int32_t agreement, int32_t distance) {
  return (8 - agreement) * WINDOW_SIZE + distance;
}

// A node's score from where its string first differs from the key: `diff`
// is the two eight-byte numbers' exclusive or, nonzero. The highest
// differing bit gives the first differing byte (bits 63-56 are the word's
// first byte), hence 8 - k, times 8, for an agreement of k bytes.
inline int32_t length_part(uint64_t diff) { return (63 ^ std::countl_zero(diff)) & 0x38; }

// The score of node p met with that length part, for a key at r, where
// `distance_base` is r - 1.
inline int32_t node_score(int32_t part, int32_t distance_base, uint32_t p) {
  return (part * 512) | ((distance_base - static_cast<int32_t>(p)) & WINDOW_MASK);
}

// One insertion under way.
struct Insertion {
  uint16_t r;
  uint64_t key_low;   // bytes 1 to 8 of r's string, ordered
  uint64_t key_high;  // bytes 7 to 14
  int32_t best;       // score of the best node met so far
  uint32_t owner;     // the node (or tree head) whose link is `link`
  uint16_t* link;     // where the walk goes on
};

[[gnu::always_inline]] inline Insertion start(MatchFinder& f, uint16_t r) {
  const uint8_t* key = f.window.data() + r;
  f.tree_left[r] = NO_NODE;
  f.tree_right[r] = NO_NODE;
  const uint32_t head = TREE_HEAD_BASE + key[0];
  // Agreements of MATCH_THRESHOLD or less are never reported, so the best
  // starts there, with match_position kept when nothing better is met.
  return Insertion{
      r,    load_ordered(key + 1), load_ordered(key + 7), score(MATCH_THRESHOLD, f.match_position),
      head, &f.tree_right[head]};
}

// Walks down from in.link comparing strings, puts r in where the walk ends
// (or in place of an equal string) and leaves the best match. With a slot
// (kRecord), the nodes met are appended to its path. Returns the number of
// nodes met.
//
// A plain branching walk: on the long, mostly one-sided paths of sorted or
// repetitive data the direction predicts well and the processor runs many
// nodes ahead, which beats both selecting the direction without a branch
// and fetching both children ahead (measured 1.4 to 1.5 times faster on
// such paths, a little faster on text). Strings are compared over bytes 1 to
// 14 (byte 0 is shared by every string of a tree) as two overlapping
// eight-byte numbers, bytes 1 to 8 and 7 to 14, whose order is the order of
// a byte-by-byte comparison; the second one reaches into the window's
// mirrored tail and is read only when the first eight bytes agree, which is
// rare.
template <bool kRecord>
[[gnu::always_inline]] inline uint32_t walk(MatchFinder& f, Insertion& in, uint16_t slot) {
  const uint8_t* window = f.window.data();
  const int32_t distance_base = in.r - 1;
  int32_t best = in.best;
  uint32_t owner = in.owner;
  uint16_t* link = in.link;
  uint32_t visited = 0;
  for (uint32_t p = *link; p != NO_NODE; p = *link) {
    ++visited;
    const uint64_t p_low = load_ordered(window + p + 1);
    const uint64_t diff = in.key_low ^ p_low;
    int32_t part;
    bool right;
    if (diff != 0) [[likely]] {
      part = length_part(diff);
      right = in.key_low > p_low;
    } else {
      const uint64_t p_high = load_ordered(window + p + 7);
      const uint64_t diff_high = in.key_high ^ p_high;
      if (diff_high == 0) {
        f.match_length = MAX_MATCH;
        f.match_position = static_cast<uint16_t>(((in.r - p) & WINDOW_MASK) - 1);
        replace_node(f, static_cast<uint16_t>(p), in.r);
        return visited;
      }
      // The high word starts six bytes further on.
      part = length_part(diff_high) - (6 << 3);
      right = in.key_high > p_high;
    }
    link = right ? &f.tree_right[p] : &f.tree_left[p];
    const int32_t s = node_score(part, distance_base, p);
    best = s < best ? s : best;
    owner = p;
    if constexpr (kRecord) {
      path_push(f.paths, slot, static_cast<uint16_t>(p), static_cast<uint8_t>(8 - (part >> 3)),
                right);
    }
  }
  *link = in.r;
  f.tree_parent[in.r] = static_cast<uint16_t>(owner);
  const auto best_length = static_cast<uint16_t>(8 - (best >> 12));
  if (best_length > MATCH_THRESHOLD) {
    f.match_length = best_length;
    f.match_position = static_cast<uint16_t>(best & WINDOW_MASK);
  } else {
    f.match_length = 0;
  }
  return visited;
}

// The least recently used slot other than `keep`, emptied for tree b.
uint16_t fresh_slot(PathCache& c, uint16_t keep, uint8_t b) {
  uint16_t k = keep == 0 ? 1 : 0;
  for (uint16_t i = 0; i < PATH_SLOTS; ++i) {
    if (i != keep && c.slots[i].last_use < c.slots[k].last_use) k = i;
  }
  path_clear(c, k);
  c.slots[k].tree = b;
  c.tree_slots[b] = static_cast<uint16_t>(c.tree_slots[b] | (1u << k));
  return k;
}

// Walks on plainly from where `in` stands, `met` nodes already met on the
// way, and marks the tree deep when the whole walk was long.
inline void walk_on_plainly(MatchFinder& f, Insertion& in, uint32_t met) {
  if (walk<false>(f, in, 0) + met >= DEEP_WALK) f.paths.deep[f.window[in.r]] = 1;
}

}  // namespace

void dict_insert_plain(MatchFinder& f, uint16_t r) {
  Insertion in = start(f, r);
  walk<false>(f, in, 0);
}

namespace {

// An insertion into a tree that has slots, or has just grown deep.
[[gnu::noinline]] void insert_with_paths(MatchFinder& f, uint16_t r) {
  PathCache& c = f.paths;
  Insertion in = start(f, r);
  const uint8_t b = f.window[r];
  // The slot whose key agrees longest with r's string, the latest of equals.
  uint16_t k = PATH_SLOTS;
  uint8_t agreement = 0;
  for (uint16_t slots = c.tree_slots[b]; slots != 0; slots &= static_cast<uint16_t>(slots - 1)) {
    const auto i = static_cast<uint16_t>(std::countr_zero(slots));
    const PathSlot& s = c.slots[i];
    const uint8_t a = string_agreement(s.key_low, s.key_high, in.key_low, in.key_high);
    if (k == PATH_SLOTS || a > agreement || (a == agreement && s.last_use > c.slots[k].last_use)) {
      k = i;
      agreement = a;
    }
  }
  if (k == PATH_SLOTS) {
    k = fresh_slot(c, PATH_SLOTS, b);
  } else {
    const PathSlot& s = c.slots[k];
    const bool goes_right =
        in.key_low != s.key_low ? in.key_low > s.key_low : in.key_high > s.key_high;
    const uint16_t parting = path_parting(s, agreement, goes_right);
    if (s.length >= DEEP_WALK && parting < s.length / 2) {
      // r leaves this path early: its path goes into a slot of its own, so
      // that both stay at hand (records of a fixed length interleave as many
      // sorted sequences as a record has positions).
      const uint16_t from = k;
      k = fresh_slot(c, from, b);
      path_copy(c, k, from, parting);
    } else {
      path_truncate(c, k, parting);
    }
    PathSlot& d = c.slots[k];
    if (d.length - d.live > d.live + DEEP_WALK) path_compact(c, k);
    // Every node up to the parting r meets as the slot's key did, with the
    // agreement lowered to that of the two keys where it was higher.
    const uint16_t reused = path_reuse(d, agreement, static_cast<uint16_t>(in.r - 1));
    const int32_t longest = AGREE_ALL - (reused >> 12);
    if (longest > MATCH_THRESHOLD) in.best = score(longest, reused & WINDOW_MASK);
    // The walk goes on below the last node kept.
    uint16_t last = d.length;
    while (last > 0 && d.node[last - 1] == NO_NODE) --last;
    if (last > 0) {
      const uint16_t p = d.node[last - 1];
      in.owner = p;
      in.link = d.right_agreement[last - 1] != 0 ? &f.tree_right[p] : &f.tree_left[p];
    }
  }
  PathSlot& kept_path = c.slots[k];
  kept_path.mark = kept_path.length;
  kept_path.mark_right_most = kept_path.right_most;
  kept_path.mark_left_most = kept_path.left_most;
  const uint16_t kept = kept_path.live;
  const uint32_t walked = walk<true>(f, in, k);
  PathSlot& d = c.slots[k];
  d.key_low = in.key_low;
  d.key_high = in.key_high;
  d.last_use = ++c.clock;
  // On text a deep tree's paths part early: walking them plainly is cheaper.
  d.misses = walked > kept ? static_cast<uint8_t>(d.misses + 1) : uint8_t{0};
  if (d.misses >= MISSES_ALLOWED) path_clear(c, k);
}

}  // namespace

void dict_insert(MatchFinder& f, uint16_t r) {
  const uint8_t b = f.window[r];
  if (!dict_walks_plainly(f, b)) {
    insert_with_paths(f, r);
    return;
  }
  Insertion in = start(f, r);
  walk_on_plainly(f, in, 0);
}

void dict_insert_two(MatchFinder& f, uint16_t r, uint16_t s, FoundMatch found[2]) {
  const uint8_t* window = f.window.data();
  Insertion a = start(f, r);
  Insertion b = start(f, s);
  uint32_t met = 0;
  // Step by step side by side while neither walk has ended: each node's
  // side is a coin toss on text, and two independent walks keep the
  // processor busy through each other's loads. The child is chosen without
  // a branch, since a wrong guess would throw away the work of both walks.
  // Nodes whose first eight bytes agree are rare and left to the plain walk.
  for (uint32_t p = *a.link, q = *b.link; p != NO_NODE && q != NO_NODE; p = *a.link, q = *b.link) {
    const uint64_t p_low = load_ordered(window + p + 1);
    const uint64_t q_low = load_ordered(window + q + 1);
    const uint64_t p_diff = a.key_low ^ p_low;
    const uint64_t q_diff = b.key_low ^ q_low;
    if (p_diff == 0 || q_diff == 0) break;
    a.link = child_link(f, p, a.key_low > p_low);
    b.link = child_link(f, q, b.key_low > q_low);
    const int32_t p_score = node_score(length_part(p_diff), a.r - 1, p);
    const int32_t q_score = node_score(length_part(q_diff), b.r - 1, q);
    a.best = p_score < a.best ? p_score : a.best;
    b.best = q_score < b.best ? q_score : b.best;
    a.owner = p;
    b.owner = q;
    ++met;
  }
  // Each goes on alone from where it stands.
  walk_on_plainly(f, a, met);
  found[0] = dict_found(f);
  walk_on_plainly(f, b, met);
  found[1] = dict_found(f);
}

void dict_move_trees(MatchFinder& from, MatchFinder& to, const uint8_t (&moving)[256]) {
  PathCache& c = from.paths;
  for (uint16_t k = 0; k < PATH_SLOTS; ++k) {
    if (moving[c.slots[k].tree] != 0 && (c.tree_slots[c.slots[k].tree] >> k & 1u) != 0) {
      path_clear(c, k);
    }
  }
  for (uint16_t p = 0; p < NODE_RING; ++p) {
    if (from.tree_parent[p] == NO_NODE || moving[from.window[p]] == 0) continue;
    to.tree_left[p] = from.tree_left[p];
    to.tree_right[p] = from.tree_right[p];
    to.tree_parent[p] = from.tree_parent[p];
    from.tree_parent[p] = NO_NODE;
  }
  for (uint16_t b = 0; b < 256; ++b) {
    if (moving[b] == 0) continue;
    to.tree_right[TREE_HEAD_BASE + b] = from.tree_right[TREE_HEAD_BASE + b];
    from.tree_right[TREE_HEAD_BASE + b] = NO_NODE;
    from.paths.deep[b] = 0;
  }
}

void dict_delete(MatchFinder& f, uint16_t p) {
  if (f.tree_parent[p] == NO_NODE) return;
  if (path_place_used(f.paths, p)) {
    const bool two_children = f.tree_right[p] != NO_NODE && f.tree_left[p] != NO_NODE;
    path_cache_delete(f.paths, f.window.data(), p,
                      two_children ? greatest(f, f.tree_left[p]) : NO_NODE, two_children);
  }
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
      q = greatest(f, q);
      f.tree_right[f.tree_parent[q]] = f.tree_left[q];
      f.tree_parent[f.tree_left[q]] = f.tree_parent[q];
      f.tree_left[q] = f.tree_left[p];
      f.tree_parent[f.tree_left[p]] = q;
    }
    f.tree_right[q] = f.tree_right[p];
    f.tree_parent[f.tree_right[p]] = q;
  }
  f.tree_parent[q] = f.tree_parent[p];
  *link_holding(f, f.tree_parent[p], p) = q;
  f.tree_parent[p] = NO_NODE;
}

}  // namespace quarn::engine
