// Compressing and restoring over memory for the codec tests, hand-made
// streams, and the complete streams whose every byte is known.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "codec/compress_level.h"
#include "codec/decoder.h"
#include "codec/encoder.h"
#include "codec/fast_encoder.h"
#include "codec/optimal_encoder.h"
#include "codec/progress.h"
#include "codec/stream_header.h"
#include "engine/position_code.h"
#include "engine/symbol_model.h"
#include "codec/byte_sink.h"
#include "test_support.h"

namespace quarn::test {

// Pairs the bytes written to memory with the result the compressing call reported, so a test can
// check both.
struct Compressed {
  std::vector<uint8_t> stream;
  codec::CompressResult result;
};

// Compresses text from memory into c.stream with the standard Encoder. text_size is passed apart
// from the span, so a test can state a length other than text.size(). limit caps what the memory
// output accepts, which lets a test provoke a failed write.
inline Compressed compress(std::span<const uint8_t> text, uint8_t stream_type, uint32_t text_size,
                           codec::Progress& progress, size_t limit = SIZE_MAX,
                           codec::FeedThread thread = codec::FeedThread::never) {
  Compressed c;
  const auto encoder = std::make_unique<codec::Encoder>();
  encoder->feed_thread = thread;
  engine::ByteInput in;
  engine::input_from_memory(in, text);
  engine::ByteOutput out;
  engine::output_to_memory(out, c.stream, limit);
  c.result = codec::compress_file(*encoder, in, out, stream_type, text_size, progress);
  // Flushing after compress_file makes any bytes still pending in the output reach c.stream before
  // it is returned.
  engine::output_flush(out);
  return c;
}

// Convenience overload with no progress reports, no byte limit and the search run in turn with the
// coder; the stated size is the span's own.
inline Compressed compress(std::span<const uint8_t> text,
                           uint8_t stream_type = codec::STREAM_TYPE_PC) {
  codec::Progress none;
  return compress(text, stream_type, static_cast<uint32_t>(text.size()), none);
}

// Compressing at a level, the search in turn with the coder or on a thread
// of its own.
inline Compressed compress_at(codec::CompressLevel level, std::span<const uint8_t> text,
                              uint8_t stream_type, uint32_t text_size, codec::Progress& progress,
                              size_t limit = SIZE_MAX,
                              codec::FeedThread thread = codec::FeedThread::never) {
  // The standard level goes through compress_file. compress_file must write the header itself,
  // since restore reads one from its output.
  if (level == codec::CompressLevel::standard) {
    return compress(text, stream_type, text_size, progress, limit, thread);
  }
  Compressed c;
  engine::ByteInput in;
  engine::input_from_memory(in, text);
  engine::ByteOutput out;
  engine::output_to_memory(out, c.stream, limit);
  // The other levels write the header here first, then call encode_text for the body, so the
  // stream has the same layout at every level.
  codec::write_header(out, stream_type, text_size);
  if (level == codec::CompressLevel::fast) {
    const auto encoder = std::make_unique<codec::FastEncoder>();
    encoder->feed_thread = thread;
    c.result = codec::encode_text(*encoder, in, out, text_size, progress);
  } else {
    const auto encoder = std::make_unique<codec::OptimalEncoder>();
    encoder->feed_thread = thread;
    c.result = codec::encode_text(*encoder, in, out, text_size, progress);
  }
  engine::output_flush(out);
  return c;
}

inline Compressed compress_at(codec::CompressLevel level, std::span<const uint8_t> text,
                              codec::FeedThread thread = codec::FeedThread::never) {
  codec::Progress none;
  return compress_at(level, text, codec::STREAM_TYPE_PC, static_cast<uint32_t>(text.size()), none,
                     SIZE_MAX, thread);
}

inline const char* level_name(codec::CompressLevel level) {
  switch (level) {
    case codec::CompressLevel::standard: return "standard";
    case codec::CompressLevel::fast: return "fast";
    case codec::CompressLevel::best: return "best";
  }
  // Reached only by a value outside the three listed enumerators, which a variable of the enum
  // type can still hold.
  return "";
}

// header starts as ok. When read_header refuses the stream, bytes stays empty and result keeps its
// default.
struct Restored {
  codec::HeaderStatus header = codec::HeaderStatus::ok;
  std::vector<uint8_t> bytes;
  codec::RestoreResult result;
};

inline Restored restore(std::span<const uint8_t> stream, codec::Progress& progress,
                        size_t limit = SIZE_MAX) {
  Restored r;
  engine::ByteInput in;
  engine::input_from_memory(in, stream);
  codec::StreamHeader header;
  r.header = codec::read_header(in, header);
  // Returns before any output is set up, so a bad header restores nothing.
  if (r.header != codec::HeaderStatus::ok) return r;
  engine::ByteOutput out;
  engine::output_to_memory(out, r.bytes, limit);
  // The decoder writes through a PlainSink over out. header.text_size is the amount expand_file is
  // told to restore.
  codec::PlainSink sink{&out};
  const auto decoder = std::make_unique<codec::Decoder>();
  r.result = codec::expand_file(*decoder, in, sink, header.text_size, progress);
  engine::output_flush(out);
  return r;
}

inline Restored restore(std::span<const uint8_t> stream) {
  codec::Progress none;
  return restore(stream, none);
}

// Progress that counts its reports after the start, as the programs count
// their blocks: `marks` is 39 for compressing and 40 for restoring there.
struct BlockCounter {
  // Counts only reports whose done is nonzero, so the report made at the start is not a block.
  int blocks = 0;
  codec::Progress progress;
  explicit BlockCounter(uint32_t marks) {
    // A lambda without captures converts to a plain function pointer. It finds its counter through
    // progress.user, cast back to BlockCounter*.
    progress.report = [](void* self, uint64_t done, uint64_t) {
      if (done != 0) ++static_cast<BlockCounter*>(self)->blocks;
    };
    progress.user = this;
    progress.marks = marks;
  }
  // Copying is deleted because progress.user holds this; a copy's reports would still count into
  // the original.
  BlockCounter(const BlockCounter&) = delete;
  BlockCounter& operator=(const BlockCounter&) = delete;
};

// Writes just the header through a memory output; StreamBuilder::finish puts it in front of the
// coded bits.
inline std::vector<uint8_t> header_bytes(uint8_t stream_type, uint32_t text_size) {
  std::vector<uint8_t> bytes;
  engine::ByteOutput out;
  engine::output_to_memory(out, bytes);
  codec::write_header(out, stream_type, text_size);
  engine::output_flush(out);
  return bytes;
}

// Writes any sequence of literals and matches, whether an encoder would
// send it or not.
struct StreamBuilder {
  // The model adapts with each symbol encoded. Literal and match calls must therefore come in the
  // order the stream should hold them, just as a decoder replays them.
  std::unique_ptr<engine::SymbolModel> model = std::make_unique<engine::SymbolModel>();
  BitSink sink;

