#include "codec/text_buffer.h"

#include <algorithm>
#include <cstring>

#include "engine/window.h"

namespace quarn::codec {

using namespace quarn::engine;

namespace {

void read_ahead(TextBuffer& t) {
  const uint64_t room = sizeof t.bytes - 2 * TEXT_AHEAD - (t.filled - t.base);
  const uint64_t wanted = std::min(room, t.limit - t.filled);
  const size_t got = get_bytes(*t.in, t.bytes + (t.filled - t.base), wanted);
  t.filled += got;
  if (got < wanted || t.filled == t.limit) t.text_end = t.filled;
}

}  // namespace

void text_start(TextBuffer& t, ByteInput& in, uint32_t text_size) {
  // The decoder's starting window, unrolled from the position the text
  // starts at: what lies 1, 2, ... 4096 bytes behind the first text byte.
  Window window;
  window_preset(window);
  const size_t at_start = WINDOW_SIZE - WINDOW_START;
  std::memcpy(t.bytes, window.data() + WINDOW_START, at_start);
  std::memcpy(t.bytes + at_start, window.data(), WINDOW_START);
  t.base = TEXT_START - WINDOW_SIZE;
  t.filled = TEXT_START;
  t.limit = TEXT_START + uint64_t{text_size};
  t.text_end = TEXT_END_UNKNOWN;
  t.in = &in;
  if (t.filled == t.limit) {
    t.text_end = t.filled;
  } else {
    read_ahead(t);
  }
  // Reads past the text meet zeros, the same in every run.
  std::memset(t.bytes + (t.filled - t.base), 0, 2 * TEXT_AHEAD);
}

void text_refill(TextBuffer& t, uint64_t position) {
  const uint64_t keep = position - WINDOW_SIZE;
  if (keep > t.base) {
    std::memmove(t.bytes, t.bytes + (keep - t.base), t.filled - keep);
    t.base = keep;
  }
  read_ahead(t);
  std::memset(t.bytes + (t.filled - t.base), 0, 2 * TEXT_AHEAD);
}

}  // namespace quarn::codec
