// Compress then restore: the bytes come back, the streams are complete (no
// status but ok), at the sizes around the window and the look-ahead, for
// runs, random bytes, every byte value, and each file of the test corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <cctype>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codec_support.h"

namespace {

using namespace quarn::codec;
using quarn::test::compress;
using quarn::test::Generator;
using quarn::test::restore;

void expect_round_trip(const std::vector<uint8_t>& text) {
  const auto compressed = compress(text);
  ASSERT_EQ(compressed.result.status, CompressStatus::ok);
  ASSERT_EQ(compressed.result.bytes_read, text.size());
  // The finished stream is exactly five bytes longer than the coded size the result reports.
  ASSERT_EQ(compressed.result.code_size + 5u, compressed.stream.size());
  const auto restored = restore(compressed.stream);
  ASSERT_EQ(restored.header, HeaderStatus::ok);
  ASSERT_EQ(restored.result.status, RestoreStatus::ok);
  ASSERT_EQ(restored.result.restored_count, text.size());
  // ASSERT_TRUE is used rather than ASSERT_EQ, so a failure on a large input reports one line
  // instead of printing both vectors.
  ASSERT_TRUE(restored.bytes == text) << "restored bytes differ";
}

enum class Kind { random, text, run };

struct SizeCase {
  Kind kind;
  size_t size;
};

// Failure messages show the kind's number and the size, as in 2/4097.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << static_cast<int>(c.kind) << "/" << c.size; }

std::vector<uint8_t> make(Kind kind, size_t size) {
  Generator g;
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) {
    switch (kind) {
      case Kind::random: b = static_cast<uint8_t>(g.next()); break;
      // The literal has 23 characters, so below(23) picks among them and never reaches its closing
      // NUL.
      case Kind::text: b = static_cast<uint8_t>("the quick brown fox\r\n  "[g.below(23)]); break;
      case Kind::run: b = 'r'; break;
    }
  }
  return bytes;
}

class RoundTripSize : public testing::TestWithParam<SizeCase> {};

TEST_P(RoundTripSize, RestoresTheInput) { expect_round_trip(make(GetParam().kind, GetParam().size)); }

std::vector<SizeCase> size_cases() {
  std::vector<SizeCase> cases;
  for (const Kind kind : {Kind::random, Kind::text, Kind::run}) {
    // 4095, 4096 and 4097 sit one below, at and one above the 4096-byte window, and 0 to 3 cover
    // empty and near-empty input.
    for (const size_t size : std::initializer_list<size_t>{0, 1, 2, 3, 15, 16, 4095, 4096, 4097}) cases.push_back({kind, size});
  }
  return cases;
}

std::string size_case_name(const testing::TestParamInfo<SizeCase>& info) {
  const char* const kind[] = {"random", "text", "run"};
  // The array is indexed by the enumerator's value, so it must keep the order of Kind's
  // enumerators.
  return std::string(kind[static_cast<int>(info.param.kind)]) + "_" + std::to_string(info.param.size);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RoundTripSize, testing::ValuesIn(size_cases()), size_case_name);

TEST(RoundTrip, LongRuns) {
  expect_round_trip(std::vector<uint8_t>(100000, 0x00));
  expect_round_trip(std::vector<uint8_t>(100000, ' '));
  std::vector<uint8_t> pattern;
  for (int i = 0; i < 50000; ++i) pattern.push_back(static_cast<uint8_t>("ab"[i % 2]));
  expect_round_trip(pattern);
}

// Long enough for many halvings of the symbol code, with far matches.
TEST(RoundTrip, RandomAndMixedData) {
  std::vector<uint8_t> mixed = make(Kind::random, 300000);
  const std::vector<uint8_t> text = make(Kind::text, 300000);
  // Every other 4096-byte block is overwritten with text, so random and text blocks alternate; the
  // min keeps the copy inside the buffer.
  for (size_t i = 0; i < mixed.size(); i += 2 * 4096) {
    std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(i), std::min<size_t>(4096, mixed.size() - i),
                mixed.begin() + static_cast<std::ptrdiff_t>(i));
  }
  expect_round_trip(mixed);
}

TEST(RoundTrip, EveryByteValue) {
  std::vector<uint8_t> bytes;
  for (int pass = 0; pass < 3; ++pass) {
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<uint8_t>(pass == 1 ? 255 - b : b));
  }
  expect_round_trip(bytes);
}

// One test per corpus file; a single skipped test when there is no corpus.
std::vector<std::string> corpus_files() {
  std::vector<std::string> files;
  std::error_code error;
  // With the error_code form, a missing or unreadable directory gives an empty loop instead of an
  // exception.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(QUARN_CORPUS_DIR, error)) {
    if (entry.is_regular_file() && entry.path().filename() != "README.md") files.push_back(entry.path().string());
  }
  // Directory order is unspecified, so sorting fixes the order and the names of the generated
  // tests.
  std::sort(files.begin(), files.end());
  // With no files, one empty path is added, so the suite gets a single instance and that instance
  // skips itself.
  if (files.empty()) files.emplace_back();
  return files;
}

class RoundTripCorpus : public testing::TestWithParam<std::string> {};

TEST_P(RoundTripCorpus, RestoresTheFile) {
  if (GetParam().empty()) GTEST_SKIP() << "no corpus in " << QUARN_CORPUS_DIR;
  std::ifstream file(GetParam(), std::ios::binary);
  ASSERT_TRUE(file) << GetParam();
  // istreambuf_iterator reads every byte unformatted, keeping whitespace and line ends.
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  expect_round_trip(bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, RoundTripCorpus, testing::ValuesIn(corpus_files()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           if (info.param.empty()) return std::string("absent");
                           const std::filesystem::path path(info.param);
                           // Test names may hold only letters, digits and underscores, so the
                           // parent folder and the file name are joined and every other character
                           // becomes an underscore.
                           std::string name = path.parent_path().filename().string() + "_" + path.filename().string();
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