  StreamBuilder() { engine::model_init(*model); }

  StreamBuilder& literal(uint8_t byte) {
    engine::encode_symbol(*model, sink.writer, byte);
    return *this;
  }
  // A match shares the symbol alphabet with literals as length + MATCH_SYMBOL_OFFSET. Its position
  // follows, written by encode_position outside the model. In fifteen_spaces, symbol 268 alone
  // covers all 15 bytes.
  StreamBuilder& match(uint16_t length, uint16_t position) {
    engine::encode_symbol(*model, sink.writer,
                          static_cast<uint16_t>(length + engine::MATCH_SYMBOL_OFFSET));
    engine::encode_position(sink.writer, position);
    return *this;
  }
  // text_size is stated freely, so a test can claim fewer bytes than the symbols cover, as the
  // match past the stated length does.
  std::vector<uint8_t> finish(uint32_t text_size) {
    std::vector<uint8_t> stream = header_bytes(codec::STREAM_TYPE_PC, text_size);
    // The bit sink pads its last byte with zeros, so the stream ends on a byte boundary.
    const std::vector<uint8_t>& bits = sink.finish();
    stream.insert(stream.end(), bits.begin(), bits.end());
    return stream;
  }
};

// What a stream says, symbol by symbol: a literal byte, or a match as
// {length symbol, position}. Read until the stated length is covered.
inline std::vector<std::pair<uint16_t, uint16_t>> symbols_of(std::span<const uint8_t> stream) {
  std::vector<std::pair<uint16_t, uint16_t>> symbols;
  engine::ByteInput in;
  engine::input_from_memory(in, stream);
  codec::StreamHeader header;
  if (codec::read_header(in, header) != codec::HeaderStatus::ok) return symbols;
  // Bits are read from the same input straight after the five header bytes.
  engine::BitReader reader{&in};
  const auto model = std::make_unique<engine::SymbolModel>();
  engine::model_init(*model);
  // Past the end of the input the reader yields zero bits, and each symbol covers at least one
  // byte, so the loop ends even on a cut stream. On a cut stream its tail holds symbols decoded
  // from those zeros.
  for (uint32_t covered = 0; covered < header.text_size;) {
    const uint16_t symbol = engine::decode_symbol(*model, reader);
    // Literals are recorded with position 0; any symbol from 256 up is a match, whose position
    // bits come right after it.
    if (symbol < 256) {
      symbols.emplace_back(symbol, 0);
      covered += 1;
    } else {
      symbols.emplace_back(symbol, engine::decode_position(reader));
      covered += symbol - engine::MATCH_SYMBOL_OFFSET;
    }
  }
  return symbols;
}

struct KnownStream {
  const char* name;
  std::string text;
  std::vector<uint8_t> stream;  // as the PC text edition writes it (type 0x1F)
};

inline void PrintTo(const KnownStream& c, std::ostream* os) { *os << c.name; }

// Each stream opens with five header bytes: the type 0x1F, then the text length in four bytes,
// most significant first. For example, 23 becomes 00 00 00 17 in the abracadabra pair.
inline std::vector<KnownStream> known_streams() {
  return {
      {"A", "A", {0x1F, 0x00, 0x00, 0x00, 0x01, 0x27}},
      {"AB", "AB", {0x1F, 0x00, 0x00, 0x00, 0x02, 0x27, 0x28}},
      // Symbol 268 (11110010), then position 14 (000 001110), then padding.
      {"fifteen_spaces", std::string(15, ' '), {0x1F, 0x00, 0x00, 0x00, 0x0F, 0xF2, 0x07, 0x00}},
      {"ABABABABABAB",
       "ABABABABABAB",
       {0x1F, 0x00, 0x00, 0x00, 0x0C, 0x27, 0x28, 0xED, 0x00, 0x80}},
      {"abracadabra_twice",
       "abracadabra abracadabra",
       {0x1F, 0x00, 0x00, 0x00, 0x17, 0x47, 0x48, 0x58, 0xF2, 0x49, 0xEE, 0x95, 0xCE, 0x06, 0x49,
        0x05, 0x80}},
  };
}

// Lets gtest name each known-stream test after its case.
inline std::string known_stream_name(const testing::TestParamInfo<KnownStream>& info) {
  return info.param.name;
}

}  // namespace quarn::test
