// Two match finders fed the same operations, one inserting with dict_insert
// (which reuses earlier search paths), the other with dict_insert_plain (the
// walk from the top of the tree): every insertion must report the same match
// and leave the same trees.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/match_finder.h"
#include "engine/window.h"
#include "test_support.h"

namespace quarn::test {

struct FinderPair {
  std::unique_ptr<engine::MatchFinder> fast = std::make_unique<engine::MatchFinder>();
  std::unique_ptr<engine::MatchFinder> plain = std::make_unique<engine::MatchFinder>();

  FinderPair() {
    for (engine::MatchFinder* f : {fast.get(), plain.get()}) {
      engine::dict_init(*f);
      engine::search_window_preset(f->window);
    }
  }

  // Stores a byte at ring place p, mirrored as the encoder does.
  void write(uint16_t p, uint8_t byte) {
    for (engine::MatchFinder* f : {fast.get(), plain.get()}) {
      engine::search_window_put(f->window, p, byte);
    }
  }

  void remove(uint16_t p) {
    engine::dict_delete(*fast, p);
    engine::dict_delete(*plain, p);
  }

  testing::AssertionResult insert(uint16_t r) {
    engine::dict_insert(*fast, r);
    engine::dict_insert_plain(*plain, r);
    const bool same = fast->match_length == plain->match_length &&
                      (fast->match_length == 0 || fast->match_position == plain->match_position);
    if (same) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "inserting " << r << ": " << fast->match_length << "/" << fast->match_position
           << " against the plain walk's " << plain->match_length << "/" << plain->match_position;
  }

  testing::AssertionResult same_trees() const {
    const engine::MatchFinder& a = *fast;
    const engine::MatchFinder& b = *plain;
    if (std::memcmp(a.tree_left, b.tree_left, sizeof a.tree_left) == 0 &&
        std::memcmp(a.tree_right, b.tree_right, sizeof a.tree_right) == 0 &&
        std::memcmp(a.tree_parent, b.tree_parent, sizeof a.tree_parent) == 0) {
      return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the trees differ";
  }
};

// The text position given for the strings of the preset window.
inline constexpr size_t PRESET_STRING = SIZE_MAX;

// Takes `text` through a finder's steps as the encoder does: the first
// look-ahead written, the preset strings before the start inserted, then
// for each position the oldest one out, the byte entering the look-ahead
// in, and the position inserted. Past the text's end the window keeps what
// it held a window back (the text), or what it started with.
// `insert(r, j)` inserts ring place r for text position j (PRESET_STRING
// for the preset strings) and returns false to stop there.
template <typename Write, typename Remove, typename Insert>
void slide(std::span<const uint8_t> text, Write&& write, Remove&& remove, Insert&& insert) {
  using namespace engine;
  if (text.empty()) return;
  const auto enter = [&](size_t x) {
    if (x < text.size()) {
      write(search_place(x), text[x]);
    } else if (x >= WINDOW_SIZE) {
      write(search_place(x), text[x - WINDOW_SIZE]);
    }
  };
  for (size_t i = 0; i < MAX_MATCH; ++i) enter(i);
  for (uint16_t back = 1; back <= MAX_MATCH; ++back) {
    if (!insert(static_cast<uint16_t>(SEARCH_START - back), PRESET_STRING)) return;
  }
  if (!insert(SEARCH_START, size_t{0})) return;
  for (size_t j = 1; j < text.size(); ++j) {
    remove(search_place(j - (WINDOW_START + 1)));
    enter(j + MAX_MATCH - 1);
    if (!insert(search_place(j), j)) return;
  }
}

// Runs `text` through both finders as the encoder does (slide). The trees
// are compared every `tree_check_every` positions and at the end.
inline testing::AssertionResult slide_through(FinderPair& pair, std::span<const uint8_t> text,
                                              size_t tree_check_every = 1) {
  testing::AssertionResult result = testing::AssertionSuccess();
  slide(
      text, [&](uint16_t p, uint8_t byte) { pair.write(p, byte); },
      [&](uint16_t p) { pair.remove(p); },
      [&](uint16_t r, size_t j) {
        result = pair.insert(r);
        if (!result) {
          if (j != PRESET_STRING && j > 0) result << " at text position " << j;
          return false;
        }
        if (j != PRESET_STRING && j > 0 && j % tree_check_every == 0) {
          result = pair.same_trees();
          if (!result) result << " after text position " << j;
        }
        return static_cast<bool>(result);
      });
  if (!result) return result;
  return pair.same_trees();
}

// Text made of pieces of the shapes that grow deep trees (records with a
// counter, sorted numbered lines, runs) and of shapes that do not (words,
// random bytes from small and large alphabets).
inline std::vector<uint8_t> mixed_shapes(Generator& g, size_t size) {
  std::vector<uint8_t> text;
  while (text.size() < size) {
    const size_t piece = 500 + g.below(6000);
    const size_t end = std::min(size, text.size() + piece);
    switch (g.below(6)) {
      case 0: {  // fixed-length records: constant bytes, then a big-endian counter
        const uint32_t fill = g.below(14) + 1;
        const auto filler = static_cast<uint8_t>('a' + g.below(3));
        uint32_t n = g.below(65536);
        const uint32_t step = g.below(3) + 1;
        while (text.size() < end) {
          text.insert(text.end(), fill, filler);
          text.push_back(static_cast<uint8_t>(n >> 8));
          text.push_back(static_cast<uint8_t>(n));
          n = (n + step) & 0xFFFF;
        }
        break;
      }
      case 1: {  // sorted numbered lines, rising or falling
        uint32_t n = g.below(100000) + 100000;
        const bool up = g.below(2) == 0;
        while (text.size() < end) {
          const std::string line = "k" + std::to_string(up ? n++ : n--) + "\n";
          text.insert(text.end(), line.begin(), line.end());
        }
        break;
      }
      case 2:  // a run
        text.insert(text.end(), end - text.size(), static_cast<uint8_t>(g.next()));
        break;
      case 3:  // a small alphabet
        while (text.size() < end) text.push_back(static_cast<uint8_t>('x' + g.below(3)));
        break;
      case 4: {  // words of a small vocabulary, the trees of text
        static constexpr const char* words[] = {"the ", "of ", "and ", "a ", "to ", "in ",
                                                "was ", "he ", "that ", "it ", "his ", "her ",
                                                "with ", "as ", "had ", "for ", "said ", "\n"};
        while (text.size() < end) {
          const std::string_view w = words[g.below(std::size(words))];
          text.insert(text.end(), w.begin(), w.end());
        }
        break;
      }
      default:
        while (text.size() < end) text.push_back(static_cast<uint8_t>(g.next()));
        break;
    }
  }
  text.resize(size);
  return text;
}

}  // namespace quarn::test
