// The decoder's window: the last WINDOW_SIZE restored bytes kept in one
// straight run in front of the bytes being restored, instead of a ring.
// Position p of the encoder's ring, seen from the decoder's next position
// n, lies at distance (n - p) mod 4096 back from the next byte; keeping the
// history unwrapped means every match source lies whole below the next byte,
// so a copy never wraps and never tests for the end of the ring.
//
// Restored bytes pile up behind the history until RESTORE_CHUNK of them
// have gathered; the decoder hands them to the sink at once and slides the
// last WINDOW_SIZE bytes back to the front. Each byte is moved once more per
// chunk, a small price for a copy without wrap tests and a sink called per
// chunk rather than per byte.
//
// A match is copied sixteen bytes at a time where its source lies at least
// that far back, so a copy may write up to 16 bytes past its end; those
// bytes lie beyond the next position and are overwritten before they count.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/constants.h"
#include "engine/window.h"

namespace quarn::engine {

// Bytes restored between two hand-overs to the sink.
inline constexpr size_t RESTORE_CHUNK = size_t{1} << 15;
// A chunk ends once it holds RESTORE_CHUNK bytes or more; the symbol that
// fills it may run on by a match length, and its copy by 16 bytes more.
inline constexpr size_t RESTORE_SLACK = 32;
static_assert(RESTORE_SLACK >= MAX_MATCH + 16);

struct RestoreWindow {
  // [0, WINDOW_SIZE): the history, the last 4096 bytes before the chunk;
  // then the chunk being restored; then room for a copy's overshoot.
  uint8_t bytes[WINDOW_SIZE + RESTORE_CHUNK + RESTORE_SLACK];
};

inline uint8_t* restore_chunk_start(RestoreWindow& w) { return w.bytes + WINDOW_SIZE; }
inline const uint8_t* restore_chunk_end(const RestoreWindow& w) {
  return w.bytes + WINDOW_SIZE + RESTORE_CHUNK;
}

// The picture both sides start from, seen from the first text position
// (WINDOW_START in the encoder's ring): the ring's positions WINDOW_START to
// 4095 are zero and come first, then positions 0 to WINDOW_START - 1, the
// spaces, end just before the first byte.
inline void restore_window_preset(RestoreWindow& w) {
  constexpr size_t zeros = WINDOW_SIZE - WINDOW_START;
  std::memset(w.bytes, 0, zeros);
  std::memset(w.bytes + zeros, WINDOW_FILL, WINDOW_START);
}

// Once a chunk has gone to the sink: the last WINDOW_SIZE bytes before
// `next` become the history, and the next chunk starts behind them.
inline uint8_t* restore_window_slide(RestoreWindow& w, const uint8_t* next) {
  std::memmove(w.bytes, next - WINDOW_SIZE, WINDOW_SIZE);
  return restore_chunk_start(w);
}

// Restores a match of `length` (1 to MAX_MATCH) bytes at `to` from
// `distance` (1 to WINDOW_SIZE) bytes back, as a byte-by-byte copy would:
// where the distance is shorter than the length, the copy repeats the bytes
// it has just written.
inline void copy_match(uint8_t* to, size_t distance, size_t length) {
  const uint8_t* from = to - distance;
  if (distance >= 16) {
    std::memcpy(to, from, 16);
  } else if (distance >= 8) {
    // The second half reads what the first has just written, if anything.
    std::memcpy(to, from, 8);
    std::memcpy(to + 8, from + 8, 8);
  } else {
    for (size_t k = 0; k < length; ++k) to[k] = from[k];
  }
}

// Restores one symbol at `to`: the literal `byte` where `match` is 0, or,
// where it is 1, a match of `length` bytes from `distance` back. Literal and
// match take the same steps, a 16-byte load and store, selected by masks
// rather than branches, so the processor need not guess which comes; only a
// match nearer than 16 bytes, which overlaps what it writes, goes its own
// way. A literal's load reads history it does not use.
inline void restore_symbol(uint8_t* to, unsigned match, uint8_t byte, size_t distance,
                           size_t length) {
  if ((match & static_cast<unsigned>(distance < 16)) != 0) {
    copy_match(to, distance, length);
    return;
  }
  const size_t back = 16 + ((distance - 16) & (size_t{0} - match));
  const uint8_t* from = to - back;
  uint64_t head;
  uint64_t tail;
  std::memcpy(&head, from, 8);
  std::memcpy(&tail, from + 8, 8);
  // The literal as the first byte in memory of the word.
  const uint64_t literal =
      std::endian::native == std::endian::little ? uint64_t{byte} : uint64_t{byte} << 56;
  head = literal ^ ((head ^ literal) & (uint64_t{0} - match));
  std::memcpy(to, &head, 8);
  std::memcpy(to + 8, &tail, 8);
}

}  // namespace quarn::engine
