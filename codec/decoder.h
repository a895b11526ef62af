// The restoring driver: decodes symbols and positions from the bit stream,
// rebuilds the text in a window that follows the encoder's step for step, and
// hands every restored byte, in order, to the edition's sink.
//
// The stream has no end code: the length in the header says when to stop.
// What the bits do not determine is never invented. A symbol that needs bits
// from beyond the end of the input ends the run as truncated, and a match
// that would run past the stated length is cut there and reported as damage,
// since no encoder writes one.
//
// The sink (codec/byte_sink.h) is a template parameter so that each
// conversion is inlined into the loop.
#pragma once

#include <algorithm>
#include <cstdint>

#include "codec/byte_sink.h"
#include "codec/progress.h"
#include "engine/bit_io.h"
#include "engine/byte_stream.h"
#include "engine/constants.h"
#include "engine/position_code.h"
#include "engine/symbol_model.h"
#include "engine/window.h"

namespace quarn::codec {

// A restore in progress: expand_file runs one from start to end; a caller
// that takes the text a piece at a time (checking a stream by compressing
// it again, say) runs expand_begin, expand_some and expand_end.
struct Decoder {
  engine::SymbolModel model;
  engine::BitReader reader;
  engine::Window window{};          // positions 0 to 4095 only
  uint16_t current_position = 0;    // where the next restored byte goes in the window
  uint32_t restored_count = 0;      // bytes handed to the sink so far
  uint32_t text_size = 0;           // the stated length
  uint64_t code_start = 0;          // input bytes taken before the bit stream
  bool damaged = false;             // a match ran past the stated length
  bool stopped = false;             // the bits or the sink gave out
};

enum class RestoreStatus {
  ok,
  truncated,    // the bit stream ends before the stated length is restored
  read_failed,  // the input failed before the stated length was restored
  damaged,      // a match runs past the stated length
  write_failed,
};

struct RestoreResult {
  RestoreStatus status = RestoreStatus::ok;
  uint32_t restored_count = 0;  // bytes handed to the sink
  uint64_t code_used = 0;       // bit-stream bytes read up to the last bit used
  uint64_t lone_line_feeds = 0;  // host records: line feeds that ended no record
};

// Copies `length` bytes of the window from `from` to `to`, as if byte by
// byte, handing each to the sink. Where neither place wraps and the two do
// not overlap, the bytes move at once; otherwise one at a time, so that a
// copy that overlaps its own start repeats what it has just written.
template <ByteSink Sink>
inline void copy_match(engine::Window& window, uint16_t from, uint16_t to, uint32_t length,
                       Sink& sink) {
  using namespace quarn::engine;
  if constexpr (RunSink<Sink>) {
    const bool apart = from >= to + length || to >= from + length;
    if (apart && from + length <= WINDOW_SIZE && to + length <= WINDOW_SIZE) {
      copy_short(&window[to], &window[from], length);
      sink.emit_run(&window[to], length);
      return;
    }
  }
  for (uint32_t k = 0; k < length; ++k) {
    const uint8_t byte = window[from];
    sink.emit_byte(byte);
    window[to] = byte;
    from = static_cast<uint16_t>((from + 1) & WINDOW_MASK);
    to = static_cast<uint16_t>((to + 1) & WINDOW_MASK);
  }
}

// Starts restoring `text_size` bytes from the bit stream that `in` stands
// at (just behind the header).
inline void expand_begin(Decoder& decoder, engine::ByteInput& in, uint32_t text_size,
                         Progress& progress) {
  decoder.text_size = text_size;
  decoder.restored_count = 0;
  decoder.damaged = false;
  decoder.stopped = false;
  decoder.code_start = engine::input_taken(in);
  if (text_size == 0) return;
  progress_start(progress, text_size);
  decoder.reader = engine::BitReader{&in};
  engine::model_init(decoder.model);
  engine::window_preset(decoder.window);
  decoder.current_position = engine::WINDOW_START;
}

// True while the restore has more to do.
inline bool expand_going(const Decoder& decoder) {
  return !decoder.stopped && decoder.restored_count < decoder.text_size;
}

// Restores into `sink` until at least `until` bytes (or all of them) are
// out; a match may carry the count up to 14 bytes past `until`.
template <ByteSink Sink>
void expand_some(Decoder& decoder, Sink& sink, uint32_t until, Progress& progress) {
  using namespace quarn::engine;
  BitReader& reader = decoder.reader;
  Window& window = decoder.window;
  const uint32_t text_size = decoder.text_size;
  uint16_t current_position = decoder.current_position;
  uint32_t restored_count = decoder.restored_count;
  if (until > text_size) until = text_size;

  while (restored_count < until) {
    const uint16_t symbol = decode_symbol(decoder.model, reader);
    if (symbol < 256) {
      if (bits_overrun(reader)) {
        decoder.stopped = true;
        break;
      }
      const auto byte = static_cast<uint8_t>(symbol);
      sink.emit_byte(byte);
      window[current_position] = byte;
      current_position = static_cast<uint16_t>((current_position + 1) & WINDOW_MASK);
      ++restored_count;
    } else {
      const uint16_t distance_code = decode_position(reader);
      if (bits_overrun(reader)) {
        decoder.stopped = true;
        break;
      }
      uint32_t length = static_cast<uint32_t>(symbol - MATCH_SYMBOL_OFFSET);
      if (length > text_size - restored_count) {
        length = text_size - restored_count;
        decoder.damaged = true;
      }
      const auto from =
          static_cast<uint16_t>((current_position - distance_code - 1) & WINDOW_MASK);
      copy_match(window, from, current_position, length, sink);
      current_position = static_cast<uint16_t>((current_position + length) & WINDOW_MASK);
      restored_count += length;
    }
    progress_update(progress, restored_count);
    if (sink.output->error) {
      decoder.stopped = true;
      break;
    }
  }
  decoder.current_position = current_position;
  decoder.restored_count = restored_count;
}

// How the restore went; `sink_failed` when the sink's output gave out.
inline RestoreResult expand_end(const Decoder& decoder, const engine::ByteInput& in,
                                bool sink_failed) {
  RestoreResult result;
  result.restored_count = decoder.restored_count;
  if (decoder.text_size == 0) return result;
  // Bits in hand came from bytes taken (or from beyond the end, as zeros).
  const engine::BitReader& reader = decoder.reader;
  const uint64_t taken = engine::input_taken(in) - decoder.code_start;
  const uint64_t used_bits = taken * 8 + reader.phantom_bits - reader.in_bit_count;
  result.code_used = std::min<uint64_t>(taken, (used_bits + 7) / 8);
  if (sink_failed) {
    result.status = RestoreStatus::write_failed;
  } else if (decoder.damaged) {
    result.status = RestoreStatus::damaged;
  } else if (decoder.restored_count < decoder.text_size) {
    result.status = in.error ? RestoreStatus::read_failed : RestoreStatus::truncated;
  }
  return result;
}

// Restores `text_size` bytes from the bit stream that `in` stands at (just
// behind the header) into `sink`.
template <ByteSink Sink>
RestoreResult expand_file(Decoder& decoder, engine::ByteInput& in, Sink& sink, uint32_t text_size,
                          Progress& progress) {
  expand_begin(decoder, in, text_size, progress);
  if (text_size != 0) expand_some(decoder, sink, text_size, progress);
  return expand_end(decoder, in, sink.output->error);
}

}  // namespace quarn::codec
