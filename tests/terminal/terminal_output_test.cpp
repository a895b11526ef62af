// "-" as the output on a terminal: compressed data would be noise on the
// screen, and may set the terminal into states of its own, so it is refused;
// restored text is shown, as `cat` would show it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "process.h"
#include "temp_dir.h"

namespace quarn::terminal_test {
namespace {

struct Program {
  const char* name;
  const char* path;
};

void PrintTo(const Program& program, std::ostream* os) { *os << program.name; }

const std::vector<std::string> ENV = {"LC_ALL=C"};

class TerminalOutput : public ::testing::TestWithParam<Program> {
 protected:
  void SetUp() override {
    if (const char* reason = no_terminal_reason()) GTEST_SKIP() << reason;
  }
  RunResult run(std::vector<std::string> args) const {
    args.insert(args.begin(), GetParam().path);
    return run_on_terminal(args, ENV, dir.path);
  }
  TempDir dir;
};

TEST_P(TerminalOutput, CompressedDataIsNotWrittenToATerminal) {
  dir.write("in", "Text that would come out as a stream.\r\n");
  const RunResult r = run({"e", "in", "-"});
  EXPECT_EQ(r.exit_status, 1);
  const std::string message = "\nError: compressed data is not written to a terminal.\n";
  ASSERT_GE(r.out.size(), message.size());
  EXPECT_EQ(r.out.substr(r.out.size() - message.size()), message);
  EXPECT_EQ(r.out.find("In :"), std::string::npos) << "the input was read";
  EXPECT_FALSE(dir.exists("-"));
}

TEST_P(TerminalOutput, RestoredTextIsShown) {
  const std::string text = "Restored text, shown as it is.\r\n";
  dir.write("in", text);
  // Each edition restores its own streams unchanged.
  ASSERT_EQ(run_piped({GetParam().path, "e", "in", "stream"}, ENV, dir.path).exit_status, 0);
  const RunResult r = run({"d", "stream", "-"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.out.find(text), std::string::npos) << r.out;
  EXPECT_FALSE(dir.exists("-"));
}

INSTANTIATE_TEST_SUITE_P(Programs, TerminalOutput,
                         ::testing::Values(Program{"quarn", QUARN_PROGRAM},
                                           Program{"quarnbin", QUARNBIN_PROGRAM},
                                           Program{"quarnhost", QUARNHOST_PROGRAM}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarn::terminal_test
