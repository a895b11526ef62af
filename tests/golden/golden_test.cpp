// Guards the exact bits of every stream while the coder is made faster: a
// fixed generator makes a few thousand inputs of many shapes and sizes, and
// one hash over all their streams must keep the value recorded from the
// build whose streams were checked byte for byte against the format's
// worked examples. Any change of one bit in one stream changes the hash.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "golden_inputs.h"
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

}  // namespace
