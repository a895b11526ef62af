// The match finder's half of compressing, run ahead of the coder. Which
// positions are inserted and deleted, and what each insertion finds, depend
// on the input bytes alone, never on what the coder sends: the search can
// therefore run over a whole block of input before the coder looks at it.
// And as a string only ever meets the strings of its own tree (the tree of
// its first byte), two searchers that each keep some of the trees, fed the
// same bytes, find between them exactly what one searcher keeping all the
// trees would. When the caller allows a second thread, one searcher works
// on it while the other shares the coder's; otherwise one searcher keeps
// every tree. The stream is the same either way, bit for bit.
//
// The feed reads the input in blocks of FEED_BLOCK bytes and hands the coder,
// block by block and in order, the bytes and the match found at each of
// their positions. It owns the input while it lives, and its worker thread:
// started when the feed is made, stopped and joined when it goes, whether
// the coder took every block or gave up midway.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <thread>

#include "engine/byte_stream.h"
#include "engine/match_finder.h"

namespace quarn::codec {

inline constexpr uint32_t FEED_BLOCK = 1 << 12;
// Blocks of input in hand: the one the coder finished last, the coder's,
// and those after it that the searchers may run ahead into. Two searchers
// on different threads each meet blocks that cost them more than the other
// one, by turns; running a few blocks ahead of the coder keeps either from
// waiting for the other on every such block.
inline constexpr uint32_t FEED_SLOTS = 8;
// The furthest block after the coder's that a searcher may search: its
// last positions look into the block after it, which must be in hand.
inline constexpr uint32_t FEED_AHEAD = FEED_SLOTS - 3;
// Blocks between two sharings out of the trees, at most; and at least,
// when one searcher has waited for the other on SHARE_OUT_WAITS more blocks
// than the other way round since the last one: the input has changed
// character, and the trees were shared out by a few blocks that did not
// show it coming.
inline constexpr uint64_t SHARE_OUT_BLOCKS = 64;
inline constexpr uint64_t SHARE_OUT_SOONEST = 16;
inline constexpr uint32_t SHARE_OUT_WAITS = 8;
// The share of the promised work from which one tree is too heavy to split
// the search around: the coder's searcher keeps every tree, the worker
// rests, and the trees are shared out again after SHARE_OUT_SOONEST blocks.
inline constexpr double IDLE_SHARE = 0.9;
inline constexpr uint64_t LENGTH_UNKNOWN = UINT64_MAX;

enum class FeedThread {
  never,   // one searcher, in turn with the coder
  always,  // a second searcher on a thread of its own
};

// One match finder over some of the trees.
struct Searcher {
  engine::MatchFinder finder;
  uint8_t side = 0;  // its index in MatchFeed::searchers
  // A searcher that keeps only some of the trees deletes a tree's leaving
  // positions when it next works in that tree, not at every position: per
  // tree, its positions oldest first, linked through tree_next.
  uint16_t tree_oldest[256];
  uint16_t tree_newest[256];
  uint16_t tree_next[engine::NODE_RING];
  bool queues_valid = false;  // the queues hold every position in a tree
  uint16_t steps[FEED_BLOCK];  // the block's positions in its trees, as offsets
};

// What the coder's thread and the worker tell each other, under `lock`.
struct FeedHandover {
  std::mutex lock;
  std::condition_variable changed;
  uint64_t read_through = 0;              // blocks read
  uint64_t length_seen = LENGTH_UNKNOWN;  // the input's length, once known
  uint64_t taken = 0;                     // the block the coder works on
  uint64_t searched = 0;                  // blocks the worker has searched
  uint64_t shared_out = 0;                // the last block before which the trees were shared out
  uint64_t share_at = SHARE_OUT_BLOCKS;   // the next one; set by the coder's thread
  uint32_t worker_waits = 0;              // blocks the worker waited for, since then
  uint32_t coder_waits = 0;               // blocks the coder's thread waited for the worker
  bool stop = false;
};

struct MatchFeed {
  // Input bytes of the blocks in hand, block k in slot k % FEED_SLOTS.
  uint8_t text[FEED_SLOTS][FEED_BLOCK];
  // What the insertion of each of their positions found: match length << 12
  // | match position, 0 when nothing to send. Each position is written by the
  // searcher that keeps its tree, so the two searchers fill one array
  // between them.
  uint16_t found[FEED_SLOTS][FEED_BLOCK];
  Searcher searchers[2];  // [1] runs on the worker thread, when there is one
  // Which searcher keeps the tree of first byte b: two tables, the one in
  // force and the one before it, which a sharing out compares with the new
  // one to move the trees that change sides.
  uint8_t tree_searcher[2][256];
  uint8_t split = 0;        // the table in force
  double worker_share = 0;  // the worker's part of the promised work
  engine::ByteInput* in;
  uint64_t limit;                          // never reads more input than this
  uint64_t input_length = LENGTH_UNKNOWN;  // known once the input's end has been read
  uint64_t blocks_read = 0;
  uint64_t own_searched = 0;  // blocks the coder's thread's searcher has searched
  bool threaded = false;
  FeedHandover handover;
  std::thread worker;

  // Starts a search over at most `limit` bytes of `in`, from a fresh window
  // and empty trees.
  MatchFeed(engine::ByteInput& in, uint64_t limit, FeedThread thread);
  ~MatchFeed();
  MatchFeed(const MatchFeed&) = delete;
  MatchFeed& operator=(const MatchFeed&) = delete;
};

// A block in the coder's hands.
struct FeedBlock {
  const uint8_t* text;
  const uint16_t* found;
};

// Whether the searcher of `side` keeps every tree under the table `trees`.
inline bool keeps_every_tree(const uint8_t (&trees)[256], uint8_t side) {
  return std::all_of(std::begin(trees), std::end(trees), [=](uint8_t t) { return t == side; });
}

// Whether the worker keeps no tree under table t, and so rests until the
// next sharing out, leaving every block to the coder's searcher.
inline bool worker_rests(const MatchFeed& feed, uint8_t t) {
  return keeps_every_tree(feed.tree_searcher[t], 0);
}

// What the insertion of position j (of the block in hand) found.
inline uint16_t feed_found(const FeedBlock& block, uint32_t j) { return block.found[j]; }

// Block k, its matches found; feed.input_length then tells whether the
// input ends within two blocks from k's start (else it holds at least that
// much more). The coder takes blocks in order, from 0, and only blocks
// that hold input, or block 0 of an empty one.
FeedBlock feed_take(MatchFeed& feed, uint64_t k);

}  // namespace quarn::codec
