// How the editions meet: a stream written by any of them restores with any
// other, converted as its type byte says; the PC text edition's lines and
// the host edition's records. (Inputs that are read once, a FIFO among
// them: workflow_test.cpp.)
#include <cctype>

#include "cli_support.h"
#include "codec/ascii_to_ebcdic.h"
#include "codec/ebcdic_to_ascii.h"

namespace quarn::cli_test {
namespace {

std::string translate(const std::string& text, const std::array<uint8_t, 256>& table) {
  std::string out;
  for (const char c : text) out.push_back(static_cast<char>(table[static_cast<uint8_t>(c)]));
  return out;
}

// PC text as the host edition writes it with no record length: printable
// bytes translated, control bytes dropped.
std::string host_text(const std::string& pc_text) {
  std::string out;
  for (const char c : pc_text) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte > 0x1F) out.push_back(static_cast<char>(codec::ascii_to_ebcdic[byte]));
  }
  return out;
}

// What `restorer` makes of a stream that `compressor` wrote from `text`:
// the type byte decides, as the stream format's table of type bytes says.
std::string expected_restore(const Edition& compressor, const Edition& restorer,
                             const std::string& text) {
  if (compressor.type_byte == 0x1E) {
    return &restorer == &PC ? translate(text, codec::ebcdic_to_ascii) : text;
  }
  return &restorer == &HOST ? host_text(text) : text;
}

struct MatrixCase {
  const char* file;
  const Edition* compressor;
  const Edition* restorer;
};

std::vector<MatrixCase> matrix_cases() {
  std::vector<MatrixCase> cases;
  for (const char* file : {"dos_text.txt", "host_records.ebc", "mixed.bin"}) {
    for (const Edition* compressor : EDITIONS) {
      for (const Edition* restorer : EDITIONS) cases.push_back({file, compressor, restorer});
    }
  }
  return cases;
}

class Interoperation : public CliTest, public ::testing::WithParamInterface<MatrixCase> {};

TEST_P(Interoperation, RestoresAsTheTypeByteSays) {
  const MatrixCase& c = GetParam();
  const std::string text = data_file(c.file);
  ASSERT_FALSE(text.empty());
  const std::string stream = compress(*c.compressor, text);
  ASSERT_GE(stream.size(), 5u);
  EXPECT_EQ(stream[0], static_cast<char>(c.compressor->type_byte));
  EXPECT_EQ(stated_length(stream), text.size());
  const std::string restored = restore(*c.restorer, stream);
  EXPECT_TRUE(restored == expected_restore(*c.compressor, *c.restorer, text))
      << "restored " << restored.size() << " bytes: " << ::testing::PrintToString(restored);
}

INSTANTIATE_TEST_SUITE_P(
    Matrix, Interoperation, ::testing::ValuesIn(matrix_cases()), [](const auto& info) {
      return test_name(std::string(info.param.compressor->name) + "_e_" +
                       info.param.restorer->name + "_d_" + info.param.file);
    });

class Editions : public CliTest {};

TEST_F(Editions, HostAndBinaryEditionsWriteTheSameStreams) {
  // One measures by reading, the other by seeking; the streams are alike.
  for (const char* file : {"dos_text.txt", "host_records.ebc", "mixed.bin"}) {
    EXPECT_TRUE(compress(HOST, data_file(file)) == compress(BINARY, data_file(file))) << file;
  }
}

TEST_F(Editions, ThePcTextEditionTranslatesTheRowsThatAreEasyToGetWrong) {
  const std::string host = bytes({0xC1, 0xC9, 0xD1, 0xE9, 0xF0, 0xF9, 0x40, 0x4A, 0x4F, 0x5A,
                                  0x5F, 0x6A, 0x25, 0x0D, 0x05, 0x15, 0x81, 0xA9});
  const std::string pc = bytes({'A', 'I', 'J', 'Z', '0', '9', ' ', '[', ']', '!', '^', '|', 0x0A,
                                0x0D, 0x09, 0x85, 'a', 'z'});
  EXPECT_EQ(restore(PC, compress(BINARY, host)), pc);
}

TEST_F(Editions, TheHostEditionTranslatesTheRowsThatAreEasyToGetWrong) {
  const std::string pc = bytes({' ', '!', '[', '\\', ']', '^', '`', '|', '~', 0x7F, 0x80, 'A',
                                'a', '0'});
  const std::string host = bytes({0x40, 0x5A, 0x4A, 0xE0, 0x4F, 0x5F, 0x79, 0x6A, 0xA1, 0x07,
                                  0x20, 0xC1, 0x81, 0xF0});
  EXPECT_EQ(restore(HOST, compress(PC, pc)), host);
}

// Line breaks of the PC text edition on host data: a CR LF after every
// line length + 1 translated bytes, none after the last byte.
struct LineCase {
  const char* label;
  std::string host_data;
  std::optional<std::string> line_length;
  std::string expected;
};

