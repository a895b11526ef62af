// Inputs and a brute-force reference for the match finders of the fast and
// best levels: a line of bytes seen from each position in turn, and the
// nearest match of every length within a window back, found by trying every
// distance.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/constants.h"
#include "test_support.h"

namespace quarn::test {

// Positions of the line start here: far enough above 0 that 0, the finders'
// empty link, is out of reach.
inline constexpr uint32_t LINE_BASE = 3 * engine::WINDOW_SIZE;

// Shapes of text that make the finders work in different ways.
enum class LineKind { four_letters, words, numbered_lines, runs, records };

inline std::vector<uint8_t> make_line(LineKind kind, size_t size, uint64_t seed = 1) {
  Generator g{0x9E3779B97F4A7C15u ^ seed};
  std::vector<uint8_t> line;
  const char* const words[] = {"the ", "window ", "match ", "of ", "tree ", "and ", "a ", "\n"};
  uint32_t n = 1000;
  std::vector<uint8_t> record(300, ' ');
  while (line.size() < size) {
    switch (kind) {
      case LineKind::four_letters:
        line.push_back(static_cast<uint8_t>("abcd"[g.below(4)]));
        break;
      case LineKind::words: {
        const std::string w = words[g.below(8)];
        line.insert(line.end(), w.begin(), w.end());
        break;
      }
      case LineKind::numbered_lines: {
        const std::string s = "line " + std::to_string(n++) + "\n";
        line.insert(line.end(), s.begin(), s.end());
        break;
      }
      case LineKind::runs:
        line.insert(line.end(), g.below(40) + 1, static_cast<uint8_t>("ab "[g.below(3)]));
        break;
      case LineKind::records:
        for (int i = 0; i < 6; ++i) record[g.below(120)] = static_cast<uint8_t>('0' + g.below(10));
        line.insert(line.end(), record.begin(), record.end());
        break;
    }
  }
  line.resize(size);
  return line;
}

// The line with room for the finders' word reads past its end.
inline std::vector<uint8_t> padded(std::vector<uint8_t> line) {
  line.resize(line.size() + 32, 0);
  return line;
}

// For line index i with `limit` bytes to match: per length 3..15, the
// smallest distance (1 to WINDOW_SIZE, not before the line's start) with
// that many bytes in agreement, 0 when there is none.
inline std::array<uint32_t, 16> nearest_by_length(const std::vector<uint8_t>& line, size_t i,
                                                  uint32_t limit) {
  std::array<uint32_t, 16> nearest{};
  const size_t reach = std::min<size_t>(engine::WINDOW_SIZE, i);
  for (uint32_t d = 1; d <= reach; ++d) {
    uint32_t length = 0;
    while (length < limit && line[i - d + length] == line[i + length]) ++length;
    for (uint32_t l = engine::MATCH_THRESHOLD + 1; l <= length; ++l) {
      if (nearest[l] == 0) nearest[l] = d;
    }
  }
  return nearest;
}

inline const char* line_kind_name(LineKind kind) {
  switch (kind) {
    case LineKind::four_letters: return "four_letters";
    case LineKind::words: return "words";
    case LineKind::numbered_lines: return "numbered_lines";
    case LineKind::runs: return "runs";
    case LineKind::records: return "records";
  }
  return "";
}

}  // namespace quarn::test
