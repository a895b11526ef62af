// Match finder over windows built by hand: which match an insertion
// reports, how an exact repeat replaces the older node, and how each shape
// of deletion relinks the tree. Trees are checked as text: a node is the
// second byte of its string, followed by "(left,right)" when it has a child.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <algorithm>
#include <vector>

#include "engine/match_finder.h"
#include "finder_pair.h"
#include "test_support.h"

namespace {

using namespace quarn::engine;

std::unique_ptr<MatchFinder> fresh_finder() {
  auto f = std::make_unique<MatchFinder>();
  dict_init(*f);
  return f;
}

// Writes `text` into the window from position `at`, mirroring positions
// below 14 as the encoder does.
void put(MatchFinder& f, uint16_t at, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    search_window_put(f.window, static_cast<uint16_t>((at + i) & NODE_MASK),
               static_cast<uint8_t>(text[i]));
  }
}

// A whole 15-byte string: `text` then dots.
void put_string(MatchFinder& f, uint16_t at, std::string_view text) {
  std::string s(text);
  s.resize(MAX_MATCH, '.');
  put(f, at, s);
}

uint16_t head(uint8_t first_byte) { return static_cast<uint16_t>(TREE_HEAD_BASE + first_byte); }

std::string shape_below(const MatchFinder& f, uint16_t node) {
  if (node == NO_NODE) return "";
  std::string s(1, static_cast<char>(f.window[node + 1u]));
  const uint16_t left = f.tree_left[node];
  const uint16_t right = f.tree_right[node];
  for (const uint16_t child : {left, right}) {
    if (child != NO_NODE) {
      EXPECT_EQ(f.tree_parent[child], node) << "parent of " << child;
    }
  }
  if (left != NO_NODE || right != NO_NODE) {
    s += "(" + shape_below(f, left) + "," + shape_below(f, right) + ")";
  }
  return s;
}

std::string shape(const MatchFinder& f, uint8_t first_byte) {
  const uint16_t top = f.tree_right[head(first_byte)];
  if (top != NO_NODE) {
    EXPECT_EQ(f.tree_parent[top], head(first_byte));
  }
  return shape_below(f, top);
}

// Inserts "x" + letter strings, one per letter, 20 positions apart, and
// returns where each went.
std::map<char, uint16_t> grow(MatchFinder& f, std::string_view letters) {
  std::map<char, uint16_t> at;
  uint16_t p = 20;
  for (const char c : letters) {
    put_string(f, p, std::string("x") + c);
    dict_insert(f, p);
    at[c] = p;
    p = static_cast<uint16_t>(p + 20);
  }
  return at;
}

TEST(DictInsert, IntoAnEmptyTreeKeepsTheOldPosition) {
  const auto f = fresh_finder();
  f->match_position = 1234;
  put_string(*f, 100, "abcdefghijklmno");
  dict_insert(*f, 100);
  EXPECT_EQ(f->match_length, 0);
  EXPECT_EQ(f->match_position, 1234);
  EXPECT_EQ(f->tree_right[head('a')], 100);
  EXPECT_EQ(f->tree_parent[100], head('a'));
  EXPECT_EQ(f->tree_left[100], NO_NODE);
  EXPECT_EQ(f->tree_right[100], NO_NODE);
}

struct AgreementCase {
  std::string_view common;  // both strings begin with it, then differ
  uint16_t match_length;
};

void PrintTo(const AgreementCase& c, std::ostream* os) { *os << c.common; }

class DictInsertAgreement : public testing::TestWithParam<AgreementCase> {};

TEST_P(DictInsertAgreement, ReportsOnlyThreeBytesOrMore) {
  const AgreementCase& c = GetParam();
  const auto f = fresh_finder();
  put_string(*f, 100, std::string(c.common) + "A");
  put_string(*f, 200, std::string(c.common) + "B");
  dict_insert(*f, 100);
  f->match_position = 777;
  dict_insert(*f, 200);
  EXPECT_EQ(f->match_length, c.match_length);
  EXPECT_EQ(f->match_position, c.match_length != 0 ? 99 : 777);
  // Reported or not, the new position is in the tree, to the right.
  EXPECT_EQ(f->tree_parent[200], 100);
  EXPECT_EQ(f->tree_right[100], 200);
}

INSTANTIATE_TEST_SUITE_P(Cases, DictInsertAgreement,
                         testing::Values(AgreementCase{"x", 0}, AgreementCase{"xy", 0},
                                         AgreementCase{"xyz", 3}, AgreementCase{"xyzabcdefghijk", 14}));

