// What the programs need from the system they run on and what differs
// between systems: the command line, files opened by name, and the console.
// One source file per system family implements it (platform_posix.cpp for
// Linux and the other Unix systems, IBM Z included; platform_windows.cpp),
// and the build compiles the one that fits, so the rest of the front end
// reads the same everywhere.
//
// Files are opened in binary mode everywhere: the Windows C library would
// otherwise turn CR LF into LF and back, which corrupts binary data and host
// records. Names are UTF-8 everywhere; on Windows they are converted to
// wide characters, so that every name the file system can hold is reached.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quarn::frontend::platform {

// The command line as UTF-8, `values[0]` the program's name. Also readies
// the standard streams: on Windows they are put into binary mode, so that
// the programs print the same bytes everywhere (a console shows a lone LF
// as a line end all the same).
struct Arguments {
  int count;
  char** values;
};
Arguments start_program(int argc, char** argv);

// A descriptor opened for reading, or -1 when the file cannot be opened or
// is a directory.
int open_for_reading(const char* name);
// A descriptor on a new file, or on an existing one emptied; -1 on failure.
int open_for_writing(const char* name);
// False when closing reports an error: a late write failure shows here.
bool close_descriptor(int fd);
// True when `name` is the very file that `fd` has open, whatever the names
// or links that lead to it.
bool is_same_file(int fd, const char* name);
// One read: the count (0 at the end), or -1 when it fails. A read that a
// signal interrupts is made again.
ptrdiff_t read_descriptor(int fd, void* buffer, size_t capacity);
// One write of up to `size` bytes: the count written, or -1.
ptrdiff_t write_descriptor(int fd, const void* bytes, size_t size);
// The file's size, found by seeking (no byte is read, the position is
// kept); nullopt when it cannot seek.
std::optional<uint64_t> descriptor_size(int fd);

// True when standard output is a terminal (a console) that shows UTF-8.
bool output_is_utf8_terminal();

}  // namespace quarn::frontend::platform
