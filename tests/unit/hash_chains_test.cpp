// The fast level's match finder: with enough probes it finds the longest
// match and, among equally long ones, the nearest; with few it looks only
// at the newest candidates; it never reaches past the window or the limit.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/hash_chains.h"
#include "level_finders_support.h"

namespace {

using namespace quarn::engine;
using quarn::test::LINE_BASE;
using quarn::test::LineKind;

// Searches, then inserts, every position of `line` with `probes`.
std::vector<ChainMatch> search_all(const std::vector<uint8_t>& line, uint32_t probes) {
  const std::vector<uint8_t> bytes = quarn::test::padded(line);
  auto chains = std::make_unique<HashChains>();
  chains_init(*chains);
  std::vector<ChainMatch> result(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    const auto limit = static_cast<uint32_t>(std::min<size_t>(MAX_MATCH, line.size() - i));
    if (limit <= MATCH_THRESHOLD) continue;
    const uint8_t* at = bytes.data() + i;
    const uint32_t hash = chains_hash(at);
    const auto position = static_cast<uint32_t>(LINE_BASE + i);
    result[i] = chains_search(*chains, hash, at, position, limit, probes);
    chains_insert(*chains, hash, position);
  }
  return result;
}

class HashChainShapes : public testing::TestWithParam<LineKind> {};

TEST_P(HashChainShapes, UnboundedSearchFindsTheLongestThenNearest) {
  const std::vector<uint8_t> line = quarn::test::make_line(GetParam(), 9000);
  const std::vector<ChainMatch> found = search_all(line, UINT32_MAX);
  for (size_t i = 0; i < line.size(); ++i) {
    const auto limit = static_cast<uint32_t>(std::min<size_t>(MAX_MATCH, line.size() - i));
    const auto nearest = quarn::test::nearest_by_length(line, i, limit);
    uint32_t longest = 0;
    for (uint32_t l = MATCH_THRESHOLD + 1; l <= MAX_MATCH; ++l) {
      if (nearest[l] != 0) longest = l;
    }
    ASSERT_EQ(found[i].length, longest) << "position " << i;
    if (longest != 0) {
      ASSERT_EQ(found[i].distance, nearest[longest]) << "position " << i;
    }
  }
}

// A bounded search may miss the longest match but never reports a wrong
// one: whatever it finds agrees in that many bytes, within the window.
TEST_P(HashChainShapes, BoundedSearchReportsTrueMatches) {
  const std::vector<uint8_t> line = quarn::test::make_line(GetParam(), 9000);
  for (const uint32_t probes : {1u, 4u}) {
    const std::vector<ChainMatch> found = search_all(line, probes);
    for (size_t i = 0; i < line.size(); ++i) {
      const ChainMatch& m = found[i];
      if (m.length == 0) continue;
      ASSERT_GE(m.length, 3u);
      ASSERT_LE(m.length, std::min<size_t>(MAX_MATCH, line.size() - i));
      ASSERT_GE(m.distance, 1u);
      ASSERT_LE(m.distance, std::min<size_t>(WINDOW_SIZE, i));
      for (uint32_t k = 0; k < m.length; ++k) {
        ASSERT_EQ(line[i - m.distance + k], line[i + k]) << "position " << i;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, HashChainShapes,
                         testing::Values(LineKind::four_letters, LineKind::words,
                                         LineKind::numbered_lines, LineKind::runs,
                                         LineKind::records),
                         [](const testing::TestParamInfo<LineKind>& info) {
                           return quarn::test::line_kind_name(info.param);
                         });

// One probe compares only the newest position with the same first bytes,
// even when an older one agrees further.
TEST(HashChains, OneProbeSeesOnlyTheNewest) {
  const std::string text = "abcdefgh abcX abcdefgh";
  const std::vector<uint8_t> line(text.begin(), text.end());
  const size_t last = text.size() - 8;
  EXPECT_EQ(search_all(line, 1)[last].length, 3u);
  EXPECT_EQ(search_all(line, 1)[last].distance, 5u);
  EXPECT_EQ(search_all(line, 2)[last].length, 8u);
  EXPECT_EQ(search_all(line, 2)[last].distance, 14u);
}

// The hash depends on the three bytes alone, and is the same on every
// machine: the fast level's streams follow from which strings share a hash,
// so a hash that followed the byte order would change them on IBM Z.
TEST(HashChains, HashIsTheSameOnEveryMachine) {
  const uint8_t first[] = {'a', 'b', 'c', 'x'};
  const uint8_t second[] = {'a', 'b', 'c', 'y'};
  const uint32_t expected = ((0x636261u << 8) * 0x9E3779B1u) >> (32 - CHAIN_HASH_BITS);
  EXPECT_EQ(chains_hash(first), expected);
  EXPECT_EQ(chains_hash(second), expected);
}

// The window's far edge: a repeat exactly 4096 bytes back is found, one
// byte further it is not.
TEST(HashChains, ReachesExactlyOneWindowBack) {
  for (const size_t gap : {size_t{0}, size_t{1}}) {
    quarn::test::Generator g;
    std::vector<uint8_t> line(WINDOW_SIZE + gap);
    for (uint8_t& b : line) b = static_cast<uint8_t>(g.next());
    line.insert(line.end(), line.begin(), line.begin() + 40);
    const ChainMatch m = search_all(line, UINT32_MAX)[WINDOW_SIZE + gap];
    if (gap == 0) {
      EXPECT_EQ(m.length, MAX_MATCH);
      EXPECT_EQ(m.distance, WINDOW_SIZE);
    } else {
      EXPECT_LT(m.length, 8u);
    }
  }
}

}  // namespace

namespace {

// Positions are 32-bit and wrap past 4 GiB of text: across the wrap every
// reported match must still be a true one, within the window.
TEST(HashChains, PositionsThatWrapGiveTrueMatches) {
  const std::vector<uint8_t> line = quarn::test::make_line(LineKind::words, 9000);
  const std::vector<uint8_t> bytes = quarn::test::padded(line);
  auto chains = std::make_unique<HashChains>();
  chains_init(*chains);
  const uint32_t base = UINT32_MAX - 4500;  // the wrap falls mid-line
  for (size_t i = 0; i < line.size(); ++i) {
    const auto limit = static_cast<uint32_t>(std::min<size_t>(MAX_MATCH, line.size() - i));
    if (limit <= MATCH_THRESHOLD) continue;
    const uint8_t* at = bytes.data() + i;
    const uint32_t hash = chains_hash(at);
    const auto position = static_cast<uint32_t>(base + i);
    const ChainMatch m = chains_search(*chains, hash, at, position, limit, 8);
    chains_insert(*chains, hash, position);
    if (m.length == 0) continue;
    ASSERT_LE(m.distance, std::min<size_t>(WINDOW_SIZE, i)) << "position " << i;
    for (uint32_t b = 0; b < m.length; ++b) {
      ASSERT_EQ(line[i - m.distance + b], line[i + b]) << "position " << i;
    }
  }
}

}  // namespace
