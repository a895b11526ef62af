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
// conversion is inlined into the loop. Restored bytes gather in the
// decoder's window and reach the sink a chunk at a time, and always all of
// them before expand_some returns (see engine/restore_window.h).
//
// The loop keeps the bit reader and the restore position in local variables,
// so that they stay in registers: a store of a restored byte may alias
// anything in memory, and would otherwise force them to be reloaded.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "codec/byte_sink.h"
#include "codec/progress.h"
#include "engine/bit_io.h"
#include "engine/byte_stream.h"
#include "engine/constants.h"
#include "engine/decode_table.h"
#include "engine/position_code.h"
#include "engine/restore_window.h"
#include "engine/symbol_model.h"

namespace quarn::codec {

// A restore in progress: expand_file runs one from start to end; a caller
// that takes the text a piece at a time (checking a stream by compressing
// it again, say) runs expand_begin, expand_some and expand_end.
struct Decoder {
  engine::SymbolModel model;
  engine::DecodeTable table;  // follows the model's tree
  engine::BitReader reader;
  engine::RestoreWindow window;
  size_t next_byte = 0;             // where the next restored byte goes in window.bytes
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

// Hands `count` restored bytes to the sink, at once where it can take them so.
template <ByteSink Sink>
inline void hand_over(Sink& sink, const uint8_t* bytes, size_t count) {
  if constexpr (RunSink<Sink>) {
    sink.emit_run(bytes, count);
  } else {
    for (size_t k = 0; k < count; ++k) sink.emit_byte(bytes[k]);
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
  engine::decode_table_build(decoder.table, decoder.model);
  engine::restore_window_preset(decoder.window);
  decoder.next_byte = engine::WINDOW_SIZE;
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
  SymbolModel& model = decoder.model;
  DecodeTableWatch watch{decoder.table, model};
  RestoreWindow& window = decoder.window;
  BitReader reader = decoder.reader;
  const uint32_t text_size = decoder.text_size;
  if (until > text_size) until = text_size;
  const uint8_t* const chunk_end = window.bytes + WINDOW_SIZE + RESTORE_CHUNK;
  uint8_t* start = window.bytes + decoder.next_byte;  // the first byte not handed over
  uint8_t* next = start;                              // where the next restored byte goes
  uint32_t restored_count = decoder.restored_count;   // bytes handed over, all before `start`

  while (restored_count < until && !decoder.stopped) {
    // Up to `until` or the end of the chunk, whichever comes first; where
    // the stated length ends in this chunk, a match may reach it, not pass.
    const uint32_t left = text_size - restored_count;
    const auto room = static_cast<size_t>(chunk_end - start);
    const bool text_ends_here = left <= room;
    const uint8_t* const text_end = start + (text_ends_here ? left : room);
    const uint8_t* const limit = start + std::min<size_t>(until - restored_count, room);
    bool overrun = false;  // a symbol took bits from beyond the end of the input
    while (next < limit) {
      // One refill covers the longest symbol code and the position after it.
      static_assert(SYMBOL_CODE_MAX_BITS + POSITION_CODE_MAX_BITS <= BIT_FILL);
      bit_refill(reader);
      uint16_t path[SYMBOL_CODE_MAX_BITS];
      unsigned code_length;
      const uint16_t symbol = read_symbol_in_hand(model, decoder.table, reader, path, code_length);
      // A match's position follows its length; for a literal the bits are
      // looked at and left.
      const unsigned match = symbol >> 8;  // 1 for a match, 0 for a literal
      const PositionCode position = peek_position(reader);
      drop_bits(reader, position.length & (0u - match));
      if (bits_overrun(reader)) {
        overrun = true;
        break;
      }
      size_t length = 1 + ((size_t{symbol} - MATCH_SYMBOL_OFFSET - 1) & (size_t{0} - match));
      if (length > static_cast<size_t>(text_end - next) && text_ends_here) {
        length = static_cast<size_t>(text_end - next);
        decoder.damaged = true;
      }
      restore_symbol(next, match, static_cast<uint8_t>(symbol), size_t{position.position} + 1,
                     length);
      next += length;
      model_update(model, symbol, path, code_length, watch);
      progress_update(progress, restored_count + static_cast<uint32_t>(next - start));
    }
    hand_over(sink, start, static_cast<size_t>(next - start));
    restored_count += static_cast<uint32_t>(next - start);
    if (overrun || sink.output->error) decoder.stopped = true;
    if (next >= chunk_end) next = restore_window_slide(window, next);
    start = next;
  }
  decoder.reader = reader;
  decoder.next_byte = static_cast<size_t>(next - window.bytes);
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
