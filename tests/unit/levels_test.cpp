// The fast and best levels write streams of the standard format that the
// decoder restores byte for byte: at the sizes that matter for the window
// and the look-ahead, on runs, random bytes, every byte value, text and the
// test corpus. Their streams may open with a match into the preset window
// (spaces, and the zeros behind them), reach a whole window back and end
// with a match cut to the text's end. They report what the standard driver
// reports when the input is not as measured or the output fails, show the
// same progress, and the level dispatch runs each of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "codec_support.h"

namespace {

using namespace quarn::codec;
using quarn::test::BlockCounter;
using quarn::test::bytes_of;
using quarn::test::compress_at;
using quarn::test::Generator;
using quarn::test::level_name;
using quarn::test::restore;
using quarn::test::symbols_of;

constexpr CompressLevel CHOSEN_LEVELS[] = {CompressLevel::fast, CompressLevel::best};

void expect_round_trip(CompressLevel level, const std::vector<uint8_t>& text) {
  const auto compressed = compress_at(level, text);
  ASSERT_EQ(compressed.result.status, CompressStatus::ok);
  ASSERT_EQ(compressed.result.bytes_read, text.size());
  ASSERT_EQ(compressed.result.code_size + 5u, compressed.stream.size());
  const auto restored = restore(compressed.stream);
  ASSERT_EQ(restored.header, HeaderStatus::ok);
  ASSERT_EQ(restored.result.status, RestoreStatus::ok);
  ASSERT_EQ(restored.result.restored_count, text.size());
  ASSERT_TRUE(restored.bytes == text) << "restored bytes differ";
}

enum class Kind { random, text, run, spaces, zeros };

std::vector<uint8_t> make(Kind kind, size_t size) {
  Generator g;
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) {
    switch (kind) {
      case Kind::random: b = static_cast<uint8_t>(g.next()); break;
      case Kind::text: b = static_cast<uint8_t>("the quick brown fox\r\n  "[g.below(23)]); break;
      case Kind::run: b = 'r'; break;
      case Kind::spaces: b = ' '; break;
      case Kind::zeros: b = 0; break;
    }
  }
  return bytes;
}

const char* kind_name(Kind kind) {
  const char* const names[] = {"random", "text", "run", "spaces", "zeros"};
  return names[static_cast<int>(kind)];
}

using SizeCase = std::tuple<CompressLevel, Kind, size_t>;

class LevelRoundTripSize : public testing::TestWithParam<SizeCase> {};

TEST_P(LevelRoundTripSize, RestoresTheInput) {
  const auto& [level, kind, size] = GetParam();
  expect_round_trip(level, make(kind, size));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, LevelRoundTripSize,
    testing::Combine(testing::ValuesIn(CHOSEN_LEVELS),
                     testing::Values(Kind::random, Kind::text, Kind::run, Kind::spaces,
                                     Kind::zeros),
                     testing::Values(0, 1, 2, 3, 4, 15, 16, 4095, 4096, 4097, 8193, 40000)),
    [](const testing::TestParamInfo<SizeCase>& info) {
      return std::string(level_name(std::get<0>(info.param))) + "_" +
             kind_name(std::get<1>(info.param)) + "_" + std::to_string(std::get<2>(info.param));
    });

class LevelRoundTrip : public testing::TestWithParam<CompressLevel> {};

TEST_P(LevelRoundTrip, LongRuns) {
  expect_round_trip(GetParam(), std::vector<uint8_t>(100000, 0x00));
  expect_round_trip(GetParam(), std::vector<uint8_t>(100000, ' '));
  std::vector<uint8_t> pattern;
  for (int i = 0; i < 50000; ++i) pattern.push_back(static_cast<uint8_t>("ab"[i % 2]));
  expect_round_trip(GetParam(), pattern);
}

// Long enough for many halvings of the symbol code, with far matches.
TEST_P(LevelRoundTrip, RandomAndMixedData) {
  std::vector<uint8_t> mixed = make(Kind::random, 300000);
  const std::vector<uint8_t> text = make(Kind::text, 300000);
  for (size_t i = 0; i < mixed.size(); i += 2 * 4096) {
    std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(i),
                std::min<size_t>(4096, mixed.size() - i),
                mixed.begin() + static_cast<std::ptrdiff_t>(i));
  }
  expect_round_trip(GetParam(), mixed);
}

TEST_P(LevelRoundTrip, EveryByteValue) {
  std::vector<uint8_t> bytes;
  for (int pass = 0; pass < 3; ++pass) {
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<uint8_t>(pass == 1 ? 255 - b : b));
  }
  expect_round_trip(GetParam(), bytes);
}

