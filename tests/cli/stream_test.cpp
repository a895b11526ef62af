// The streams the programs write, bit for bit, and round trips through the
// programs for awkward inputs and for the corpus.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "cli_support.h"

namespace quarn::cli_test {
namespace {

struct KnownStream {
  const char* label;
  std::string text;
  std::string after_type_byte;  // the same in every edition
};

const KnownStream KNOWN_STREAMS[] = {
    {"A", "A", bytes({0x00, 0x00, 0x00, 0x01, 0x27})},
    {"AB", "AB", bytes({0x00, 0x00, 0x00, 0x02, 0x27, 0x28})},
    {"15 spaces", std::string(15, ' '), bytes({0x00, 0x00, 0x00, 0x0F, 0xF2, 0x07, 0x00})},
    {"ABABABABABAB", "ABABABABABAB",
     bytes({0x00, 0x00, 0x00, 0x0C, 0x27, 0x28, 0xED, 0x00, 0x80})},
    {"abracadabra abracadabra", "abracadabra abracadabra",
     bytes({0x00, 0x00, 0x00, 0x17, 0x47, 0x48, 0x58, 0xF2, 0x49, 0xEE, 0x95, 0xCE, 0x06, 0x49,
            0x05, 0x80})},
};

class Streams : public CliTest, public ::testing::WithParamInterface<const Edition*> {};

TEST_P(Streams, KnownInputsGiveTheirExactStreamsAndComeBack) {
  const Edition& edition = *GetParam();
  for (const KnownStream& known : KNOWN_STREAMS) {
    SCOPED_TRACE(known.label);
    const std::string stream = compress(edition, known.text);
    EXPECT_EQ(stream, static_cast<char>(edition.type_byte) + known.after_type_byte);
    // Each edition restores its own streams unchanged.
    EXPECT_EQ(restore(edition, stream), known.text);
  }
}

TEST_P(Streams, BytesAfterTheBitStreamChangeNothing) {
  const Edition& edition = *GetParam();
  const std::string text = "abracadabra abracadabra";
  const std::string stream = compress(edition, text);
  EXPECT_EQ(restore(edition, stream + "trailing bytes \x1E\x1F\xFF"), text);
}

INSTANTIATE_TEST_SUITE_P(Editions, Streams, ::testing::ValuesIn(EDITIONS),
                         [](const auto& info) { return std::string(info.param->name); });

// Inputs whose bytes every edition keeps as they are: through the binary
// edition, and from the PC text edition (type 0x1F) to the binary edition.
struct RoundTripCase {
  std::string label;
  std::string text;
};

std::string all_byte_values() {
  std::string text;
  for (int i = 0; i < 256; ++i) text.push_back(static_cast<char>(i));
  return text;
}

std::vector<RoundTripCase> round_trip_cases() {
  std::string falling = all_byte_values();
  std::reverse(falling.begin(), falling.end());
  std::vector<RoundTripCase> cases = {
      {"empty", ""},
      {"one_zero_byte", std::string(1, '\0')},
      {"one_byte_FF", "\xFF"},
      {"one_byte_repeated", std::string(70000, '\0')},
      {"another_byte_repeated", std::string(5000, 'x')},
      {"all_byte_values", all_byte_values()},
      {"all_byte_values_up_and_down", repeat(all_byte_values() + falling, 20)},
      {"noise", noise(20000, 3)},
      {"past_the_window", repeat(noise(5000, 4), 3)},
  };
  // The sizes where the look-ahead and the window fill up or wrap.
  for (const size_t size : {2, 3, 14, 15, 16, 4095, 4096, 4097}) {
    cases.push_back({"size_" + std::to_string(size), noise(size, static_cast<uint32_t>(size))});
  }
  return cases;
}

class RoundTrip : public CliTest, public ::testing::WithParamInterface<RoundTripCase> {
 protected:
  void expect_round_trip(const Edition& compressor, const std::string& text) {
    SCOPED_TRACE(std::string(compressor.name) + " e, quarnbin d");
    const std::string stream = compress(compressor, text);
    ASSERT_GE(stream.size(), 5u);
    EXPECT_EQ(stream[0], static_cast<char>(compressor.type_byte));
    EXPECT_EQ(stated_length(stream), text.size());
    EXPECT_EQ(stream.size() == 5, text.empty()) << "no bit stream for an empty input only";
    const std::string restored = restore(BINARY, stream);
    EXPECT_EQ(restored.size(), text.size());
    EXPECT_TRUE(restored == text) << "restored bytes differ";
  }
};

TEST_P(RoundTrip, ThroughTheBinaryEdition) { expect_round_trip(BINARY, GetParam().text); }
TEST_P(RoundTrip, FromThePcTextEdition) { expect_round_trip(PC, GetParam().text); }
TEST_P(RoundTrip, FromTheHostEdition) { expect_round_trip(HOST, GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Inputs, RoundTrip, ::testing::ValuesIn(round_trip_cases()),
                         [](const auto& info) { return info.param.label; });

// The corpus files up to this size: the text and binary classics. The
// multi-megabyte files are left to the benchmarks, to keep this suite fast
// enough for debug and sanitizer builds.
constexpr uintmax_t CORPUS_FILE_LIMIT = 2 * 1024 * 1024;

std::vector<std::string> corpus_files() {
  std::vector<std::string> files;
  std::error_code error;
  const std::filesystem::path root = QUARN_CORPUS_DIR;
  if (!std::filesystem::is_directory(root, error)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
    if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
    if (entry.file_size() > CORPUS_FILE_LIMIT) continue;
    files.push_back(std::filesystem::relative(entry.path(), root).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(Corpus, IsThere) {
  if (corpus_files().empty()) GTEST_SKIP() << "no corpus at " << QUARN_CORPUS_DIR;
}

class CorpusRoundTrip : public CliTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(CorpusRoundTrip, ThroughQuarnbinAndFromQuarn) {
  const std::string original = std::string(QUARN_CORPUS_DIR) + "/" + GetParam();
  const std::string text = read_file(original);

  ASSERT_TRUE(exited_with(run(BINARY, {"e", original, "binary.stream"}), 0));
  ASSERT_TRUE(exited_with(run(BINARY, {"d", "binary.stream", "binary.restored"}), 0));
  EXPECT_TRUE(read("binary.restored") == text) << "quarnbin e, quarnbin d";

  ASSERT_TRUE(exited_with(run(PC, {"e", original, "pc.stream"}), 0));
  ASSERT_TRUE(exited_with(run(BINARY, {"d", "pc.stream", "pc.restored"}), 0));
  EXPECT_TRUE(read("pc.restored") == text) << "quarn e, quarnbin d";

  // One engine: the two streams differ in their type byte alone.
  std::string binary_stream = read("binary.stream");
  const std::string pc_stream = read("pc.stream");
  ASSERT_FALSE(binary_stream.empty());
  binary_stream[0] = '\x1F';
  EXPECT_TRUE(binary_stream == pc_stream);
}

// Named by the files; no instance at all when the corpus is absent.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusRoundTrip);
INSTANTIATE_TEST_SUITE_P(Files, CorpusRoundTrip, ::testing::ValuesIn(corpus_files()),
                         [](const auto& info) { return test_name(info.param); });

}  // namespace
}  // namespace quarn::cli_test
