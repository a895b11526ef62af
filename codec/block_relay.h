// Runs the half of compressing that does not depend on the adaptive code
// (parsing for the fast level, the match search for the best level) a few
// blocks ahead of the coder, on a thread of its own when the caller allows
// one (FeedThread::always), and otherwise in turn with the coder, block by
// block as the coder asks. The producer's work depends on the input alone, so
// the stream is the same either way, bit for bit.
//
// Blocks are numbered from 0 and made in order, each into slot k % slots of
// storage that the caller owns; the coder takes them in order and releases
// them when it no longer reads them, and the producer never gets more than
// `slots` blocks ahead of the oldest block not released.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "codec/match_feed.h"

namespace quarn::codec {

// Makes block k into its slot; false when it is the last block.
using ProduceBlock = bool (*)(void* context, uint64_t k);

struct BlockRelay {
  ProduceBlock produce = nullptr;
  void* context = nullptr;
  uint32_t slots = 1;
  bool threaded = false;
  uint64_t made = 0;       // blocks made
  bool ended = false;      // the last block is among them
  uint64_t released = 0;   // blocks the coder no longer reads
  bool stop = false;       // the coder wants no more blocks
  std::thread worker;
  std::mutex lock;
  std::condition_variable changed;
};

// Starts making blocks; everything the producer reads must be in place.
void relay_start(BlockRelay& r, FeedThread thread, uint32_t slots, ProduceBlock produce,
                 void* context);
// Waits for block k, which the coder takes after k - 1; false when the
// blocks ended before it.
bool relay_take(BlockRelay& r, uint64_t k);
// The coder no longer reads the blocks before `k`.
void relay_release(BlockRelay& r, uint64_t k);
// Stops the producer, midway or not; its state is the caller's again.
void relay_finish(BlockRelay& r);

}  // namespace quarn::codec
