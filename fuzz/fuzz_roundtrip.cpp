// Compresses arbitrary bytes in memory and restores them.
//
// Input: one byte of choices (bit 0: the type byte to write; the other bits:
// where to cut the stream), then the text to compress.
//
// Checked, besides what the sanitizers catch:
// - the stream carries the type byte and the length, and its bit stream is
//   as long as the encoder reports;
// - the match search gives the same stream in turn with the coder and split
//   over two threads, through the streaming call in reads of any size and
//   through the buffer call;
// - the binary edition restores exactly the text, with status ok, and so do
//   the PC text edition for PC text and the host edition for host data,
//   whatever line or record length they are given;
// - bytes after the end of the stream change nothing;
// - a stream cut anywhere short of its end restores a prefix of the text and
//   says it is truncated;
// - the fast and best levels, which choose their own matches, write streams
//   that the binary edition restores exactly, with status ok, the same with
//   their search in turn with the coder or on a thread of its own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "codec/fast_encoder.h"
#include "codec/optimal_encoder.h"
#include "codec/stream_header.h"
#include "engine/byte_stream.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_restore_run.h"
#include "quarn/quarn.h"

namespace {

using namespace quarn;
using quarn::fuzz::restore;
using quarn::fuzz::Restored;

void check_restores(const Restored& r, std::span<const uint8_t> text) {
  FUZZ_CHECK(r.header_status == QUARN_OK);
  FUZZ_CHECK(!r.write_failed);
  FUZZ_CHECK(r.result.status == QUARN_OK);
  FUZZ_CHECK(r.result.restored_count == text.size());
  FUZZ_CHECK(std::equal(r.output.begin(), r.output.end(), text.begin(), text.end()));
}

// A stream of the fast or best level, which only the codec writes so far.
template <typename LevelEncoder>
std::vector<uint8_t> compress_level(std::span<const uint8_t> text, uint8_t type,
                                    codec::FeedThread thread) {
  const auto encoder = std::make_unique<LevelEncoder>();
  encoder->feed_thread = thread;
  const auto text_size = static_cast<uint32_t>(text.size());
  std::vector<uint8_t> stream;
  engine::ByteInput in;
  engine::input_from_memory(in, text);
  engine::ByteOutput out;
  engine::output_to_memory(out, stream);
  codec::write_header(out, type, text_size);
  codec::Progress progress;
  const codec::CompressResult result = codec::encode_text(*encoder, in, out, text_size, progress);
  FUZZ_CHECK(engine::output_flush(out));
  FUZZ_CHECK(result.status == codec::CompressStatus::ok);
  FUZZ_CHECK(result.bytes_read == text.size());
  FUZZ_CHECK(stream.size() == QUARN_HEADER_SIZE + size_t{result.code_size});
  return stream;
}

template <typename LevelEncoder>
void check_level(std::span<const uint8_t> text, uint8_t type) {
  const std::vector<uint8_t> stream =
      compress_level<LevelEncoder>(text, type, codec::FeedThread::never);
  FUZZ_CHECK(compress_level<LevelEncoder>(text, type, codec::FeedThread::always) == stream);
  check_restores(restore(fuzz::Conversion::none, stream, 0), text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t choices = data[0];
  const uint8_t type = (choices & 1) != 0 ? QUARN_TYPE_HOST : QUARN_TYPE_PC;
  const std::span<const uint8_t> text(data + 1, size - 1);
  const auto text_size = static_cast<uint32_t>(text.size());

  // Through the streaming call, in small reads, so that the input's edges
  // fall anywhere against the coder's buffers.
  struct Reader {
    std::span<const uint8_t> rest;
    size_t piece;
  };
  const auto read = [](void* user, void* buffer, size_t capacity) -> ptrdiff_t {
    auto& r = *static_cast<Reader*>(user);
    const size_t count = std::min({capacity, r.piece, r.rest.size()});
    std::copy_n(r.rest.data(), count, static_cast<uint8_t*>(buffer));
    r.rest = r.rest.subspan(count);
    return static_cast<ptrdiff_t>(count);
  };
  const auto write = [](void* user, const void* bytes, size_t count) -> int {
    auto& sink = *static_cast<std::vector<uint8_t>*>(user);
    const auto* b = static_cast<const uint8_t*>(bytes);
    sink.insert(sink.end(), b, b + count);
    return 0;
  };
  const auto compress = [&](unsigned threads) {
    quarn_context* context = quarn_context_new();
    FUZZ_CHECK(context != nullptr);
    FUZZ_CHECK(quarn_set_threads(context, threads) == QUARN_OK);
    std::vector<uint8_t> stream;
    Reader reader{text, size_t{choices} * 97 + 1};
    FUZZ_CHECK(quarn_compress_stream(context, type, text_size, read, &reader, write, &stream) ==
               QUARN_OK);
    quarn_counts counts;
    quarn_get_counts(context, &counts);
    FUZZ_CHECK(counts.text_size == text.size());
    FUZZ_CHECK(counts.stream_size == stream.size());
    quarn_context_free(context);
    // The buffer call writes the same stream.
    std::vector<uint8_t> buffer(static_cast<size_t>(quarn_compress_bound(text.size())));
    size_t written = 0;
    FUZZ_CHECK(quarn_compress_buffer(nullptr, type, text.data(), text.size(), buffer.data(),
                                     buffer.size(), &written) == QUARN_OK);
    buffer.resize(written);
    FUZZ_CHECK(buffer == stream);
    return stream;
  };
  // The search in turn with the coder and the search split over two
  // threads must give the very same stream.
  const std::vector<uint8_t> stream = compress(1);
  FUZZ_CHECK(compress(2) == stream);
  FUZZ_CHECK(stream[0] == type);
  FUZZ_CHECK(stream[1] == static_cast<uint8_t>(text_size >> 24) &&
             stream[2] == static_cast<uint8_t>(text_size >> 16) &&
             stream[3] == static_cast<uint8_t>(text_size >> 8) &&
             stream[4] == static_cast<uint8_t>(text_size));
  if (text.empty()) FUZZ_CHECK(stream.size() == QUARN_HEADER_SIZE);

  // Every edition restores its own kind of text byte for byte; the line or
  // record length must not matter there.
  check_restores(restore(fuzz::Conversion::none, stream, choices), text);
  if (type == QUARN_TYPE_PC) {
    check_restores(restore(fuzz::Conversion::pc_text, stream, choices), text);
  } else {
    check_restores(restore(fuzz::Conversion::host_records, stream, choices), text);
  }

  std::vector<uint8_t> longer = stream;
  longer.push_back(choices);
  check_restores(restore(fuzz::Conversion::none, longer, 0), text);

  if (!text.empty()) {
    // Somewhere from just behind the header to just before the last byte.
    const size_t code_size = stream.size() - QUARN_HEADER_SIZE;
    const size_t cut = QUARN_HEADER_SIZE + (choices >> 1) * code_size / 128;
    const Restored r = restore(fuzz::Conversion::none, std::span(stream).first(cut), 0);
    FUZZ_CHECK(r.header_status == QUARN_OK);
    FUZZ_CHECK(!r.write_failed);
    FUZZ_CHECK(r.result.status == QUARN_TRUNCATED);
    FUZZ_CHECK(r.result.restored_count < text.size());
    FUZZ_CHECK(r.output.size() == r.result.restored_count);
    FUZZ_CHECK(std::equal(r.output.begin(), r.output.end(), text.begin()));
  }

  check_level<codec::FastEncoder>(text, type);
  check_level<codec::OptimalEncoder>(text, type);
  return 0;
}
