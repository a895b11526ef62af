// Compresses arbitrary bytes in memory and restores them.
//
// Input: one byte of choices (bit 0: the type byte to write; the other bits:
// where to cut the stream), then the text to compress.
//
// Checked, besides what the sanitizers catch:
// - the stream carries the type byte and the length, and its bit stream is
//   as long as the encoder reports;
// - the match search gives the same stream in turn with the coder and split
//   over two threads;
// - the binary edition restores exactly the text, with status ok, and so do
//   the PC text edition for PC text and the host edition for host data,
//   whatever line or record length they are given;
// - bytes after the end of the stream change nothing;
// - a stream cut anywhere short of its end restores a prefix of the text and
//   says it is truncated.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "codec/decoder.h"
#include "codec/encoder.h"
#include "codec/stream_header.h"
#include "engine/byte_stream.h"
#include "frontend/edition.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_restore_run.h"

namespace {

using namespace quarn;
using quarn::fuzz::restore;
using quarn::fuzz::Restored;

void check_restores(const Restored& r, std::span<const uint8_t> text) {
  FUZZ_CHECK(r.header_status == codec::HeaderStatus::ok);
  FUZZ_CHECK(!r.write_failed);
  FUZZ_CHECK(r.result.status == codec::ExpandStatus::ok);
  FUZZ_CHECK(r.result.restored_count == text.size());
  FUZZ_CHECK(std::equal(r.output.begin(), r.output.end(), text.begin(), text.end()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t choices = data[0];
  const uint8_t type = (choices & 1) != 0 ? codec::STREAM_TYPE_HOST : codec::STREAM_TYPE_PC;
  const std::span<const uint8_t> text(data + 1, size - 1);
  const auto text_size = static_cast<uint32_t>(text.size());

  const auto compress = [&](codec::FeedThread thread) {
    const auto encoder = std::make_unique<codec::Encoder>();  // zeroed, as in a program
    encoder->feed_thread = thread;
    std::vector<uint8_t> stream;
    engine::ByteInput in;
    engine::input_from_memory(in, text);
    engine::ByteOutput out;
    engine::output_to_memory(out, stream);
    codec::Progress progress;
    const codec::CompressResult result =
        codec::compress_file(*encoder, in, out, type, text_size, progress);
    FUZZ_CHECK(engine::output_flush(out));
    FUZZ_CHECK(result.status == codec::CompressStatus::ok);
    FUZZ_CHECK(result.bytes_read == text.size());
    FUZZ_CHECK(stream.size() == codec::HEADER_SIZE + size_t{result.code_size});
    return stream;
  };
  // The search in turn with the coder and the search split over two
  // threads must give the very same stream.
  const std::vector<uint8_t> stream = compress(codec::FeedThread::never);
  FUZZ_CHECK(compress(codec::FeedThread::always) == stream);
  FUZZ_CHECK(stream[0] == type);
  FUZZ_CHECK(stream[1] == static_cast<uint8_t>(text_size >> 24) &&
             stream[2] == static_cast<uint8_t>(text_size >> 16) &&
             stream[3] == static_cast<uint8_t>(text_size >> 8) &&
             stream[4] == static_cast<uint8_t>(text_size));
  if (text.empty()) FUZZ_CHECK(stream.size() == codec::HEADER_SIZE);

  // Every edition restores its own kind of text byte for byte; the line or
  // record length must not matter there.
  check_restores(restore(frontend::binary_edition, stream, choices), text);
  if (type == codec::STREAM_TYPE_PC) {
    check_restores(restore(frontend::pc_edition, stream, choices), text);
  } else {
    check_restores(restore(frontend::host_edition, stream, choices), text);
  }

  std::vector<uint8_t> longer = stream;
  longer.push_back(choices);
  check_restores(restore(frontend::binary_edition, longer, 0), text);

  if (!text.empty()) {
    // Somewhere from just behind the header to just before the last byte.
    const size_t code_size = stream.size() - codec::HEADER_SIZE;
    const size_t cut = codec::HEADER_SIZE + (choices >> 1) * code_size / 128;
    const Restored r = restore(frontend::binary_edition, std::span(stream).first(cut), 0);
    FUZZ_CHECK(r.header_status == codec::HeaderStatus::ok);
    FUZZ_CHECK(!r.write_failed);
    FUZZ_CHECK(r.result.status == codec::ExpandStatus::truncated);
    FUZZ_CHECK(r.result.restored_count < text.size());
    FUZZ_CHECK(r.output.size() == r.result.restored_count);
    FUZZ_CHECK(std::equal(r.output.begin(), r.output.end(), text.begin()));
  }
  return 0;
}
