// Damaged streams through the binary edition: every way of cutting a real
// stream short, and single-bit flips. Whatever the damage, the program ends
// by itself with status 0 or 1 and never writes more than the header states;
// a cut stream gives back a prefix of the original and says it is truncated.
#include <algorithm>
#include <cctype>

#include "cli_support.h"
#include "quarn/quarn.h"

namespace quarn::cli_test {
namespace {

class Damage : public CliTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    original_ = data_file(GetParam());
    ASSERT_FALSE(original_.empty());
    stream_ = compress(BINARY, original_);
    ASSERT_GT(stream_.size(), 5u);
    ASSERT_EQ(stated_length(stream_), original_.size());
  }

  Outcome restore_damaged(const std::string& damaged) {
    write("damaged", damaged);
    return run(BINARY, {"d", "damaged", "out"});
  }

  std::string original_;
  std::string stream_;
};

TEST_P(Damage, EveryCutGivesAPrefixAndSaysItIsTruncated) {
  const std::string message = "\nError: damaged is truncated.\n";
  size_t previous = 0;
  for (size_t size = 5; size < stream_.size(); ++size) {
    SCOPED_TRACE("cut to " + std::to_string(size) + " of " + std::to_string(stream_.size()));
    const std::string cut = stream_.substr(0, size);
    const Outcome outcome = restore_damaged(cut);
    ASSERT_TRUE(exited_with(outcome, 1));
    if (quarn_restore_bound(cut.size()) < original_.size()) {
      // Too short to hold what it states: refused before any output.
      ASSERT_EQ(outcome.err, "\nError: damaged is truncated: it states " +
                                 std::to_string(original_.size()) + " bytes, more than its " +
                                 std::to_string(cut.size()) + " bytes can hold.\n");
      ASSERT_FALSE(exists("out"));
      continue;
    }
    ASSERT_EQ(outcome.err, message);
    ASSERT_EQ(outcome.out.find("Restored"), std::string::npos) << "claims success";
    const std::string restored = read("out");
    ASSERT_LT(restored.size(), original_.size());
    ASSERT_TRUE(original_.compare(0, restored.size(), restored) == 0)
        << "not a prefix of the original";
    // More input never gives back less.
    ASSERT_GE(restored.size(), previous);
    previous = restored.size();
  }
  // The whole stream, for contrast.
  const Outcome outcome = restore_damaged(stream_);
  ASSERT_TRUE(exited_with(outcome, 0));
  EXPECT_TRUE(read("out") == original_);
}

TEST_P(Damage, ABitFlipNeverCrashesNorWritesPastTheStatedLength) {
  // Every bit of the first 32 bytes of the bit stream, where the code is
  // still close to its start, then one bit of every fifth byte, the last
  // byte included.
  std::vector<std::pair<size_t, int>> flips;
  const size_t dense_end = std::min<size_t>(stream_.size(), 5 + 32);
  for (size_t at = 5; at < dense_end; ++at) {
    for (int bit = 0; bit < 8; ++bit) flips.emplace_back(at, bit);
  }
  for (size_t at = dense_end; at < stream_.size(); at += 5) flips.emplace_back(at, at % 8);
  if (stream_.size() > dense_end) flips.emplace_back(stream_.size() - 1, 0);

  const std::string truncated = "\nError: damaged is truncated.\n";
  const std::string damaged = "\nError: damaged is damaged.\n";
  for (const auto& [at, bit] : flips) {
    SCOPED_TRACE("byte " + std::to_string(at) + " bit " + std::to_string(bit));
    std::string stream = stream_;
    stream[at] = static_cast<char>(stream[at] ^ (1 << bit));
    const Outcome outcome = restore_damaged(stream);
    ASSERT_FALSE(outcome.timed_out) << "hangs";
    ASSERT_TRUE(outcome.exited) << "ended by signal " << outcome.signal << "\n" << outcome.err;
    ASSERT_TRUE(outcome.exit_status == 0 || outcome.exit_status == 1) << outcome.exit_status;
    const size_t written = read("out").size();
    ASSERT_LE(written, original_.size());
    if (outcome.exit_status == 0) {
      ASSERT_EQ(written, original_.size());
      ASSERT_EQ(outcome.err, "");
    } else {
      ASSERT_TRUE(outcome.err == truncated || outcome.err == damaged) << outcome.err;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Damage,
                         ::testing::Values("dos_text.txt", "host_records.ebc", "mixed.bin"),
                         [](const auto& info) { return test_name(info.param); });

}  // namespace
}  // namespace quarn::cli_test
