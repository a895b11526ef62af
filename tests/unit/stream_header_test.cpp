// The five-byte header: type byte, then the length most significant byte
// first; and what reading makes of inputs that are no stream or stop short.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "codec/stream_header.h"
#include "codec_support.h"

namespace {

using namespace quarn::codec;
using quarn::test::header_bytes;

// Each expected length is the value in four bytes, most significant first: 300 is 0x12C, giving 00
// 00 01 2C, and 70000 is 0x11170, giving 00 01 11 70; 0xFFFFFFFF checks that the top byte is kept.
TEST(WriteHeader, LengthMostSignificantByteFirst) {
  EXPECT_EQ(header_bytes(STREAM_TYPE_PC, 300), (std::vector<uint8_t>{0x1F, 0x00, 0x00, 0x01, 0x2C}));
  EXPECT_EQ(header_bytes(STREAM_TYPE_HOST, 70000), (std::vector<uint8_t>{0x1E, 0x00, 0x01, 0x11, 0x70}));
  EXPECT_EQ(header_bytes(STREAM_TYPE_PC, 0xFFFFFFFF), (std::vector<uint8_t>{0x1F, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// One input for read_header, with the status it should yield; stream_type and text_size are
// compared only when that status is ok.
struct ReadCase {
  const char* name;
  std::vector<uint8_t> bytes;
  HeaderStatus status;
  uint8_t stream_type;
  uint32_t text_size;
};

// Lets googletest print a failing case by its name rather than dumping the struct's bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadHeader : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadHeader, Reads) {
  const ReadCase& c = GetParam();
  quarn::engine::ByteInput in;
  quarn::engine::input_from_memory(in, c.bytes);
  StreamHeader header;
  // On ok, the fields must match and reading must have stopped right after the fifth byte.
  EXPECT_EQ(read_header(in, header), c.status);
  if (c.status == HeaderStatus::ok) {
    EXPECT_EQ(header.stream_type, c.stream_type);
    EXPECT_EQ(header.text_size, c.text_size);
    // Nothing of the bit stream has been taken.
    EXPECT_EQ(quarn::engine::get_byte(in), c.bytes.size() > 5 ? c.bytes[5] : -1);
  }
}

// A wrong type byte or plain text gives not_a_stream even with five bytes present, while the right
// type byte followed by too few length bytes gives truncated. The name generator turns each case
// name into a test suffix, so names must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadHeader,
    testing::Values(ReadCase{"pc", {0x1F, 0x00, 0x00, 0x01, 0x2C, 0xAB}, HeaderStatus::ok, 0x1F, 300},
                    ReadCase{"host", {0x1E, 0x00, 0x01, 0x11, 0x70}, HeaderStatus::ok, 0x1E, 70000},
                    ReadCase{"largest", {0x1E, 0xFF, 0xFF, 0xFF, 0xFF}, HeaderStatus::ok, 0x1E, 0xFFFFFFFF},
                    ReadCase{"empty_input", {}, HeaderStatus::not_a_stream, 0, 0},
                    ReadCase{"other_type_byte", {0x1D, 0x00, 0x00, 0x00, 0x00}, HeaderStatus::not_a_stream, 0, 0},
                    ReadCase{"text", {'A', 'B', 'C', 'D', 'E'}, HeaderStatus::not_a_stream, 0, 0},
                    ReadCase{"type_byte_only", {0x1F}, HeaderStatus::truncated, 0, 0},
                    ReadCase{"length_cut_short", {0x1E, 0x00, 0x00, 0x01}, HeaderStatus::truncated, 0, 0}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

}  // namespace
