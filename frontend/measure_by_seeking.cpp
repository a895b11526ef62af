/*
 * Takes the length from a seek to the end, keeping the position; past QUARN_MAX_TEXT_SIZE it
 * reports too_large.
 */
#include "edition.h"

namespace quarn::frontend {

MeasureStatus measure_by_seeking(FileHandle& file, const char* /*name*/, uint64_t& size) {
  const auto length = file_size(file);
  if (!length) return MeasureStatus::read_failed;
  size = *length;
  return size > QUARN_MAX_TEXT_SIZE ? MeasureStatus::too_large : MeasureStatus::ok;
}

}  // namespace quarn::frontend