TEST(DictInsert, FifteenEqualBytesReplaceTheOlderNode) {
  const auto f = fresh_finder();
  const auto at = grow(*f, "mdbf");
  ASSERT_EQ(shape(*f, 'x'), "m(d(b,f),)");
  // The same 15 bytes as d; what follows them differs and does not count.
  const uint16_t d = at.at('d');
  const uint16_t r = 1000;
  put_string(*f, r, "xd");
  put(*f, static_cast<uint16_t>(d + MAX_MATCH), "1");
  put(*f, static_cast<uint16_t>(r + MAX_MATCH), "2");
  dict_insert(*f, r);
  EXPECT_EQ(f->match_length, MAX_MATCH);
  EXPECT_EQ(f->match_position, r - d - 1);
  EXPECT_EQ(f->tree_parent[d], NO_NODE);
  EXPECT_EQ(f->tree_parent[r], at.at('m'));
  EXPECT_EQ(f->tree_left[at.at('m')], r);
  EXPECT_EQ(f->tree_left[r], at.at('b'));
  EXPECT_EQ(f->tree_right[r], at.at('f'));
  EXPECT_EQ(shape(*f, 'x'), "m(d(b,f),)");

  // The older position is in no tree now: deleting it changes nothing.
  const auto before = std::make_unique<MatchFinder>(*f);
  dict_delete(*f, d);
  EXPECT_EQ(std::memcmp(before.get(), f.get(), sizeof(MatchFinder)), 0);
}

TEST(DictInsert, RunOfOneByteKeepsOneNode) {
  const auto f = fresh_finder();
  put(*f, 500, std::string(60, 'z'));
  dict_insert(*f, 500);
  EXPECT_EQ(f->match_length, 0);
  for (uint16_t r = 501; r + MAX_MATCH <= 560; ++r) {
    dict_insert(*f, r);
    ASSERT_EQ(f->match_length, MAX_MATCH) << r;
    ASSERT_EQ(f->match_position, 0) << r;
    ASSERT_EQ(f->tree_right[head('z')], r);
    ASSERT_EQ(f->tree_parent[r - 1], NO_NODE);
    ASSERT_EQ(f->tree_left[r], NO_NODE);
    ASSERT_EQ(f->tree_right[r], NO_NODE);
  }
}

struct TieCase {
  const char* name;
  std::vector<std::pair<uint16_t, std::string_view>> older;  // in order of insertion
  std::string_view newer;                                    // inserted at 1000
  uint16_t match_length;
  uint16_t match_position;
};

void PrintTo(const TieCase& c, std::ostream* os) { *os << c.name; }

class DictInsertTie : public testing::TestWithParam<TieCase> {};

TEST_P(DictInsertTie, LongestThenNearest) {
  const TieCase& c = GetParam();
  const auto f = fresh_finder();
  for (const auto& [p, text] : c.older) {
    put_string(*f, p, text);
    dict_insert(*f, p);
  }
  put_string(*f, 1000, c.newer);
  dict_insert(*f, 1000);
  EXPECT_EQ(f->match_length, c.match_length);
  EXPECT_EQ(f->match_position, c.match_position);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DictInsertTie,
    testing::Values(
        // Both agree in 4 bytes and both lie on the path of the new string.
        TieCase{"far_examined_first", {{100, "xabcG"}, {900, "xabcE"}}, "xabcF", 4, 99},
        TieCase{"near_examined_first", {{900, "xabcG"}, {100, "xabcE"}}, "xabcF", 4, 99},
        TieCase{"longer_wins_over_nearer", {{900, "xabcG"}, {100, "xabcFQ"}}, "xabcFR", 5, 899}),
    [](const testing::TestParamInfo<TieCase>& info) { return info.param.name; });

TEST(DictInsert, DistanceWrapsAroundTheWindow) {
  const auto f = fresh_finder();
  // The string at the ring's last six places runs on into places 0 to 8
  // through the mirror.
  const auto last_six = static_cast<uint16_t>(NODE_RING - 6);
  put(*f, last_six, "QRSTUV");
  put(*f, 0, "abcdeQRSxyzwvutsrq");
  dict_insert(*f, last_six);
  dict_insert(*f, 5);
  EXPECT_EQ(f->match_length, 3);
  EXPECT_EQ(f->match_position, 10);
}

struct DeleteCase {
  const char* name;
  std::string_view inserted;  // letters in order of insertion
  char deleted;
  std::string_view before;
  std::string_view after;
};

void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class DictDelete : public testing::TestWithParam<DeleteCase> {};

