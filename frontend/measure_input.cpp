#include <unistd.h>

#include "codec/stream_header.h"
#include "frontend/console.h"
#include "frontend/edition.h"

namespace quarn::frontend {

MeasureStatus measure_input(FileHandle& file, engine::ByteInput& in, const char* name,
                            uint64_t& size) {
  // Counted in 64 bits: an input too long for the header must be seen as
  // such, not wrap to a small length. Counting stops once it is too long.
  engine::input_from_fd(in, file.fd);
  uint64_t count = 0;
  while (count <= codec::MAX_TEXT_SIZE && engine::input_refill(in)) {
    count += static_cast<uint64_t>(in.end - in.next);
    in.next = in.end;
  }
  if (in.error) return MeasureStatus::read_failed;
  if (count > codec::MAX_TEXT_SIZE) return MeasureStatus::too_large;
  size = count;

  close_file(file);
  if (!open_input(file, name)) {
    say("Cannot re-open %s\n", name);
    return MeasureStatus::reopen_failed;
  }
  engine::input_from_fd(in, file.fd);
  return MeasureStatus::ok;
}

}  // namespace quarn::frontend
