// The five bytes in front of every bit stream: a type byte that says what
// kind of text was compressed (and so how an edition converts it when
// restoring), then the uncompressed length, most significant byte first.
// There is no magic number and no checksum; the type byte is the only
// identification a stream has.
#pragma once

#include <cstdint>

#include "engine/byte_stream.h"

namespace quarn::codec {

inline constexpr uint8_t STREAM_TYPE_HOST = 0x1E;       // host (EBCDIC) data, or binary
inline constexpr uint8_t STREAM_TYPE_PC = 0x1F;         // PC (ASCII) text
inline constexpr uint64_t MAX_TEXT_SIZE = 0xFFFFFFFFu;  // the most the length field holds
inline constexpr int HEADER_SIZE = 5;

inline bool is_stream_type(int byte) { return byte == STREAM_TYPE_HOST || byte == STREAM_TYPE_PC; }

void write_header(engine::ByteOutput& out, uint8_t stream_type, uint32_t text_size);

enum class HeaderStatus {
  ok,
  not_a_stream,  // empty, or the first byte is no type byte
  truncated,     // the input ends inside the length
  read_failed,
};

struct StreamHeader {
  uint8_t stream_type = 0;
  uint32_t text_size = 0;
};

// Reads and checks the type byte, then the length.
HeaderStatus read_header(engine::ByteInput& in, StreamHeader& header);

}  // namespace quarn::codec
