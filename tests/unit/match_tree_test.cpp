// The best level's match finder: against trying every distance, it must
// report for every length the nearest match in the window, on text of every
// shape, near the end of the text and at the full window distance; and its
// walks must stay within their bounds.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/match_tree.h"
#include "level_finders_support.h"

namespace {

using namespace quarn::engine;
using quarn::test::LINE_BASE;
using quarn::test::LineKind;

constexpr uint32_t DEEP_ENOUGH = 1 << 20;

struct Insertion {
  std::vector<TreeMatch> found;
};

// Inserts every position of `line` and returns what each insertion found.
std::vector<Insertion> insert_all(const std::vector<uint8_t>& line, uint32_t depth_limit) {
  const std::vector<uint8_t> bytes = quarn::test::padded(line);
  auto tree = std::make_unique<MatchTree>();
  tree_init(*tree);
  std::vector<Insertion> result(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    const auto limit = static_cast<uint32_t>(std::min<size_t>(MAX_MATCH, line.size() - i));
    if (limit <= MATCH_THRESHOLD) continue;
    TreeMatch found[MAX_MATCH - MATCH_THRESHOLD];
    const uint32_t count = tree_insert(*tree, bytes.data() + i, static_cast<uint32_t>(LINE_BASE + i),
                                       limit, depth_limit, found);
    result[i].found.assign(found, found + count);
  }
  return result;
}

// Per length 3..15, the distance the insertion reports for it: that of the
// first entry at least that long.
std::array<uint32_t, 16> by_length(const Insertion& insertion) {
  std::array<uint32_t, 16> nearest{};
  uint32_t length = MATCH_THRESHOLD + 1;
  for (const TreeMatch& m : insertion.found) {
    for (; length <= m.length; ++length) nearest[length] = m.distance;
  }
  return nearest;
}

class MatchTreeShapes : public testing::TestWithParam<LineKind> {};

TEST_P(MatchTreeShapes, ReportsTheNearestMatchOfEveryLength) {
  const std::vector<uint8_t> line = quarn::test::make_line(GetParam(), 9000);
  const std::vector<Insertion> insertions = insert_all(line, DEEP_ENOUGH);
  for (size_t i = 0; i < line.size(); ++i) {
    const auto limit = static_cast<uint32_t>(std::min<size_t>(MAX_MATCH, line.size() - i));
    const auto expected = quarn::test::nearest_by_length(line, i, limit);
    ASSERT_EQ(by_length(insertions[i]), expected) << "position " << i;
    // Entries come by strictly growing length and distance.
    for (size_t k = 1; k < insertions[i].found.size(); ++k) {
      EXPECT_GT(insertions[i].found[k].length, insertions[i].found[k - 1].length);
      EXPECT_GT(insertions[i].found[k].distance, insertions[i].found[k - 1].distance);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, MatchTreeShapes,
                         testing::Values(LineKind::four_letters, LineKind::words,
                                         LineKind::numbered_lines, LineKind::runs,
                                         LineKind::records),
                         [](const testing::TestParamInfo<LineKind>& info) {
                           return quarn::test::line_kind_name(info.param);
                         });

// A block of random bytes repeated at exactly the window's size is found at
// distance 4096; one byte further back it is out of reach.
TEST(MatchTree, ReachesExactlyOneWindowBack) {
  for (const size_t gap : {size_t{0}, size_t{1}}) {
    quarn::test::Generator g;
    std::vector<uint8_t> line(WINDOW_SIZE + gap);
    for (uint8_t& b : line) b = static_cast<uint8_t>(g.next());
    line.insert(line.end(), line.begin(), line.begin() + 40);
    const std::vector<Insertion> insertions = insert_all(line, DEEP_ENOUGH);
    const Insertion& repeat = insertions[WINDOW_SIZE + gap];
    if (gap == 0) {
      ASSERT_FALSE(repeat.found.empty());
      EXPECT_EQ(repeat.found.back().length, MAX_MATCH);
      EXPECT_EQ(repeat.found.back().distance, WINDOW_SIZE);
    } else {
      for (const TreeMatch& m : repeat.found) EXPECT_LE(m.distance, WINDOW_SIZE);
      EXPECT_TRUE(repeat.found.empty() || repeat.found.back().length < 8);
    }
  }
}

// Near the end of the text the limit caps every length, and a string equal
// as far as the limit goes still leaves the tree sound for what follows.
TEST(MatchTree, LimitCapsTheLengths) {
  const std::string text = "abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuvwxyz abcdefg";
  const std::vector<uint8_t> line(text.begin(), text.end());
  const std::vector<Insertion> insertions = insert_all(line, DEEP_ENOUGH);
  const size_t last_start = text.size() - 7;  // "abcdefg", 7 bytes left
  ASSERT_EQ(insertions[last_start].found.size(), 1u);
  EXPECT_EQ(insertions[last_start].found[0].length, 7);
  EXPECT_EQ(insertions[last_start].found[0].distance, 27);
  EXPECT_EQ(insertions[27].found[0].length, MAX_MATCH);
}

// A walk visits at most its depth limit of nodes: with one, only the newest
// position of the same hash is compared.
TEST(MatchTree, DepthLimitBoundsTheWalk) {
  const std::string text = "abcXXXXXXXX abcdYYYYYYY abcZZZZZZZZ abcd";
  const std::vector<uint8_t> line(text.begin(), text.end());
  const size_t last = text.size() - 4;
  const auto shallow = insert_all(line, 1);
  ASSERT_EQ(shallow[last].found.size(), 1u);
  EXPECT_EQ(shallow[last].found[0].length, 3);  // "abc" of "abcZZ..."
  EXPECT_EQ(shallow[last].found[0].distance, 12);
  const auto deep = insert_all(line, DEEP_ENOUGH);
  ASSERT_EQ(deep[last].found.size(), 2u);
  EXPECT_EQ(deep[last].found[1].length, 4);
  EXPECT_EQ(deep[last].found[1].distance, 24);
}

}  // namespace

namespace {

// Positions are 32-bit and wrap past 4 GiB of text: across the wrap every
// reported match must still be a true one, within the window.
TEST(MatchTree, PositionsThatWrapGiveTrueMatches) {
  const std::vector<uint8_t> line = quarn::test::make_line(LineKind::words, 9000);
  const std::vector<uint8_t> bytes = quarn::test::padded(line);
  auto tree = std::make_unique<MatchTree>();
  tree_init(*tree);
  const uint32_t base = UINT32_MAX - 4500;  // the wrap falls mid-line
  for (size_t i = 0; i < line.size(); ++i) {
    const auto limit = static_cast<uint32_t>(std::min<size_t>(MAX_MATCH, line.size() - i));
    if (limit <= MATCH_THRESHOLD) continue;
    TreeMatch found[MAX_MATCH - MATCH_THRESHOLD];
    const uint32_t count = tree_insert(*tree, bytes.data() + i, static_cast<uint32_t>(base + i),
                                       limit, 64, found);
    for (uint32_t k = 0; k < count; ++k) {
      ASSERT_LE(found[k].distance, std::min<size_t>(WINDOW_SIZE, i)) << "position " << i;
      ASSERT_LE(found[k].length, limit);
      for (uint32_t b = 0; b < found[k].length; ++b) {
        ASSERT_EQ(line[i - found[k].distance + b], line[i + b]) << "position " << i;
      }
    }
  }
}

}  // namespace
