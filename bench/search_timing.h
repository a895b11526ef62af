// Timing the standard level's match search on its own, for the bench tools
// that weigh the search trees: one searcher, no coding, in memory.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

#include "codec/match_feed.h"
#include "engine/byte_stream.h"

namespace quarn::bench {

inline double processor_seconds() {
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The search over `text` keeping only the trees of the first bytes b with
// kept[b]: the fastest of `runs`, in seconds of processor time.
inline double search_seconds(const std::vector<uint8_t>& text, const std::array<bool, 256>& kept,
                             int runs) {
  double best = 1e30;
  for (int run = 0; run < runs; ++run) {
    engine::ByteInput in;
    engine::input_from_memory(in, text);
    auto feed = std::make_unique<codec::MatchFeed>(in, text.size(), codec::FeedThread::never);
    // With one searcher, a tree marked for the other one is never searched.
    for (int b = 0; b < 256; ++b) feed->tree_searcher[0][b] = kept[b] ? 0 : 1;
    const double start = processor_seconds();
    const uint64_t blocks =
        std::max<uint64_t>(1, (text.size() + codec::FEED_BLOCK - 1) / codec::FEED_BLOCK);
    for (uint64_t k = 0; k < blocks; ++k) codec::feed_take(*feed, k);
    best = std::min(best, processor_seconds() - start);
  }
  return best;
}

}  // namespace quarn::bench