// The search runs ahead of the coder in blocks; in turn with the coder or
// on a thread of its own, the stream is the same.
TEST_P(LevelRoundTrip, SearchInTurnOrOnItsOwnThreadGivesOneStream) {
  std::vector<uint8_t> text = make(Kind::text, 70000);
  const std::vector<uint8_t> random = make(Kind::random, 20000);
  text.insert(text.begin() + 30000, random.begin(), random.end());
  const auto in_turn = compress_at(GetParam(), text, FeedThread::never);
  const auto own_thread = compress_at(GetParam(), text, FeedThread::always);
  EXPECT_EQ(in_turn.stream, own_thread.stream);
  EXPECT_EQ(in_turn.result.status, CompressStatus::ok);
}

// A text opening with spaces starts with a match into the preset window.
TEST_P(LevelRoundTrip, StreamOpensWithAMatchIntoThePresetSpaces) {
  const std::vector<uint8_t> text = bytes_of("        eight spaces first");
  const auto symbols = symbols_of(compress_at(GetParam(), text).stream);
  ASSERT_FALSE(symbols.empty());
  EXPECT_GE(symbols.front().first, 256u);
  expect_round_trip(GetParam(), text);
}

// Behind the 4081 preset spaces the decoder's window holds 15 zero bytes
// (the positions the text has not reached yet): a text opening with zeros
// can copy them from 4082 to 4096 bytes back.
TEST_P(LevelRoundTrip, StreamOpensWithAMatchIntoThePresetZeros) {
  std::vector<uint8_t> text(15, 0x00);
  const std::vector<uint8_t> tail = bytes_of("then text");
  text.insert(text.end(), tail.begin(), tail.end());
  const auto symbols = symbols_of(compress_at(GetParam(), text).stream);
  ASSERT_FALSE(symbols.empty());
  EXPECT_GE(symbols.front().first, 256u + 5);   // a match of 8 bytes or more
  EXPECT_GE(symbols.front().second, 4081u);     // more than the spaces back
  expect_round_trip(GetParam(), text);
}

// Random bytes repeated exactly one window later: the repeat is a match
// at the full distance, position code 4095.
TEST_P(LevelRoundTrip, MatchesAtTheFullWindowDistance) {
  std::vector<uint8_t> text = make(Kind::random, 4096);
  text.insert(text.end(), text.begin(), text.begin() + 45);
  const auto symbols = symbols_of(compress_at(GetParam(), text).stream);
  EXPECT_TRUE(std::any_of(symbols.begin(), symbols.end(), [](const auto& s) {
    return s.first == 268 && s.second == 4095;
  }));
  expect_round_trip(GetParam(), text);
}

// The last match stops at the text's end: 5 bytes left of a longer repeat.
TEST_P(LevelRoundTrip, LastMatchEndsWithTheText) {
  const std::vector<uint8_t> text = bytes_of("abcdefghij-abcde");
  const auto symbols = symbols_of(compress_at(GetParam(), text).stream);
  ASSERT_FALSE(symbols.empty());
  EXPECT_EQ(symbols.back(), (std::pair<uint16_t, uint16_t>{5 + 253, 10}));
  expect_round_trip(GetParam(), text);
}

// With fewer than 39 bytes the step between marks is 0: a block after every
// step; then 39 blocks for 3900 bytes.
TEST_P(LevelRoundTrip, ShowsProgressLikeTheStandardLevel) {
  for (int n = 1; n <= 38; ++n) {
    std::vector<uint8_t> text;  // distinct bytes: literals only, one step each
    for (int i = 0; i < n; ++i) text.push_back(static_cast<uint8_t>('A' + i));
    BlockCounter counter(39);
    compress_at(GetParam(), text, STREAM_TYPE_PC, static_cast<uint32_t>(n), counter.progress);
    EXPECT_EQ(counter.blocks, n) << n << " bytes";
  }
  Generator g;
  std::vector<uint8_t> text(3900);
  for (uint8_t& b : text) b = static_cast<uint8_t>("abcd efg\n"[g.below(9)]);
  BlockCounter counter(39);
  compress_at(GetParam(), text, STREAM_TYPE_PC, 3900, counter.progress);
  EXPECT_EQ(counter.blocks, 39);
}

TEST_P(LevelRoundTrip, FailedWriteIsReported) {
  const std::vector<uint8_t> text = make(Kind::random, 200000);
  quarn::codec::Progress none;
  const auto compressed = compress_at(GetParam(), text, STREAM_TYPE_PC, 200000, none, 1000);
  EXPECT_EQ(compressed.result.status, CompressStatus::write_failed);
  EXPECT_LE(compressed.stream.size(), 1000u);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelRoundTrip, testing::ValuesIn(CHOSEN_LEVELS),
                         [](const testing::TestParamInfo<CompressLevel>& info) {
                           return level_name(info.param);
                         });

struct SizeChange {
  const char* name;
  size_t actual;      // bytes the input holds
  uint32_t measured;  // length written into the header
};

using SizeChangeCase = std::tuple<CompressLevel, SizeChange>;

class LevelSizeChanged : public testing::TestWithParam<SizeChangeCase> {};

