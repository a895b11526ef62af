#include <memory>
#include <string>

#include "console.h"
#include "edition.h"

namespace quarn::frontend {

MeasureStatus measure_input(FileHandle& file, const char* name, uint64_t& size) {
  // Counted in 64 bits: an input too long for the header must be seen as
  // such, not wrap to a small length. Counting stops once it is too long.
  constexpr size_t BUFFER_SIZE = 1 << 16;
  const auto buffer = std::make_unique<uint8_t[]>(BUFFER_SIZE);
  FileReader reader{file.fd};
  uint64_t count = 0;
  while (count <= QUARN_MAX_TEXT_SIZE) {
    const ptrdiff_t got = read_file(&reader, buffer.get(), BUFFER_SIZE);
    if (got < 0) return MeasureStatus::read_failed;
    if (got == 0) break;
    count += static_cast<uint64_t>(got);
  }
  if (count > QUARN_MAX_TEXT_SIZE) return MeasureStatus::too_large;
  size = count;

  close_file(file);
  if (!open_input(file, name)) {
    const std::string reason = system_reason();
    say("Cannot re-open %s\n", name);
    complain("\nError: cannot open %s again: %s.\n", name, reason.c_str());
    return MeasureStatus::reported;
  }
  return MeasureStatus::ok;
}

}  // namespace quarn::frontend
