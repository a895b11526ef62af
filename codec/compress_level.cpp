/*
 * Picks the encoder type for a compression level and runs that type's encode_text on an encoder
 * made for this one call. The encoder's feed_thread is set before any encoding, so each level's
 * search follows the caller's threading choice. compress_file writes the header to `out` first,
 * then the bit stream after it.
 */
#include "codec/compress_level.h"

#include <memory>

#include "codec/fast_encoder.h"
#include "codec/optimal_encoder.h"
#include "codec/stream_header.h"

namespace quarn::codec {

using namespace quarn::engine;

namespace {

template <typename LevelEncoder>
CompressResult encode_with(FeedThread thread, ByteInput& in, ByteOutput& out, uint32_t text_size,
                           Progress& progress) {
  // Each run gets a fresh encoder, built on the heap because the fast encoder alone holds four
  // step blocks of over 8192 steps each.
  const auto encoder = std::make_unique<LevelEncoder>();
  encoder->feed_thread = thread;
  return encode_text(*encoder, in, out, text_size, progress);
}

}  // namespace

CompressResult encode_text(CompressLevel level, FeedThread thread, ByteInput& in, ByteOutput& out,
                           uint32_t text_size, Progress& progress) {
  switch (level) {
    case CompressLevel::fast:
      return encode_with<FastEncoder>(thread, in, out, text_size, progress);
    case CompressLevel::best:
      return encode_with<OptimalEncoder>(thread, in, out, text_size, progress);
    case CompressLevel::standard:
      break;
  }
  // The standard encoder is reached both by its own case and by any level value outside the three
  // named ones.
  return encode_with<Encoder>(thread, in, out, text_size, progress);
}

CompressResult compress_file(CompressLevel level, FeedThread thread, ByteInput& in,
                             ByteOutput& out, uint8_t stream_type, uint32_t text_size,
                             Progress& progress) {
  write_header(out, stream_type, text_size);
  return encode_text(level, thread, in, out, text_size, progress);
}

}  // namespace quarn::codec
