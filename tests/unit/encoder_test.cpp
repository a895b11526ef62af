// The compressing driver: complete streams known byte for byte, the empty
// input, the last match cut to the bytes left, progress blocks per step, and
// inputs that do not hold the length they were measured at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "codec_support.h"

namespace {

using namespace quarn::codec;
using quarn::test::BlockCounter;
using quarn::test::bytes_of;
using quarn::test::compress;
using quarn::test::Generator;
using quarn::test::KnownStream;
using quarn::test::symbols_of;

class EncoderKnownStream : public testing::TestWithParam<KnownStream> {};

TEST_P(EncoderKnownStream, WritesItByteForByte) {
  const KnownStream& c = GetParam();
  for (const uint8_t type : {STREAM_TYPE_PC, STREAM_TYPE_HOST}) {
    std::vector<uint8_t> expected = c.stream;
    expected[0] = type;
    const auto compressed = compress(bytes_of(c.text), type);
    EXPECT_EQ(compressed.stream, expected) << "type " << int{type};
    EXPECT_EQ(compressed.result.status, CompressStatus::ok);
    EXPECT_EQ(compressed.result.bytes_read, c.text.size());
    // The header is not counted.
    EXPECT_EQ(compressed.result.code_size, expected.size() - 5);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EncoderKnownStream, testing::ValuesIn(quarn::test::known_streams()),
                         quarn::test::known_stream_name);

TEST(Encoder, EmptyInputIsTheHeaderAlone) {
  for (const uint8_t type : {STREAM_TYPE_PC, STREAM_TYPE_HOST}) {
    BlockCounter counter{39};
    const auto compressed = compress({}, type, 0, counter.progress);
    EXPECT_EQ(compressed.stream, (std::vector<uint8_t>{type, 0, 0, 0, 0}));
    EXPECT_EQ(compressed.result.status, CompressStatus::ok);
    EXPECT_EQ(compressed.result.code_size, 0u);
    EXPECT_EQ(counter.blocks, 0);
  }
}

TEST(Encoder, HeaderCarriesTheLength) {
  const std::vector<uint8_t> text300(300, 'q');
  const auto c300 = compress(text300);
  EXPECT_EQ(std::vector<uint8_t>(c300.stream.begin(), c300.stream.begin() + 5),
            (std::vector<uint8_t>{0x1F, 0x00, 0x00, 0x01, 0x2C}));
  const std::vector<uint8_t> text70000(70000, 'q');
  const auto c70000 = compress(text70000, STREAM_TYPE_HOST);
  EXPECT_EQ(std::vector<uint8_t>(c70000.stream.begin(), c70000.stream.begin() + 5),
            (std::vector<uint8_t>{0x1E, 0x00, 0x01, 0x11, 0x70}));
}

constexpr uint16_t literal(char c) { return static_cast<uint8_t>(c); }
constexpr uint16_t match_of(uint16_t length) { return static_cast<uint16_t>(length + 253); }

struct StepsCase {
  const char* name;
  std::string text;
  std::vector<uint16_t> symbols;  // positions not compared
};

void PrintTo(const StepsCase& c, std::ostream* os) { *os << c.name; }

class EncoderSteps : public testing::TestWithParam<StepsCase> {};

TEST_P(EncoderSteps, SendsTheseSymbols) {
  const StepsCase& c = GetParam();
  std::vector<uint16_t> sent;
  for (const auto& [symbol, position] : symbols_of(compress(bytes_of(c.text)).stream)) sent.push_back(symbol);
  EXPECT_EQ(sent, c.symbols);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EncoderSteps,
    testing::Values(
        // Two repeated bytes are not worth a match.
        StepsCase{"two_byte_repeat_is_literals", "abcab",
                  {literal('a'), literal('b'), literal('c'), literal('a'), literal('b')}},
        // At the end "hello" and the spaces beyond it agree with the start
        // in all 15 bytes; only the 5 bytes left are sent. (The Z keeps the
        // spaces before it from matching on into the last "hello".)
        StepsCase{"match_cut_to_five_bytes_left", "hello" + std::string(10, ' ') + "Zhello",
                  {literal('h'), literal('e'), literal('l'), literal('l'), literal('o'), match_of(10),
                   literal('Z'), match_of(5)}},
        // A long match found with 2 bytes left becomes a literal, and the
        // last byte takes a step of its own.
        StepsCase{"match_cut_to_two_bytes_left", "he" + std::string(13, ' ') + "Zhe",
                  {literal('h'), literal('e'), match_of(13), literal('Z'), literal('h'), literal('e')}},
        StepsCase{"spaces_in_three_steps", std::string(38, ' '), {match_of(15), match_of(15), match_of(8)}}),
    [](const testing::TestParamInfo<StepsCase>& info) { return info.param.name; });

// With fewer than 39 bytes the step between marks is 0: a block after every
// step, the ones at the end that read nothing included.
TEST(EncoderProgress, ShortInputsShowABlockPerStep) {
  for (int n = 1; n <= 38; ++n) {
    std::vector<uint8_t> text;  // distinct bytes: literals only, one step each
    for (int i = 0; i < n; ++i) text.push_back(static_cast<uint8_t>('A' + i));
    BlockCounter counter{39};
    compress(text, STREAM_TYPE_PC, static_cast<uint32_t>(n), counter.progress);
    EXPECT_EQ(counter.blocks, n) << n << " bytes";
  }
  BlockCounter counter{39};
  const std::vector<uint8_t> spaces(38, ' ');
  compress(spaces, STREAM_TYPE_PC, 38, counter.progress);
  EXPECT_EQ(counter.blocks, 3);
}

TEST(EncoderProgress, ThirtyNineBlocksFor3900Bytes) {
  Generator g;
  std::vector<uint8_t> text(3900);
  for (uint8_t& b : text) b = static_cast<uint8_t>("abcd efg\n"[g.below(9)]);
  BlockCounter counter{39};
  compress(text, STREAM_TYPE_PC, 3900, counter.progress);
  EXPECT_EQ(counter.blocks, 39);
}

struct SizeCase {
  const char* name;
  size_t actual;      // bytes the input holds
  uint32_t measured;  // length written into the header
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class EncoderSizeChanged : public testing::TestWithParam<SizeCase> {};

// Coded: what there is, never more than the header states, so that an
// input that keeps growing cannot keep the run going.
TEST_P(EncoderSizeChanged, CodesWhatIsThereUpToTheHeaderAndSaysSo) {
  const SizeCase& c = GetParam();
  const std::vector<uint8_t> text(c.actual, 'z');
  quarn::codec::Progress none;
  const auto compressed = compress(text, STREAM_TYPE_PC, c.measured, none);
  EXPECT_EQ(compressed.result.status, CompressStatus::size_changed);
  EXPECT_EQ(quarn::test::header_bytes(STREAM_TYPE_PC, c.measured),
            std::vector<uint8_t>(compressed.stream.begin(), compressed.stream.begin() + 5));
  EXPECT_EQ(compressed.result.bytes_read, std::min<size_t>(c.actual, c.measured));
  // A stream of length 0 is the header alone, whatever the input held.
  if (c.measured == 0) {
    EXPECT_EQ(compressed.stream.size(), 5u);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EncoderSizeChanged,
                         testing::Values(SizeCase{"grew", 50, 20}, SizeCase{"shrank", 20, 50},
                                         SizeCase{"emptied", 0, 50}, SizeCase{"grew_from_empty", 5, 0}),
                         [](const testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

TEST(Encoder, FailedWriteIsReported) {
  Generator g;
  std::vector<uint8_t> text(200000);
  for (uint8_t& b : text) b = static_cast<uint8_t>(g.next());
  quarn::codec::Progress none;
  const auto compressed = compress(text, STREAM_TYPE_PC, 200000, none, 1000);
  EXPECT_EQ(compressed.result.status, CompressStatus::write_failed);
  EXPECT_LE(compressed.stream.size(), 1000u);
}

}  // namespace
