// The restoring driver: known streams back to their text, streams that
// start with a match or copy over themselves, and what it restores and says
// for a stream cut short, a match past the stated length, and a failed write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "codec_support.h"

namespace {

using namespace quarn::codec;
using quarn::test::BlockCounter;
using quarn::test::bytes_of;
using quarn::test::compress;
using quarn::test::KnownStream;
using quarn::test::restore;
using quarn::test::StreamBuilder;

class DecoderKnownStream : public testing::TestWithParam<KnownStream> {};

TEST_P(DecoderKnownStream, RestoresTheText) {
  const KnownStream& c = GetParam();
  const auto restored = restore(c.stream);
  ASSERT_EQ(restored.header, HeaderStatus::ok);
  EXPECT_EQ(restored.bytes, bytes_of(c.text));
  EXPECT_EQ(restored.result.status, RestoreStatus::ok);
  EXPECT_EQ(restored.result.restored_count, c.text.size());
}

TEST_P(DecoderKnownStream, IgnoresBytesAfterTheStream) {
  const KnownStream& c = GetParam();
  std::vector<uint8_t> stream = c.stream;
  for (const int b : {0xFF, 0x00, 0x5A, 0xFF}) stream.push_back(static_cast<uint8_t>(b));
  const auto restored = restore(stream);
  EXPECT_EQ(restored.bytes, bytes_of(c.text));
  EXPECT_EQ(restored.result.status, RestoreStatus::ok);
}

INSTANTIATE_TEST_SUITE_P(Cases, DecoderKnownStream, testing::ValuesIn(quarn::test::known_streams()),
                         quarn::test::known_stream_name);

TEST(Decoder, EmptyStreamRestoresNothing) {
  BlockCounter counter{40};
  const std::vector<uint8_t> stream{0x1F, 0, 0, 0, 0};
  const auto restored = restore(stream, counter.progress);
  EXPECT_TRUE(restored.bytes.empty());
  EXPECT_EQ(restored.result.status, RestoreStatus::ok);
  EXPECT_EQ(counter.blocks, 0);
}

TEST(Decoder, StreamMayBeginWithAMatchIntoThePresetSpaces) {
  const auto stream = StreamBuilder().match(3, 100).literal('x').finish(4);
  const auto restored = restore(stream);
  EXPECT_EQ(restored.bytes, bytes_of("   x"));
  EXPECT_EQ(restored.result.status, RestoreStatus::ok);
}

TEST(Decoder, CopyOverlappingItsStartRepeatsTheLastByte) {
  const auto stream = StreamBuilder().literal(0x41).match(15, 0).finish(16);
  const auto restored = restore(stream);
  EXPECT_EQ(restored.bytes, std::vector<uint8_t>(16, 0x41));
  EXPECT_EQ(restored.result.status, RestoreStatus::ok);
}

// Literals and matches of every length at near, overlapping, middling and
// whole-window distances, over enough text to fill the decoder's buffer
// many times, against a byte-by-byte copy in a 4096-byte ring.
TEST(Decoder, MatchesOfAnyDistanceRestoreAsInARing) {
  quarn::test::Generator g;
  std::vector<uint8_t> ring(4096, ' ');
  std::fill(ring.begin() + 4081, ring.end(), uint8_t{0});
  uint16_t current = 4081;
  std::vector<uint8_t> expected;
  StreamBuilder builder;
  while (expected.size() < 300000) {
    if (g.below(3) == 0) {
      const auto byte = static_cast<uint8_t>('a' + g.below(20));
      builder.literal(byte);
      expected.push_back(byte);
      ring[current] = byte;
      current = static_cast<uint16_t>((current + 1) & 4095);
      continue;
    }
    const auto length = static_cast<uint16_t>(3 + g.below(13));
    const uint32_t kind = g.below(4);
    const auto position = static_cast<uint16_t>(kind == 0   ? g.below(18)
                                                : kind == 1 ? 4095 - g.below(3)
                                                            : g.below(4096));
    builder.match(length, position);
    auto from = static_cast<uint16_t>((current - position - 1) & 4095);
    for (uint16_t k = 0; k < length; ++k) {
      const uint8_t byte = ring[from];
      expected.push_back(byte);
      ring[current] = byte;
      from = static_cast<uint16_t>((from + 1) & 4095);
      current = static_cast<uint16_t>((current + 1) & 4095);
    }
  }
  const auto restored = restore(builder.finish(static_cast<uint32_t>(expected.size())));
  EXPECT_EQ(restored.result.status, RestoreStatus::ok);
  EXPECT_EQ(restored.result.restored_count, expected.size());
  EXPECT_TRUE(restored.bytes == expected);
}

// Nothing is made up from the zero bits past the end of a cut stream: what
// the bits determine is restored, then the run ends as truncated.
struct CutCase {
  const char* name;
  std::vector<uint8_t> stream;
  std::string restored;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class DecoderCutStream : public testing::TestWithParam<CutCase> {};

TEST_P(DecoderCutStream, RestoresWhatTheBitsDetermine) {
  const CutCase& c = GetParam();
  const auto restored = restore(c.stream);
  ASSERT_EQ(restored.header, HeaderStatus::ok);
  EXPECT_EQ(restored.bytes, bytes_of(c.restored));
  EXPECT_EQ(restored.result.restored_count, c.restored.size());
  EXPECT_EQ(restored.result.status, RestoreStatus::truncated);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecoderCutStream,
    testing::Values(
        // The first eight bytes of the abracadabra stream: three whole
        // 8-bit codes, a, b, r, and then nothing.
        CutCase{"abr", {0x1F, 0x00, 0x00, 0x00, 0x17, 0x47, 0x48, 0x58}, "abr"},
        CutCase{"ab", {0x1F, 0x00, 0x00, 0x00, 0x17, 0x47, 0x48}, "ab"},
        // The match after AB is cut inside its position.
        CutCase{"match_cut_in_its_position", {0x1F, 0x00, 0x00, 0x00, 0x0C, 0x27, 0x28, 0xED}, "AB"},
        CutCase{"header_alone", {0x1F, 0x00, 0x00, 0x00, 0x05}, ""}),
    [](const testing::TestParamInfo<CutCase>& info) { return info.param.name; });

TEST(Decoder, MatchPastTheStatedLengthIsCutAndReported) {
  const auto stream = StreamBuilder().literal('A').match(15, 0).finish(5);
  const auto restored = restore(stream);
  EXPECT_EQ(restored.bytes, bytes_of("AAAAA"));
  EXPECT_EQ(restored.result.restored_count, 5u);
  EXPECT_EQ(restored.result.status, RestoreStatus::damaged);
}

TEST(Decoder, FailedWriteStopsTheRun) {
  const std::vector<uint8_t> text(200000, 'w');
  const auto compressed = compress(text);
  Progress none;
  const auto restored = restore(compressed.stream, none, 1000);
  EXPECT_EQ(restored.result.status, RestoreStatus::write_failed);
  EXPECT_LT(restored.result.restored_count, text.size());
  EXPECT_LE(restored.bytes.size(), 1000u);
}

TEST(DecoderProgress, FortyBlocksFor4000Bytes) {
  std::vector<uint8_t> text;
  while (text.size() < 4000) {
    for (const char c : std::string("restore the record, ")) text.push_back(static_cast<uint8_t>(c));
  }
  text.resize(4000);
  BlockCounter counter{40};
  const auto restored = restore(compress(text).stream, counter.progress);
  ASSERT_EQ(restored.bytes, text);
  EXPECT_EQ(counter.blocks, 40);
}

TEST(DecoderProgress, ShortStreamsShowABlockPerSymbol) {
  // 39 bytes: a step of 0. Literals then one match: 37 + 1 symbols.
  StreamBuilder builder;
  for (int i = 0; i < 36; ++i) builder.literal(static_cast<uint8_t>('A' + i));
  builder.match(3, 0);
  BlockCounter counter{40};
  const auto restored = restore(builder.finish(39), counter.progress);
  EXPECT_EQ(restored.result.status, RestoreStatus::ok);
  EXPECT_EQ(counter.blocks, 37);
}

}  // namespace
