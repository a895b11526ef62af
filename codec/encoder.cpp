#include "codec/encoder.h"

#include "codec/stream_header.h"
#include "engine/position_code.h"
#include "engine/window.h"

namespace quarn::codec {

using namespace quarn::engine;

namespace {

inline uint16_t next_position(uint16_t position) {
  return static_cast<uint16_t>((position + 1) & WINDOW_MASK);
}

}  // namespace

CompressResult compress_file(Encoder& encoder, ByteInput& in, ByteOutput& out, uint8_t stream_type,
                             uint32_t text_size, Progress& progress) {
  write_header(out, stream_type, text_size);
  return encode_text(encoder, in, out, text_size, progress);
}

CompressResult encode_text(Encoder& encoder, ByteInput& in, ByteOutput& out, uint32_t text_size,
                           Progress& progress) {
  CompressResult result;
  if (text_size == 0) {
    // The stream says "empty"; make sure the input agrees.
    if (get_byte(in) >= 0) result.status = CompressStatus::size_changed;
    if (in.error) result.status = CompressStatus::read_failed;
    if (out.error) result.status = CompressStatus::write_failed;
    return result;
  }
  progress_start(progress, text_size, COMPRESS_PROGRESS_DIVISOR);

  MatchFinder& f = encoder.finder;
  BitWriter& writer = encoder.writer;
  writer = BitWriter{&out};
  model_init(encoder.model);
  dict_init(f);
  window_preset(f.window);

  int16_t lookahead_length = 0;
  while (lookahead_length < MAX_MATCH) {
    const int byte = get_byte(in);
    if (byte < 0) break;
    f.window[static_cast<size_t>(WINDOW_START + lookahead_length)] = static_cast<uint8_t>(byte);
    ++lookahead_length;
  }
  uint64_t bytes_read = static_cast<uint64_t>(lookahead_length);
  if (lookahead_length == 0) {
    // Emptied since it was measured: there is nothing to code.
    result.status = in.error ? CompressStatus::read_failed : CompressStatus::size_changed;
    return result;
  }

  uint16_t current_position = WINDOW_START;
  uint16_t replace_position = 0;
  // The strings before the start are all spaces; inserting them lets a text
  // that begins with spaces start with a match.
  for (uint16_t k = 1; k <= MAX_MATCH; ++k) dict_insert(f, static_cast<uint16_t>(WINDOW_START - k));
  dict_insert(f, current_position);

  do {
    if (f.match_length > static_cast<uint16_t>(lookahead_length)) {
      f.match_length = static_cast<uint16_t>(lookahead_length);
    }
    if (f.match_length <= MATCH_THRESHOLD) {
      f.match_length = 1;
      encode_symbol(encoder.model, writer, f.window[current_position]);
    } else {
      encode_symbol(encoder.model, writer,
                    static_cast<uint16_t>(f.match_length + MATCH_SYMBOL_OFFSET));
      encode_position(writer, f.match_position);
    }
    const uint16_t step_length = f.match_length;
    uint16_t i = 0;
    for (; i < step_length; ++i) {
      const int byte = get_byte(in);
      if (byte < 0) break;
      dict_delete(f, replace_position);
      f.window[replace_position] = static_cast<uint8_t>(byte);
      if (replace_position < MAX_MATCH - 1) {
        f.window[replace_position + WINDOW_SIZE] = static_cast<uint8_t>(byte);
      }
      replace_position = next_position(replace_position);
      current_position = next_position(current_position);
      dict_insert(f, current_position);
    }
    bytes_read += i;
    progress_update(progress, static_cast<uint32_t>(bytes_read));
    for (; i < step_length; ++i) {
      dict_delete(f, replace_position);
      replace_position = next_position(replace_position);
      current_position = next_position(current_position);
      if (--lookahead_length != 0) dict_insert(f, current_position);
    }
    if (out.error) break;
  } while (lookahead_length > 0);

  flush_bits(writer);
  result.bytes_read = bytes_read;
  result.code_size = writer.code_size;
  if (out.error) {
    result.status = CompressStatus::write_failed;
  } else if (in.error) {
    result.status = CompressStatus::read_failed;
  } else if (bytes_read != text_size) {
    result.status = CompressStatus::size_changed;
  }
  return result;
}

}  // namespace quarn::codec
