// The programs' files: opened by name, closed when their handle goes, and
// the checks that keep a run from destroying its own input.
#pragma once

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

}  // namespace quarn::frontend