TEST_P(DictDelete, Relinks) {
  const DeleteCase& c = GetParam();
  const auto f = fresh_finder();
  const auto at = grow(*f, c.inserted);
  ASSERT_EQ(shape(*f, 'x'), c.before);
  dict_delete(*f, at.at(c.deleted));
  EXPECT_EQ(shape(*f, 'x'), c.after);
  EXPECT_EQ(f->tree_parent[at.at(c.deleted)], NO_NODE);
  if (c.after.empty()) {
    EXPECT_EQ(f->tree_right[head('x')], NO_NODE);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DictDelete,
    testing::Values(
        DeleteCase{"leaf", "md", 'd', "m(d,)", "m"},
        DeleteCase{"only_node", "m", 'm', "m", ""},
        DeleteCase{"top_with_one_child", "md", 'm', "m(d,)", "d"},
        DeleteCase{"only_left_subtree", "tmdb", 'm', "t(m(d(b,),),)", "t(d(b,),)"},
        DeleteCase{"only_right_subtree", "dmps", 'm', "d(,m(,p(,s)))", "d(,p(,s))"},
        // The left child has no right child: it moves up with its own left
        // subtree and takes over the right subtree.
        DeleteCase{"left_child_moves_up", "mdsb", 'm', "m(d(b,),s)", "d(b,s)"},
        DeleteCase{"left_child_moves_up_below_top", "tmdsb", 'm', "t(m(d(b,),s),)", "t(d(b,s),)"},
        // Otherwise the greatest node of the left subtree moves up, and its
        // left subtree takes its old place.
        DeleteCase{"greatest_of_left_moves_up", "mdshf", 'm', "m(d(,h(f,)),s)", "h(d(,f),s)"},
        DeleteCase{"greatest_of_left_two_down", "mdshkj", 'm', "m(d(,h(,k(j,))),s)", "k(d(,h(,j)),s)"}),
    [](const testing::TestParamInfo<DeleteCase>& info) { return info.param.name; });

TEST(DictDelete, PositionInNoTreeChangesNothing) {
  const auto f = fresh_finder();
  grow(*f, "mdsb");
  const auto before = std::make_unique<MatchFinder>(*f);
  dict_delete(*f, 3000);
  EXPECT_EQ(std::memcmp(before.get(), f.get(), sizeof(MatchFinder)), 0);
}

// Operations as the encoder makes them and others it never makes: positions
// left out, positions deleted early, anywhere in the window, and plain
// insertions on the finder that keeps paths. Whatever the order, the two
// finders must agree after every step.
TEST(SearchPaths, AgreeWithThePlainWalkUnderRandomOperations) {
  quarn::test::Generator g{0x5EED5EED12345678ull};
  for (int round = 0; round < 6; ++round) {
    const std::vector<uint8_t> text = quarn::test::mixed_shapes(g, 40000);
    quarn::test::FinderPair pair;
    for (size_t i = 0; i < MAX_MATCH; ++i) pair.write(static_cast<uint16_t>(SEARCH_START + i), text[i]);
    for (size_t j = 1; j + MAX_MATCH < text.size(); ++j) {
      const auto current = static_cast<uint16_t>((SEARCH_START + j) & NODE_MASK);
      pair.remove(static_cast<uint16_t>((current - (WINDOW_START + 1)) & NODE_MASK));
      pair.write(static_cast<uint16_t>((current + MAX_MATCH - 1) & NODE_MASK),
                 text[j + MAX_MATCH - 1]);
      if (g.below(16) == 0) {
        // Any position behind the current one, in a tree or not.
        pair.remove(static_cast<uint16_t>((current - 1 - g.below(WINDOW_START)) & NODE_MASK));
      }
      const uint32_t what = g.below(32);
      if (what < 3) continue;  // left out of the trees
      if (what == 3) {
        dict_insert_plain(*pair.fast, current);
        dict_insert_plain(*pair.plain, current);
      } else {
        ASSERT_TRUE(pair.insert(current)) << "round " << round << " position " << j;
      }
      if (j % 5 == 0) {
        ASSERT_TRUE(pair.same_trees()) << "round " << round << " position " << j;
      }
    }
    ASSERT_TRUE(pair.same_trees());
  }
}

// The shapes the path cache is for, slid through as the encoder does.
TEST(SearchPaths, AgreeWithThePlainWalkOnDeepShapes) {
  quarn::test::Generator g{0xC0FFEE};
  for (int round = 0; round < 4; ++round) {
    quarn::test::FinderPair pair;
    ASSERT_TRUE(quarn::test::slide_through(pair, quarn::test::mixed_shapes(g, 60000), 3)) << "round " << round;
    // The paths were used, not left aside.
    EXPECT_GT(pair.fast->paths.clock, 5000u);
  }
}

}  // namespace
