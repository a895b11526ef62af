// Streams that state more than their bytes can hold are refused before any
// output is made: a gzip file (whose first byte is a type byte), and a cut
// stream. Streams at the bound, a long run of one byte, still restore.
#include <cstdio>

#include "cli_support.h"
#include "quarn/quarn.h"

namespace quarn::cli_test {
namespace {

class Refusal : public CliTest, public ::testing::WithParamInterface<const Edition*> {
 protected:
  const Edition& edition() const { return *GetParam(); }
};

TEST_P(Refusal, AGzipFileIsNotAStreamAndSaysSo) {
  // gzip's header: 1F 8B, deflate, no flags, a time, then data.
  write("data.gz", bytes({0x1F, 0x8B, 0x08, 0x00, 0x12, 0x34, 0x56, 0x78, 0x00, 0x03}) +
                       noise(400, 7));
  write("existing", "kept");
  const Outcome outcome = run(edition(), {"d", "data.gz", "existing"});
  EXPECT_TRUE(exited_with(outcome, 1));
  char message[128];
  std::snprintf(message, sizeof message, edition().rejection, "data.gz");
  EXPECT_EQ(outcome.out, banner(edition()) + message);
  EXPECT_EQ(outcome.err, "\ndata.gz looks like gzip data: restore it with gunzip.\n");
  EXPECT_EQ(read("existing"), "kept");
}

TEST_P(Refusal, AStreamCutFarShortIsRefusedBeforeTheOutputIsMade) {
  const std::string stream = compress(PC, repeat("A line of text, again and again.\r\n", 400));
  write("cut.q", stream.substr(0, 12));
  const Outcome outcome = run(edition(), {"d", "cut.q", "out"});
  EXPECT_TRUE(exited_with(outcome, 1));
  EXPECT_EQ(outcome.err, "\nError: cut.q is truncated: it states " +
                             std::to_string(stated_length(stream)) +
                             " bytes, more than its 12 bytes can hold.\n");
  EXPECT_FALSE(exists("out"));
}

TEST_P(Refusal, StreamsAtTheBoundRestore) {
  // A run of one byte comes nearest to 12 bytes per stream byte; it is never
  // refused.
  for (const size_t size : {size_t{15}, size_t{4096}, size_t{3} << 20}) {
    SCOPED_TRACE(size);
    const std::string run_of_a(size, 'a');
    const std::string stream = compress(BINARY, run_of_a);
    ASSERT_LE(size, quarn_restore_bound(stream.size()));
    write("run.q", stream);
    ASSERT_TRUE(exited_with(run(edition(), {"d", "run.q", "out"}), 0));
    if (&edition() == &BINARY) {
      EXPECT_TRUE(read("out") == run_of_a);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Editions, Refusal, ::testing::ValuesIn(EDITIONS),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
}  // namespace quarn::cli_test
