// Checking a stream that carries no checksum. The standard encoder is
// deterministic and exact, so a stream it wrote is exactly what it writes
// again for the text the stream restores to. A check therefore restores the
// stream and compresses the restored text as it comes, comparing the new
// stream with the stored one byte for byte (the last byte's zero padding
// included), in one pass and constant memory.
//
// The text goes from the decoder to the encoder through the encoder's own
// read callback: each read restores as much as the encoder's buffer holds.
// The stored bytes are read once, through a window that both the decoder
// (ahead) and the comparison (behind) take them from; what both have passed
// is dropped. Once the streams differ, the encoder stops and the rest of the
// stream is only decoded, so that a cut or an overlong match still shows as
// such.
#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "codec/api_context.h"
#include "codec/byte_sink.h"

namespace quarn::codec {

namespace {

struct StoredStream {
  engine::ReadFn read;
  void* user;
  std::vector<uint8_t> bytes;  // read from the source and not yet passed by both readers
  size_t decoder_at = 0;       // next byte for the decoder, in `bytes`
  size_t compare_at = 0;       // next byte to compare, in `bytes`
  uint64_t dropped = 0;        // bytes dropped from the front of `bytes`
  bool ended = false;
  bool failed = false;
};

// Reads more of the stored stream; false at its end or on failure.
bool read_more(StoredStream& s, size_t wanted) {
  if (s.ended) return false;
  const size_t passed = std::min(s.decoder_at, s.compare_at);
  if (passed >= engine::STREAM_BUFFER_SIZE) {
    s.bytes.erase(s.bytes.begin(), s.bytes.begin() + static_cast<ptrdiff_t>(passed));
    s.decoder_at -= passed;
    s.compare_at -= passed;
    s.dropped += passed;
  }
  const size_t old_size = s.bytes.size();
  s.bytes.resize(old_size + wanted);
  const ptrdiff_t got = s.read(s.user, s.bytes.data() + old_size, wanted);
  s.bytes.resize(old_size + static_cast<size_t>(std::max<ptrdiff_t>(got, 0)));
  if (got <= 0) {
    s.ended = true;
    s.failed = got < 0;
    return false;
  }
  return true;
}

ptrdiff_t read_for_decoder(void* user, void* buffer, size_t capacity) {
  auto& s = *static_cast<StoredStream*>(user);
  if (s.decoder_at == s.bytes.size() && !read_more(s, capacity)) return s.failed ? -1 : 0;
  const size_t count = std::min(capacity, s.bytes.size() - s.decoder_at);
  std::memcpy(buffer, s.bytes.data() + s.decoder_at, count);
  s.decoder_at += count;
  return static_cast<ptrdiff_t>(count);
}

struct Check {
  StoredStream stored;
  engine::ByteInput stream_in;
  Decoder* decoder = nullptr;
  Progress progress;
  bool differs = false;
};

// The encoder's input: the next restored bytes, as many as fit.
ptrdiff_t read_restored(void* user, void* buffer, size_t capacity) {
  auto& c = *static_cast<Check*>(user);
  Decoder& d = *c.decoder;
  if (!expand_going(d)) return 0;
  const uint32_t left = d.text_size - d.restored_count;
  // A match may carry the count 14 bytes past the mark, never past the end.
  const auto room = static_cast<uint32_t>(std::min<size_t>(capacity, UINT32_MAX));
  const uint32_t until = d.restored_count + (left <= room ? left : room - (engine::MAX_MATCH - 1));
  engine::ByteOutput out;
  engine::output_to_buffer(out, static_cast<uint8_t*>(buffer), capacity);
  PlainSink sink{&out};
  expand_some(d, sink, until, c.progress);
  return static_cast<ptrdiff_t>(engine::output_count(out));
}

// The encoder's output, compared with the stored stream as it comes.
int compare_written(void* user, const void* bytes, size_t size) {
  auto& c = *static_cast<Check*>(user);
  StoredStream& s = c.stored;
  const auto* b = static_cast<const uint8_t*>(bytes);
  while (size > 0) {
    if (s.compare_at == s.bytes.size() && !read_more(s, engine::STREAM_BUFFER_SIZE)) break;
    const size_t count = std::min(size, s.bytes.size() - s.compare_at);
    if (std::memcmp(b, s.bytes.data() + s.compare_at, count) != 0) break;
    s.compare_at += count;
    b += count;
    size -= count;
  }
  if (size == 0) return 0;
  c.differs = true;
  return -1;  // the encoder stops here
}

// Nothing more to compare: the rest of the text is only decoded.
struct DiscardSink {
  engine::ByteOutput* output;
  void emit_byte(uint8_t) {}
  void emit_run(const uint8_t*, size_t) {}
};

}  // namespace

quarn_status verify_run(quarn_context& context, engine::ReadFn read, void* user) {
  auto check = std::make_unique<Check>();
  Check& c = *check;
  c.stored.read = read;
  c.stored.user = user;
  engine::input_from_callback(c.stream_in, read_for_decoder, &c.stored);
  c.progress.report = context.progress;
  c.progress.user = context.progress_user;
  c.progress.marks = context.marks;

  StreamHeader header;
  switch (read_header(c.stream_in, header)) {
    case HeaderStatus::ok:
      break;
    case HeaderStatus::not_a_stream:
      return QUARN_NOT_A_STREAM;
    case HeaderStatus::truncated:
      return QUARN_TRUNCATED;
    case HeaderStatus::read_failed:
      return QUARN_READ_FAILED;
  }
  if (!context.decoder) context.decoder = std::make_unique<Decoder>();
  Decoder& decoder = *context.decoder;
  c.decoder = &decoder;
  expand_begin(decoder, c.stream_in, header.text_size, c.progress);

  engine::ByteInput text_in;
  engine::input_from_callback(text_in, read_restored, &c);
  text_in.limit = uint64_t{header.text_size} + 1;
  engine::ByteOutput again;
  engine::output_to_callback(again, compare_written, &c);
  write_header(again, header.stream_type, header.text_size);
  Progress quiet;
  // The encoder's input is the decoder, which reads the stored stream that
  // the comparison, on this thread, reads too: a level that reads its input
  // on a thread of its own runs in turn with the coder here.
  const FeedThread thread =
      reads_on_callers_thread(context.level) ? search_thread(context) : FeedThread::never;
  if (engine::output_flush(again)) {
    encode_at_level(context, thread, text_in, again, header.text_size, quiet);
  }
  engine::output_flush(again);
  // The stored stream must end where the new one does: bytes after it are
  // not the standard encoder's either.
  if (!c.differs) {
    StoredStream& s = c.stored;
    if (s.compare_at < s.bytes.size() || read_more(s, 1)) c.differs = true;
  }
  engine::ByteOutput nowhere;
  DiscardSink discard{&nowhere};
  while (expand_going(decoder)) expand_some(decoder, discard, decoder.text_size, c.progress);
  const RestoreResult restored = expand_end(decoder, c.stream_in, false);

  context.counts.text_size = restored.restored_count;
  context.counts.stream_size = c.stored.dropped + c.stored.compare_at;
  if (c.stored.failed || restored.status == RestoreStatus::read_failed) return QUARN_READ_FAILED;
  if (restored.status == RestoreStatus::truncated) return QUARN_TRUNCATED;
  if (restored.status == RestoreStatus::damaged) return QUARN_DAMAGED;
  if (c.differs) return QUARN_NOT_REPRODUCED;
  return QUARN_OK;
}

}  // namespace quarn::codec

using namespace quarn;

namespace {

struct Memory {
  std::span<const uint8_t> rest;
};

ptrdiff_t read_memory(void* user, void* buffer, size_t capacity) {
  auto& m = *static_cast<Memory*>(user);
  const size_t count = std::min(capacity, m.rest.size());
  std::memcpy(buffer, m.rest.data(), count);
  m.rest = m.rest.subspan(count);
  return static_cast<ptrdiff_t>(count);
}

}  // namespace

extern "C" {

quarn_status quarn_verify_buffer(quarn_context* context, const void* stream, size_t size) {
  if (stream == nullptr && size != 0) return QUARN_INVALID_ARGUMENT;
  return codec::with_context(context, [&](quarn_context& c) {
    Memory memory{std::span(static_cast<const uint8_t*>(stream), size)};
    return codec::verify_run(c, read_memory, &memory);
  });
}

quarn_status quarn_verify_stream(quarn_context* context, quarn_read_fn read, void* read_user) {
  if (read == nullptr) return QUARN_INVALID_ARGUMENT;
  return codec::with_context(
      context, [&](quarn_context& c) { return codec::verify_run(c, read, read_user); });
}

}  // extern "C"
