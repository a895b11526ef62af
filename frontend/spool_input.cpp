// Input whose length cannot be learnt without reading it (standard input,
// a pipe, a FIFO, a device) is read once, to its end, into a temporary
// file. That gives the length the header needs before the first byte is
// coded, and the compressor then reads the copy, which holds exactly the
// bytes counted: the stream is the one a file of those bytes gives. Memory
// stays at one buffer, whatever the length; the copy never outlives the
// run (platform::open_temporary_file).
#include <memory>
#include <string>

#include "console.h"
#include "edition.h"
#include "platform.h"

namespace quarn::frontend {

namespace {

MeasureStatus cannot_copy(const char* name) {
  const std::string reason = system_reason();
  complain("\nError: %s cannot be copied to a temporary file in %s: %s.\n", input_label(name),
           platform::temporary_folder().c_str(), reason.c_str());
  return MeasureStatus::reported;
}

}  // namespace

MeasureStatus spool_input(FileHandle& file, const char* name, uint64_t& size) {
  FileHandle copy;
  copy.fd = platform::open_temporary_file();
  if (copy.fd < 0) return cannot_copy(name);
  constexpr size_t BUFFER_SIZE = 1 << 16;
  const auto buffer = std::make_unique<uint8_t[]>(BUFFER_SIZE);
  FileReader reader{file.fd};
  // Counted in 64 bits, and never more copied than a stream can hold.
  uint64_t count = 0;
  for (;;) {
    const ptrdiff_t got = read_file(&reader, buffer.get(), BUFFER_SIZE);
    if (got < 0) return MeasureStatus::read_failed;
    if (got == 0) break;
    count += static_cast<uint64_t>(got);
    if (count > QUARN_MAX_TEXT_SIZE) return MeasureStatus::too_large;
    if (write_file(&copy, buffer.get(), static_cast<size_t>(got)) != 0) return cannot_copy(name);
  }
  if (!platform::rewind_descriptor(copy.fd)) return cannot_copy(name);
  close_file(file);
  file.fd = copy.fd;
  copy.fd = -1;
  size = count;
  return MeasureStatus::ok;
}

}  // namespace quarn::frontend
