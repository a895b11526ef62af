// The compressing driver: writes the header, then slides a 4096-byte window
// over the input, keeping 15 bytes of look-ahead, and at each step sends
// either the longest earlier match of the look-ahead (3 to 15 bytes: length
// symbol, then position) or one literal byte. Every byte taken in costs one
// deletion and one insertion in the match finder, which the match feed makes
// ahead of the coder (on a thread of its own where that pays).
#pragma once

#include <cstdint>

#include "codec/match_feed.h"
#include "codec/progress.h"
#include "engine/bit_io.h"
#include "engine/byte_stream.h"
#include "engine/symbol_model.h"

namespace quarn::codec {

// What one compression keeps from step to step, made once per run; the
// match feed (about 200 KiB, with its thread) lives for one encode_text.
struct Encoder {
  engine::SymbolModel model;
  engine::BitWriter writer;
  FeedThread feed_thread = FeedThread::never;
};

enum class CompressStatus {
  ok,
  write_failed,
  read_failed,   // the input failed while it was read
  size_changed,  // the input did not hold the measured number of bytes
};

struct CompressResult {
  CompressStatus status = CompressStatus::ok;
  uint64_t bytes_read = 0;  // input bytes coded
  uint32_t code_size = 0;   // bit-stream bytes written, header excluded
};

// Writes the bit stream for `in`, whose measured length is `text_size`, to
// `out`, where the header has gone before. Reads at most one byte more than
// `text_size` (to tell an input that holds more); codes at most `text_size`.
// The output is not flushed.
CompressResult encode_text(Encoder& encoder, engine::ByteInput& in, engine::ByteOutput& out,
                           uint32_t text_size, Progress& progress);

// The whole stream: header of type `stream_type`, then encode_text.
CompressResult compress_file(Encoder& encoder, engine::ByteInput& in, engine::ByteOutput& out,
                             uint8_t stream_type, uint32_t text_size, Progress& progress);

}  // namespace quarn::codec
