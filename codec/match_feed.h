// The match finder's half of compressing, run ahead of the coder. Which
// positions are inserted and deleted, and what each insertion finds, depend
// on the input bytes alone, never on what the coder sends: the search can
// therefore run over a whole block of input before the coder looks at it,
// and, where a second processor is free, at the same time as the coder. The
// stream is the same either way, bit for bit.
//
// The feed reads the input in blocks of FEED_BLOCK bytes and hands the coder,
// block by block and in order, the bytes and the match found at each of
// their positions. It owns the input while it runs.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "engine/byte_stream.h"
#include "engine/match_finder.h"

namespace quarn::codec {

inline constexpr uint32_t FEED_BLOCK = 1 << 13;
// Blocks in flight: the one the coder reads, the one whose matches are
// being found, the next one being read in, and one of slack.
inline constexpr uint32_t FEED_SLOTS = 4;
inline constexpr uint64_t LENGTH_UNKNOWN = UINT64_MAX;

struct FeedBlock {
  uint8_t text[FEED_BLOCK];    // input bytes from k * FEED_BLOCK on
  uint16_t found[FEED_BLOCK];  // per position: match length << 12 | match position;
                               // 0 when the insertion found nothing to send
  uint64_t input_length;       // the input's length when its end was seen before the
                               // block was handed over, else LENGTH_UNKNOWN, which
                               // then means at least two blocks more of input
};

enum class FeedThread {
  when_free,  // a thread of its own when this process may use two processors
  never,
  always,
};

struct MatchFeed {
  engine::MatchFinder finder;
  FeedBlock blocks[FEED_SLOTS];
  // The searching side's own state.
  engine::ByteInput* in = nullptr;
  uint64_t input_length = LENGTH_UNKNOWN;
  uint16_t replace_position = 0;  // oldest position, deleted before its byte is replaced
  uint16_t current_position = 0;  // newest position inserted
  // Hand-over between the two sides when the search has its own thread.
  bool threaded = false;
  std::thread worker;
  std::mutex lock;
  std::condition_variable changed;
  uint64_t handed_over = 0;  // blocks whose matches are found
  uint64_t given_back = 0;   // blocks the coder is done with
  bool stop = false;
};

// Starts a search over `in`, from a fresh window and empty trees.
void feed_start(MatchFeed& feed, engine::ByteInput& in, FeedThread thread);
// Block k, its matches found. The coder takes blocks in order, from 0, and
// only blocks that hold input; it may hold one at a time.
const FeedBlock& feed_take(MatchFeed& feed, uint64_t k);
// The coder is done with the block it took last.
void feed_give_back(MatchFeed& feed);
// Ends the search, midway or not; `in` is the caller's again afterwards.
void feed_finish(MatchFeed& feed);

}  // namespace quarn::codec
