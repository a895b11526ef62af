// The sliding window that encoder and decoder share the picture of: 4096
// positions of recent text, followed by 14 bytes that repeat positions 0 to
// 13 so that the 15-byte string at any position lies in one piece. Both sides
// start from a window of spaces with the first text byte at WINDOW_START; a
// text that begins like the preset can therefore start with a match.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/constants.h"

namespace quarn::engine {

inline constexpr uint16_t WINDOW_MASK = WINDOW_SIZE - 1;
inline constexpr uint16_t WINDOW_START = WINDOW_SIZE - MAX_MATCH;  // 4081
inline constexpr uint8_t WINDOW_FILL = 0x20;

using Window = std::array<uint8_t, WINDOW_SIZE + MAX_MATCH - 1>;

// Positions 0 to WINDOW_START - 1 become spaces and the rest zero, the
// picture both sides start a stream from. The zeros matter: the look-ahead
// of a short text, and a match that reaches back a whole window, see them.
inline void window_preset(Window& window) {
  for (uint16_t i = 0; i < WINDOW_START; ++i) window[i] = WINDOW_FILL;
  for (size_t i = WINDOW_START; i < window.size(); ++i) window[i] = 0;
}

// Stores a byte at position p, and in the mirrored tail too when p is one
// of the positions it repeats.
inline void window_put(Window& window, uint16_t p, uint8_t byte) {
  window[p] = byte;
  if (p < MAX_MATCH - 1) window[p + WINDOW_SIZE] = byte;
}

}  // namespace quarn::engine
