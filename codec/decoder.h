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

struct Decoder {
  engine::SymbolModel model;
  engine::BitReader reader;
  engine::Window window{};  // positions 0 to 4095 only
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

// Restores `text_size` bytes from the bit stream that `in` stands at (just
// behind the header) into `sink`.
template <ByteSink Sink>
RestoreResult expand_file(Decoder& decoder, engine::ByteInput& in, Sink& sink, uint32_t text_size,
                         Progress& progress) {
  using namespace quarn::engine;
  RestoreResult result;
  if (text_size == 0) return result;
  progress_start(progress, text_size);
  const uint64_t start = input_taken(in);
  BitReader& reader = decoder.reader;
  reader = BitReader{&in};
  model_init(decoder.model);
  Window& window = decoder.window;
  window_preset(window);
  uint16_t current_position = WINDOW_START;
  uint32_t restored_count = 0;

  while (restored_count < text_size) {
    const uint16_t symbol = decode_symbol(decoder.model, reader);
    if (symbol < 256) {
      if (bits_overrun(reader)) break;
      const auto byte = static_cast<uint8_t>(symbol);
      sink.emit_byte(byte);
      window[current_position] = byte;
      current_position = static_cast<uint16_t>((current_position + 1) & WINDOW_MASK);
      ++restored_count;
    } else {
      const uint16_t position = decode_position(reader);
      if (bits_overrun(reader)) break;
      uint32_t length = static_cast<uint32_t>(symbol - MATCH_SYMBOL_OFFSET);
      if (length > text_size - restored_count) {
        length = text_size - restored_count;
        result.status = RestoreStatus::damaged;
      }
      const auto from = static_cast<uint16_t>((current_position - position - 1) & WINDOW_MASK);
      copy_match(window, from, current_position, length, sink);
      current_position = static_cast<uint16_t>((current_position + length) & WINDOW_MASK);
      restored_count += length;
    }
    progress_update(progress, restored_count);
    if (sink.output->error) {
      result.status = RestoreStatus::write_failed;
      break;
    }
  }
  result.restored_count = restored_count;
  // Bits in hand came from bytes taken (or from beyond the end, as zeros).
  const uint64_t taken = input_taken(in) - start;
  const uint64_t used_bits = taken * 8 + reader.phantom_bits - reader.in_bit_count;
  result.code_used = std::min<uint64_t>(taken, (used_bits + 7) / 8);
  if (result.status == RestoreStatus::ok && restored_count < text_size) {
    result.status = in.error ? RestoreStatus::read_failed : RestoreStatus::truncated;
  }
  return result;
}

}  // namespace quarn::codec
