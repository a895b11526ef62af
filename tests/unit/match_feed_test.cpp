// The match search that runs ahead of the coder, in turn with it and on a
// thread of its own: the blocks it hands over, and the coder's runs that end
// early or meet an input of another length than measured. (That both ways
// give the exact streams is the golden test's job.)
#include "codec/match_feed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "codec_support.h"
#include "engine/match_finder.h"
#include "finder_pair.h"

namespace {

using namespace quarn::codec;
using quarn::test::compress;
using quarn::test::Generator;
using quarn::test::restore;

std::vector<uint8_t> random_bytes(size_t size) {
  Generator g;
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(g.next());
  return bytes;
}

class FeedBothWays : public testing::TestWithParam<FeedThread> {};

TEST_P(FeedBothWays, BlocksHoldTheInputAndTellWhereItEnds) {
  const std::vector<uint8_t> input = random_bytes(3 * FEED_BLOCK + 100);
  quarn::engine::ByteInput in;
  quarn::engine::input_from_memory(in, input);
  const auto feed = std::make_unique<MatchFeed>(in, LENGTH_UNKNOWN, GetParam());
  for (uint64_t k = 0; k < 4; ++k) {
    const FeedBlock block = feed_take(*feed, k);
    // The end is known once it is within two blocks of the block taken.
    if (k >= 2) {
      EXPECT_EQ(feed->input_length, input.size()) << "block " << k;
    } else if (feed->input_length != LENGTH_UNKNOWN) {
      EXPECT_EQ(feed->input_length, input.size()) << "block " << k;
    }
    const size_t first = k * FEED_BLOCK;
    const size_t count = std::min<size_t>(FEED_BLOCK, input.size() - first);
    EXPECT_TRUE(
        std::equal(block.text, block.text + count, input.begin() + static_cast<ptrdiff_t>(first)))
        << "block " << k;
  }
}

TEST_P(FeedBothWays, EmptyInputIsOneBlockOfLengthZero) {
  quarn::engine::ByteInput in;
  quarn::engine::input_from_memory(in, {});
  const auto feed = std::make_unique<MatchFeed>(in, LENGTH_UNKNOWN, GetParam());
  feed_take(*feed, 0);
  EXPECT_EQ(feed->input_length, 0u);
}

// In runs of one byte, every position but the first finds the whole
// look-ahead one position back (length 15, position code 0), until the
// look-ahead reaches past the end of the input. Two runs of as many bytes
// each, whose trees the split gives to different searchers when there are
// two.
TEST_P(FeedBothWays, EachPositionCarriesWhatItsInsertionFound) {
  const size_t half = FEED_BLOCK + 40;
  std::vector<uint8_t> input(half, 'q');
  input.resize(2 * half, 'r');
  quarn::engine::ByteInput in;
  quarn::engine::input_from_memory(in, input);
  const auto feed = std::make_unique<MatchFeed>(in, LENGTH_UNKNOWN, GetParam());
  std::vector<uint16_t> found;
  for (uint64_t k = 0; k * FEED_BLOCK < input.size(); ++k) {
    const FeedBlock block = feed_take(*feed, k);
    if (k == 0 && feed->threaded) {
      EXPECT_NE(feed->tree_searcher[feed->split]['q'], feed->tree_searcher[feed->split]['r']);
    }
    const auto count =
        static_cast<uint32_t>(std::min<size_t>(FEED_BLOCK, input.size() - k * FEED_BLOCK));
    for (uint32_t j = 0; j < count; ++j) found.push_back(feed_found(block, j));
  }
  ASSERT_EQ(found.size(), input.size());
  EXPECT_EQ(found[0], 0u);     // the preset window holds spaces only
  EXPECT_EQ(found[half], 0u);  // the first r: no string of r's yet
  for (size_t j = 1; j + 15 <= input.size(); ++j) {
    if (j >= half - 14 && j <= half) continue;  // strings that hold both q and r
    ASSERT_EQ(found[j], 0xF000u) << "position " << j;
  }
}

// A tree that promises most of the search work goes to the worker alone, and
// the coder's thread keeps the rest: the zero bytes of a binary, say. (Seven
// tenths of zeros promise a little less than IDLE_SHARE of the work; more,
// and the worker would rest instead.)
TEST(FeedSplit, AHeavyTreeStandsAloneOnTheWorker) {
  Generator g{7};
  std::vector<uint8_t> input(8 * FEED_BLOCK);
  for (uint8_t& b : input) b = g.next() % 10 < 7 ? 0 : static_cast<uint8_t>(1 + g.next() % 255);
  quarn::engine::ByteInput in;
  quarn::engine::input_from_memory(in, input);
  const auto feed = std::make_unique<MatchFeed>(in, LENGTH_UNKNOWN, FeedThread::always);
  if (!feed->threaded) GTEST_SKIP() << "no thread to be had";
  feed_take(*feed, 0);
  EXPECT_EQ(feed->tree_searcher[feed->split][0], 1);
  for (int b = 1; b < 256; ++b) EXPECT_EQ(feed->tree_searcher[feed->split][b], 0) << "tree " << b;
}

// What one finder inserting every position in turn, each walk from the top
// of its tree, finds at each position of `text`: match length << 12 |
// position code, or 0.
std::vector<uint16_t> matches_one_by_one(std::span<const uint8_t> text) {
  using namespace quarn::engine;
  const auto f = std::make_unique<MatchFinder>();
  dict_init(*f);
  search_window_preset(f->window);
  std::vector<uint16_t> found;
  quarn::test::slide(
      text, [&](uint16_t p, uint8_t byte) { search_window_put(f->window, p, byte); },
      [&](uint16_t p) { dict_delete(*f, p); },
      [&](uint16_t r, size_t j) {
        dict_insert_plain(*f, r);
        if (j != quarn::test::PRESET_STRING) {
          found.push_back(f->match_length == 0
                              ? uint16_t{0}
                              : static_cast<uint16_t>(f->match_length << 12 | f->match_position));
        }
        return true;
      });
  return found;
}

// Every position of block k carries what inserting one position after
// another found there (`expected`, over the whole input of `size` bytes).
void expect_found_one_by_one(const FeedBlock& block, const std::vector<uint16_t>& expected,
                             uint64_t k, size_t size) {
  const auto count = static_cast<uint32_t>(std::min<size_t>(FEED_BLOCK, size - k * FEED_BLOCK));
  for (uint32_t j = 0; j < count; ++j) {
    ASSERT_EQ(feed_found(block, j), expected[k * FEED_BLOCK + j])
        << "position " << k * FEED_BLOCK + j;
  }
}

// The feed holds insertions back and walks those of different trees side by
// side; on every shape of input, and with the trees split between two
// searchers, each position must still carry what inserting one position
// after another finds.
TEST_P(FeedBothWays, FindsWhatInsertingOneByOneFinds) {
  Generator g{0xFEEDFACE};
  std::vector<std::vector<uint8_t>> inputs;
  for (int round = 0; round < 4; ++round) {
    inputs.push_back(quarn::test::mixed_shapes(g, 6 * FEED_BLOCK + 1234));
  }
  // A byte alone among runs of a byte of the other searcher's trees, just
  // after a block's start: held, with nothing of its searcher's to pair it
  // with or to end its wait, it must be inserted before the window comes
  // round to it, else its slot is taken by the byte a window later while
  // its node still hangs in a tree.
  for (size_t extra = 0; extra < 3; ++extra) {
    std::vector<uint8_t> input(FEED_BLOCK + 1 + extra, 'b');
    input.push_back('c');
    input.resize(input.size() + quarn::engine::WINDOW_SIZE - 1, 'b');
    input.push_back('e');
    const std::vector<uint8_t> tail = quarn::test::mixed_shapes(g, 2000);
    input.insert(input.end(), tail.begin(), tail.end());
    inputs.push_back(std::move(input));
  }
  // An input that changes character past the first sharing out of the
  // trees, so that trees move between the searchers there: words of the
  // first half of the alphabet, then of the second, with zero runs.
  {
    std::vector<uint8_t> input;
    while (input.size() < (SHARE_OUT_BLOCKS + 3) * FEED_BLOCK) {
      const bool late = input.size() > SHARE_OUT_BLOCKS * FEED_BLOCK - 20000;
      const uint64_t word = 1 + g.next() % 9;
      for (uint64_t c = 0; c < word; ++c) {
        input.push_back(static_cast<uint8_t>((late ? 'n' : 'a') + g.next() % 13));
      }
      input.push_back(late && g.next() % 4 == 0 ? 0 : ' ');
    }
    inputs.push_back(std::move(input));
  }
  // Inputs shorter than the look-ahead and the window's mirrored tail
  // together: the tail starts out zero while the positions it repeats start
  // out spaces, so past such an input's end the strings that read the tail
  // see zeros where the others see spaces.
  for (size_t length = 1; length <= 2 * quarn::engine::MAX_MATCH + 2; ++length) {
    for (const char* pattern : {"    ", "a a "}) {
      std::vector<uint8_t> input;
      for (size_t j = 0; j < length; ++j) input.push_back(static_cast<uint8_t>(pattern[j % 4]));
      inputs.push_back(std::move(input));
    }
  }
  for (size_t i = 0; i < inputs.size(); ++i) {
    const std::vector<uint8_t>& input = inputs[i];
    const std::vector<uint16_t> expected = matches_one_by_one(input);
    quarn::engine::ByteInput in;
    quarn::engine::input_from_memory(in, input);
    const auto feed = std::make_unique<MatchFeed>(in, LENGTH_UNKNOWN, GetParam());
    for (uint64_t k = 0; k * FEED_BLOCK < input.size(); ++k) {
      const FeedBlock block = feed_take(*feed, k);
      ASSERT_NO_FATAL_FAILURE(expect_found_one_by_one(block, expected, k, input.size()))
          << "input " << i;
    }
  }
}

// One tree too heavy to split the search around (a run of one byte, the
// zeros of an image) leaves the coder's searcher every tree and the worker
// resting until a sharing out finds the input changed; then the worker takes
// trees again, with the window as it stands by then. A run, text, a long run
// of zeros, text: the matches are those of one finder throughout.
TEST(FeedSplit, AWorkerRestsThroughATreeTooHeavyToSplit) {
  Generator g{23};
  std::vector<uint8_t> input(24 * FEED_BLOCK, 'a');
  const auto append = [&](const std::vector<uint8_t>& part) {
    input.insert(input.end(), part.begin(), part.end());
  };
  append(quarn::test::mixed_shapes(g, 40 * FEED_BLOCK));
  input.resize(input.size() + 56 * FEED_BLOCK, 0);
  append(quarn::test::mixed_shapes(g, 20 * FEED_BLOCK + 321));
  const std::vector<uint16_t> expected = matches_one_by_one(input);
  quarn::engine::ByteInput in;
  quarn::engine::input_from_memory(in, input);
  const auto feed = std::make_unique<MatchFeed>(in, LENGTH_UNKNOWN, FeedThread::always);
  if (!feed->threaded) GTEST_SKIP() << "no thread to be had";
  for (uint64_t k = 0; k * FEED_BLOCK < input.size(); ++k) {
    const FeedBlock block = feed_take(*feed, k);
    // The run fills every block in hand from the first on; the trees are
    // shared out again at block 32 at the latest, over text.
    if (k == 10) {
      EXPECT_TRUE(worker_rests(*feed, feed->split));
    }
    if (k == 50) {
      EXPECT_FALSE(worker_rests(*feed, feed->split));
    }
    ASSERT_NO_FATAL_FAILURE(expect_found_one_by_one(block, expected, k, input.size()));
  }
}

// A feed with a worker over `block_count` blocks of mixed shapes, and what
// inserting one position after another finds in them.
struct SplitRun {
  std::vector<uint8_t> input;
  uint64_t blocks;
  std::vector<uint16_t> expected;
  quarn::engine::ByteInput in;
  std::unique_ptr<MatchFeed> feed;

