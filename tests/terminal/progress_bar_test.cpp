// The progress bar as a user sees it. On a terminal whose locale speaks
// UTF-8 each block is U+25A0 in UTF-8, since the code page 437 byte 0xFE
// shows there as garbage; everywhere else (a pipe, a file, another charset)
// the block stays the byte 0xFE, so captured output is what it always was.
// Only the block's bytes may differ: scale, carriage return, block counts and
// every other byte of the run are the same on every path.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "process.h"
#include "temp_dir.h"

namespace quarn::terminal_test {
namespace {

const std::string SCALE = "--10--20--30--40--50--60--70--80--90--100%\r";
const std::string BLOCK_CP437 = "\xFE";
const std::string BLOCK_UTF8 = "\xE2\x96\xA0";

const std::vector<std::string> C_LOCALE = {"LC_ALL=C"};
const std::vector<std::string> UTF8_LOCALE = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
// LC_ALL outranks LANG: the terminal's charset is then plain ASCII.
const std::vector<std::string> UTF8_LANG_C_ALL = {"LANG=C.UTF-8", "LC_ALL=C"};
// The character type category alone decides the charset.
const std::vector<std::string> UTF8_CTYPE_ONLY = {"LC_CTYPE=C.UTF-8"};

// Words in a fixed pseudo-random order: text that compresses like text.
std::string sample_text(size_t size) {
  static const char* const words[] = {"host ",   "record ", "ebcdic ", "line\r\n",
                                      "quarn ",  "window ", "PC ",     "data ",
                                      "stream ", "of ",     "the ",    "1994 "};
  std::string text;
  uint32_t state = 12345;
  while (text.size() < size) {
    state = state * 1103515245u + 12345u;
    text += words[(state >> 16) % (sizeof words / sizeof words[0])];
  }
  text.resize(size);
  return text;
}

// The bytes between the scale and the spaces that close the bar.
std::string bar_of(const std::string& out) {
  size_t start = out.find(SCALE);
  if (start == std::string::npos) return "<no scale>";
  start += SCALE.size();
  const size_t end = out.find_first_of(" \n", start);
  return out.substr(start, end - start);
}

std::string repeat(const std::string& block, int count) {
  std::string bar;
  for (int i = 0; i < count; ++i) bar += block;
  return bar;
}

struct BarCase {
  const char* name;
  bool restore;  // false: compress the 3900-byte text; true: restore the 4000-byte one
  std::vector<std::string> env;
  bool on_terminal;
  const std::string* block;
};

void PrintTo(const BarCase& c, std::ostream* os) { *os << c.name; }

class ProgressBar : public ::testing::TestWithParam<BarCase> {
 protected:
  void SetUp() override {
    dir.write("text3900", sample_text(3900));
    dir.write("text4000", sample_text(4000));
    const RunResult made =
        run_piped({QUARN_PROGRAM, "e", "text4000", "text4000.qrn"}, C_LOCALE, dir.path);
    ASSERT_EQ(made.exit_status, 0) << made.out << made.err;
  }

  std::vector<std::string> job() const {
    return GetParam().restore
               ? std::vector<std::string>{QUARN_PROGRAM, "d", "text4000.qrn", "restored"}
               : std::vector<std::string>{QUARN_PROGRAM, "e", "text3900", "text3900.qrn"};
  }

  TempDir dir;
};

TEST_P(ProgressBar, BlocksFitTheTerminalAndNothingElseChanges) {
  const BarCase& c = GetParam();
  if (const char* why = c.on_terminal ? no_terminal_reason() : nullptr) GTEST_SKIP() << why;
  if (const char* why = c.env != C_LOCALE ? no_utf8_locale_reason() : nullptr) {
    GTEST_SKIP() << why;
  }
  // What a pipe in the C locale captures: the byte-exact reference.
  const RunResult reference = run_piped(job(), C_LOCALE, dir.path);
  ASSERT_EQ(reference.exit_status, 0) << reference.out << reference.err;
  const int blocks = c.restore ? 40 : 39;
  ASSERT_EQ(bar_of(reference.out), repeat(BLOCK_CP437, blocks));

  const RunResult run =
      c.on_terminal ? run_on_terminal(job(), c.env, dir.path) : run_piped(job(), c.env, dir.path);
  EXPECT_EQ(run.exit_status, 0) << run.out << run.err;
  const std::string bar = bar_of(run.out);
  EXPECT_EQ(bar, repeat(*c.block, blocks));

  std::string plain = run.out;
  const size_t at = plain.find(SCALE);
  if (at != std::string::npos) {
    plain.replace(at + SCALE.size(), bar.size(), repeat(BLOCK_CP437, blocks));
  }
  EXPECT_EQ(plain, reference.out);
  EXPECT_EQ(run.err, reference.err);
  if (c.restore) {
    EXPECT_EQ(dir.read("restored"), dir.read("text4000"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ProgressBar,
    ::testing::Values(
        BarCase{"CompressOnUtf8Terminal", false, UTF8_LOCALE, true, &BLOCK_UTF8},
        BarCase{"RestoreOnUtf8Terminal", true, UTF8_LOCALE, true, &BLOCK_UTF8},
        BarCase{"CtypeAloneDecides", false, UTF8_CTYPE_ONLY, true, &BLOCK_UTF8},
        BarCase{"CompressOnAsciiTerminal", false, C_LOCALE, true, &BLOCK_CP437},
        BarCase{"LcAllOutranksLang", false, UTF8_LANG_C_ALL, true, &BLOCK_CP437},
        BarCase{"CompressIntoPipeWithUtf8Locale", false, UTF8_LOCALE, false, &BLOCK_CP437},
        BarCase{"RestoreIntoPipeWithUtf8Locale", true, UTF8_LOCALE, false, &BLOCK_CP437}),
    [](const ::testing::TestParamInfo<BarCase>& info) { return std::string(info.param.name); });

// The host edition draws no bar; a UTF-8 terminal changes none of its bytes.
TEST(HostEditionOnTerminal, PrintsWhatAPipeCaptures) {
  if (const char* why = no_terminal_reason()) GTEST_SKIP() << why;
  if (const char* why = no_utf8_locale_reason()) GTEST_SKIP() << why;
  TempDir dir;
  dir.write("text", sample_text(3900));
  const std::vector<std::string> job = {QUARNHOST_PROGRAM, "e", "text", "text.qrn"};
  const RunResult reference = run_piped(job, C_LOCALE, dir.path);
  ASSERT_EQ(reference.exit_status, 0) << reference.out << reference.err;
  const RunResult run = run_on_terminal(job, UTF8_LOCALE, dir.path);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out, reference.out);
  EXPECT_EQ(reference.out.find(SCALE), std::string::npos);
}

}  // namespace
}  // namespace quarn::terminal_test
