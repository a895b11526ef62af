// The programs' files: opened by name, closed when their handle goes, read
// and written through the callbacks the library takes, and the checks that
// keep a run from destroying its own input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quarn::frontend {

struct FileHandle {
  int fd = -1;

  FileHandle() = default;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();
};

// Opens for reading; false when the file cannot be opened or is a directory.
bool open_input(FileHandle& file, const char* name);
// Creates the file, or empties an existing one, for writing.
bool open_output(FileHandle& file, const char* name);
// Closes now, reporting what close reports: a late write failure shows here.
bool close_file(FileHandle& file);
// True when `name` is the very file that `input` has open (same device and
// inode, whatever the names or links).
bool same_file(const FileHandle& input, const char* name);
// The file's size, found by seeking (no byte is read, the position is kept);
// nullopt when it cannot seek.
std::optional<uint64_t> file_size(const FileHandle& file);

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