  SplitRun(uint64_t seed, uint64_t block_count) {
    Generator g{seed};
    input = quarn::test::mixed_shapes(g, block_count * FEED_BLOCK);
    blocks = (input.size() + FEED_BLOCK - 1) / FEED_BLOCK;
    expected = matches_one_by_one(input);
    quarn::engine::input_from_memory(in, input);
    feed = std::make_unique<MatchFeed>(in, LENGTH_UNKNOWN, FeedThread::always);
  }
};

// Where the worker stands: the blocks it has searched, and the next sharing
// out, at which it stops.
struct WorkerStand {
  uint64_t searched;
  uint64_t share_at;
};

// Waits, up to ten seconds, until the worker has searched `through` blocks
// or come to the next sharing out before that.
WorkerStand wait_for_worker(FeedHandover& h, uint64_t through) {
  WorkerStand stand{};
  for (int tries = 0; tries < 10000; ++tries) {
    {
      std::lock_guard hold(h.lock);
      stand = {h.searched, h.share_at};
      if (stand.searched >= std::min(through, stand.share_at)) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return stand;
}

// A coder that falls behind for many blocks in a row leaves the worker
// waiting on every block: the trees are shared out again soon after, not
// only every SHARE_OUT_BLOCKS blocks, and the matches stay what one finder
// inserting one position after another finds. Here the coder holds each
// block until the worker has searched all it may, so that the worker waits
// however fast either side runs.
TEST(FeedSplit, WaitingOnOneSideSharesTheTreesOutSooner) {
  SplitRun run(11, SHARE_OUT_BLOCKS + 40);
  if (!run.feed->threaded) GTEST_SKIP() << "no thread to be had";
  FeedHandover& h = run.feed->handover;
  bool sooner = false;
  for (uint64_t k = 0; k < run.blocks; ++k) {
    const FeedBlock block = feed_take(*run.feed, k);
    if (k > SHARE_OUT_BLOCKS && k < SHARE_OUT_BLOCKS + 30) {
      // The worker may search up to FEED_AHEAD blocks after this one, and
      // stops at the next sharing out, which this thread makes.
      wait_for_worker(h, std::min(k + FEED_AHEAD + 1, run.blocks));
      // Time for the worker to come to the block it may not search yet.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    {
      std::lock_guard hold(h.lock);
      sooner = sooner || h.shared_out % SHARE_OUT_BLOCKS != 0;
    }
    ASSERT_NO_FATAL_FAILURE(expect_found_one_by_one(block, run.expected, k, run.input.size()));
  }
  EXPECT_TRUE(sooner) << "the trees were shared out only every " << SHARE_OUT_BLOCKS << " blocks";
}

// A worker that comes to a sharing out first waits there for the coder's
// searcher; the coder's thread searches on to it at the next block it takes
// instead of coding its way up to it first. Here the coder lets the worker
// get as far ahead as it may before every block, so the coder's searcher
// never runs ahead of its own accord.
TEST(FeedSplit, AWorkerWaitingAtASharingOutIsReleasedAtOnce) {
  SplitRun run(5, SHARE_OUT_BLOCKS + 8);
  if (!run.feed->threaded) GTEST_SKIP() << "no thread to be had";
  FeedHandover& h = run.feed->handover;
  bool released = false;
  for (uint64_t k = 0; k < run.blocks; ++k) {
    // With block k - 1 taken, the worker may search up to block k + 4.
    const WorkerStand stand =
        k == 0 ? WorkerStand{} : wait_for_worker(h, std::min(k + FEED_AHEAD, run.blocks));
    const uint64_t share_at = stand.share_at;
    const bool check = k > 0 && k + FEED_AHEAD >= share_at && k < share_at;
    if (check) {
      ASSERT_EQ(stand.searched, share_at) << "the worker did not come to the sharing out";
      // Time for it to go to sleep there.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const FeedBlock block = feed_take(*run.feed, k);
    if (check) {
      std::lock_guard hold(h.lock);
      EXPECT_GE(h.shared_out, share_at) << "taking block " << k << " left the worker waiting";
      released = true;
    }
    ASSERT_NO_FATAL_FAILURE(expect_found_one_by_one(block, run.expected, k, run.input.size()));
  }
  EXPECT_TRUE(released);
}

// A coder that stops at a failed write leaves the search midway, blocked on
// blocks nobody will take; the run must still end, and the same encoder must
// then code the next input from a clean start.
TEST_P(FeedBothWays, StoppingEarlyEndsTheSearchAndLeavesNothingBehind) {
  const std::vector<uint8_t> input = random_bytes(20 * FEED_BLOCK);
  const auto encoder = std::make_unique<Encoder>();
  encoder->feed_thread = GetParam();
  for (int run = 0; run < 3; ++run) {
    std::vector<uint8_t> stream;
    quarn::engine::ByteInput in;
    quarn::engine::input_from_memory(in, input);
    quarn::engine::ByteOutput out;
    quarn::engine::output_to_memory(out, stream, 1000);
    Progress none;
    const auto result =
        compress_file(*encoder, in, out, STREAM_TYPE_PC, static_cast<uint32_t>(input.size()), none);
    EXPECT_EQ(result.status, CompressStatus::write_failed);
    EXPECT_LT(result.bytes_read, input.size());
  }
  const std::vector<uint8_t> text(3 * FEED_BLOCK + 5, 'q');
  std::vector<uint8_t> stream;
  quarn::engine::ByteInput in;
  quarn::engine::input_from_memory(in, text);
  quarn::engine::ByteOutput out;
  quarn::engine::output_to_memory(out, stream);
  Progress none;
  EXPECT_EQ(
      compress_file(*encoder, in, out, STREAM_TYPE_PC, static_cast<uint32_t>(text.size()), none)
          .status,
      CompressStatus::ok);
  quarn::engine::output_flush(out);
  EXPECT_EQ(stream, compress(text, STREAM_TYPE_PC).stream);
}

// The input's end can fall anywhere against the blocks and against what
// was measured. What there is, up to the measured length, gets coded and the
// change is reported; an input that keeps growing is never read on.
TEST_P(FeedBothWays, InputOfAnotherLengthIsCodedUpToTheMeasureAndReported) {
  struct Case {
    size_t actual;
    uint32_t measured;
  };
  for (const Case c : {Case{3 * FEED_BLOCK + 7, FEED_BLOCK}, Case{FEED_BLOCK - 1, 3 * FEED_BLOCK},
                       Case{2 * FEED_BLOCK, 2 * FEED_BLOCK + 1}, Case{2 * FEED_BLOCK + 14, 5}}) {
    const std::vector<uint8_t> input = random_bytes(c.actual);
    Progress none;
    const auto compressed = compress(input, STREAM_TYPE_PC, c.measured, none, SIZE_MAX, GetParam());
    EXPECT_EQ(compressed.result.status, CompressStatus::size_changed) << c.actual;
    EXPECT_EQ(compressed.result.bytes_read, std::min<size_t>(c.actual, c.measured));
  }
}

// Round trips at the block edges, where a step's look-ahead reaches into the
// next block or past the end.
TEST_P(FeedBothWays, RoundTripsAcrossBlockEdges) {
  Generator g;
  for (const size_t edge : {size_t{FEED_BLOCK}, size_t{2 * FEED_BLOCK}}) {
    for (size_t size = edge - 16; size <= edge + 16; size += 4) {
      std::vector<uint8_t> text(size);
      for (uint8_t& b : text) b = static_cast<uint8_t>("ab \n"[g.below(4)]);
      Progress none;
      const auto compressed =
          compress(text, STREAM_TYPE_PC, static_cast<uint32_t>(size), none, SIZE_MAX, GetParam());
      ASSERT_EQ(compressed.result.status, CompressStatus::ok) << size;
      const auto restored = restore(compressed.stream);
      ASSERT_EQ(restored.result.status, quarn::codec::RestoreStatus::ok) << size;
      ASSERT_TRUE(restored.bytes == text) << size;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Search, FeedBothWays,
                         testing::Values(FeedThread::never, FeedThread::always),
                         [](const testing::TestParamInfo<FeedThread>& info) {
                           return info.param == FeedThread::never ? "InTurn" : "OwnThread";
                         });

}  // namespace
