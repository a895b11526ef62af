#include "engine/path_cache.h"

namespace quarn::engine {

namespace {

inline uint16_t bit(uint16_t k) { return static_cast<uint16_t>(1u << k); }

// Entry i changes: a reuse's scan that covered it no longer holds.
inline void touch(PathSlot& s, uint16_t i) {
  if (i >= s.scan_from && i < s.scan_end) s.scan_valid = false;
}

inline void kill(PathSlot& s, uint16_t i) {
  touch(s, i);
  s.node[i] = NO_NODE;
  s.right_agreement[i] = 0;
  s.left_agreement[i] = 0;
  --s.live;
  while (s.begin < s.length && s.node[s.begin] == NO_NODE) ++s.begin;
}

inline void take(PathCache& c, uint16_t k, uint16_t i, uint16_t q, uint8_t right, uint8_t left) {
  PathSlot& s = c.slots[k];
  touch(s, i);
  s.node[i] = q;
  s.right_agreement[i] = right;
  s.left_agreement[i] = left;
  const auto level = static_cast<uint8_t>(right | left);
  // Over every bound, selecting those up to the level, so that the loop has
  // a fixed length and becomes a few vector steps.
  for (unsigned v = 0; v <= AGREE_ALL; ++v) {
    const uint16_t lowered = s.reach[v] < i ? s.reach[v] : i;
    s.reach[v] = v - 1 < level ? lowered : s.reach[v];
  }
  s.right_most = right > s.right_most ? right : s.right_most;
  s.left_most = left > s.left_most ? left : s.left_most;
  if (i < s.mark) {
    s.mark_right_most = right > s.mark_right_most ? right : s.mark_right_most;
    s.mark_left_most = left > s.mark_left_most ? left : s.mark_left_most;
  }
  c.on_path[path_place(q)] = static_cast<uint16_t>(c.on_path[path_place(q)] | bit(k));
  c.path_index[k][path_place(q)] = i;
}

}  // namespace

void path_cache_init(PathCache& c) {
  for (PathSlot& s : c.slots) {
    s.scan_valid = false;
    s.length = 0;
    s.live = 0;
    s.last_use = 0;
    for (uint16_t& r : s.reach) r = 0;
  }
  c.clock = 0;
  for (uint16_t& t : c.tree_slots) t = 0;
  for (uint8_t& d : c.deep) d = 0;
  for (uint16_t& m : c.on_path) m = 0;
}


void path_clear(PathCache& c, uint16_t k) {
  path_truncate(c, k, 0);
  PathSlot& s = c.slots[k];
  s.last_use = 0;
  s.misses = 0;
  s.begin = 0;
  s.right_most = 0;
  s.left_most = 0;
  s.mark = 0;
  if ((c.tree_slots[s.tree] & bit(k)) == 0) return;
  c.tree_slots[s.tree] = static_cast<uint16_t>(c.tree_slots[s.tree] & ~bit(k));
  // A tree left without paths proves itself deep again before it gets one.
  if (c.tree_slots[s.tree] == 0) c.deep[s.tree] = 0;
}

void path_truncate(PathCache& c, uint16_t k, uint16_t from) {
  PathSlot& s = c.slots[k];
  // The slot's counts stay in locals: the stores to on_path might, for all
  // the compiler knows, change them, and each count kept in memory would
  // then wait on its own store of the entry before.
  const uint16_t length = s.length;
  const auto keep = static_cast<uint16_t>(~bit(k));
  uint16_t dropped = 0;
  for (uint16_t i = from; i < length; ++i) {
    const uint16_t p = s.node[i];
    if (p != NO_NODE) {
      c.on_path[path_place(p)] = static_cast<uint16_t>(c.on_path[path_place(p)] & keep);
      ++dropped;
    }
  }
  s.live = static_cast<uint16_t>(s.live - dropped);
  if (from < s.scan_end) s.scan_valid = false;
  const uint16_t kept = length > from ? from : length;
  s.length = kept;
  // Entries pushed from here on come after every bound.
  for (uint16_t& r : s.reach) r = r < kept ? r : kept;
  if (s.begin > s.length) s.begin = s.length;
  if (s.mark > s.length) s.mark = s.length;
}

void path_cache_delete(PathCache& c, const uint8_t* window, uint16_t p, uint16_t q,
                       bool two_children) {
  const uint16_t holding = path_slots_of(c, p);
  for (uint16_t slots = holding; slots != 0; slots &= static_cast<uint16_t>(slots - 1)) {
    const auto k = static_cast<uint16_t>(std::countr_zero(slots));
    PathSlot& s = c.slots[k];
    const uint16_t i = path_find(c, k, p);
    if (!two_children) {
      // The path runs on through the one child that moves up, or ended here.
      kill(s, i);
      continue;
    }
    // q, the greatest node of p's left subtree, moves into p's place, with
    // p's two subtrees.
    if (s.right_agreement[i] != 0) {
      // The key went right of p (or p is its equal, where the path ends),
      // so q lies off the path, below the key: it joins the path in p's
      // place, and the path runs on into p's right subtree as before.
      const uint8_t a = string_agreement(s.key_low, s.key_high, load_ordered(window + q + 1),
                                         load_ordered(window + q + 7));
      take(c, k, i, q, a, 0);
      continue;
    }
    // The key lies in p's left subtree, of which q is the greatest node.
    const bool on = (c.on_path[path_place(q)] & bit(k)) != 0;
    uint16_t j = 0;
    uint8_t right;
    uint8_t left;
    if (on) {
      j = path_find(c, k, q);
      right = s.right_agreement[j];
      left = s.left_agreement[j];
    } else {
      const uint64_t q_low = load_ordered(window + q + 1);
      const uint64_t q_high = load_ordered(window + q + 7);
      const uint8_t a = string_agreement(s.key_low, s.key_high, q_low, q_high);
      const bool key_right = s.key_low != q_low ? s.key_low > q_low : s.key_high > q_high;
      right = a == AGREE_ALL || key_right ? a : 0;
      left = a == AGREE_ALL || !key_right ? a : 0;
    }
    if (right == 0) {
      // The key lies left of q: the path runs on into p's left subtree,
      // which now hangs left of q, and through what took q's old place.
      if (on) kill(s, j);
      take(c, k, i, q, right, left);
    } else {
      // The key lies right of q (or is its equal): from q on its path goes
      // into p's right subtree, which the path did not hold.
      path_truncate(c, k, i);
      take(c, k, i, q, right, left);
      s.length = static_cast<uint16_t>(i + 1);
      ++s.live;
    }
  }
  c.on_path[path_place(p)] = static_cast<uint16_t>(c.on_path[path_place(p)] & ~holding);
}

void path_cache_replace(PathCache& c, uint16_t p, uint16_t r) {
  // Same 15 bytes, so the same agreements and sides: only the name changes.
  const uint16_t holding = path_slots_of(c, p);
  for (uint16_t slots = holding; slots != 0; slots &= static_cast<uint16_t>(slots - 1)) {
    const auto k = static_cast<uint16_t>(std::countr_zero(slots));
    const uint16_t i = path_find(c, k, p);
    touch(c.slots[k], i);
    c.slots[k].node[i] = r;
    c.path_index[k][path_place(r)] = i;
  }
  c.on_path[path_place(p)] = static_cast<uint16_t>(c.on_path[path_place(p)] & ~holding);
  c.on_path[path_place(r)] = static_cast<uint16_t>(c.on_path[path_place(r)] | holding);
}

uint16_t path_parting(const PathSlot& s, uint8_t agreement, bool goes_right) {
  // Entries where the key went the other way than K2 goes from the key.
  if ((goes_right ? s.left_most : s.right_most) < agreement) return s.length;
  const uint8_t* other = goes_right ? s.left_agreement : s.right_agreement;
  uint16_t i = s.begin;
  if ((goes_right ? s.mark_left_most : s.mark_right_most) < agreement && s.mark > i) i = s.mark;
  if (s.reach[agreement] > i) i = s.reach[agreement];
  // Eight entries at a time: agreements are below 0x80, so adding
  // 0x80 - agreement to each byte sets its top bit exactly when it reaches
  // the agreement, without a carry into the next byte.
  constexpr uint64_t ONES = 0x0101010101010101ull;
  const uint64_t add = ONES * (0x80u - agreement);
  for (; i + 8 <= s.length; i += 8) {
    const uint64_t reached = (load_ordered(other + i) + add) & (ONES * 0x80u);
    if (reached != 0) return static_cast<uint16_t>(i + (std::countl_zero(reached) >> 3));
  }
  while (i < s.length && other[i] < agreement) ++i;
  return i;
}

namespace {

// First entry from `from` whose agreement, on either side, reaches `level`;
// the length when none does. Eight entries at a time, as in path_parting.
uint16_t first_reaching(const PathSlot& s, uint16_t from, uint8_t level) {
  constexpr uint64_t ONES = 0x0101010101010101ull;
  const uint64_t add = ONES * (0x80u - level);
  uint16_t i = from;
  for (; i + 8 <= s.length; i += 8) {
    const uint64_t either = load_ordered(s.right_agreement + i) | load_ordered(s.left_agreement + i);
    const uint64_t reached = (either + add) & (ONES * 0x80u);
    if (reached != 0) return static_cast<uint16_t>(i + (std::countl_zero(reached) >> 3));
  }
  while (i < s.length && (s.right_agreement[i] | s.left_agreement[i]) < level) ++i;
  return i;
}

// path_reuse over the entries from `from` on; the side maxima it finds are
// those of these entries.
uint16_t reuse_from(PathSlot& s, uint16_t from, uint8_t agreement, uint16_t newest,
                    uint8_t& right_most, uint8_t& left_most) {
  // One pass, without a branch, that the compiler turns into vector code.
  uint16_t best = UINT16_MAX;
  right_most = 0;
  left_most = 0;
  for (uint16_t i = from; i < s.length; ++i) {
    const uint8_t right = s.right_agreement[i] < agreement ? s.right_agreement[i] : agreement;
    const uint8_t left = s.left_agreement[i] < agreement ? s.left_agreement[i] : agreement;
    s.right_agreement[i] = right;
    s.left_agreement[i] = left;
    right_most = right > right_most ? right : right_most;
    left_most = left > left_most ? left : left_most;
    const auto level = static_cast<uint16_t>(right | left);
    const auto distance = static_cast<uint16_t>((newest - s.node[i]) & (WINDOW_SIZE - 1));
    const auto score = static_cast<uint16_t>(((AGREE_ALL - level) << 12) | distance);
    best = score < best ? score : best;
  }
  return best;
}

}  // namespace

uint16_t path_reuse(PathSlot& s, uint8_t agreement, uint16_t newest) {
  // Agreements rise along the path on each side, so the nodes that reach the
  // longest agreement, and the only ones that the lowering changes, are at
  // the bottom: start where the longest agreement is first reached. The side
  // maxima bound it (a node that left may have held one); what no entry
  // reaches is searched for at the next level down.
  const uint8_t most = s.right_most > s.left_most ? s.right_most : s.left_most;
  uint8_t level = most < agreement ? most : agreement;
  uint16_t from = s.length;
  for (; level > 0; --level) {
    from = first_reaching(s, s.reach[level] > s.begin ? s.reach[level] : s.begin, level);
    s.reach[level] = from;
    if (from < s.length) break;
  }
  if (level == 0) {
    // Every entry is dead.
    s.right_most = 0;
    s.left_most = 0;
    return UINT16_MAX;
  }
  uint8_t right_most;
  uint8_t left_most;
  uint16_t best;
  if (s.scan_valid && from == s.scan_from && agreement >= s.scan_right_most &&
      agreement >= s.scan_left_most) {
    // The entries up to scan_end are as the last scan left them, all at or
    // below this agreement, so none is lowered and their best is the same
    // live node, further back by as many positions as have come since: its
    // distance stays below the window's size, so it does not carry into
    // the agreement's bits. Only the entries appended since are scanned.
    uint8_t appended_right;
    uint8_t appended_left;
    const uint16_t appended =
        reuse_from(s, s.scan_end, agreement, newest, appended_right, appended_left);
    const auto kept =
        static_cast<uint16_t>(s.scan_best + ((newest - s.scan_newest) & (WINDOW_SIZE - 1)));
    best = kept < appended ? kept : appended;
    right_most = s.scan_right_most > appended_right ? s.scan_right_most : appended_right;
    left_most = s.scan_left_most > appended_left ? s.scan_left_most : appended_left;
  } else {
    best = reuse_from(s, from, agreement, newest, right_most, left_most);
  }
  s.scan_valid = true;
  s.scan_from = from;
  s.scan_end = s.length;
  s.scan_best = best;
  s.scan_newest = newest;
  s.scan_right_most = right_most;
  s.scan_left_most = left_most;
  for (uint8_t v = static_cast<uint8_t>(agreement + 1); v <= AGREE_ALL; ++v) s.reach[v] = s.length;
  // Above `from` every agreement is below `level`.
  const auto below = static_cast<uint8_t>(level - 1);
  const uint8_t right_above = s.right_most < below ? s.right_most : below;
  const uint8_t left_above = s.left_most < below ? s.left_most : below;
  s.right_most = right_most > right_above ? right_most : right_above;
  s.left_most = left_most > left_above ? left_most : left_above;
  return best;
}

void path_copy(PathCache& c, uint16_t to, uint16_t from, uint16_t end) {
  const PathSlot& s = c.slots[from];
  PathSlot& d = c.slots[to];
  path_truncate(c, to, 0);
  for (uint16_t i = 0; i < end; ++i) {
    if (s.node[i] == NO_NODE) continue;
    take(c, to, d.length, s.node[i], s.right_agreement[i], s.left_agreement[i]);
    ++d.length;
    ++d.live;
  }
}

void path_compact(PathCache& c, uint16_t k) {
  PathSlot& s = c.slots[k];
  s.scan_valid = false;
  uint16_t j = 0;
  for (uint16_t i = 0; i < s.length; ++i) {
    const uint16_t p = s.node[i];
    if (p == NO_NODE) continue;
    s.node[j] = p;
    s.right_agreement[j] = s.right_agreement[i];
    s.left_agreement[j] = s.left_agreement[i];
    c.path_index[k][path_place(p)] = j;
    ++j;
  }
  s.length = j;
  s.begin = 0;
  s.mark = 0;
  for (uint16_t& r : s.reach) r = 0;
}

}  // namespace quarn::engine
