// The host conversion's sink. PC text (type 0x1F) becomes fixed-length EBCDIC
// records: printable bytes are translated, control bytes (CR, LF, tab, the
// DOS end-of-file mark...) are dropped, and a CR directly followed by LF ends
// the record, which is padded with EBCDIC blanks to record_length. A line
// longer than the record is written whole and not padded. Host data (type
// 0x1E) is written as it is.
#pragma once

#include <cstdint>

#include "codec/ascii_to_ebcdic.h"
#include "codec/stream_header.h"
#include "engine/byte_stream.h"

namespace quarn::codec {

inline constexpr uint8_t EBCDIC_BLANK = 0x40;

struct RecordSink {
  engine::ByteOutput* output = nullptr;
  uint8_t stream_type = STREAM_TYPE_PC;
  uint32_t record_length = 0;  // 0: no padding, no counting
  // Bytes written for the current record. 32 bits wide, so that neither a
  // long line nor a long record can wrap it.
  uint32_t column = 0;
  uint16_t previous_char = 0x100;  // the byte before, or 0x100 before the first
  uint64_t lone_line_feeds = 0;    // line feeds with no CR before them: they end no record

  void emit_byte(uint8_t byte) {
    if (stream_type == STREAM_TYPE_PC) {
      // Unix text ends its lines with LF alone: every line then runs into
      // one record. Counted, so that the user can be told.
      if (byte == 0x0A && previous_char != 0x0D && record_length != 0) ++lone_line_feeds;
      if (previous_char == 0x0D && byte == 0x0A && column != 0) {
        for (; column < record_length && !output->error; ++column) {
          engine::put_byte(*output, EBCDIC_BLANK);
        }
        column = 0;
      }
      if (byte > 0x1F) {
        engine::put_byte(*output, ascii_to_ebcdic[byte]);
        if (record_length != 0) ++column;
      }
    } else {
      engine::put_byte(*output, byte);
    }
    previous_char = byte;
  }
};

// PC text need not end in a line end; this one closes (pads) the last
// record of a stream restored in full. A cut stream stays visibly cut.
inline void records_finish(RecordSink& sink, uint32_t text_size) {
  if (sink.stream_type == STREAM_TYPE_PC && text_size != 0) {
    sink.emit_byte(0x0D);
    sink.emit_byte(0x0A);
  }
}

}  // namespace quarn::codec
