// Restoring a stream in memory through an edition's real restore function,
// as both fuzz targets do: a fresh decoder each time, output capped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "codec/decoder.h"
#include "codec/stream_header.h"
#include "engine/byte_stream.h"
#include "frontend/edition.h"
#include "fuzz/fuzz_check.h"

namespace quarn::fuzz {

struct Restored {
  codec::HeaderStatus header_status = codec::HeaderStatus::ok;
  codec::StreamHeader header;
  codec::ExpandResult result;
  bool write_failed = false;  // the output went past its limit
  uint32_t blocks = 0;        // progress blocks the decoder asked for
  std::vector<uint8_t> output;
};

inline void count_block(void* context) { ++*static_cast<uint32_t*>(context); }

inline Restored restore(const frontend::Edition& edition, std::span<const uint8_t> stream,
                        uint32_t fourth, size_t output_limit = SIZE_MAX) {
  // A fresh (zeroed) decoder for every restore, as each run of a program has:
  // a match may reach window positions that the text has not reached yet.
  const auto decoder = std::make_unique<codec::Decoder>();
  Restored r;
  engine::ByteInput in;
  engine::input_from_memory(in, stream);
  r.header_status = codec::read_header(in, r.header);
  if (r.header_status != codec::HeaderStatus::ok) return r;
  engine::ByteOutput out;
  engine::output_to_memory(out, r.output, output_limit);
  codec::Progress progress;
  progress.show_block = count_block;
  progress.context = &r.blocks;
  r.result = edition.restore(*decoder, in, out, r.header, fourth, progress);
  r.write_failed = !engine::output_flush(out);
  // A failure seen while decoding stays failed; one that shows only when
  // the last bytes go out (after any status) is the caller's to report.
  if (r.result.status == codec::ExpandStatus::write_failed) FUZZ_CHECK(r.write_failed);
  return r;
}

}  // namespace quarn::fuzz
