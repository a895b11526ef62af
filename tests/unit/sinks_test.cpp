// The PC text edition's sink (host data to ASCII lines) and the host
// edition's sink (PC text to padded EBCDIC records), fed byte by byte as the
// decoder feeds them.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "codec/stream_header.h"
#include "engine/byte_stream.h"
#include "codec/pc_text_sink.h"
#include "codec/record_sink.h"

namespace {

using namespace quarn;
using codec::STREAM_TYPE_HOST;
using codec::STREAM_TYPE_PC;
using Bytes = std::vector<uint8_t>;

// The left vector is taken by value, so the function appends to that copy and returns it, leaving
// both arguments unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes repeat(size_t n, uint8_t b) { return Bytes(n, b); }

Bytes pc_text(uint8_t stream_type, uint32_t line_length, const Bytes& input) {
  Bytes written;
  engine::ByteOutput out;
  engine::output_to_memory(out, written);
  codec::PcTextSink sink{&out, stream_type, line_length};
  for (const uint8_t b : input) sink.emit_byte(b);
  engine::output_flush(out);
  return written;
}

// As the host edition restores: for PC text the decoder sends CR LF after
// the last byte.
Bytes records(uint8_t stream_type, uint32_t record_length, std::string_view text) {
  Bytes written;
  engine::ByteOutput out;
  engine::output_to_memory(out, written);
  codec::RecordSink sink{&out, stream_type, record_length};
  for (const char c : text) sink.emit_byte(static_cast<uint8_t>(c));
  // Only PC text gets the closing CR LF; host data ends with its last byte.
  if (stream_type == STREAM_TYPE_PC) {
    sink.emit_byte(0x0D);
    sink.emit_byte(0x0A);
  }
  engine::output_flush(out);
  return written;
}

struct PcTextCase {
  const char* name;
  uint8_t stream_type;
  uint32_t line_length;
  Bytes input;
  Bytes output;
};

void PrintTo(const PcTextCase& c, std::ostream* os) { *os << c.name; }

class PcTextSink : public testing::TestWithParam<PcTextCase> {};

TEST_P(PcTextSink, Writes) {
  const PcTextCase& c = GetParam();
  EXPECT_EQ(pc_text(c.stream_type, c.line_length, c.input), c.output);
}

// With line_length 3, a CR LF follows every fourth byte, including after the eighth. With
// line_length 1, it follows every second byte, and the odd fifth byte gets none. Line length 0
// never breaks lines, and PC text passes through untranslated and unbroken.
INSTANTIATE_TEST_SUITE_P(
    Cases, PcTextSink,
    testing::Values(
        // A CR LF after every line_length + 1 bytes.
        PcTextCase{"line_length_3",
                   STREAM_TYPE_HOST,
                   3,
                   {0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8},
                   {0x41, 0x42, 0x43, 0x44, 0x0D, 0x0A, 0x45, 0x46, 0x47, 0x48, 0x0D, 0x0A}},
        PcTextCase{"line_length_1",
                   STREAM_TYPE_HOST,
                   1,
                   {0xC1, 0xC2, 0xC3, 0xC4, 0xC5},
                   {0x41, 0x42, 0x0D, 0x0A, 0x43, 0x44, 0x0D, 0x0A, 0x45}},
        PcTextCase{"no_line_length", STREAM_TYPE_HOST, 0, {0xC1, 0x25, 0x0D, 0x40, 0x4B}, {0x41, 0x0A, 0x0D, 0x20, 0x2E}},
        // Translated CR and LF bytes count like any other byte.
        PcTextCase{"line_ends_in_data_count",
                   STREAM_TYPE_HOST,
                   3,
                   {0x25, 0x0D, 0x25, 0x0D, 0x25},
                   {0x0A, 0x0D, 0x0A, 0x0D, 0x0D, 0x0A, 0x0A}},
        PcTextCase{"pc_text_as_it_is", STREAM_TYPE_PC, 3, {0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0x0D, 0x25}, {0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0x0D, 0x25}}),
    [](const testing::TestParamInfo<PcTextCase>& info) { return info.param.name; });

// Of the 160 bytes, the first line takes 81, leaving 79 that do not fill a second line, so no CR
// LF ends the output.
TEST(PcTextSinkLines, Line80Over160Bytes) {
  const Bytes output = pc_text(STREAM_TYPE_HOST, 80, repeat(160, 0xF1));
  const Bytes expected = repeat(81, 0x31) + Bytes{0x0D, 0x0A} + repeat(79, 0x31);
  EXPECT_EQ(output, expected);
}

// A line length beyond 16 bits is still reached.
TEST(PcTextSinkLines, Line70000) {
  // 2 * 70001 + 1 = 140003 bytes: two full lines of 70001 bytes each end with CR LF, and the
  // single byte left over does not.
  const Bytes output = pc_text(STREAM_TYPE_HOST, 70000, repeat(2 * 70001 + 1, 0xC1));
  const Bytes expected = repeat(70001, 0x41) + Bytes{0x0D, 0x0A} + repeat(70001, 0x41) + Bytes{0x0D, 0x0A} +
                         repeat(1, 0x41);
  EXPECT_EQ(output, expected);
}

struct RecordCase {
  const char* name;
  uint8_t stream_type;
  uint32_t record_length;
  // The text is a string_view, so a case can carry NUL bytes, as host_data_as_it_is does with its
  // explicit length of 7.
  std::string_view text;
  Bytes output;
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class RecordSink : public testing::TestWithParam<RecordCase> {};

TEST_P(RecordSink, Writes) {
  const RecordCase& c = GetParam();
  EXPECT_EQ(records(c.stream_type, c.record_length, c.text), c.output);
}

// AB is padded to one 80-byte record and C to another; two cases share this expected output.
const Bytes AB_C_IN_80 = Bytes{0xC1, 0xC2} + repeat(78, 0x40) + Bytes{0xC3} + repeat(79, 0x40);

// two_records already ends with CR LF, so the helper's extra CR LF makes an empty line, which
// writes nothing; that is why last_line_open, whose closing CR LF comes only from the helper,
// gives the same bytes. With record length 0, line ends are dropped and nothing is padded. With
// length 4, a longer line is written whole and unpadded. A lone CR or LF is dropped without ending
// the line, and in two_carriage_returns only the CR directly before the LF ends the record.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordSink,
    testing::Values(
        RecordCase{"two_records", STREAM_TYPE_PC, 80, "AB\r\nC\r\n", AB_C_IN_80},
        // The closing CR LF pads the last record.
        RecordCase{"last_line_open", STREAM_TYPE_PC, 80, "AB\r\nC", AB_C_IN_80},
        RecordCase{"no_record_length", STREAM_TYPE_PC, 0, "AB\r\nC\r\n", {0xC1, 0xC2, 0xC3}},
        RecordCase{"line_longer_than_record", STREAM_TYPE_PC, 4, "ABCDEF\r\nG\r\n",
                   {0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0x40, 0x40, 0x40}},
        RecordCase{"lone_line_feed_ends_nothing", STREAM_TYPE_PC, 4, "AB\nC\r\n", {0xC1, 0xC2, 0xC3, 0x40}},
        RecordCase{"carriage_return_apart_ends_nothing", STREAM_TYPE_PC, 4, "A\rB\nC\r\n", {0xC1, 0xC2, 0xC3, 0x40}},
        RecordCase{"two_carriage_returns", STREAM_TYPE_PC, 4, "AB\r\r\nC\r\n",
                   {0xC1, 0xC2, 0x40, 0x40, 0xC3, 0x40, 0x40, 0x40}},
        RecordCase{"empty_lines_write_nothing", STREAM_TYPE_PC, 4, "AB\r\n\r\n\r\nC\r\n",
                   {0xC1, 0xC2, 0x40, 0x40, 0xC3, 0x40, 0x40, 0x40}},
        RecordCase{"tab_and_end_of_file_mark_dropped", STREAM_TYPE_PC, 4, "A\tB\x1A\r\n", {0xC1, 0xC2, 0x40, 0x40}},
        RecordCase{"translated", STREAM_TYPE_PC, 0, " ![\\]^`|~\x7F\x80", {0x40, 0x5A, 0x4A, 0xE0, 0x4F, 0x5F, 0x79, 0x6A, 0xA1, 0x07, 0x20}},
        // Host data: nothing translated, dropped or padded, no closing CR LF.
        RecordCase{"host_data_as_it_is", STREAM_TYPE_HOST, 4, std::string_view("AB\r\nC\x00\xFF", 7),
                   {'A', 'B', 0x0D, 0x0A, 'C', 0x00, 0xFF}}),
    [](const testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

// Record and line lengths beyond 16 bits.
TEST(RecordSinkLengths, Record70000IsPaddedTo70000) {
  // 2 + 69998 = 70000: the pad count follows the full 32-bit record length.
  const Bytes expected = Bytes{0xC1, 0xC2} + repeat(69998, 0x40);
  EXPECT_EQ(records(STREAM_TYPE_PC, 70000, "AB\r\n"), expected);
}

TEST(RecordSinkLengths, Line70000LongIsWrittenWholeAndNotPadded) {
  const std::string text = std::string(70000, 'A') + "\r\nC\r\n";
  // The 70000-byte line is longer than the 80-byte record, so it is written whole with nothing
  // added, while the C that follows is still padded to 80.
  const Bytes expected = repeat(70000, 0xC1) + Bytes{0xC3} + repeat(79, 0x40);
  EXPECT_EQ(records(STREAM_TYPE_PC, 80, text), expected);
}

}  // namespace
