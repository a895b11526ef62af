// Compressing through the public API: a buffer into a buffer, or a stream
// of known length from a read callback to a write callback. Both run the
// one encoder, so their streams are the programs' streams.
#include <memory>
#include <span>

#include "codec/api_context.h"

namespace quarn::codec {

namespace {

Progress progress_of(const quarn_context& context) {
  Progress progress;
  progress.report = context.progress;
  progress.user = context.progress_user;
  progress.marks = context.marks;
  return progress;
}

quarn_status write_failure(const engine::ByteOutput& out) {
  return out.overflow && out.fixed != nullptr ? QUARN_OUTPUT_TOO_SMALL : QUARN_WRITE_FAILED;
}

}  // namespace

CompressResult encode_at_level(quarn_context& context, FeedThread thread, engine::ByteInput& in,
                               engine::ByteOutput& out, uint32_t text_size, Progress& progress) {
  if (context.level != CompressLevel::standard) {
    return encode_text(context.level, thread, in, out, text_size, progress);
  }
  if (!context.encoder) context.encoder = std::make_unique<Encoder>();
  context.encoder->feed_thread = thread;
  return encode_text(*context.encoder, in, out, text_size, progress);
}

quarn_status compress_run(quarn_context& context, uint8_t stream_type, uint32_t text_size,
                          engine::ByteInput& in, engine::ByteOutput& out) {
  write_header(out, stream_type, text_size);
  // On its own, so that an output that cannot be written fails before the
  // job is reported as started.
  if (!engine::output_flush(out)) return write_failure(out);
  Progress progress = progress_of(context);
  const CompressResult result =
      encode_at_level(context, search_thread(context), in, out, text_size, progress);
  const bool flushed = engine::output_flush(out);
  context.counts.text_size = result.bytes_read;
  context.counts.stream_size = engine::output_count(out);
  context.counts.output_size = context.counts.stream_size;
  if (!flushed || result.status == CompressStatus::write_failed) return write_failure(out);
  switch (result.status) {
    case CompressStatus::read_failed:
      return QUARN_READ_FAILED;
    case CompressStatus::size_changed:
      return QUARN_SIZE_CHANGED;
    default:
      return QUARN_OK;
  }
}

}  // namespace quarn::codec

using namespace quarn;

extern "C" {

quarn_status quarn_compress_buffer(quarn_context* context, uint8_t stream_type, const void* text,
                                   size_t size, void* out, size_t capacity, size_t* written) {
  if (written != nullptr) *written = 0;
  if ((text == nullptr && size != 0) || (out == nullptr && capacity != 0) || written == nullptr ||
      !codec::is_stream_type(stream_type)) {
    return QUARN_INVALID_ARGUMENT;
  }
  if (size > QUARN_MAX_TEXT_SIZE) return QUARN_TOO_LARGE;
  return codec::with_context(context, [&](quarn_context& c) {
    engine::ByteInput in;
    engine::input_from_memory(in, std::span(static_cast<const uint8_t*>(text), size));
    engine::ByteOutput output;
    engine::output_to_buffer(output, static_cast<uint8_t*>(out), capacity);
    const quarn_status status =
        codec::compress_run(c, stream_type, static_cast<uint32_t>(size), in, output);
    *written = static_cast<size_t>(engine::output_count(output));
    return status;
  });
}

quarn_status quarn_compress_stream(quarn_context* context, uint8_t stream_type,
                                   uint64_t text_size, quarn_read_fn read, void* read_user,
                                   quarn_write_fn write, void* write_user) {
  if (read == nullptr || write == nullptr || !codec::is_stream_type(stream_type)) {
    return QUARN_INVALID_ARGUMENT;
  }
  if (text_size > QUARN_MAX_TEXT_SIZE) return QUARN_TOO_LARGE;
  return codec::with_context(context, [&](quarn_context& c) {
    engine::ByteInput in;
    engine::input_from_callback(in, read, read_user);
    // One byte past the stated length tells an input that holds more; no
    // more is ever read.
    in.limit = text_size + 1;
    engine::ByteOutput out;
    engine::output_to_callback(out, write, write_user);
    return codec::compress_run(c, stream_type, static_cast<uint32_t>(text_size), in, out);
  });
}

}  // extern "C"
