#include "codec/match_feed.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <system_error>

#include "engine/window.h"

namespace quarn::codec {

using namespace quarn::engine;

namespace {

// Whether the searcher keeps the tree of first_byte, by the table in force.
inline bool keeps(const Searcher& s, const uint8_t* trees, uint8_t first_byte) {
  return trees[first_byte] == s.side;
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

inline void insert(Searcher& s, const uint8_t* trees, uint16_t position, uint16_t* found) {
  MatchFinder& f = s.finder;
  if (!keeps(s, trees, f.window[position])) return;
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
    const auto count = static_cast<uint32_t>(get_bytes(*feed.in, text, wanted));
    if (count < FEED_BLOCK) feed.input_length = start + count;
  }
}

// Brings the bytes of positions [from, to) into the searcher's window. A
// position the input does not reach reads as in the format's window: the
// byte a window back, or what the window started with.
void fill_window(const MatchFeed& feed, SearchWindow& w, uint64_t from, uint64_t to,
                 uint64_t input_length) {
  for (uint64_t x = from; x < to;) {
    const uint16_t at = search_place(x);
    if (x >= input_length) {
      if (x >= WINDOW_SIZE) search_window_put(w, at, w[at ^ WINDOW_SIZE]);
      ++x;
      continue;
    }
    // Runs that lie in one block of input and one turn of the ring.
    const uint64_t run_end = std::min({to, input_length, (x / FEED_BLOCK + 1) * FEED_BLOCK});
    const auto n = static_cast<uint16_t>(std::min<uint64_t>(run_end - x, NODE_RING - at));
    std::memcpy(&w[at], &feed.text[x / FEED_BLOCK % FEED_SLOTS][x % FEED_BLOCK], n);
    if (at < MAX_MATCH - 1) {
      std::memcpy(&w[at + NODE_RING], &w[at], std::min<uint16_t>(n, MAX_MATCH - 1 - at));
    }
    x += n;
  }
}

// Steps a position stays in its tree: the step LIFETIME after its own
// insertion deletes it, as the format's window moves on past it.
inline constexpr uint16_t LIFETIME = WINDOW_START + 1;

// Deletes the positions of tree b that have left the window by the step
// whose newest position sits at `current`, oldest first.
inline void expire(Searcher& s, uint8_t b, uint16_t current) {
  MatchFinder& f = s.finder;
  for (uint16_t p = s.tree_oldest[b];
       p != NO_NODE && static_cast<uint16_t>((current - p) & NODE_MASK) >= LIFETIME;
       p = s.tree_oldest[b]) {
    s.tree_oldest[b] = s.tree_next[p];
    dict_delete(f, p);
  }
}

// Appends p to tree b's queue; tree_newest[b] counts only while the queue
// holds a position.
inline void enqueue(Searcher& s, uint8_t b, uint16_t p) {
  s.tree_next[p] = NO_NODE;
  if (s.tree_oldest[b] == NO_NODE) {
    s.tree_oldest[b] = p;
  } else {
    s.tree_next[s.tree_newest[b]] = p;
  }
  s.tree_newest[b] = p;
}

// Before p is inserted into tree b: the tree loses the positions that have
// left the window by p's step, and p joins its queue.
inline void make_way(Searcher& s, uint8_t b, uint16_t p) {
  expire(s, b, p);
  enqueue(s, b, p);
}

// Sets the queues from the trees, at the start of step j: the positions
// j - LIFETIME to j - 1 that are in a tree, oldest first.
void rebuild_queues(Searcher& s, uint64_t j) {
  MatchFinder& f = s.finder;
  std::fill_n(s.tree_oldest, 256, NO_NODE);
  for (uint64_t x = j - LIFETIME; x != j; ++x) {
    const uint16_t p = search_place(x);
    if (f.tree_parent[p] != NO_NODE) enqueue(s, f.window[p], p);
  }
  s.queues_valid = true;
}

// Searches block k's positions in the searcher's trees, exactly as the
// coder's steps would make them: every step deletes the oldest position and
// inserts the newest, in the same order within each tree. Trees never meet,
// so only that order matters: a searcher that keeps every tree takes the
// steps one by one; one that keeps some goes straight to the positions of
// its trees and deletes a tree's leaving positions only when it works in
// that tree next (and all of them at the block's end). Blocks k and k + 1
// must be in hand: the positions near the end of block k look 14 bytes
// ahead.
void search_block(MatchFeed& feed, Searcher& s, uint64_t k, uint64_t input_length) {
  MatchFinder& f = s.finder;
  uint16_t* found = feed.found[k % FEED_SLOTS];
  // The trees are shared out again only between blocks.
  const uint8_t* trees = feed.tree_searcher[feed.split];
  uint64_t j = k * FEED_BLOCK;
  if (k == 0) {
    dict_init(f);
    search_window_preset(f.window);
    fill_window(feed, f.window, 0, MAX_MATCH, input_length);
    // The strings before the start are all spaces; inserting them lets a
    // text that begins with spaces start with a match.
    for (uint16_t back = 1; back <= MAX_MATCH; ++back) {
      insert(s, trees, static_cast<uint16_t>(SEARCH_START - back), nullptr);
    }
    insert(s, trees, SEARCH_START, &found[0]);
    j = 1;
    s.queues_valid = false;
  }
  const uint64_t end = std::min<uint64_t>((k + 1) * FEED_BLOCK, input_length);
  if (j >= end) return;
  // The block's new bytes all come in at once: the ring holds twice the
  // window, so they overwrite no string that is still in a tree.
  fill_window(feed, f.window, j + MAX_MATCH - 1, end + MAX_MATCH - 1, input_length);
  HeldInsertion held;
  if (keeps_every_tree(feed.tree_searcher[feed.split], s.side)) {
    s.queues_valid = false;
    for (; j < end; ++j) {
      const uint16_t leaving = search_place(j - LIFETIME);
      const uint16_t current = search_place(j);
      if (f.tree_parent[leaving] != NO_NODE) {
        if (f.window[leaving] == held.tree) insert_held(f, held);
        dict_delete(f, leaving);
      }
      if (j - held.step >= HOLD_LIMIT) insert_held(f, held);
      const uint8_t tree = f.window[current];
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
    return;
  }
  if (!s.queues_valid) rebuild_queues(s, j);
  // The block's positions in this searcher's trees, found without a branch.
  const uint8_t* text = feed.text[k % FEED_SLOTS];
  const uint64_t block_start = k * FEED_BLOCK;
  uint32_t count = 0;
  for (uint64_t x = j; x < end; ++x) {
    s.steps[count] = static_cast<uint16_t>(x - block_start);
    count += trees[text[x - block_start]] == s.side;
  }
  // Two by two: each pair in two trees that walk plainly goes side by
  // side (dict_insert_two), any other one by one. Its trees' leaving
  // positions go first, each tree's up to its own position's step.
  uint32_t i = 0;
  for (; i + 1 < count; i += 2) {
    const uint16_t at_a = s.steps[i];
    const uint16_t at_b = s.steps[i + 1];
    const uint16_t a = search_place(block_start + at_a);
    const uint16_t b = search_place(block_start + at_b);
    const uint8_t tree_a = f.window[a];
    const uint8_t tree_b = f.window[b];
    make_way(s, tree_a, a);
    if (tree_a == tree_b || !dict_walks_plainly(f, tree_a) || !dict_walks_plainly(f, tree_b)) {
      found[at_a] = inserted(f, a);
      make_way(s, tree_b, b);
      found[at_b] = inserted(f, b);
      continue;
    }
    make_way(s, tree_b, b);
    FoundMatch two[2];
    dict_insert_two(f, a, b, two);
    found[at_a] = packed(two[0]);
    found[at_b] = packed(two[1]);
  }
  if (i < count) {
    const uint16_t a = search_place(block_start + s.steps[i]);
    make_way(s, f.window[a], a);
    found[s.steps[i]] = inserted(f, a);
  }
  // Every position that has left the window by the block's last step goes,
  // so that a tree stays as the steps leave it until it is next worked in.
  const uint16_t last = search_place(end - 1);
  for (int b = 0; b < 256; ++b) {
    if (trees[b] == s.side) expire(s, static_cast<uint8_t>(b), last);
  }
}

void work(MatchFeed& feed) {
  Searcher& s = feed.searchers[1];
  FeedHandover& h = feed.handover;
  for (uint64_t k = 0;; ++k) {
    uint64_t input_length;
    {
      std::unique_lock hold(h.lock);
      const auto ready = [&] {
        return (h.read_through >= k + 2 || h.length_seen != LENGTH_UNKNOWN) &&
               k <= h.taken + FEED_AHEAD;
      };
      if (!h.stop && !ready()) ++h.worker_waits;
      h.changed.wait(hold, [&] { return h.stop || ready(); });
      if (h.stop) return;
      input_length = h.length_seen;
      if (k * FEED_BLOCK >= input_length) return;
      // At a sharing out, the coder's thread moves the trees while this
      // one waits.
      if (k == h.share_at) {
        h.changed.wait(hold, [&] { return h.stop || h.shared_out >= k; });
        if (h.stop) return;
      }
      // Block k's slots are free: the coder works on a block at most
      // FEED_AHEAD before it, and never after it (it waits for k to be
      // searched).
      assert(k <= h.taken + FEED_AHEAD && k >= h.taken);
    }
    if (worker_rests(feed, feed.split)) {
      // The blocks up to the next sharing out are searched by the coder's
      // searcher alone, and this one waits there.
      {
        std::lock_guard hold(h.lock);
        h.searched = h.share_at;
        k = h.share_at - 1;
      }
      h.changed.notify_all();
      continue;
    }
    search_block(feed, s, k, input_length);
    {
      std::lock_guard hold(h.lock);
      h.searched = k + 1;
    }
    h.changed.notify_all();
  }
}

// The worker's part of the search work to start from: the coder's thread
// also codes and reads the input. 0.6 measured best on text and binaries
// alike; 0.5, 0.55 and 0.65 were no better. Each sharing out moves it a step
// toward the side that waited less.
inline constexpr double WORKER_SHARE_START = 0.6;
inline constexpr double WORKER_SHARE_STEP = 0.05;

// Shares the trees out between the searchers into table `t`, by the work
// the blocks in hand from block `from` on promise: a tree's insertions,
// each walking a path that grows with the logarithm of the tree's size. The
// trees go out heaviest first, each to the side further below its part.
// Whatever the split, the streams are the same.
void share_out(MatchFeed& feed, uint64_t from, uint8_t t) {
  uint32_t count[256] = {};
  uint64_t counted = 0;
  for (uint64_t b = from; b < feed.blocks_read; ++b) {
    const uint64_t start = b * FEED_BLOCK;
    const uint64_t end = std::min<uint64_t>(start + FEED_BLOCK, feed.input_length);
    const uint8_t* text = feed.text[b % FEED_SLOTS];
    for (uint64_t i = start; i < end; ++i) ++count[text[i - start]];
    counted += end > start ? end - start : 0;
  }
  double weight[256];
  double total = 0;
  for (int b = 0; b < 256; ++b) {
    const double share =
        counted == 0 ? 0 : static_cast<double>(count[b]) / static_cast<double>(counted);
    weight[b] = count[b] * (1 + std::log2(1 + share * WINDOW_SIZE));
    total += weight[b];
  }
  uint8_t order[256];
  for (int b = 0; b < 256; ++b) order[b] = static_cast<uint8_t>(b);
  std::stable_sort(order, order + 256, [&](uint8_t x, uint8_t y) { return weight[x] > weight[y]; });
  // With one tree this heavy the worker would search it alone while the
  // coder's thread steps through every position for the rest, and the two
  // would take longer than one searcher over all of them.
  if (weight[order[0]] >= IDLE_SHARE * total && total > 0) {
    std::fill_n(feed.tree_searcher[t], 256, uint8_t{0});
    return;
  }
  const double worker_part = feed.worker_share * total;
  double worker = 0;
  double own = 0;
  for (const uint8_t b : order) {
    // The heaviest tree always goes to the worker, whose thread does nothing
    // else: a tree too heavy for either part then stays where it is instead
    // of crossing over, paths and all, at every sharing out.
    const bool to_worker = b == order[0] || worker_part - worker >= (total - worker_part) - own;
    (to_worker ? worker : own) += weight[b];
    feed.tree_searcher[t][b] = to_worker ? 1 : 0;
  }
}

// Before block r, with the worker waiting at it: the part moves a step
// toward the side that waited less, the trees are shared out again by what
// is in hand from r on, and those that change sides move between the
// finders, links and all.
void share_out_again(MatchFeed& feed, uint64_t r) {
  FeedHandover& h = feed.handover;
  if (h.worker_waits > h.coder_waits + 1) feed.worker_share += WORKER_SHARE_STEP;
  if (h.coder_waits > h.worker_waits + 1) feed.worker_share -= WORKER_SHARE_STEP;
  feed.worker_share = std::clamp(feed.worker_share, 0.2, 0.9);
  h.worker_waits = 0;
  h.coder_waits = 0;
  const uint8_t old_table = feed.split;
  const auto t = static_cast<uint8_t>(old_table ^ 1);
  share_out(feed, r, t);
  uint8_t to_worker[256];
  uint8_t to_own[256];
  for (int b = 0; b < 256; ++b) {
    to_worker[b] = feed.tree_searcher[old_table][b] == 0 && feed.tree_searcher[t][b] == 1;
    to_own[b] = feed.tree_searcher[old_table][b] == 1 && feed.tree_searcher[t][b] == 0;
  }
  // A worker that rested keeps no tree and has not followed the window
  // since (nor ever, if it rested from the start): it starts afresh from the
  // coder's searcher's window, which stands at the same block.
  if (worker_rests(feed, old_table) && !worker_rests(feed, t)) {
    dict_init(feed.searchers[1].finder);
    feed.searchers[1].finder.window = feed.searchers[0].finder.window;
  }
  dict_move_trees(feed.searchers[0].finder, feed.searchers[1].finder, to_worker);
  dict_move_trees(feed.searchers[1].finder, feed.searchers[0].finder, to_own);
  feed.searchers[0].queues_valid = false;
  feed.searchers[1].queues_valid = false;
  feed.split = t;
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
  // Until the trees are shared out, the coder's searcher keeps them all.
  std::fill_n(tree_searcher[0], 256, uint8_t{0});
  worker_share = WORKER_SHARE_START;
  searchers[1].side = 1;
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

namespace {

// The block to share the trees out again at, after a sharing out before
// block `from`: soon while the worker rests, so that a change of the input
// is seen, else after SHARE_OUT_BLOCKS.
uint64_t next_sharing_out(const MatchFeed& feed, uint64_t from) {
  return from + (worker_rests(feed, feed.split) ? SHARE_OUT_SOONEST : SHARE_OUT_BLOCKS);
}

// Searches the coder's thread's next block, if it may: it must not be
// further ahead of block k than the slots allow, and it must hold input.
bool search_own_next(MatchFeed& feed, uint64_t k) {
  const uint64_t b = feed.own_searched;
  if (b > k + FEED_AHEAD || b * FEED_BLOCK >= feed.input_length) return false;
  // Only this thread sets share_at.
  if (feed.threaded && b == feed.handover.share_at) {
    FeedHandover& h = feed.handover;
    std::unique_lock hold(h.lock);
    h.changed.wait(hold, [&] { return h.searched >= b; });
    share_out_again(feed, b);
    h.shared_out = b;
    h.share_at = next_sharing_out(feed, b);
    hold.unlock();
    h.changed.notify_all();
  }
  search_block(feed, feed.searchers[0], b, feed.input_length);
  ++feed.own_searched;
  return true;
}

}  // namespace

FeedBlock feed_take(MatchFeed& feed, uint64_t k) {
  FeedHandover& h = feed.handover;
  // With a worker, the blocks the searchers may run ahead into, and the one
  // after the last, which its last positions look into.
  read_blocks(feed, k + (feed.threaded ? FEED_AHEAD + 2 : 2), k);
  if (feed.threaded) {
    if (k == 0) {
      share_out(feed, 0, 1);
      feed.split = 1;
    }
    bool worker_may_go = true;
    {
      std::lock_guard hold(h.lock);
      if (k == 0) h.share_at = next_sharing_out(feed, 0);
      // The worker's next block is `searched`; until the coder comes within
      // FEED_AHEAD of it, as a resting worker's sharing out may be many
      // blocks away, waking it would cost both threads a switch for nothing.
      worker_may_go = h.searched <= k + FEED_AHEAD;
      h.read_through = feed.blocks_read;
      h.length_seen = feed.input_length;
      h.taken = k;
      const uint32_t more = std::max(h.worker_waits, h.coder_waits);
      const uint32_t fewer = std::min(h.worker_waits, h.coder_waits);
      if (more >= fewer + SHARE_OUT_WAITS && k >= h.shared_out + SHARE_OUT_SOONEST) {
        // The soonest block that neither searcher has started.
        h.share_at = std::min(h.share_at, std::max(h.searched + 1, feed.own_searched));
      }
    }
    if (worker_may_go) h.changed.notify_all();
  }
  while (feed.own_searched <= k && search_own_next(feed, k)) {
  }
  if (feed.threaded) {
    // A worker that has come to the next sharing out waits there for this
    // thread's searcher: search on to it now, and code the blocks before it
    // afterwards.
    const auto worker_at_share = [&] {
      std::lock_guard hold(h.lock);
      return h.searched >= h.share_at;
    };
    while (feed.own_searched <= h.share_at && worker_at_share() && search_own_next(feed, k)) {
    }
    // While the worker has not searched block k, this thread searches on
    // ahead rather than wait.
    const auto worker_done = [&] { return h.searched > k || feed.input_length == 0; };
    for (;;) {
      {
        std::unique_lock hold(h.lock);
        if (worker_done()) break;
      }
      if (search_own_next(feed, k)) continue;
      std::unique_lock hold(h.lock);
      if (!worker_done()) ++h.coder_waits;
      h.changed.wait(hold, worker_done);
      break;
    }
  }
  const uint32_t slot = k % FEED_SLOTS;
  return FeedBlock{feed.text[slot], feed.found[slot]};
}

}  // namespace quarn::codec