// Only the measured length is ever coded: an input that grew still gives a
// stream that restores its first `measured` bytes.
TEST_P(LevelSizeChanged, CodesAtMostTheMeasuredLengthAndSaysSo) {
  const auto& [level, c] = GetParam();
  const std::vector<uint8_t> text = make(Kind::text, c.actual);
  quarn::codec::Progress none;
  const auto compressed = compress_at(level, text, STREAM_TYPE_PC, c.measured, none);
  EXPECT_EQ(compressed.result.status, CompressStatus::size_changed);
  EXPECT_EQ(quarn::test::header_bytes(STREAM_TYPE_PC, c.measured),
            std::vector<uint8_t>(compressed.stream.begin(), compressed.stream.begin() + 5));
  EXPECT_EQ(compressed.result.bytes_read, std::min<size_t>(c.actual, c.measured));
  if (c.measured == 0 || c.actual == 0) {
    EXPECT_EQ(compressed.stream.size(), 5u);
  }
  if (c.actual > c.measured) {
    const auto restored = restore(compressed.stream);
    EXPECT_EQ(restored.result.status, RestoreStatus::ok);
    EXPECT_TRUE(std::equal(restored.bytes.begin(), restored.bytes.end(), text.begin(),
                           text.begin() + c.measured));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelSizeChanged,
    testing::Combine(testing::ValuesIn(CHOSEN_LEVELS),
                     testing::Values(SizeChange{"grew", 50, 20}, SizeChange{"shrank", 20, 50},
                                     SizeChange{"emptied", 0, 50},
                                     SizeChange{"grew_from_empty", 5, 0},
                                     SizeChange{"grew_past_a_block", 70000, 40000})),
    [](const testing::TestParamInfo<SizeChangeCase>& info) {
      return std::string(level_name(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
    });

// The dispatch by level gives each level's own stream; the standard one
// is the standard encoder's, bit for bit.
TEST(CompressLevel, DispatchRunsEachLevel) {
  const std::vector<uint8_t> text = make(Kind::text, 20000);
  for (const CompressLevel level :
       {CompressLevel::standard, CompressLevel::fast, CompressLevel::best}) {
    std::vector<uint8_t> stream;
    quarn::engine::ByteInput in;
    quarn::engine::input_from_memory(in, text);
    quarn::engine::ByteOutput out;
    quarn::engine::output_to_memory(out, stream);
    quarn::codec::Progress none;
    const CompressResult result = compress_file(level, FeedThread::never, in, out,
                                                STREAM_TYPE_HOST,
                                                static_cast<uint32_t>(text.size()), none);
    quarn::engine::output_flush(out);
    EXPECT_EQ(result.status, CompressStatus::ok);
    quarn::codec::Progress also_none;
    EXPECT_EQ(stream, compress_at(level, text, STREAM_TYPE_HOST,
                                  static_cast<uint32_t>(text.size()), also_none)
                          .stream)
        << level_name(level);
  }
  for (const auto& known : quarn::test::known_streams()) {
    std::vector<uint8_t> stream;
    quarn::engine::ByteInput in;
    const std::vector<uint8_t> bytes = bytes_of(known.text);
    quarn::engine::input_from_memory(in, bytes);
    quarn::engine::ByteOutput out;
    quarn::engine::output_to_memory(out, stream);
    quarn::codec::Progress none;
    compress_file(CompressLevel::standard, FeedThread::never, in, out, STREAM_TYPE_PC,
                  static_cast<uint32_t>(bytes.size()), none);
    quarn::engine::output_flush(out);
    EXPECT_EQ(stream, known.stream) << known.name;
  }
}

// One test per level and corpus file; a single skipped test per level when
// there is no corpus.
std::vector<std::string> corpus_files() {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(QUARN_CORPUS_DIR, error)) {
    if (entry.is_regular_file() && entry.path().filename() != "README.md") {
      files.push_back(entry.path().string());
    }
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) files.emplace_back();
  return files;
}

using CorpusCase = std::tuple<CompressLevel, std::string>;

class LevelRoundTripCorpus : public testing::TestWithParam<CorpusCase> {};

TEST_P(LevelRoundTripCorpus, RestoresTheFile) {
  const auto& [level, path] = GetParam();
  if (path.empty()) GTEST_SKIP() << "no corpus in " << QUARN_CORPUS_DIR;
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file) << path;
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                   std::istreambuf_iterator<char>()};
  expect_round_trip(level, bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, LevelRoundTripCorpus,
                         testing::Combine(testing::ValuesIn(CHOSEN_LEVELS),
                                          testing::ValuesIn(corpus_files())),
                         [](const testing::TestParamInfo<CorpusCase>& info) {
                           const std::string& path = std::get<1>(info.param);
                           std::string name = level_name(std::get<0>(info.param));
                           if (path.empty()) return name + "_absent";
                           const std::filesystem::path p(path);
                           name += "_" + p.parent_path().filename().string() + "_" +
                                   p.filename().string();
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
