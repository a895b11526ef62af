#include "codec/match_feed.h"

#include <algorithm>
#include <system_error>

#if defined(__linux__)
#include <sched.h>
#endif

#include "engine/window.h"

namespace quarn::codec {

using namespace quarn::engine;

namespace {

inline uint16_t next_position(uint16_t position) {
  return static_cast<uint16_t>((position + 1) & WINDOW_MASK);
}

inline uint16_t found_now(const MatchFinder& f) {
  return f.match_length == 0 ? uint16_t{0}
                             : static_cast<uint16_t>(f.match_length << 12 | f.match_position);
}

// Reads block k's bytes; a short block is the end of the input.
void read_block(MatchFeed& feed, uint64_t k) {
  FeedBlock& block = feed.blocks[k % FEED_SLOTS];
  uint32_t count = 0;
  for (; count < FEED_BLOCK; ++count) {
    const int byte = get_byte(*feed.in);
    if (byte < 0) break;
    block.text[count] = static_cast<uint8_t>(byte);
  }
  if (count < FEED_BLOCK) feed.input_length = k * FEED_BLOCK + count;
}

// Finds the matches of block k's positions. Every position costs one
// deletion (the oldest position) and one insertion (the newest), exactly
// as the coder's steps would make them, in the same order. Block k + 1 is
// read in first: the positions near the end of block k look 14 bytes ahead.
void fill_block(MatchFeed& feed, uint64_t k) {
  MatchFinder& f = feed.finder;
  FeedBlock& block = feed.blocks[k % FEED_SLOTS];
  uint64_t j = k * FEED_BLOCK;
  if (k == 0) {
    read_block(feed, 0);
    if (feed.input_length == 0) {
      block.input_length = 0;
      return;
    }
    dict_init(f);
    window_preset(f.window);
    const auto look_ahead = static_cast<uint16_t>(std::min<uint64_t>(MAX_MATCH, feed.input_length));
    std::copy_n(block.text, look_ahead, &f.window[WINDOW_START]);
    // The strings before the start are all spaces; inserting them lets a
    // text that begins with spaces start with a match.
    for (uint16_t back = 1; back <= MAX_MATCH; ++back) {
      dict_insert(f, static_cast<uint16_t>(WINDOW_START - back));
    }
    feed.replace_position = 0;
    feed.current_position = WINDOW_START;
    dict_insert(f, feed.current_position);
    block.found[0] = found_now(f);
    j = 1;
  }
  if (feed.input_length == LENGTH_UNKNOWN) read_block(feed, k + 1);
  const uint64_t end = std::min<uint64_t>((k + 1) * FEED_BLOCK, feed.input_length);
  uint16_t replace = feed.replace_position;
  uint16_t current = feed.current_position;
  for (; j < end; ++j) {
    dict_delete(f, replace);
    // The byte that enters the look-ahead as position j becomes the newest.
    const uint64_t entering = j + MAX_MATCH - 1;
    if (entering < feed.input_length) {
      const uint8_t byte = feed.blocks[entering / FEED_BLOCK % FEED_SLOTS].text[entering % FEED_BLOCK];
      f.window[replace] = byte;
      if (replace < MAX_MATCH - 1) f.window[replace + WINDOW_SIZE] = byte;
    }
    replace = next_position(replace);
    current = next_position(current);
    dict_insert(f, current);
    block.found[j % FEED_BLOCK] = found_now(f);
  }
  feed.replace_position = replace;
  feed.current_position = current;
  block.input_length = feed.input_length;
}

void work(MatchFeed& feed) {
  for (uint64_t k = 0;; ++k) {
    {
      // Filling block k writes block k + 1's bytes into the slot of block
      // k + 2 - FEED_SLOTS, which the coder must be done with.
      std::unique_lock hold(feed.lock);
      feed.changed.wait(hold, [&] { return feed.stop || feed.given_back + FEED_SLOTS >= k + 2; });
      if (feed.stop) return;
    }
    fill_block(feed, k);
    {
      std::lock_guard hold(feed.lock);
      feed.handed_over = k + 1;
    }
    feed.changed.notify_all();
    if ((k + 1) * FEED_BLOCK >= feed.input_length) return;
  }
}

bool two_processors() {
#if defined(__linux__)
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return CPU_COUNT(&allowed) >= 2;
#endif
  return std::thread::hardware_concurrency() >= 2;
}

}  // namespace

void feed_start(MatchFeed& feed, ByteInput& in, FeedThread thread) {
  feed.in = &in;
  feed.input_length = LENGTH_UNKNOWN;
  feed.handed_over = 0;
  feed.given_back = 0;
  feed.stop = false;
  feed.threaded = thread == FeedThread::always || (thread == FeedThread::when_free && two_processors());
  if (!feed.threaded) return;
  try {
    feed.worker = std::thread(work, std::ref(feed));
  } catch (const std::system_error&) {
    // No thread to be had: search in turn with the coder instead.
    feed.threaded = false;
  }
}

const FeedBlock& feed_take(MatchFeed& feed, uint64_t k) {
  if (feed.threaded) {
    std::unique_lock hold(feed.lock);
    feed.changed.wait(hold, [&] { return feed.handed_over > k; });
  } else {
    fill_block(feed, k);
  }
  return feed.blocks[k % FEED_SLOTS];
}

void feed_give_back(MatchFeed& feed) {
  if (!feed.threaded) return;
  {
    std::lock_guard hold(feed.lock);
    ++feed.given_back;
  }
  feed.changed.notify_all();
}

void feed_finish(MatchFeed& feed) {
  if (feed.threaded) {
    {
      std::lock_guard hold(feed.lock);
      feed.stop = true;
    }
    feed.changed.notify_all();
    feed.worker.join();
    feed.threaded = false;
  }
  feed.in = nullptr;
}

}  // namespace quarn::codec
