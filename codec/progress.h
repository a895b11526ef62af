// Progress reporting from the drivers: a bar of blocks under a scale, at most
// one block per coding step, each time the count of bytes passes the next
// mark. The drivers only decide when a block is due; showing it is the
// caller's (the console's) business, through `show_block`.
#pragma once

#include <cstdint>

namespace quarn::codec {

// Compressing spreads its blocks over 39 marks, restoring over 40: the
// restore bar comes out one block longer on the same scale.
inline constexpr uint32_t COMPRESS_PROGRESS_DIVISOR = 39;
inline constexpr uint32_t EXPAND_PROGRESS_DIVISOR = 40;

struct Progress {
  uint32_t progress_mark = 0;                   // count that the next block waits for
  uint32_t progress_step = 0;                   // growth of the mark per block: length / divisor
  void (*show_block)(void* context) = nullptr;  // null: no bar at all
  void* context = nullptr;
};

inline void progress_start(Progress& p, uint32_t length, uint32_t divisor) {
  p.progress_step = length / divisor;
}

inline void progress_update(Progress& p, uint32_t count) {
  if (p.show_block != nullptr && count > p.progress_mark) {
    // Near 4 GiB the last marks would wrap to small numbers and turn every
    // later step into a block; the mark stops at the top instead.
    const uint32_t next = p.progress_mark + p.progress_step;
    p.progress_mark = next < p.progress_mark ? UINT32_MAX : next;
    p.show_block(p.context);
  }
}

}  // namespace quarn::codec
