// The PC text conversion's sink. Host data (type 0x1E) is translated from EBCDIC
// to ASCII and, when a line length is given, broken into lines: a CR LF
// follows every line_length + 1 translated bytes. The count is of bytes
// alone, so translated CR or LF bytes in the data do not restart it. PC text
// (type 0x1F) is written as it is.
#pragma once

#include <cstdint>

#include "codec/ebcdic_to_ascii.h"
#include "codec/stream_header.h"
#include "engine/byte_stream.h"

namespace quarn::codec {

struct PcTextSink {
  engine::ByteOutput* output = nullptr;
  uint8_t stream_type = STREAM_TYPE_PC;
  uint32_t line_length = 0;  // 0: no line breaks
  // Bytes since the last inserted CR LF. As wide as line_length, so that
  // every line length can be reached.
  uint32_t column = 0;

  void emit_byte(uint8_t byte) {
    if (stream_type != STREAM_TYPE_HOST) {
      engine::put_byte(*output, byte);
      return;
    }
    engine::put_byte(*output, ebcdic_to_ascii[byte]);
    if (line_length == 0) return;
    if (column == line_length) {
      engine::put_byte(*output, 0x0D);
      engine::put_byte(*output, 0x0A);
      column = 0;
    } else {
      ++column;
    }
  }
};

}  // namespace quarn::codec
