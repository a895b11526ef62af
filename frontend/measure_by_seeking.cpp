#include "codec/stream_header.h"
#include "frontend/edition.h"

namespace quarn::frontend {

MeasureStatus measure_by_seeking(FileHandle& file, engine::ByteInput& in, const char* /*name*/,
                                 uint64_t& size) {
  engine::input_from_fd(in, file.fd);
  const auto length = engine::input_size(in);
  if (!length) return MeasureStatus::unmeasurable;
  size = *length;
  return size > codec::MAX_TEXT_SIZE ? MeasureStatus::too_large : MeasureStatus::ok;
}

}  // namespace quarn::frontend
