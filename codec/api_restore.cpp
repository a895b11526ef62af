// Restoring through the public API, and the default conversion (none).
// Which conversion runs is a function the context holds: each conversion
// lives in a file of its own, so a program that sets one links only its
// code and tables.
#include <memory>
#include <span>

#include "codec/api_context.h"
#include "codec/byte_sink.h"

namespace quarn::codec {

// The default conversion: the length is ignored, and the restored bytes reach the output as they
// are, through a PlainSink.
RestoreResult restore_unchanged(Decoder& decoder, engine::ByteInput& in, engine::ByteOutput& out,
                               const StreamHeader& header, uint32_t /*length*/,
                               Progress& progress) {
  PlainSink sink{&out};
  return expand_file(decoder, in, sink, header.text_size, progress);
}

// A stream that fails its header gets no decoder. One decoder is made per context and reused by
// later restores and verifies on it.
quarn_status restore_run(quarn_context& context, engine::ByteInput& in, engine::ByteOutput& out) {
  StreamHeader header;
  switch (read_header(in, header)) {
    case HeaderStatus::ok:
      break;
    case HeaderStatus::not_a_stream:
      return QUARN_NOT_A_STREAM;
    case HeaderStatus::truncated:
      // Only a truncated header reports a stream size: the bytes taken before the input ran out.
      // The other header failures leave the counts at zero.
      context.counts.stream_size = engine::input_taken(in);
      return QUARN_TRUNCATED;
    case HeaderStatus::read_failed:
      return QUARN_READ_FAILED;
  }
  if (!context.decoder) context.decoder = std::make_unique<Decoder>();
  Progress progress;
  progress.report = context.progress;
  progress.user = context.progress_user;
  progress.marks = context.marks;
  const RestoreResult result =
      context.restore(*context.decoder, in, out, header, context.conversion_length, progress);
  // The flush runs even after a failed expansion, so the bytes restored so far reach the output
  // before the counts are read.
  const bool flushed = engine::output_flush(out);
  context.counts.text_size = result.restored_count;
  // Counted from what the decoder used, not from what the input delivered.
  context.counts.stream_size = HEADER_SIZE + result.code_used;
  context.counts.output_size = engine::output_count(out);
  context.counts.lone_line_feeds = result.lone_line_feeds;
  if (!flushed || result.status == RestoreStatus::write_failed) {
    // A full fixed buffer reads as too small. A callback output that fails, or a buffer that
    // failed otherwise, reads as a write failure. Either outranks the stream's own status.
    return out.overflow && out.fixed != nullptr ? QUARN_OUTPUT_TOO_SMALL : QUARN_WRITE_FAILED;
  }
  switch (result.status) {
    case RestoreStatus::truncated:
      return QUARN_TRUNCATED;
    case RestoreStatus::read_failed:
      return QUARN_READ_FAILED;
    case RestoreStatus::damaged:
      return QUARN_DAMAGED;
    default:
      return QUARN_OK;
  }
}

}  // namespace quarn::codec

using namespace quarn;

extern "C" {

quarn_status quarn_convert_none(quarn_context* context) {
  if (context == nullptr) return QUARN_INVALID_ARGUMENT;
  context->restore = codec::restore_unchanged;
  context->conversion_length = 0;
  return QUARN_OK;
}

quarn_status quarn_restore_buffer(quarn_context* context, const void* stream, size_t size,
                                  void* out, size_t capacity, size_t* written) {
  // Zeroed first, so a caller that passed a pointer sees 0 even when the arguments are rejected.
  if (written != nullptr) *written = 0;
  if ((stream == nullptr && size != 0) || (out == nullptr && capacity != 0) ||
      written == nullptr) {
    return QUARN_INVALID_ARGUMENT;
  }
  return codec::with_context(context, [&](quarn_context& c) {
    engine::ByteInput in;
    engine::input_from_memory(in, std::span(static_cast<const uint8_t*>(stream), size));
    engine::ByteOutput output;
    engine::output_to_buffer(output, static_cast<uint8_t*>(out), capacity);
    // The count is passed back on every status, including a failure partway.
    const quarn_status status = codec::restore_run(c, in, output);
    *written = static_cast<size_t>(engine::output_count(output));
    return status;
  });
}

quarn_status quarn_restore_stream(quarn_context* context, quarn_read_fn read, void* read_user,
                                  quarn_write_fn write, void* write_user) {
  // No size limit is checked here: the text size comes from the stream's header.
  if (read == nullptr || write == nullptr) return QUARN_INVALID_ARGUMENT;
  return codec::with_context(context, [&](quarn_context& c) {
    engine::ByteInput in;
    engine::input_from_callback(in, read, read_user);
    engine::ByteOutput out;
    engine::output_to_callback(out, write, write_user);
    return codec::restore_run(c, in, out);
  });
}

}  // extern "C"
