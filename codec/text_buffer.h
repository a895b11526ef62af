// The text laid out in one straight line the way the decoder's window sees
// it, for the encoders that choose their own matches. The decoder starts
// from a window of 4081 spaces at positions 0 to 4080, zeros at 4081 to 4095,
// and stores the text from 4081 on, so a match reaching d bytes back from
// text byte j copies what lay d bytes before it in this line: 15 zeros, then
// 4081 spaces, then the text. Any match of 3 to 15 bytes within 4096 bytes
// back, into the preset included, restores exactly.
//
// Positions are absolute: the preset fills [TEXT_START - WINDOW_SIZE,
// TEXT_START) and text byte j sits at TEXT_START + j. TEXT_START lies more
// than a window above 0, so that 0, the empty link of the match finders,
// is always out of reach. The buffer keeps a window of history behind the
// position it is asked for and reads the input ahead in large blocks,
// sliding what it keeps to the front when it runs out of room: memory does
// not grow with the input.
#pragma once

#include <cstdint>

#include "engine/byte_stream.h"
#include "engine/constants.h"

namespace quarn::codec {

inline constexpr uint32_t TEXT_START = 3 * engine::WINDOW_SIZE;
// Bytes of input read at once, at most.
inline constexpr uint32_t TEXT_BLOCK = 1 << 15;
// Bytes a caller may look at beyond the position it asked for: the longest
// match from the next position, plus the word reads that compare strings.
inline constexpr uint32_t TEXT_AHEAD = 2 * engine::MAX_MATCH + 2;
inline constexpr uint64_t TEXT_END_UNKNOWN = UINT64_MAX;

struct TextBuffer {
  // Window of history, a block, and room for reads past the last byte.
  uint8_t bytes[engine::WINDOW_SIZE + TEXT_BLOCK + 2 * TEXT_AHEAD];
  uint64_t base = 0;                     // absolute position of bytes[0]
  uint64_t filled = 0;                   // absolute position just past the bytes in hand
  uint64_t limit = 0;                    // TEXT_START + the measured length: not read past
  uint64_t text_end = TEXT_END_UNKNOWN;  // absolute end of the text, once it is in hand
  engine::ByteInput* in = nullptr;
};

// Lays out the preset and reads the first block of `in`, whose measured
// length is `text_size`: no byte past that length is read.
void text_start(TextBuffer& t, engine::ByteInput& in, uint32_t text_size);

void text_refill(TextBuffer& t, uint64_t position);

// Makes sure the bytes from a window before `position` to TEXT_AHEAD past it
// are in hand, or as many of the latter as the text holds.
inline void text_reach(TextBuffer& t, uint64_t position) {
  if (position + TEXT_AHEAD > t.filled && t.text_end == TEXT_END_UNKNOWN) text_refill(t, position);
}

inline const uint8_t* text_at(const TextBuffer& t, uint64_t position) {
  return t.bytes + (position - t.base);
}

}  // namespace quarn::codec
