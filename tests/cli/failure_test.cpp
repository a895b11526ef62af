// Runs that must fail, and how: the message, the exit status, and what is
// left of the files. Nothing a failed run touches may lose a user's data.
#include <cstdio>
#include <filesystem>

#include "cli_support.h"

namespace quarn::cli_test {
namespace {

class Failures : public CliTest, public ::testing::WithParamInterface<const Edition*> {
 protected:
  const Edition& edition() const { return *GetParam(); }
};

// A device that refuses every write as a full disk would.
bool have_full_device() { return std::filesystem::exists("/dev/full"); }
constexpr const char* NO_FULL_DEVICE = "no /dev/full here to stand for a full disk";

TEST_P(Failures, AFullDiskEndsCompressingWithCantWrite) {
  if (!have_full_device()) GTEST_SKIP() << NO_FULL_DEVICE;
  // The empty input fails on its header alone, the others on the bit
  // stream or on the final flush.
  for (const std::string& text : {std::string(), std::string("x"), noise(100000, 5)}) {
    SCOPED_TRACE(text.size());
    write("in", text);
    const Outcome outcome = run(edition(), {"e", "in", "/dev/full"});
    EXPECT_TRUE(exited_with(outcome, 1));
    EXPECT_EQ(outcome.err, "\nCan't write.\n");
    EXPECT_EQ(outcome.out.find("Out:"), std::string::npos) << "claims success";
    EXPECT_EQ(outcome.out.substr(0, banner(edition()).size()), banner(edition()));
  }
}

TEST_P(Failures, AFullDiskEndsRestoringWithCantWrite) {
  if (!have_full_device()) GTEST_SKIP() << NO_FULL_DEVICE;
  for (const std::string& text : {std::string("x"), noise(100000, 6)}) {
    SCOPED_TRACE(text.size());
    write("in", text);
    ASSERT_TRUE(exited_with(run(edition(), {"e", "in", "stream"}), 0));
    const Outcome outcome = run(edition(), {"d", "stream", "/dev/full"});
    EXPECT_TRUE(exited_with(outcome, 1));
    EXPECT_EQ(outcome.err, "\nCan't write.\n");
    EXPECT_EQ(outcome.out.find("Restored"), std::string::npos) << "claims success";
  }
  // The host edition's records: the padding is written too.
  write("pc", "A\r\n");
  ASSERT_TRUE(exited_with(run(PC, {"e", "pc", "pc-stream"}), 0));
  const Outcome outcome = run(edition(), {"d", "pc-stream", "/dev/full", "80"});
  EXPECT_TRUE(exited_with(outcome, 1));
  EXPECT_EQ(outcome.err, "\nCan't write.\n");
}

TEST_P(Failures, AFileThatIsNoStreamIsRejectedAndTheOutputLeftAlone) {
  const std::string precious = "an existing file that a failed run must not empty\n";
  const std::pair<const char*, std::string> inputs[] = {
      {"empty", ""},
      {"text", "Hello"},
      {"type byte minus one", bytes({0x1D, 0, 0, 0, 1, 0x27})},
      {"type byte plus one", bytes({0x20, 0, 0, 0, 1, 0x27})},
      {"all bits set", bytes({0xFF, 0xFF})},
  };
  for (const auto& [label, content] : inputs) {
    SCOPED_TRACE(label);
    write("not-a-stream", content);
    write("existing", precious);
    Outcome outcome = run(edition(), {"d", "not-a-stream", "existing"});
    EXPECT_TRUE(exited_with(outcome, 1));
    char message[256];
    std::snprintf(message, sizeof message, edition().rejection, "not-a-stream");
    EXPECT_EQ(outcome.out, banner(edition()) + message);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(read("existing"), precious);

    outcome = run(edition(), {"d", "not-a-stream", "new"});
    EXPECT_TRUE(exited_with(outcome, 1));
    EXPECT_FALSE(exists("new"));
  }
}

TEST_P(Failures, AHeaderCutShortIsTruncatedAndRestoresNothing) {
  const std::string stream = bytes({0x1F, 0x00, 0x00, 0x00, 0x0C, 0x27, 0x28, 0xED, 0x00, 0x80});
  for (size_t size = 1; size <= 4; ++size) {
    SCOPED_TRACE(size);
    write("cut", stream.substr(0, size));
    const Outcome outcome = run(edition(), {"d", "cut", "out"});
    EXPECT_TRUE(exited_with(outcome, 1));
    EXPECT_EQ(outcome.out, banner(edition()));
    EXPECT_EQ(outcome.err, "\nError: cut is truncated.\n");
    EXPECT_FALSE(exists("out"));
  }
}

TEST_P(Failures, ABitStreamCutShortRestoresWhatItDetermines) {
  // The first three bytes of the bit stream of "abracadabra abracadabra"
  // hold the codes of a, b and r and part of the next one. The host
  // edition does not pad the last record of a stream that is cut.
  write("cut", bytes({0x1F, 0x00, 0x00, 0x00, 0x17, 0x47, 0x48, 0x58}));
  const Outcome outcome = run(edition(), {"d", "cut", "out", "80"});
  EXPECT_TRUE(exited_with(outcome, 1));
  EXPECT_EQ(outcome.err, "\nError: cut is truncated.\n");
  const std::string restored = read("out");
  EXPECT_EQ(restored, &edition() == &HOST ? bytes({0x81, 0x82, 0x99}) : "abr");
  EXPECT_EQ(outcome.out.find("Restored"), std::string::npos) << "claims success";
}

TEST_P(Failures, AMatchPastTheStatedLengthIsDamage) {
  // "AAAA" is a literal and a match of three; a header that states two
  // bytes makes that match run past the end.
  write("in", "AAAA");
  ASSERT_TRUE(exited_with(run(PC, {"e", "in", "stream"}), 0));
  std::string stream = read("stream");
  stream[4] = 2;
  write("damaged", stream);
  const Outcome outcome = run(edition(), {"d", "damaged", "out"});
  EXPECT_TRUE(exited_with(outcome, 1));
  EXPECT_EQ(outcome.err, "\nError: damaged is damaged.\n");
  EXPECT_EQ(read("out"), &edition() == &HOST ? bytes({0xC1, 0xC1}) : "AA");
}

// Every way of naming the input again as the output.
TEST_P(Failures, TheSameFileAsInputAndOutputIsRefused) {
  namespace fs = std::filesystem;
  const std::string text = "Input that must survive a run that names it twice.";
  const std::string stream = bytes({0x1E, 0x00, 0x00, 0x00, 0x01, 0x27});
  std::error_code error;
  fs::create_directory(at("sub"), error);
  // Windows lets only some users make symbolic links.
  write("probe", "");
  fs::create_symlink("probe", at("probe-link"), error);
  const bool symlinks = !error;
  for (const auto& [mode, content] : {std::pair{"e", text}, std::pair{"d", stream}}) {
    write("x", content);
    fs::remove(at("hard"));
    fs::remove(at("soft"));
    fs::create_hard_link(at("x"), at("hard"));
    std::vector<std::string> others = {"x", "./x", "sub/../x", "hard"};
    if (symlinks) {
      fs::create_symlink("x", at("soft"));
      others.push_back("soft");
    }
    for (const std::string& other : others) {
      SCOPED_TRACE(std::string(mode) + " x " + other);
      const Outcome outcome = run(edition(), {mode, "x", other});
      EXPECT_TRUE(exited_with(outcome, 1));
      EXPECT_EQ(outcome.out, banner(edition()));
      EXPECT_EQ(outcome.err, "\nError: x and " + other + " are the same file.\n");
      EXPECT_EQ(read("x"), content);
    }
    // Either way round.
    const Outcome outcome = run(edition(), {mode, others.back(), "x"});
    EXPECT_TRUE(exited_with(outcome, 1));
    EXPECT_EQ(read("x"), content);
  }
  if (!symlinks) GTEST_SKIP() << "hard links checked; no symbolic link can be made here";
}

// The editions that take a line or record length; the binary edition
// ignores a number (see BinaryEdition.IgnoresANumberAsTheFourthArgumentWhenRestoring).
class LengthArgument : public Failures {};

TEST_P(LengthArgument, ANegativeLengthIsRefusedBeforeAnythingIsWritten) {
  write("in", "AB\r\nC\r\n");
  ASSERT_TRUE(exited_with(run(BINARY, {"e", "in", "stream"}), 0));
  write("existing", "kept");
  for (const std::string length : {"-5", "-80", "-4294967296"}) {
    SCOPED_TRACE(length);
    for (const std::string output : {"existing", "new"}) {
      const Outcome outcome = run(edition(), {"d", "stream", output, length});
      EXPECT_TRUE(exited_with(outcome, 1));
      EXPECT_EQ(outcome.out, banner(edition()));
      EXPECT_EQ(outcome.err,
                "\nError: the " + std::string(edition().length_word) + " " + length +
                    " is negative.\n");
    }
    EXPECT_EQ(read("existing"), "kept");
    EXPECT_FALSE(exists("new"));
  }
  // Minus zero is zero, not negative.
  EXPECT_TRUE(exited_with(run(edition(), {"d", "stream", "zero", "-0"}), 0));
}

TEST_P(Failures, AnInputOfFourGibibytesIsTooLarge) {
  write("big", "");
  std::error_code error;
  std::filesystem::resize_file(at("big"), uintmax_t{1} << 32, error);
  if (error) GTEST_SKIP() << "this file system holds no 4 GiB file";
  // The seeking editions learn the size at once; the host edition reads
  // 4 GiB of a sparse file (about a second), so it gets a longer deadline.
  const Outcome outcome =
      cli_test::run({edition().path, "e", "big", "out"}, dir_.path(), std::nullopt,
                    std::chrono::seconds(120));
  EXPECT_TRUE(exited_with(outcome, 1));
  EXPECT_EQ(outcome.out, banner(edition()));
  EXPECT_EQ(outcome.err,
            "\nError: big is too large: a stream holds at most 4294967295 bytes.\n");
  EXPECT_FALSE(exists("out"));
}

TEST_P(Failures, AnInputShorterThanItsMeasuredLengthIsReported) {
  // Files of sysfs state a size of a page and hold a few bytes; the host
  // edition counts what it reads and is not fooled.
  const std::string name = "/sys/devices/system/cpu/online";
  std::error_code error;
  const uintmax_t stated = std::filesystem::file_size(name, error);
  if (error || stated <= read_file(name).size()) {
    GTEST_SKIP() << "no file here that is shorter than its stated size";
  }
  const Outcome outcome = run(edition(), {"e", name, "out"});
  if (&edition() == &HOST) {
    EXPECT_TRUE(exited_with(outcome, 0));
    EXPECT_EQ(stated_length(read("out")), read_file(name).size());
    return;
  }
  EXPECT_TRUE(exited_with(outcome, 1));
  EXPECT_EQ(outcome.err, "\nError: " + name + " changed size while it was compressed.\n");
}

INSTANTIATE_TEST_SUITE_P(Editions, Failures, ::testing::ValuesIn(EDITIONS),
                         [](const auto& info) { return std::string(info.param->name); });
INSTANTIATE_TEST_SUITE_P(Editions, LengthArgument, ::testing::Values(&PC, &HOST),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
}  // namespace quarn::cli_test
