/*
 * Writes the five-byte stream header and reads it back: the type byte, then the length with its
 * most significant byte first, so a length of 300 goes out as 00 00 01 2C.
 */
#include "codec/stream_header.h"

namespace quarn::codec {

void write_header(engine::ByteOutput& out, uint8_t stream_type, uint32_t text_size) {
  engine::put_byte(out, stream_type);
  for (int shift = 24; shift >= 0; shift -= 8) {
    engine::put_byte(out, static_cast<uint8_t>(text_size >> shift));
  }
}

HeaderStatus read_header(engine::ByteInput& in, StreamHeader& header) {
  const int type = engine::get_byte(in);
  if (in.error) return HeaderStatus::read_failed;
  if (!is_stream_type(type)) return HeaderStatus::not_a_stream;
  header.stream_type = static_cast<uint8_t>(type);
  uint32_t text_size = 0;
  for (int i = 0; i < 4; ++i) {
    const int byte = engine::get_byte(in);
    // A length that stops short counts as truncation, unless the input's error flag shows that a
    // read failed.
    if (byte < 0) return in.error ? HeaderStatus::read_failed : HeaderStatus::truncated;
    text_size = (text_size << 8) | static_cast<uint32_t>(byte);
  }
  header.text_size = text_size;
  return HeaderStatus::ok;
}

}  // namespace quarn::codec
