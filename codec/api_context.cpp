// Contexts, their settings, statuses and headers: the parts of the public
// API that code nothing.
#include "codec/api_context.h"

#include <new>

namespace {

const char* const STATUS_TEXT[] = {
    "ok",
    "not a QUARN compressed stream",
    "truncated",
    "damaged",
    "read failed",
    "write failed",
    "too large: a stream holds at most 4294967295 bytes",
    "the input changed size",
    "the output buffer is too small",
    "invalid argument",
    "out of memory",
    "compressing the restored text again gives another stream",
};

}  // namespace

extern "C" {

const char* quarn_status_text(quarn_status status) {
  const auto index = static_cast<unsigned>(status);
  return index < sizeof STATUS_TEXT / sizeof *STATUS_TEXT ? STATUS_TEXT[index] : "unknown status";
}

const char* quarn_version(void) { return "1.0.2"; }

quarn_status quarn_read_header(const void* bytes, size_t size, quarn_header* header) {
  if ((bytes == nullptr && size != 0) || header == nullptr) return QUARN_INVALID_ARGUMENT;
  const auto* b = static_cast<const uint8_t*>(bytes);
  if (size == 0 || !quarn::codec::is_stream_type(b[0])) return QUARN_NOT_A_STREAM;
  if (size < QUARN_HEADER_SIZE) return QUARN_TRUNCATED;
  header->stream_type = b[0];
  header->text_size = static_cast<uint32_t>(b[1]) << 24 | static_cast<uint32_t>(b[2]) << 16 |
                      static_cast<uint32_t>(b[3]) << 8 | b[4];
  return QUARN_OK;
}

uint64_t quarn_compress_bound(uint64_t text_size) {
  if (text_size > QUARN_MAX_TEXT_SIZE) return 0;
  // No symbol code is longer than 21 bits, and a match (3 bytes or more)
  // takes at most 21 + 14 bits: 21 bits per byte at worst.
  return QUARN_HEADER_SIZE + (text_size * 21 + 7) / 8;
}

uint64_t quarn_restore_bound(uint64_t stream_size) {
  if (stream_size <= QUARN_HEADER_SIZE) return 0;
  // A literal takes at least one bit per byte; a match (3 to 15 bytes) at
  // least a one-bit length code and a nine-bit position.
  const uint64_t bits = (stream_size - QUARN_HEADER_SIZE) * 8;
  return bits / 10 * 15 + bits % 10;
}

quarn_context* quarn_context_new(void) { return new (std::nothrow) quarn_context; }

void quarn_context_free(quarn_context* context) { delete context; }

quarn_status quarn_set_threads(quarn_context* context, unsigned threads) {
  if (context == nullptr || threads < 1 || threads > 2) return QUARN_INVALID_ARGUMENT;
  context->threads = threads;
  return QUARN_OK;
}

quarn_status quarn_set_level(quarn_context* context, int level) {
  using quarn::codec::CompressLevel;
  if (context == nullptr) return QUARN_INVALID_ARGUMENT;
  switch (level) {
    case QUARN_LEVEL_DEFAULT:
      context->level = CompressLevel::standard;
      return QUARN_OK;
    case QUARN_LEVEL_FAST:
      context->level = CompressLevel::fast;
      return QUARN_OK;
    case QUARN_LEVEL_BEST:
      context->level = CompressLevel::best;
      return QUARN_OK;
    default:
      return QUARN_INVALID_ARGUMENT;
  }
}

quarn_status quarn_set_progress(quarn_context* context, quarn_progress_fn progress, void* user,
                                uint32_t marks) {
  if (context == nullptr || marks == 0) return QUARN_INVALID_ARGUMENT;
  context->progress = progress;
  context->progress_user = user;
  context->marks = marks;
  return QUARN_OK;
}

quarn_status quarn_get_counts(const quarn_context* context, quarn_counts* counts) {
  if (context == nullptr || counts == nullptr) return QUARN_INVALID_ARGUMENT;
  *counts = context->counts;
  return QUARN_OK;
}

}  // extern "C"
