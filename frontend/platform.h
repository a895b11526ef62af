// What the programs need from the system they run on and what differs
// between systems: the command line, the process's start, files opened by
// name, temporary files, interrupts, and the console. One source file per
// system family implements it (platform_posix.cpp for Linux and the other
// Unix systems, IBM Z included; platform_windows.cpp), and the build
// compiles the one that fits, so the rest of the front end reads the same
// everywhere.
//
// Files are opened in binary mode everywhere: the Windows C library would
// otherwise turn CR LF into LF and back, which corrupts binary data and host
// records. Names are UTF-8 everywhere; on Windows they are converted to
// wide characters, so that every name the file system can hold is reached.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quarn::frontend::platform {

inline constexpr int STANDARD_INPUT = 0;
inline constexpr int STANDARD_OUTPUT = 1;
inline constexpr int STANDARD_ERROR = 2;

// The command line as UTF-8, `values[0]` the program's name, and whether
// the process is fit to run. Readies the process before anything else is
// opened: descriptors 0, 1 and 2 are made to exist (on the null device), so
// that no file the run opens can take the place of a standard stream and
// receive the console's texts; a closed pipe or a file size limit makes a
// write fail instead of ending the process; an interrupt removes the output
// being written (see `create_file`). On Windows the standard streams are
// put into binary mode, so that the programs print the same bytes
// everywhere.
struct Arguments {
  int count;
  char** values;
  bool ready;  // false when the standard streams cannot be made to exist
};
Arguments start_program(int argc, char** argv);

// The system's reason for the failure of the last call made here, as text
// ("No such file or directory").
std::string last_error();

// A descriptor opened for reading, or -1 when the file cannot be opened or
// is a directory.
int open_for_reading(const char* name);
// A descriptor on a new file, or on an existing one emptied; -1 on failure.
// When it is a regular file, `removable` is set, and an interrupt (Ctrl-C,
// a termination or hang-up signal, a closed console) removes it from then
// on, until `keep_on_interrupt` or `remove_file`.
int create_file(const char* name, bool& removable);
// The file made by `create_file` stays if an interrupt comes.
void keep_on_interrupt();
// Removes the file of that name (closed or not); an interrupt has nothing
// more to remove.
bool remove_file(const char* name);
// A new, empty file for reading and writing, in the folder for temporary
// files (TMPDIR where it is set), that no other user can open and that
// disappears when it is closed or the process ends, however it ends. -1
// when none can be made; `temporary_folder` names where it was sought.
int open_temporary_file();
std::string temporary_folder();
// Another descriptor on what `fd` has open, closed on its own.
int duplicate_descriptor(int fd);
// False when closing reports an error: a late write failure shows here.
bool close_descriptor(int fd);
// True when `name` is the very file that `fd` has open, whatever the names
// or links that lead to it.
bool is_same_file(int fd, const char* name);
// True when both are the same regular file.
bool is_same_regular_file(int fd, int other_fd);
// True for a regular file: not a pipe, FIFO, device or console.
bool is_regular_file(int fd);
// True for a terminal (a console).
bool is_terminal(int fd);
// One read: the count (0 at the end), or -1 when it fails. A read that a
// signal interrupts is made again.
ptrdiff_t read_descriptor(int fd, void* buffer, size_t capacity);
// One write of up to `size` bytes: the count written, or -1.
ptrdiff_t write_descriptor(int fd, const void* bytes, size_t size);
// The file's size, found by seeking (no byte is read, the position is
// kept); nullopt when it cannot seek.
std::optional<uint64_t> descriptor_size(int fd);
// Back to the first byte; false when the file cannot seek.
bool rewind_descriptor(int fd);

// True when `fd` is a terminal (a console) that shows UTF-8.
bool terminal_shows_utf8(int fd);

}  // namespace quarn::frontend::platform
