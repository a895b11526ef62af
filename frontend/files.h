// The programs' files: opened by name ("-" for standard input or output),
// closed when their handle goes, read and written through the callbacks the
// library takes, the checks that keep a run from destroying its own input,
// and the outputs that a run which does not finish removes again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quarn::frontend {

// "-" names standard input as the input and standard output as the output.
bool is_standard_stream(const char* name);
// How a file is called in messages: its name as given, or "standard input"
// or "standard output" for "-".
const char* input_label(const char* name);
const char* output_label(const char* name);

struct FileHandle {
  int fd = -1;

  FileHandle() = default;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();
};

// Opens for reading, or takes standard input for "-"; false when the file
// cannot be opened or is a directory (`system_reason` says why).
bool open_input(FileHandle& file, const char* name);
// Closes now, reporting what close reports: a late write failure shows here.
bool close_file(FileHandle& file);
// True when `name` is the very file that `input` has open (same device and
// inode, whatever the names or links); for "-", when standard output is
// that same regular file.
bool same_file(const FileHandle& input, const char* name);
// The file's size, found by seeking (no byte is read, the position is kept);
// nullopt when it cannot seek.
std::optional<uint64_t> file_size(const FileHandle& file);
// A regular file, which can be measured and read again; not a pipe, a
// FIFO, a device or a terminal.
bool is_regular_file(const FileHandle& file);
// The system's reason for the last failure, as text.
std::string system_reason();

// What a run writes to: standard output for "-"; otherwise a file created,
// or an existing one emptied. A regular file made so belongs to the run
// until it keeps it: the run's end removes it unless `keep_output` was
// called (a failure leaves no half-written output under the final name),
// and an interrupt removes it at once. Nothing else (a device, a FIFO,
// standard output) is ever removed.
struct Output {
  FileHandle file;
  const char* name = nullptr;
  bool removable = false;  // a regular file that this run created or emptied

  Output() = default;
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output();
};

// False when the output cannot be created (`system_reason` says why).
bool open_output(Output& output, const char* name);
// Closes now, reporting what close reports; the output is still the run's
// to remove.
bool close_output(Output& output);
// The output stays, whatever happens next.
void keep_output(Output& output);
// True when standard output is a terminal and `name` sends the data there.
bool output_is_terminal(const char* name);

// A file read through the library's read callback, after `replay_left`
// bytes at `replay` that were read ahead of it.
struct FileReader {
  int fd = -1;
  const uint8_t* replay = nullptr;
  size_t replay_left = 0;
};

// quarn_read_fn over a FileReader; retries interrupted reads.
ptrdiff_t read_file(void* reader, void* buffer, size_t capacity);
// quarn_write_fn over a FileHandle; writes everything or fails.
int write_file(void* file, const void* bytes, size_t size);
// Reads until `capacity` bytes are in or the file ends: the count, or -1
// when a read fails.
ptrdiff_t read_fully(int fd, uint8_t* buffer, size_t capacity);

}  // namespace quarn::frontend
