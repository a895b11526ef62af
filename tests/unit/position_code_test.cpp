// Position code: a fixed prefix code for the upper six bits of a match
// position, then the lower six bits as they are. The reader must take
// exactly the bits the writer wrote, whatever follows them.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/position_code.h"
#include "test_support.h"

namespace {

using namespace quarn::engine;
using quarn::test::BitSink;
using quarn::test::BitSource;
using quarn::test::bits_of;
using quarn::test::bytes_of_bits;

// Each code sits left-aligned in its byte, so only the top position_code_length bits of an entry
// are the code and the bits below them are zero.
TEST(PositionTables, Codes) {
  const std::array<uint8_t, 64> expected = {
      0x00,                                                                    // 3 bits
      0x20, 0x30, 0x40,                                                        // 4 bits
      0x50, 0x58, 0x60, 0x68, 0x70, 0x78, 0x80, 0x88,                          // 5 bits
      0x90, 0x94, 0x98, 0x9C, 0xA0, 0xA4, 0xA8, 0xAC, 0xB0, 0xB4, 0xB8, 0xBC,  // 6 bits
      0xC0, 0xC2, 0xC4, 0xC6, 0xC8, 0xCA, 0xCC, 0xCE, 0xD0, 0xD2, 0xD4, 0xD6,  // 7 bits
      0xD8, 0xDA, 0xDC, 0xDE, 0xE0, 0xE2, 0xE4, 0xE6, 0xE8, 0xEA, 0xEC, 0xEE,
      0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB,  // 8 bits
      0xFC, 0xFD, 0xFE, 0xFF};
  EXPECT_EQ(position_code, expected);
}

TEST(PositionTables, LengthsByGroup) {
  struct Group {
    unsigned first, last, length;
  };
  // The group sizes 1, 3, 8, 12, 24 and 16 add to 64, and their shares of the code space, 1/8 +
  // 3/16 + 8/32 + 12/64 + 24/128 + 16/256, add to exactly 1, so every leading byte begins some
  // code.
  for (const Group g : {Group{0, 0, 3}, Group{1, 3, 4}, Group{4, 11, 5}, Group{12, 23, 6},
                        Group{24, 47, 7}, Group{48, 63, 8}}) {
    for (unsigned u = g.first; u <= g.last; ++u) EXPECT_EQ(position_code_length[u], g.length) << u;
  }
}

TEST(PositionTables, EveryLeadingByteNamesTheCodeThatBeginsIt) {
  for (unsigned b = 0; b < 256; ++b) {
    const uint8_t u = position_decode_high[b];
    const uint8_t length = position_decode_length[b];
    ASSERT_LT(u, 64) << b;
    ASSERT_EQ(length, position_code_length[u]) << b;
    // The top length bits of b must equal those of the code it names: for b = 0x29, u is 1 and
    // length 4, and 0x29 >> 4 and 0x20 >> 4 are both 2.
    EXPECT_EQ(b >> (8 - length), static_cast<unsigned>(position_code[u] >> (8 - length))) << b;
  }
  struct Spot {
    uint8_t b, u, length;
  };
  // Spot checks at the first and last leading byte of each group.
  for (const Spot s : {Spot{0x00, 0, 3}, Spot{0x1F, 0, 3}, Spot{0x20, 1, 4}, Spot{0x29, 1, 4},
                       Spot{0x4F, 3, 4}, Spot{0x50, 4, 5}, Spot{0x8F, 11, 5}, Spot{0x90, 12, 6},
                       Spot{0xBF, 23, 6}, Spot{0xC0, 24, 7}, Spot{0xEF, 47, 7}, Spot{0xF0, 48, 8},
                       Spot{0xFF, 63, 8}}) {
    EXPECT_EQ(position_decode_high[s.b], s.u) << int{s.b};
    EXPECT_EQ(position_decode_length[s.b], s.length) << int{s.b};
  }
}

struct WrittenCase {
  uint16_t position;
  const char* bits;
};

void PrintTo(const WrittenCase& c, std::ostream* os) { *os << c.position; }

class EncodePosition : public testing::TestWithParam<WrittenCase> {};

TEST_P(EncodePosition, WritesPrefixThenLowSixBits) {
  const WrittenCase& c = GetParam();
  const std::string expected = std::string(c.bits);
  BitSink sink;
  encode_position(sink.writer, c.position);
  const std::vector<uint8_t>& stream = sink.finish();
  // Bits are rounded up to whole bytes, so ten bits take two.
  ASSERT_EQ(stream.size(), (expected.size() + 7) / 8);
  const std::string written = bits_of(stream);
  EXPECT_EQ(written.substr(0, expected.size()), expected);
  // The bits after the code, which fill out the last byte, must all be zero.
  EXPECT_EQ(written.substr(expected.size()), std::string(written.size() - expected.size(), '0'));
}

// Position 100 has upper bits 1 and lower bits 36, giving the four-bit code 0010 and then 100100;
// 4095 takes the longest form, eight ones and then six.
INSTANTIATE_TEST_SUITE_P(Cases, EncodePosition,
                         testing::Values(WrittenCase{0, "000000000"}, WrittenCase{63, "000111111"},
                                         WrittenCase{64, "0010000000"}, WrittenCase{100, "0010100100"},
                                         WrittenCase{4095, "11111111111111"}));

TEST(DecodePosition, TakesExactlyTenBitsFor100) {
  // The bits that follow are all ones, all zeros or mixed, so a reader that took one bit too many
  // or too few would read back a different rest.
  for (const char* after : {"111111", "000000", "101101"}) {
    BitSource source(bytes_of_bits(std::string("0010100100") + after));
    EXPECT_EQ(decode_position(source.reader), 100);
    std::string rest;
    for (int i = 0; i < 6; ++i) rest += read_bit(source.reader) != 0 ? '1' : '0';
    EXPECT_EQ(rest, after);
  }
}

TEST(DecodePosition, ZeroBitsArePosition0InNineBits) {
  // Nine zero bits, then a 1.
  BitSource source({0x00, 0x40});
  EXPECT_EQ(decode_position(source.reader), 0);
  EXPECT_EQ(read_bit(source.reader), 1);

  // With no bytes at all, the decoder still returns 0, the value that nine zero bits give.
  BitSource empty({});
  EXPECT_EQ(decode_position(empty.reader), 0);
}

// Every position, each followed by eight bits that differ from one position
// to the next: the reader gets the position back and then exactly those bits.
TEST(DecodePosition, EveryPositionRoundTripsTakingExactlyItsBits) {
  BitSink sink;
  for (uint16_t p = 0; p < 4096; ++p) {
    encode_position(sink.writer, p);
    // Because 37 is odd, (p * 37) & 0xFF takes all 256 values over each run of 256 positions, so
    // neighbouring positions are followed by different bytes and a misplaced read shows up.
    write_bits(sink.writer, 8, static_cast<uint32_t>((p * 37u) & 0xFF) << 8);
  }
  BitSource source(sink.finish());
  for (uint16_t p = 0; p < 4096; ++p) {
    ASSERT_EQ(decode_position(source.reader), p);
    ASSERT_EQ(read_byte(source.reader), (p * 37u) & 0xFF) << "after position " << p;
  }
  // After the last byte, the reader must not have gone past the written data.
  EXPECT_FALSE(bits_overrun(source.reader));
}

}  // namespace
