// Bit writer and reader: codes of 1 to 16 bits packed most significant bit
// first with no alignment, the last byte filled with zeros, zero bits past
// the end of the input, and the overrun flag that tells the decoder when a
// code took some of those.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/bit_io.h"
#include "test_support.h"

namespace {

using namespace quarn::engine;
using quarn::test::BitSink;
using quarn::test::BitSource;
using quarn::test::bits_of;
using quarn::test::Generator;

struct Code {
  uint8_t length;
  uint16_t code;  // left-aligned in 16 bits
};

struct WriteCase {
  const char* name;
  std::vector<Code> codes;
  std::vector<uint8_t> stream;  // after flush_bits
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class WriteBits : public testing::TestWithParam<WriteCase> {};

TEST_P(WriteBits, GivesTheStreamAndCountsItsBytes) {
  const WriteCase& c = GetParam();
  BitSink sink;
  for (const Code& code : c.codes) write_bits(sink.writer, code.length, code.code);
  EXPECT_EQ(sink.finish(), c.stream);
  EXPECT_EQ(sink.writer.code_size, c.stream.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteBits,
    testing::Values(
        WriteCase{"nothing_written", {}, {}},
        // 101, then six 1 bits: BF, and the one bit left over padded: 80.
        WriteCase{"three_then_six_bits", {{3, 0xA000}, {6, 0xFC00}}, {0xBF, 0x80}},
        // Five pending 1 bits, then 16 bits: F8 91, and 10100 padded: A0.
        WriteCase{"sixteen_bits_over_five_pending", {{5, 0xF800}, {16, 0x1234}}, {0xF8, 0x91, 0xA0}},
        WriteCase{"sixteen_bits_nothing_pending", {{16, 0x1234}}, {0x12, 0x34}},
        WriteCase{"eight_bits_nothing_pending", {{8, 0xA500}}, {0xA5}},
        // Codes that end on a byte boundary get no padding byte.
        WriteCase{"ends_on_byte_boundary", {{3, 0x6000}, {5, 0x2800}, {16, 0xFFFF}}, {0x65, 0xFF, 0xFF}},
        WriteCase{"one_pending_bit_padded", {{8, 0x0100}, {1, 0x8000}}, {0x01, 0x80}},
        WriteCase{"single_zero_bit", {{1, 0x0000}}, {0x00}}),
    [](const testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

// Many codes of every length, checked against the same bits laid out as
// text: the writer's buffering must never reorder, drop or add a bit.
TEST(WriteBits, MatchesBitByBitPacking) {
  Generator g;
  BitSink sink;
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    const auto length = static_cast<uint8_t>(1 + g.below(16));
    const auto code = static_cast<uint16_t>(g.next() & (0xFFFFu << (16 - length)));
    write_bits(sink.writer, length, code);
    for (int b = 0; b < length; ++b) expected += ((code >> (15 - b)) & 1) != 0 ? '1' : '0';
  }
  const std::vector<uint8_t>& stream = sink.finish();
  ASSERT_EQ(stream.size(), (expected.size() + 7) / 8);
  EXPECT_EQ(sink.writer.code_size, stream.size());
  const std::string written = bits_of(stream);
  EXPECT_EQ(written.substr(0, expected.size()), expected);
  EXPECT_EQ(written.substr(expected.size()), std::string(written.size() - expected.size(), '0'));
}

TEST(ReadBits, FirstBitOfBF80ThenTheRestInOrder) {
  BitSource source({0xBF, 0x80});
  EXPECT_EQ(read_bit(source.reader), 1);
  // What is left in hand reads as 0x7F00.
  EXPECT_EQ(read_byte(source.reader), 0x7F);
  EXPECT_EQ(read_byte(source.reader), 0x00);
}

TEST(ReadBits, ReadByteFirstReturnsTheFirstByte) {
  BitSource source({0x12, 0x34, 0x56});
  EXPECT_EQ(read_byte(source.reader), 0x12);
  EXPECT_EQ(read_byte(source.reader), 0x34);
  EXPECT_EQ(read_byte(source.reader), 0x56);
}

TEST(ReadBits, ReadByteAfterSevenBitsStraddlesTwoBytes) {
  // 1010010|1 0011110|0
  BitSource source({0xA5, 0x3C});
  std::string first;
  for (int i = 0; i < 7; ++i) first += read_bit(source.reader) != 0 ? '1' : '0';
  EXPECT_EQ(first, "1010010");
  EXPECT_EQ(read_byte(source.reader), 0x9E);
  EXPECT_EQ(read_bit(source.reader), 0);
}

TEST(ReadBits, ZerosForeverPastTheEnd) {
  BitSource source({0xFF});
  EXPECT_EQ(read_byte(source.reader), 0xFF);
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(read_bit(source.reader), 0) << "bit " << i;
    ASSERT_EQ(read_byte(source.reader), 0) << "byte " << i;
  }
}

TEST(ReadBits, AnyMixOfBitsAndBytesFollowsStreamOrder) {
  Generator g;
  std::vector<uint8_t> bytes(300);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(g.next());
  // Zeros beyond the end are part of what is read.
  const std::string expected = bits_of(bytes) + std::string(64, '0');
  BitSource source(bytes);
  std::string read;
  while (read.size() + 8 <= expected.size()) {
    if (g.below(2) == 0) {
      read += read_bit(source.reader) != 0 ? '1' : '0';
    } else {
      const uint16_t byte = read_byte(source.reader);
      for (int b = 7; b >= 0; --b) read += ((byte >> b) & 1) != 0 ? '1' : '0';
    }
  }
  EXPECT_EQ(read, expected.substr(0, read.size()));
}

// The reader loads bytes ahead, zero bytes included past the end; only a bit
// delivered from beyond the real input is an overrun.
class BitsOverrun : public testing::TestWithParam<size_t> {};

TEST_P(BitsOverrun, OnlyTheBitAfterTheLastRealOne) {
  const size_t n = GetParam();
  std::vector<uint8_t> bytes(n, 0xFF);
  for (const bool by_bytes : {true, false}) {
    SCOPED_TRACE(by_bytes ? "read_byte" : "read_bit");
    BitSource source(bytes);
    EXPECT_FALSE(bits_overrun(source.reader));
    for (size_t i = 0; i < n; ++i) {
      if (by_bytes) {
        ASSERT_EQ(read_byte(source.reader), 0xFF);
      } else {
        for (int b = 0; b < 8; ++b) ASSERT_EQ(read_bit(source.reader), 1);
      }
      ASSERT_FALSE(bits_overrun(source.reader)) << "after byte " << i;
    }
    EXPECT_EQ(read_bit(source.reader), 0);
    EXPECT_TRUE(bits_overrun(source.reader));
  }
}

// Empty, shorter than one load, around one eight-byte load, and long enough
// for several loads before the end.
INSTANTIATE_TEST_SUITE_P(Lengths, BitsOverrun, testing::Values(0, 1, 2, 7, 8, 9, 15, 16, 17, 100));

}  // namespace
