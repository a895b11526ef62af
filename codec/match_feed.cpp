#include "codec/match_feed.h"

#include <algorithm>
#include <cassert>
#include <system_error>

#include "engine/window.h"

namespace quarn::codec {

using namespace quarn::engine;

namespace {

inline bool keeps(const Searcher& s, uint8_t first_byte) {
  return (first_byte & s.tree_mask) == s.tree_bits;
}

// A match as the coder reads it: length << 12 | position, 0 for none.
inline uint16_t packed(FoundMatch m) {
  return m.length == 0 ? uint16_t{0} : static_cast<uint16_t>(m.length << 12 | m.position);
}

// Inserts the position and returns its match, packed.
inline uint16_t inserted(MatchFinder& f, uint16_t position) {
  dict_insert(f, position);
  return packed(dict_found(f));
}

inline void insert(Searcher& s, uint16_t position, uint16_t* found) {
  MatchFinder& f = s.finder;
  if (!keeps(s, f.window[position])) return;
  const uint16_t match = inserted(f, position);
  if (found != nullptr) *found = match;
}

// An insertion held back, so that it can be walked side by side with the
// next one into another tree (dict_insert_two), which on text costs much
// less than two walks in turn. Holding it while the steps after it run is
// exact, since trees never meet: those steps' deletions in other trees and
// insertions into other trees change nothing it sees, and the bytes they
// bring into the window belong to strings it does not read. What would
// change it is taken in order: a deletion or an insertion in its own tree
// or in a tree that keeps paths comes after it, and it is inserted long
// before the window comes round to its own slot, and at the block's end.
struct HeldInsertion {
  uint16_t position = 0;
  uint16_t* found = nullptr;
  int tree = -1;      // its first byte; -1 when none is held
  uint64_t step = 0;  // the step that held it
};

// Steps an insertion may be held, far fewer than the window's positions.
inline constexpr uint64_t HOLD_LIMIT = 256;

inline void insert_held(MatchFinder& f, HeldInsertion& held) {
  if (held.tree < 0) return;
  *held.found = inserted(f, held.position);
  held.tree = -1;
}

// Reads blocks until `through` are in hand or the input ends. A block is
// read into the slot of the one the coder finished before its current one,
// never into a slot still in use.
void read_blocks(MatchFeed& feed, uint64_t through, uint64_t coder_block) {
  while (feed.blocks_read < through && feed.input_length == LENGTH_UNKNOWN) {
    const uint64_t k = feed.blocks_read++;
    assert(k < coder_block + FEED_SLOTS);
    (void)coder_block;
    uint8_t* text = feed.text[k % FEED_SLOTS];
    const uint64_t start = k * FEED_BLOCK;
    const auto wanted = static_cast<uint32_t>(std::min<uint64_t>(FEED_BLOCK, feed.limit - start));
    uint32_t count = 0;
    for (; count < wanted; ++count) {
      const int byte = get_byte(*feed.in);
      if (byte < 0) break;
      text[count] = static_cast<uint8_t>(byte);
    }
    if (count < FEED_BLOCK) feed.input_length = start + count;
  }
}

// Searches block k's positions in the searcher's trees. Every position costs
// one deletion (the oldest position) and one insertion (the newest), exactly
// as the coder's steps would make them, in the same order within each tree;
// a searcher skips the insertions into trees it does not keep, and a
// deletion of a position it never inserted changes nothing. Blocks k and
// k + 1 must be in hand: the positions near the end of block k look 14
// bytes ahead.
void search_block(MatchFeed& feed, Searcher& s, uint64_t k, uint64_t input_length) {
  MatchFinder& f = s.finder;
  uint16_t* found = s.found[k % FEED_SLOTS];
  uint64_t j = k * FEED_BLOCK;
  if (k == 0) {
    dict_init(f);
    window_preset(f.window);
    const auto look_ahead = static_cast<uint16_t>(std::min<uint64_t>(MAX_MATCH, input_length));
    std::copy_n(feed.text[0], look_ahead, &f.window[WINDOW_START]);
    // The strings before the start are all spaces; inserting them lets a
    // text that begins with spaces start with a match.
    for (uint16_t back = 1; back <= MAX_MATCH; ++back) {
      insert(s, static_cast<uint16_t>(WINDOW_START - back), nullptr);
    }
    insert(s, WINDOW_START, &found[0]);
    j = 1;
  }
  const uint64_t end = std::min<uint64_t>((k + 1) * FEED_BLOCK, input_length);
  HeldInsertion held;
  for (; j < end; ++j) {
    // Position j sits at WINDOW_START + j in the window; the oldest, the
    // one it replaces, at j - 1.
    const auto replace = static_cast<uint16_t>((j - 1) & WINDOW_MASK);
    const auto current = static_cast<uint16_t>((WINDOW_START + j) & WINDOW_MASK);
    // Half the positions are in the other searcher's trees: skip the call.
    if (f.tree_parent[replace] != NO_NODE) {
      if (f.window[replace] == held.tree) insert_held(f, held);
      dict_delete(f, replace);
    }
    // The byte that enters the look-ahead as position j becomes the newest.
    const uint64_t entering = j + MAX_MATCH - 1;
    if (entering < input_length) {
      const uint8_t byte = feed.text[entering / FEED_BLOCK % FEED_SLOTS][entering % FEED_BLOCK];
      window_put(f.window, replace, byte);
    }
    if (j - held.step >= HOLD_LIMIT) insert_held(f, held);
    const uint8_t tree = f.window[current];
    if (!keeps(s, tree)) continue;
    uint16_t* const out = &found[j % FEED_BLOCK];
    if (!dict_walks_plainly(f, tree)) {
      insert_held(f, held);
      *out = inserted(f, current);
      continue;
    }
    if (held.tree == tree) insert_held(f, held);
    if (held.tree < 0) {
      held = {current, out, tree, j};
      continue;
    }
    FoundMatch two[2];
    dict_insert_two(f, held.position, current, two);
    *held.found = packed(two[0]);
    *out = packed(two[1]);
    held.tree = -1;
  }
  insert_held(f, held);
}

void work(MatchFeed& feed) {
  Searcher& s = feed.searchers[1];
  FeedHandover& h = feed.handover;
  for (uint64_t k = 0;; ++k) {
    uint64_t input_length;
    {
      std::unique_lock hold(h.lock);
      h.changed.wait(hold, [&] {
        return h.stop || h.read_through >= k + 2 || h.length_seen != LENGTH_UNKNOWN;
      });
      if (h.stop) return;
      input_length = h.length_seen;
      if (k * FEED_BLOCK >= input_length) return;
      // Block k's slots are free: the coder works on a block at most two
      // before it, and never after it (it waits for k to be searched).
      assert(k <= h.taken + 2 && k >= h.taken);
    }
    search_block(feed, s, k, input_length);
    {
      std::lock_guard hold(h.lock);
      h.searched = k + 1;
    }
    h.changed.notify_all();
  }
}

// The trees split by the lowest bit of the first byte, which in text as in
// binary data gives both halves a fair share of the strings. The coder's
// thread also codes, so the worker takes the half that the first block has
// more of. Either way the streams are the same.
void split_trees(MatchFeed& feed) {
  const uint64_t count = std::min<uint64_t>(FEED_BLOCK, feed.input_length);
  uint64_t odd = 0;
  for (uint64_t i = 0; i < count; ++i) odd += feed.text[0][i] & 1u;
  const uint8_t worker_bits = odd > count - odd ? 1 : 0;
  feed.searchers[1].tree_bits = worker_bits;
  feed.searchers[0].tree_bits = worker_bits ^ 1;
}

}  // namespace

MatchFeed::MatchFeed(ByteInput& input, uint64_t input_limit, FeedThread thread)
    : in(&input), limit(input_limit) {
  if (thread == FeedThread::always) {
    try {
      worker = std::thread(work, std::ref(*this));
      threaded = true;
    } catch (const std::system_error&) {
      // No thread to be had: one searcher, in turn with the coder.
    }
  }
  for (Searcher& s : searchers) {
    s.tree_mask = threaded ? 1 : 0;
    s.tree_bits = 0;
  }
}

MatchFeed::~MatchFeed() {
  if (!threaded) return;
  {
    std::lock_guard hold(handover.lock);
    handover.stop = true;
  }
  handover.changed.notify_all();
  worker.join();
}

FeedBlock feed_take(MatchFeed& feed, uint64_t k) {
  Searcher& own = feed.searchers[0];
  FeedHandover& h = feed.handover;
  // With a worker, two blocks ahead, so that it can search block k + 1
  // while this thread codes block k.
  read_blocks(feed, k + (feed.threaded ? 3 : 2), k);
  if (feed.threaded) {
    if (k == 0) split_trees(feed);
    {
      std::lock_guard hold(h.lock);
      h.read_through = feed.blocks_read;
      h.length_seen = feed.input_length;
      h.taken = k;
    }
    h.changed.notify_all();
  }
  if (feed.input_length != 0) search_block(feed, own, k, feed.input_length);
  if (feed.threaded) {
    std::unique_lock hold(h.lock);
    h.changed.wait(hold, [&] { return h.searched > k || feed.input_length == 0; });
  }
  const uint32_t slot = k % FEED_SLOTS;
  const uint16_t* worker = feed.searchers[1].found[slot];
  if (own.tree_bits == 0)
    return FeedBlock{feed.text[slot], {own.found[slot], worker}, own.tree_mask};
  return FeedBlock{feed.text[slot], {worker, own.found[slot]}, own.tree_mask};
}

}  // namespace quarn::codec
