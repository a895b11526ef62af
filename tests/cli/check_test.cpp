// Mode t: each named stream checked by restoring it and compressing it
// again; one line each, nothing written, the banner once, and the exit
// status says whether every stream verified.
#include "cli_support.h"

namespace quarn::cli_test {
namespace {

class Check : public CliTest, public ::testing::WithParamInterface<const Edition*> {};

TEST_P(Check, OneLinePerStreamAndTheStatusSaysWhetherAllVerify) {
  const Edition& edition = *GetParam();
  const std::string text = data_file("dos_text.txt");
  const std::string stream = compress(PC, text);
  write("good.q", stream);
  write("host.q", compress(BINARY, data_file("host_records.ebc")));
  write("cut.q", stream.substr(0, stream.size() / 2));
  std::string longer = stream;
  longer.push_back('\0');
  write("longer.q", longer);
  write("plain.txt", text);
  // A match that runs past the stated length: 'a', then 15 more.
  std::string overlong = compress(BINARY, std::string(16, 'a'));
  overlong[4] = 2;
  write("overlong.q", overlong);

  struct Case {
    const char* name;
    std::string line;
    int status;
  };
  const std::string size = std::to_string(text.size());
  const Case cases[] = {
      {"good.q", "good.q: ok, " + size + " bytes, PC text, verified by compressing again\n", 0},
      {"host.q", "host.q: ok, 960 bytes, host data, verified by compressing again\n", 0},
      {"cut.q", "cut.q: truncated after ", 1},
      {"overlong.q", "overlong.q: damaged\n", 1},
      {"longer.q",
       "longer.q: restores to " + size +
           " bytes, but compressing them again gives a different stream: damaged, or written by "
           "an encoder other than the standard one\n",
       1},
      {"plain.txt", "plain.txt: not a QUARN compressed file\n", 1},
      {"missing.q", "missing.q: cannot be opened\n", 1},
  };
  std::string all;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = run(edition, {"t", c.name});
    ASSERT_TRUE(exited_with(outcome, c.status));
    ASSERT_EQ(outcome.out.substr(0, banner(edition).size()), banner(edition));
    const std::string line = outcome.out.substr(banner(edition).size());
    EXPECT_EQ(line.substr(0, c.line.size()), c.line);
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line";
    EXPECT_EQ(outcome.err, "");
    all += line;
  }
  // All at once: the banner once, the same lines in order, nothing written.
  std::vector<std::string> args{"T"};
  for (const Case& c : cases) args.emplace_back(c.name);
  const Outcome together = run(edition, args);
  EXPECT_TRUE(exited_with(together, 1));
  EXPECT_EQ(together.out, banner(edition) + all);
  EXPECT_FALSE(exists("out"));
  const Outcome good = run(edition, {"t", "good.q", "host.q"});
  EXPECT_TRUE(exited_with(good, 0));
  // No stream named: the usage text, as for any short command line.
  const Outcome none = run(edition, {"t"});
  EXPECT_TRUE(exited_with(none, 1));
  EXPECT_EQ(none.out, banner(edition) + edition.usage);
}

INSTANTIATE_TEST_SUITE_P(Editions, Check, ::testing::ValuesIn(EDITIONS),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
}  // namespace quarn::cli_test

namespace quarn::cli_test {
namespace {

// --fast and --best before the mode letter: streams every edition restores,
// that mode t verifies at their level; refused for anything but compressing.
class Levels : public CliTest, public ::testing::WithParamInterface<const Edition*> {};

TEST_P(Levels, StreamsOfEachLevelRestoreAndCheck) {
  const Edition& edition = *GetParam();
  const std::string text = repeat(data_file("dos_text.txt"), 20);
  write("text", text);
  for (const std::string option : {"--fast", "--best"}) {
    SCOPED_TRACE(option);
    const Outcome compressed = run(edition, {option, "e", "text", "level.q"});
    ASSERT_TRUE(exited_with(compressed, 0));
    EXPECT_EQ(read("level.q")[0], static_cast<char>(edition.type_byte));
    ASSERT_TRUE(exited_with(run(BINARY, {"d", "level.q", "restored"}), 0));
    EXPECT_TRUE(read("restored") == text);
    const Outcome checked = run(edition, {"t", "level.q"});
    EXPECT_TRUE(exited_with(checked, 0));
    EXPECT_NE(checked.out.find("verified by compressing again at " + option + "\n"),
              std::string::npos)
        << checked.out;
    for (const char* mode : {"d", "t"}) {
      const Outcome refused = run(edition, {option, mode, "level.q", "out"});
      EXPECT_TRUE(exited_with(refused, 1));
      EXPECT_EQ(refused.err, "\nError: " + option + " applies to compressing only.\n");
      EXPECT_FALSE(exists("out"));
    }
  }
  // Without an option the program is what it always was.
  const Outcome plain = run(edition, {"e", "text", "plain.q"});
  ASSERT_TRUE(exited_with(plain, 0));
  EXPECT_EQ(read("plain.q"), compress(edition, text));
}

INSTANTIATE_TEST_SUITE_P(Editions, Levels, ::testing::ValuesIn(EDITIONS),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
}  // namespace quarn::cli_test