TEST_F(Editions, ThePcTextEditionBreaksHostDataIntoLines) {
  const std::string a_to_h = bytes({0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8});
  const LineCase cases[] = {
      {"no line length", a_to_h, std::nullopt, "ABCDEFGH"},
      {"line length 0", a_to_h, "0", "ABCDEFGH"},
      {"line length 3", a_to_h, "3", "ABCD\r\nEFGH\r\n"},
      {"line length 1", a_to_h, "1", "AB\r\nCD\r\nEF\r\nGH\r\n"},
      {"line length 1, odd count", bytes({0xC1, 0xC2, 0xC3}), "1", "AB\r\nC"},
      {"line length 80, 160 bytes", std::string(160, '\xC1'), "80",
       std::string(81, 'A') + "\r\n" + std::string(79, 'A')},
      {"a translated line end counts as a byte", bytes({0xC1, 0x25, 0xC2, 0x0D, 0xC3}), "1",
       "A\n\r\nB\r\r\nC"},
      {"leading zeros", a_to_h, "003", "ABCD\r\nEFGH\r\n"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(restore(PC, compress(BINARY, c.host_data), c.line_length), c.expected);
  }
}

TEST_F(Editions, ThePcTextEditionLeavesPcTextAloneWhateverTheLineLength) {
  const std::string text = "AB\r\nCD\r\n";
  EXPECT_EQ(restore(PC, compress(PC, text), "1"), text);
}

TEST_F(Editions, ALineLengthAbove65535StillBreaksLines) {
  // 70001 bytes to a line: a 16-bit column would never get there.
  const std::string expected = std::string(70001, 'A') + "\r\n" + std::string(70001, 'A') +
                               "\r\n" + std::string(3, 'A');
  EXPECT_TRUE(restore(PC, compress(BINARY, std::string(140005, '\xC1')), "70000") == expected);
}

// Records of the host edition from PC text: a CR directly followed by LF
// ends a record, which is padded with EBCDIC blanks to the record length.
struct RecordCase {
  const char* label;
  std::string pc_text;
  std::optional<std::string> record_length;
  std::string expected;
};

std::string blanks(size_t count) { return std::string(count, '\x40'); }

TEST_F(Editions, TheHostEditionMakesPaddedRecords) {
  const std::string ab = bytes({0xC1, 0xC2});
  const std::string c = bytes({0xC3});
  const RecordCase cases[] = {
      {"80, closing line end", "AB\r\nC\r\n", "80", ab + blanks(78) + c + blanks(79)},
      {"80, no closing line end", "AB\r\nC", "80", ab + blanks(78) + c + blanks(79)},
      {"no record length", "AB\r\nC\r\n", std::nullopt, ab + c},
      {"record length 0", "AB\r\nC\r\n", "0", ab + c},
      {"a longer line is written whole", "ABCDE\r\nF", "3",
       bytes({0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6}) + blanks(2)},
      {"a lone LF ends no record", "AB\nC\r\n", "4", ab + c + blanks(1)},
      {"two CRs before the LF still end it", "A\r\r\nB", "3",
       bytes({0xC1}) + blanks(2) + bytes({0xC2}) + blanks(2)},
      {"an empty line makes no blank record", "A\r\n\r\nB\r\n", "3",
       bytes({0xC1}) + blanks(2) + bytes({0xC2}) + blanks(2)},
      {"tabs and the end-of-file mark are dropped", "A\tB\x1A", "4", ab + blanks(2)},
      {"tabs and the end-of-file mark, no record length", "A\tB\x1A", std::nullopt, ab},
      {"a record longer than 65535 bytes", "A\r\n", "70000", bytes({0xC1}) + blanks(69999)},
  };
  for (const RecordCase& r : cases) {
    SCOPED_TRACE(r.label);
    EXPECT_EQ(restore(HOST, compress(PC, r.pc_text), r.record_length), r.expected);
  }
}

TEST_F(Editions, TheHostEditionWritesALineLongerThan65535BytesWhole) {
  const std::string line(70000, 'A');
  const std::string expected =
      std::string(70000, '\xC1') + bytes({0xC2}) + blanks(79);
  EXPECT_TRUE(restore(HOST, compress(PC, line + "\r\nB"), "80") == expected);
}

TEST_F(Editions, TheHostEditionRestoresHostDataUnchangedWhateverTheRecordLength) {
  const std::string data = bytes({0xC1, 0x0D, 0x25, 0x00, 0x0D, 0x0A, 0xFF});
  EXPECT_EQ(restore(HOST, compress(BINARY, data), "80"), data);
}


}  // namespace
}  // namespace quarn::cli_test

namespace quarn::cli_test {
namespace {

// Unix text (LF alone) runs into one record; the host edition finishes the
// job as it always did, then says so, with status 0.
TEST_F(Editions, TheHostEditionWarnsOfLineFeedsThatEndNoRecord) {
  const std::string stream = compress(PC, "line one\nline two\r\nline three\n");
  write("unix.q", stream);
  const Outcome with_length = run(HOST, {"d", "unix.q", "records", "20"});
  EXPECT_TRUE(exited_with(with_length, 0));
  EXPECT_EQ(with_length.err,
            "\nWarning: 2 line feeds in unix.q have no carriage return before them, and end no "
            "record; convert the text to CR LF line ends first.\n");
  EXPECT_EQ(read("records").size(), 40u);  // two records: the lone LFs ended none
  // Without a record length nothing is padded, so nothing is said.
  const Outcome without = run(HOST, {"d", "unix.q", "plain"});
  EXPECT_TRUE(exited_with(without, 0));
  EXPECT_EQ(without.err, "");
}

}  // namespace
}  // namespace quarn::cli_test
