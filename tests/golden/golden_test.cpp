// Guards the exact bits of every stream while the coder is made faster: a
// fixed generator makes a few thousand inputs of many shapes and sizes, and
// one hash over all their streams must keep the value recorded from the
// build whose streams were checked byte for byte against the format's
// worked examples. Any change of one bit in one stream changes the hash.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "golden_inputs.h"
#include "codec/compress_level.h"
#include "codec/fast_encoder.h"
#include "codec/optimal_encoder.h"
#include "codec/stream_header.h"
#include "engine/byte_stream.h"
#include "quarn/quarn.h"

namespace {

using namespace quarn;

using quarn::test::Generator;
using quarn::test::input_sizes;
using quarn::test::make_input;

uint64_t fnv1a(uint64_t hash, const std::vector<uint8_t>& bytes) {
  for (const uint8_t b : bytes) hash = (hash ^ b) * 0x100000001B3ull;
  return hash;
}

// The match search runs either in turn with the coder (one thread) or on a
// thread of its own (two); both must give the very same streams. Streams
// are made and restored through the public API, as every caller gets them.
class Golden : public testing::TestWithParam<unsigned> {};

TEST_P(Golden, StreamsKeepTheirExactBits) {
  Generator g{0x9E3779B97F4A7C15ull};
  const std::unique_ptr<quarn_context, void (*)(quarn_context*)> context(quarn_context_new(),
                                                                          quarn_context_free);
  ASSERT_EQ(quarn_set_threads(context.get(), GetParam()), QUARN_OK);
  uint64_t hash = 0xCBF29CE484222325ull;
  size_t inputs = 0;
  std::vector<uint8_t> stream;
  std::vector<uint8_t> restored;
  for (const size_t size : input_sizes(g)) {
    for (uint32_t kind = 0; kind < 8; ++kind) {
      const std::vector<uint8_t> text = make_input(g, kind, size);
      stream.resize(static_cast<size_t>(quarn_compress_bound(text.size())));
      size_t written = 0;
      ASSERT_EQ(quarn_compress_buffer(context.get(), QUARN_TYPE_HOST, text.data(), text.size(),
                                      stream.data(), stream.size(), &written),
                QUARN_OK);
      stream.resize(written);
      hash = fnv1a(hash, stream);
      ++inputs;

      // Every stream must also restore, so the hash vouches for both ways.
      restored.resize(text.size());
      ASSERT_EQ(quarn_restore_buffer(context.get(), stream.data(), stream.size(),
                                     restored.data(), restored.size(), &written),
                QUARN_OK);
      ASSERT_EQ(written, text.size());
      ASSERT_EQ(restored, text) << "kind " << kind << " size " << size;
    }
  }
  EXPECT_GT(inputs, 3000u);
  EXPECT_EQ(hash, 0x6C436417073EC8E4ull) << std::hex << "hash 0x" << hash;
}

INSTANTIATE_TEST_SUITE_P(Search, Golden, testing::Values(1u, 2u),
                         [](const testing::TestParamInfo<unsigned>& info) {
                           return info.param == 1 ? "InTurn" : "OwnThread";
                         });

// The fast and best levels choose their own matches; their streams are
// pinned the same way over the same inputs, so that any change to what a
// level writes is a deliberate one. Their search runs in turn with the
// coder or on a thread of its own, with the same streams. The public API
// restores them.
using LevelCase = std::tuple<codec::CompressLevel, codec::FeedThread>;

class LevelGolden : public testing::TestWithParam<LevelCase> {};

template <typename LevelEncoder>
codec::CompressResult compress_with(LevelEncoder& encoder, const std::vector<uint8_t>& text,
                                    std::vector<uint8_t>& stream) {
  engine::ByteInput in;
  engine::input_from_memory(in, text);
  engine::ByteOutput out;
  engine::output_to_memory(out, stream);
  codec::write_header(out, QUARN_TYPE_HOST, static_cast<uint32_t>(text.size()));
  codec::Progress quiet;
  const codec::CompressResult result =
      codec::encode_text(encoder, in, out, static_cast<uint32_t>(text.size()), quiet);
  engine::output_flush(out);
  return result;
}

TEST_P(LevelGolden, StreamsKeepTheirExactBits) {
  const auto [level, thread] = GetParam();
  Generator g{0x9E3779B97F4A7C15ull};
  auto fast = std::make_unique<codec::FastEncoder>();
  fast->feed_thread = thread;
  auto best = std::make_unique<codec::OptimalEncoder>();
  best->feed_thread = thread;
  const std::unique_ptr<quarn_context, void (*)(quarn_context*)> context(quarn_context_new(),
                                                                          quarn_context_free);
  uint64_t hash = 0xCBF29CE484222325ull;
  size_t inputs = 0;
  std::vector<uint8_t> restored;
  for (const size_t size : input_sizes(g)) {
    for (uint32_t kind = 0; kind < 8; ++kind) {
      const std::vector<uint8_t> text = make_input(g, kind, size);
      std::vector<uint8_t> stream;
      const codec::CompressResult compressed = level == codec::CompressLevel::fast
                                                   ? compress_with(*fast, text, stream)
                                                   : compress_with(*best, text, stream);
      ASSERT_EQ(compressed.status, codec::CompressStatus::ok);
      hash = fnv1a(hash, stream);
      ++inputs;

      restored.resize(text.size());
      size_t written = 0;
      ASSERT_EQ(quarn_restore_buffer(context.get(), stream.data(), stream.size(),
                                     restored.data(), restored.size(), &written),
                QUARN_OK);
      ASSERT_EQ(written, text.size());
      ASSERT_EQ(restored, text) << "kind " << kind << " size " << size;
    }
  }
  EXPECT_GT(inputs, 3000u);
  const uint64_t expected =
      level == codec::CompressLevel::fast ? 0x049FF2303BA8FD89ull : 0xBB173FF9EE3F62FFull;
  EXPECT_EQ(hash, expected) << std::hex << "hash 0x" << hash;
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LevelGolden,
    testing::Combine(testing::Values(codec::CompressLevel::fast, codec::CompressLevel::best),
                     testing::Values(codec::FeedThread::never, codec::FeedThread::always)),
    [](const testing::TestParamInfo<LevelCase>& info) {
      return std::string(std::get<0>(info.param) == codec::CompressLevel::fast ? "fast" : "best") +
             (std::get<1>(info.param) == codec::FeedThread::never ? "InTurn" : "OwnThread");
    });

}  // namespace
