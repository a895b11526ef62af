// What each edition prints, byte for byte, and the exit statuses of the
// command-line errors.
#include <cstdio>
#include <filesystem>

#include "cli_support.h"

namespace quarn::cli_test {
namespace {

// A fixture parameterised over EDITIONS, so every TEST_P below runs once for each of the three
// editions, instantiated at the end of the file.
class Console : public CliTest, public ::testing::WithParamInterface<const Edition*> {
 protected:
  // GetParam() yields one of the pointers in EDITIONS; they point at the extern Edition objects,
  // which outlive every test.
  const Edition& edition() const { return *GetParam(); }
};

// Instance names come straight from the edition's name field, with no test_name() conversion, so
// that name must already be a valid test name.
std::string edition_name(const ::testing::TestParamInfo<const Edition*>& info) {
  return info.param->name;
}

TEST_P(Console, BannerOpensWithItsFirstLineThenFourCreditLines) {
  const std::string& text = banner(edition());
  const std::string first = edition().first_line;
  ASSERT_EQ(text.substr(0, first.size()), first);
  // What follows the first line must be the credit lines, each ending in '\n'.
  const std::string credits = text.substr(first.size());
  // Four non-empty lines; the PC text and binary editions add an empty one.
  std::vector<std::string> lines;
  size_t start = 0;
  // Splits on '\n', moving start past each break; for "a\nb\n" the lines are "a" and "b", and
  // start ends at 4, the text's size, so any text after the last break leaves start short of the
  // size.
  for (size_t end; (end = credits.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(credits.substr(start, end - start));
  }
  EXPECT_EQ(start, credits.size()) << "the banner ends inside a line";
  // An ASSERT rather than an EXPECT: the indexing of lines[0..3] and lines[4] below relies on this
  // count.
  ASSERT_EQ(lines.size(), edition().empty_line_after_credits ? 5u : 4u) << credits;
  for (size_t i = 0; i < 4; ++i) EXPECT_FALSE(lines[i].empty()) << "credit line " << i;
  if (edition().empty_line_after_credits) {
    EXPECT_EQ(lines[4], "");
  }
}

TEST_P(Console, TooFewArgumentsPrintTheUsageText) {
  write("in", "text");
  // Even with a valid mode and an existing input, fewer than three arguments give the usage text;
  // "in" is written so the refusal cannot come from a missing file.
  const std::vector<std::vector<std::string>> cases = {{}, {"e"}, {"e", "in"}, {"d", "in"}};
  for (const auto& args : cases) {
    const Outcome outcome = run(edition(), args);
    EXPECT_TRUE(exited_with(outcome, 1)) << args.size() << " arguments";
    EXPECT_EQ(outcome.out, banner(edition()) + edition().usage);
    EXPECT_EQ(outcome.err, "");
  }
}

TEST_P(Console, AModeThatIsNotOneOfDEdeIsRefusedAndCreatesNothing) {
  write("in", "text");
  for (const std::string mode : {"ee", "dd", "Ee", "x", "c", "-e", "", "e "}) {
    const Outcome outcome = run(edition(), {mode, "in", "out"});
    EXPECT_TRUE(exited_with(outcome, 1)) << "mode '" << mode << "'";
    EXPECT_EQ(outcome.out, banner(edition()) + "??? " + mode + "\n");
    EXPECT_EQ(outcome.err, "");
    // The refusal comes before the output is opened, so no file named out may appear.
    EXPECT_FALSE(exists("out")) << "mode '" << mode << "'";
  }
}

// "??? NAME" on standard output, as ever; the system's reason follows on
// the error stream.
TEST_P(Console, AnInputThatCannotBeOpenedIsNamedWithTheReason) {
  // The directory serves as an input that exists but cannot be opened as a file; "missing" is
  // never written.
  ASSERT_TRUE(std::filesystem::create_directory(at("folder")));
  for (const std::string mode : {"e", "d"}) {
    for (const auto& [input, reason] : {std::pair<std::string, std::string>{"missing",
                                                                            "No such file or directory"},
                                        {"folder", "Is a directory"}}) {
      const Outcome outcome = run(edition(), {mode, input, "out"});
      EXPECT_TRUE(exited_with(outcome, 1)) << mode << " " << input;
      EXPECT_EQ(outcome.out, banner(edition()) + "??? " + input + "\n");
      // The reason is the system's own wording, and the error text opens with a blank line of its
      // own.
      EXPECT_EQ(outcome.err, "\nError: cannot open " + input + ": " + reason + ".\n");
      EXPECT_FALSE(exists("out"));
    }
  }
}

TEST_P(Console, AnOutputThatCannotBeCreatedIsNamedWithTheReason) {
  ASSERT_TRUE(std::filesystem::create_directory(at("folder")));
  write("plain", "some text to compress");
  // A five-byte header and one code byte, so that "d" mode gets as far as creating its output,
  // like "e" does.
  write("stream", bytes({0x1F, 0, 0, 0, 1, 0x27}));
  // One output whose parent directories do not exist, and one that names an existing directory;
  // the expected reason is chosen per output below.
  for (const std::string output : {"no/such/folder/out", "folder"}) {
    for (const auto& [mode, input] : {std::pair{"e", "plain"}, std::pair{"d", "stream"}}) {
      const Outcome outcome = run(edition(), {mode, input, output});
      EXPECT_TRUE(exited_with(outcome, 1)) << mode << " " << output;
      EXPECT_EQ(outcome.out, banner(edition()) + "??? " + output + "\n");
      EXPECT_EQ(outcome.err, "\nError: cannot create " + output + ": " +
                                 (output == "folder" ? "Is a directory"
                                                     : "No such file or directory") +
                                 ".\n");
    }
  }
}

TEST_P(Console, NamesBeyondAsciiAreReachedAndShownAsGiven) {
  // UTF-8, as the programs take names on every system: "Grüße-日本.txt",
  // "été.qrn", "copie-ü".
  const std::string input = "Gr\xC3\xBC\xC3\x9F" "e-\xE6\x97\xA5\xE6\x9C\xAC.txt";
  const std::string stream = "\xC3\xA9t\xC3\xA9.qrn";
  const std::string copy = "copie-\xC3\xBC";
  const std::string text = "Names that no ANSI code page spells.";
  write(input, text);
  ASSERT_TRUE(exited_with(run(edition(), {"e", input, stream}), 0));
  ASSERT_TRUE(exists(stream));
  // Round trip through the non-ASCII names, then the restored copy is compared with the text that
  // was written.
  ASSERT_TRUE(exited_with(run(edition(), {"d", stream, copy}), 0));
  // Each edition restores its own streams unchanged.
  EXPECT_EQ(read(copy), text);

  // Messages show the name as it was given.
  const Outcome outcome = run(edition(), {"d", input, "out"});
  // A fixed buffer; the expected text is cut at 255 bytes if the format and name together are
  // longer.
  char message[256];
  std::snprintf(message, sizeof message, edition().rejection, input.c_str());
  EXPECT_EQ(outcome.out, banner(edition()) + message);
}

// One symbol per coding step; while the length is below 39 (40 when
// restoring) every step and every symbol shows a block.
struct TinyCase {
  const char* label;
  std::string text;
  // The expected number of coding steps, which is also the number of blocks shown in each
  // direction.
  int steps;
};

TEST_P(Console, TinyInputsShowOneBlockPerStep) {
  // Steps count literals plus matches: "ABABABABABAB" is A and B as literals, then one match for
  // the other ten bytes, 3 in all.
  const TinyCase cases[] = {
      {"one byte", "A", 1},
      {"two literals", "AB", 2},
      {"ten literals", "ABCDEFGHIJ", 10},
      {"one match into the preset spaces", std::string(15, ' '), 1},
      {"two literals and a match", "ABABABABABAB", 3},
      {"seven literals and two matches", "abracadabra abracadabra", 9},
      {"38 bytes, the longest input whose every step shows a block", std::string(38, 'z'), 4},
  };
  for (const TinyCase& c : cases) {
    SCOPED_TRACE(c.label);
    write("in", c.text);
    // Not const: the same Outcome is reused for the restore below.
    Outcome outcome = run(edition(), {"e", "in", "stream"});
    ASSERT_TRUE(exited_with(outcome, 0));
    const std::string stream = read("stream");
    // The bit stream is the file less its five-byte header (type byte and four length bytes, as
    // the empty-input test shows).
    EXPECT_EQ(outcome.out, compress_console(edition(), c.text.size(), stream.size() - 5, c.steps));
    EXPECT_EQ(outcome.err, "");

    outcome = run(edition(), {"d", "stream", "restored"});
    ASSERT_TRUE(exited_with(outcome, 0));
    // Restoring the same stream must show the same number of blocks as compressing it did.
    EXPECT_EQ(outcome.out, restore_console(edition(), c.text.size(), c.steps));
    EXPECT_EQ(outcome.err, "");
  }
}

TEST_P(Console, CompressingThirtyNineHundredBytesShowsThirtyNineBlocks) {
  // Fixed-seed noise gives the same input, and so the same expected console, on every run.
  write("in", noise(3900, 7));
  const Outcome outcome = run(edition(), {"e", "in", "stream"});
  ASSERT_TRUE(exited_with(outcome, 0));
  EXPECT_EQ(outcome.out, compress_console(edition(), 3900, read("stream").size() - 5, 39));
}

TEST_P(Console, RestoringFourThousandBytesShowsFortyBlocks) {
  write("in", noise(4000, 8));
  // The stream comes from the binary edition whatever edition is under test; restore_console
  // depends only on the stated length and the block count.
  ASSERT_TRUE(exited_with(run(BINARY, {"e", "in", "stream"}), 0));
  const Outcome outcome = run(edition(), {"d", "stream", "restored"});
  ASSERT_TRUE(exited_with(outcome, 0));
  EXPECT_EQ(outcome.out, restore_console(edition(), 4000, 40));
}

TEST_P(Console, TheRatioComparesTheBitStreamWithTheInput) {
  // A thousand bytes of one value take a handful of bit-stream bytes.
  write("in", std::string(1000, 'q'));
  const Outcome outcome = run(edition(), {"e", "in", "stream"});
  ASSERT_TRUE(exited_with(outcome, 0));
  const size_t code = read("stream").size() - 5;
  char expected[64];
  // The tail mirrors the program's format; a 12-byte bit stream would give "\nOut: 12
  // bytes\nOut/In: 0.012\n".
  std::snprintf(expected, sizeof expected, "\nOut: %zu bytes\nOut/In: %.3f\n", code,
                static_cast<double>(code) / 1000.0);
  const std::string tail = expected;
  // Guards the substr below, whose start offset would wrap if the output were shorter than the
  // tail.
  ASSERT_GE(outcome.out.size(), tail.size());
  EXPECT_EQ(outcome.out.substr(outcome.out.size() - tail.size()), tail);
}

TEST_P(Console, AnEmptyInputGivesTheHeaderAloneAndPrintsNothingAfterTheBanner) {
  write("empty", "");
  Outcome outcome = run(edition(), {"e", "empty", "stream"});
  ASSERT_TRUE(exited_with(outcome, 0));
  EXPECT_EQ(outcome.out, banner(edition()));
  EXPECT_EQ(outcome.err, "");
  // An empty input still yields the full header: the edition's type byte and a zero length.
  EXPECT_EQ(read("stream"), bytes({edition().type_byte, 0, 0, 0, 0}));

  // Both type bytes, with a fourth argument given, must still restore to an empty file and print
  // only the banner.
  for (const int type : {0x1E, 0x1F}) {
    write("stream", bytes({type, 0, 0, 0, 0}));
    outcome = run(edition(), {"d", "stream", "restored", "80"});
    ASSERT_TRUE(exited_with(outcome, 0)) << "type " << type;
    EXPECT_EQ(outcome.out, banner(edition()));
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(read("restored"), "") << "type " << type;
  }
}

TEST_P(Console, ModeLettersWorkInEitherCase) {
  const std::string text = "Mode letters: either case will do.";
  write("in", text);
  ASSERT_TRUE(exited_with(run(edition(), {"e", "in", "lower"}), 0));
  ASSERT_TRUE(exited_with(run(edition(), {"E", "in", "upper"}), 0));
  EXPECT_EQ(read("lower"), read("upper"));
  // The first stream byte is the type byte, whichever case of mode letter was used.
  EXPECT_EQ(read("lower")[0], static_cast<char>(edition().type_byte));
  // The letters are crossed over, so each case of "d" restores the stream that was written with
  // the other case of "e".
  ASSERT_TRUE(exited_with(run(edition(), {"d", "upper", "restored-lower"}), 0));
  ASSERT_TRUE(exited_with(run(edition(), {"D", "lower", "restored-upper"}), 0));
  EXPECT_EQ(read("restored-lower"), text);
  EXPECT_EQ(read("restored-upper"), text);
}

// A number as the fourth argument is ignored where no length is taken
// (compressing); anything else there, and any fifth argument, is refused
// before any file is touched, in every edition and either mode.
TEST_P(Console, AFourthArgumentMustBeANumberAndThereIsNoFifth) {
  write("in", "Fourth and fifth arguments.");
  // The run without a fourth argument, against which each numbered run is compared for both
  // console and stream.
  const Outcome plain = run(edition(), {"e", "in", "plain"});
  ASSERT_TRUE(exited_with(plain, 0));
  // 4294967295 is the top of the accepted range, 2^32 - 1.
  for (const std::string fourth : {"3", "0", "4294967295"}) {
    const Outcome outcome = run(edition(), {"e", "in", "with", fourth});
    ASSERT_TRUE(exited_with(outcome, 0)) << fourth;
    EXPECT_EQ(outcome.out, plain.out) << fourth;
    EXPECT_EQ(read("with"), read("plain")) << fourth;
  }
  ASSERT_TRUE(exited_with(run(BINARY, {"e", "in", "stream"}), 0));
  // Editions whose length_word is null are named by the generic wording.
  const std::string label =
      edition().length_word != nullptr ? edition().length_word : "fourth argument";
  // Its content "kept" shows that a refused run never opened the output for writing.
  write("existing", "kept");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // 4294967375 is 2^32 + 79, so a 32-bit wrap would read it as 79; the twenty-digit value is
  // beyond even 64 bits, and the empty argument leaves two spaces in the message.
  const Case cases[] = {
      {{"e", "in", "existing", "c.txt"},
       "\nError: the " + label + " c.txt is not a number from 0 to 4294967295.\n"},
      {{"d", "stream", "existing", "80abc"},
       "\nError: the " + label + " 80abc is not a number from 0 to 4294967295.\n"},
      {{"d", "stream", "existing", "4294967375"},
       "\nError: the " + label + " 4294967375 is not a number from 0 to 4294967295.\n"},
      {{"d", "stream", "existing", "99999999999999999999"},
       "\nError: the " + label + " 99999999999999999999 is not a number from 0 to 4294967295.\n"},
      {{"d", "stream", "existing", ""},
       "\nError: the " + label + "  is not a number from 0 to 4294967295.\n"},
      {{"e", "in", "existing", "80", "fifth"}, "\nError: one argument too many: fifth.\n"},
      {{"d", "stream", "existing", "80", "9"}, "\nError: one argument too many: 9.\n"},
  };
  for (const Case& c : cases) {
    // Every case has at least four arguments, so args[3] is always present.
    SCOPED_TRACE(c.args[3]);
    const Outcome outcome = run(edition(), c.args);
    EXPECT_TRUE(exited_with(outcome, 1));
    EXPECT_EQ(outcome.out, banner(edition()));
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(read("existing"), "kept");
  }
}

// A number is ignored; anything else is refused (see
// Console.AFourthArgumentMustBeANumberAndThereIsNoFifth).
TEST(BinaryEdition, IgnoresANumberAsTheFourthArgumentWhenRestoring) {
  // A plain TEST with its own directory, running the binary edition alone through the
  // path-and-directory run overload.
  TempDir dir;
  write_file(dir / "host", bytes({0xC1, 0xC2, 0xC3, 0xC4, 0xC5}));
  ASSERT_TRUE(exited_with(run({BINARY.path, "e", "host", "stream"}, dir.path()), 0));
  const Outcome plain = run({BINARY.path, "d", "stream", "plain"}, dir.path());
  ASSERT_TRUE(exited_with(plain, 0));
  for (const std::string fourth : {"1", "80", "4294967295"}) {
    const Outcome outcome = run({BINARY.path, "d", "stream", "with", fourth}, dir.path());
    ASSERT_TRUE(exited_with(outcome, 0)) << fourth;
    EXPECT_EQ(outcome.out, plain.out);
    EXPECT_EQ(outcome.err, "");
    // Whatever the number, the restored bytes equal the original input.
    EXPECT_EQ(read_file(dir / "with"), read_file(dir / "host")) << fourth;
  }
}

// One instance per edition, named after each program through edition_name.
INSTANTIATE_TEST_SUITE_P(Editions, Console, ::testing::ValuesIn(EDITIONS), edition_name);

}  // namespace
}  // namespace quarn::cli_test
