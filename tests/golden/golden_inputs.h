// The inputs of the golden test: a fixed generator makes a few thousand
// inputs of many shapes and sizes. Other tests run the same inputs through
// other paths (the match finder's two insertions) to show they agree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "test_support.h"

namespace quarn::test {

inline const char* const WORDS[] = {"the",   "of",       "and",  "to",     "in",    "a",    "is",
                             "that",  "for",      "it",   "record", "host",  "data", "file",
                             "QUARN", "compress", "line", "window", "match", "    ", "\r\n",
                             "\n",    ".",        ",",    "1994"};

inline std::vector<uint8_t> make_input(Generator& g, uint32_t kind, size_t size) {
  std::vector<uint8_t> bytes;
  bytes.reserve(size);
  switch (kind) {
    case 0:  // random bytes: literals of every value, no matches
      while (bytes.size() < size) bytes.push_back(static_cast<uint8_t>(g.next()));
      break;
    case 1: {  // one byte repeated: the longest matches, tree replacements
      const auto b = static_cast<uint8_t>(g.next());
      bytes.assign(size, b);
      break;
    }
    case 2:  // words: text-like matches of all lengths
      while (bytes.size() < size) {
        const std::string w = WORDS[g.below(sizeof WORDS / sizeof *WORDS)];
        bytes.insert(bytes.end(), w.begin(), w.end());
        if (g.below(3) != 0) bytes.push_back(' ');
      }
      break;
    case 3:  // a few symbols: skewed frequencies, deep code trees
      while (bytes.size() < size) bytes.push_back(static_cast<uint8_t>("aaaaaaab c"[g.below(10)]));
      break;
    case 4: {  // records with small changes: far matches, equal-length ties
      std::vector<uint8_t> record(g.below(200) + 3);
      for (auto& b : record) b = static_cast<uint8_t>(g.next());
      while (bytes.size() < size) {
        record[g.below(static_cast<uint32_t>(record.size()))] = static_cast<uint8_t>(g.next());
        bytes.insert(bytes.end(), record.begin(), record.end());
      }
      break;
    }
    case 5: {  // sorted numbered lines: strings sharing long prefixes
      uint32_t n = g.below(1000000);
      while (bytes.size() < size) {
        const std::string number = std::to_string(n++);
        bytes.push_back('a');
        bytes.insert(bytes.end(), number.begin(), number.end());
        bytes.push_back('\n');
      }
      break;
    }
    default: {  // short period patterns, and spaces that match the preset window
      const uint32_t period = g.below(16) + 1;
      for (size_t i = 0; bytes.size() < size; ++i) {
        bytes.push_back(static_cast<uint8_t>(kind == 6 ? ' ' + (i % period) : ' '));
      }
      break;
    }
  }
  bytes.resize(size);
  return bytes;
}

// Sizes around the edges of the window and the look-ahead, then a spread.
inline std::vector<size_t> input_sizes(Generator& g) {
  std::vector<size_t> sizes;
  for (size_t s = 0; s <= 40; ++s) sizes.push_back(s);
  for (size_t s = 4060; s <= 4120; ++s) sizes.push_back(s);
  for (size_t s = 8170; s <= 8200; s += 3) sizes.push_back(s);
  // Edges of the blocks the input is read and searched in.
  for (size_t s = 16370; s <= 16400; s += 5) sizes.push_back(s);
  for (size_t s = 24562; s <= 24592; s += 5) sizes.push_back(s);
  while (sizes.size() < 420) sizes.push_back(g.below(3000));
  for (int i = 0; i < 12; ++i) sizes.push_back(40000 + g.below(80000));  // past halving
  return sizes;
}

}  // namespace quarn::test
