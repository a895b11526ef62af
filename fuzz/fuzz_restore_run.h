// Restoring a stream in memory through the library's public API with one of
// its conversions, as both fuzz targets do: a fresh context each time, so
// each restore starts as a program's run does, and the output capped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "quarn/quarn.h"

namespace quarn::fuzz {

enum class Conversion { none, pc_text, host_records };

struct Restored {
  quarn_status header_status = QUARN_OK;  // of the header alone
  quarn_header header{};
  struct {
    quarn_status status = QUARN_OK;
    uint64_t restored_count = 0;  // bytes decoded, before any conversion
  } result;
  bool write_failed = false;  // the output went past its limit
  uint32_t reports = 0;       // progress reports after the start
  std::vector<uint8_t> output;
};

inline void count_report(void* user, uint64_t done, uint64_t /*total*/) {
  if (done != 0) ++*static_cast<uint32_t*>(user);
}

inline Restored restore(Conversion conversion, std::span<const uint8_t> stream, uint32_t length,
                        size_t output_limit = SIZE_MAX) {
  Restored r;
  r.header_status = quarn_read_header(stream.data(), stream.size(), &r.header);
  const std::unique_ptr<quarn_context, void (*)(quarn_context*)> context(quarn_context_new(),
                                                                          quarn_context_free);
  FUZZ_CHECK(context != nullptr);
  switch (conversion) {
    case Conversion::none:
      quarn_convert_none(context.get());
      break;
    case Conversion::pc_text:
      quarn_convert_to_pc_text(context.get(), length);
      break;
    case Conversion::host_records:
      quarn_convert_to_host_records(context.get(), length);
      break;
  }
  quarn_set_progress(context.get(), count_report, &r.reports, 40);
  // Restored straight into a buffer of the limit's size; what fits is kept.
  const size_t capacity =
      output_limit == SIZE_MAX ? 32 * stream.size() + (64u << 10) : output_limit;
  r.output.resize(capacity);
  size_t written = 0;
  r.result.status = quarn_restore_buffer(context.get(), stream.data(), stream.size(),
                                         r.output.data(), capacity, &written);
  r.output.resize(written);
  quarn_counts counts;
  FUZZ_CHECK(quarn_get_counts(context.get(), &counts) == QUARN_OK);
  r.result.restored_count = counts.text_size;
  FUZZ_CHECK(counts.output_size == written);
  r.write_failed = r.result.status == QUARN_OUTPUT_TOO_SMALL;
  // The header is judged alike by the restore and on its own.
  if (r.header_status != QUARN_OK) FUZZ_CHECK(r.result.status == r.header_status);
  return r;
}

}  // namespace quarn::fuzz
