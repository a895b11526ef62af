// --help, -h and --version, where users of any Unix tool look first. Only an
// exact first argument asks; every near miss is handled as before: too few
// arguments show the usage text with status 1, and a mode that is not one
// letter of "DEde" is refused.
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
  const char* version;  // the banner's first line, without the empty line before it
};

void PrintTo(const Program& program, std::ostream* os) { *os << program.name; }

const std::vector<std::string> ENV = {"LC_ALL=C"};

class Help : public ::testing::TestWithParam<Program> {
 protected:
  void SetUp() override {
    dir.write("in", "some text\r\n");
    bare = run({});
    // A bare run shows banner and usage text and fails, as it always has.
    ASSERT_EQ(bare.exit_status, 1);
    ASSERT_EQ(bare.out.rfind("\n" + std::string(GetParam().version), 0), 0u) << bare.out;
  }

  RunResult run(std::vector<std::string> args) const {
    args.insert(args.begin(), GetParam().path);
    return run_piped(args, ENV, dir.path);
  }

  TempDir dir;
  RunResult bare;
};

// The usage text stays whole; the check mode has a line of its own after it.
TEST_P(Help, HelpShowsBannerAndUsageAndSucceeds) {
  const std::string check_line = "'" + std::string(GetParam().name) +
                                 " t file...' tests compressed files: restores and compresses "
                                 "them again, writes nothing.\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"--help", "in", "out"},
        {"-h", "in", "out", "80"}}) {
    SCOPED_TRACE(args.front() + " with " + std::to_string(args.size() - 1) + " more");
    const RunResult r = run(args);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, bare.out + check_line);
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(dir.exists("out"));
  }
}

TEST_P(Help, VersionShowsTheBannersFirstLineAlone) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--version"}, {"--version", "in", "out"}}) {
    SCOPED_TRACE(std::to_string(args.size()) + " arguments");
    const RunResult r = run(args);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, GetParam().version);
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(dir.exists("out"));
  }
}

// Near misses alone on the line: too few arguments, as before.
TEST_P(Help, NearMissAloneShowsUsageAndFails) {
  for (const char* word : {"--HELP", "-help", "-H", "--h", "help", "--version=1", "-v", "-V",
                           "--versio", "--", "-", ""}) {
    SCOPED_TRACE(std::string("argument '") + word + "'");
    const RunResult r = run({word});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, bare.out);
    EXPECT_EQ(r.err, "");
  }
}

// Near misses in the mode's place: refused like any wrong mode letter.
TEST_P(Help, NearMissAsModeIsRefusedLikeAnyOther) {
  const RunResult wrong = run({"zz", "in", "out"});
  ASSERT_EQ(wrong.exit_status, 1);
  const size_t at = wrong.out.rfind("??? zz\n");
  ASSERT_NE(at, std::string::npos) << wrong.out;
  const std::string banner = wrong.out.substr(0, at);
  for (const char* word : {"--HELP", "-help", "-H", "--version=1", "-v", "--helpme"}) {
    SCOPED_TRACE(std::string("mode '") + word + "'");
    const RunResult r = run({word, "in", "out"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, banner + "??? " + word + "\n");
    EXPECT_FALSE(dir.exists("out"));
  }
}

// Only the first argument asks: after a mode letter, --help is a file name.
TEST_P(Help, HelpWordAfterTheModeIsAFileName) {
  const RunResult r = run({"e", "--help", "out"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.out.find("??? --help\n"), std::string::npos) << r.out;
  EXPECT_FALSE(dir.exists("out"));
}

INSTANTIATE_TEST_SUITE_P(
    Editions, Help,
    ::testing::Values(
        Program{"quarn", QUARN_PROGRAM,
                "QUARN ver 1.02 - Multi-platform Data Compression/Decoding,\n"},
        Program{"quarnbin", QUARNBIN_PROGRAM,
                "QUARNBIN ver 1.02b - Multi-platform Data Compression/Decoding,\n"},
        Program{"quarnhost", QUARNHOST_PROGRAM,
                "QUARN 1.02 - Multi-Platform Compression/Decoding,\n"}),
    [](const ::testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarn::terminal_test
