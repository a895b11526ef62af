#include "codec/encoder.h"

#include <algorithm>
#include <memory>

#include "codec/stream_header.h"
#include "engine/position_code.h"
#include "engine/window.h"

namespace quarn::codec {

using namespace quarn::engine;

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
  progress_start(progress, text_size);

  BitWriter& writer = encoder.writer;
  writer = BitWriter{&out};
  model_init(encoder.model);
  const auto feed_memory = std::make_unique<MatchFeed>(in, text_size, encoder.feed_thread);
  MatchFeed& feed = *feed_memory;

  // Position j is the j-th input byte, at the head of the look-ahead when a
  // step starts there; its block holds the byte and what its insertion found.
  uint64_t k = 0;
  FeedBlock block = feed_take(feed, k);
  if (feed.input_length == 0) {
    // Emptied since it was measured: there is nothing to code.
    result.status = in.error ? CompressStatus::read_failed : CompressStatus::size_changed;
    return result;
  }
  auto lookahead_length = static_cast<uint16_t>(std::min<uint64_t>(MAX_MATCH, feed.input_length));
  uint64_t bytes_read = lookahead_length;
  uint64_t j = 0;
  do {
    if (j >= (k + 1) * FEED_BLOCK) block = feed_take(feed, ++k);
    const auto at = static_cast<uint32_t>(j % FEED_BLOCK);
    const uint16_t found = feed_found(block, at);
    auto match_length = static_cast<uint16_t>(std::min<uint16_t>(found >> 12, lookahead_length));
    if (match_length <= MATCH_THRESHOLD) {
      match_length = 1;
      encode_symbol(encoder.model, writer, block.text[at]);
    } else {
      encode_symbol(encoder.model, writer,
                    static_cast<uint16_t>(match_length + MATCH_SYMBOL_OFFSET));
      encode_position(writer, static_cast<uint16_t>(found & WINDOW_MASK));
    }
    // The step takes in as many bytes as it moves on, while there are any;
    // past the end the look-ahead shrinks instead. While the input's end is
    // unread, the block after this one is full: more than a step can reach.
    const uint64_t left = feed.input_length - bytes_read;
    const auto taken = static_cast<uint16_t>(std::min<uint64_t>(match_length, left));
    bytes_read += taken;
    progress_update(progress, static_cast<uint32_t>(bytes_read));
    lookahead_length = static_cast<uint16_t>(lookahead_length - (match_length - taken));
    j += match_length;
    if (out.error) break;
  } while (lookahead_length > 0);
  // Anything past the stated length means the input changed under us.
  const bool more = !out.error && get_byte(in) >= 0;

  flush_bits(writer);
  result.bytes_read = bytes_read;
  result.code_size = writer.code_size;
  if (out.error) {
    result.status = CompressStatus::write_failed;
  } else if (in.error) {
    result.status = CompressStatus::read_failed;
  } else if (bytes_read != text_size || more) {
    result.status = CompressStatus::size_changed;
  }
  return result;
}

}  // namespace quarn::codec
