// The library's side of the public C API: what a context holds, and the
// runs that the buffer and streaming calls share. Internal to the library.
#pragma once

#include <cstdint>
#include <memory>
#include <new>

#include "codec/compress_level.h"
#include "codec/decoder.h"
#include "codec/encoder.h"
#include "codec/stream_header.h"
#include "engine/byte_stream.h"
#include "quarn/quarn.h"

namespace quarn::codec {

// Restores the stream that `in` stands in (behind its header) to `out`
// through one conversion's sink; `length` is the conversion's line or
// record length.
using RestoreFn = RestoreResult (*)(Decoder& decoder, engine::ByteInput& in,
                                   engine::ByteOutput& out, const StreamHeader& header,
                                   uint32_t length, Progress& progress);

RestoreResult restore_unchanged(Decoder& decoder, engine::ByteInput& in, engine::ByteOutput& out,
                               const StreamHeader& header, uint32_t length, Progress& progress);

// Compresses `text_size` bytes of `in` into a whole stream on `out`, and
// flushes it; the header goes out in a flush of its own.
quarn_status compress_run(quarn_context& context, uint8_t stream_type, uint32_t text_size,
                          engine::ByteInput& in, engine::ByteOutput& out);
// Restores the whole stream on `in` to `out` as the context's conversion
// says, and flushes it.
quarn_status restore_run(quarn_context& context, engine::ByteInput& in, engine::ByteOutput& out);

// encode_text at the context's level, its search on a thread of its own or
// not as `thread` says; the standard level reuses the context's encoder.
CompressResult encode_at_level(quarn_context& context, FeedThread thread, engine::ByteInput& in,
                               engine::ByteOutput& out, uint32_t text_size, Progress& progress);

// Restores the stream read through `read` and compresses the text again as
// it comes, comparing the two streams.
quarn_status verify_run(quarn_context& context, engine::ReadFn read, void* user);

// Runs `body` with the caller's context, or with a fresh default one for a
// null context; a failed allocation becomes QUARN_NO_MEMORY.
template <typename Body>
quarn_status with_context(quarn_context* context, Body body) noexcept;

}  // namespace quarn::codec

struct quarn_context {
  unsigned threads = 1;
  quarn::codec::CompressLevel level = quarn::codec::CompressLevel::standard;
  quarn_progress_fn progress = nullptr;
  void* progress_user = nullptr;
  uint32_t marks = 1;
  quarn::codec::RestoreFn restore = quarn::codec::restore_unchanged;
  uint32_t conversion_length = 0;  // line or record length of the conversion
  quarn_counts counts{};           // of the last call
  std::unique_ptr<quarn::codec::Encoder> encoder;  // made at the first compress
  std::unique_ptr<quarn::codec::Decoder> decoder;  // made at the first restore
};

namespace quarn::codec {

// The search's thread as the context's threads allow.
inline FeedThread search_thread(const quarn_context& context) {
  return context.threads >= 2 ? FeedThread::always : FeedThread::never;
}

template <typename Body>
quarn_status with_context(quarn_context* context, Body body) noexcept {
  try {
    if (context != nullptr) {
      context->counts = quarn_counts{};
      return body(*context);
    }
    quarn_context fresh;
    return body(fresh);
  } catch (const std::bad_alloc&) {
    return QUARN_NO_MEMORY;
  }
}

}  // namespace quarn::codec
