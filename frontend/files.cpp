/*
 * Maps the front end's file operations onto the platform layer, with "-" meaning standard input
 * when reading and standard output when writing. Standard streams are reached through a duplicate
 * descriptor, so closing a FileHandle never closes descriptor 0 or 1. FileHandle and Output close
 * on destruction, and an Output still marked removable is also deleted, so a run keeps its result
 * only by calling keep_output. read_file and write_file serve as the library's callbacks: reads
 * hand out replayed bytes before touching the descriptor, and writes loop until every byte is out.
 */
#include "files.h"

#include <algorithm>
#include <cstring>

#include "platform.h"

namespace quarn::frontend {

bool is_standard_stream(const char* name) { return std::strcmp(name, "-") == 0; }

const char* input_label(const char* name) {
  return is_standard_stream(name) ? "standard input" : name;
}

const char* output_label(const char* name) {
  return is_standard_stream(name) ? "standard output" : name;
}

FileHandle::~FileHandle() {
  if (fd >= 0) platform::close_descriptor(fd);
}

bool open_input(FileHandle& file, const char* name) {
  // A descriptor of its own on standard input, so that closing the input
  // leaves descriptor 0 in place.
  file.fd = is_standard_stream(name) ? platform::duplicate_descriptor(platform::STANDARD_INPUT)
                                     : platform::open_for_reading(name);
  return file.fd >= 0;
}

bool close_file(FileHandle& file) {
  // The handle is emptied before closing, so its destructor never closes the descriptor a second
  // time; a handle with no descriptor closes as a success.
  const int fd = file.fd;
  file.fd = -1;
  return fd < 0 || platform::close_descriptor(fd);
}

bool same_file(const FileHandle& input, const char* name) {
  if (is_standard_stream(name)) {
    // Only a regular file counts here, so a pipe shared by input and output is not taken as the
    // same file.
    return platform::is_same_regular_file(input.fd, platform::STANDARD_OUTPUT);
  }
  return platform::is_same_file(input.fd, name);
}

std::optional<uint64_t> file_size(const FileHandle& file) {
  return platform::descriptor_size(file.fd);
}

bool is_regular_file(const FileHandle& file) { return platform::is_regular_file(file.fd); }

std::string system_reason() { return platform::last_error(); }

Output::~Output() {
  if (!removable) return;
  // Closed first, then deleted by name; remove_file also disarms the interrupt's removal.
  close_file(file);
  platform::remove_file(name);
}

bool open_output(Output& output, const char* name) {
  output.name = name;
  output.removable = false;
  output.file.fd = is_standard_stream(name)
                       ? platform::duplicate_descriptor(platform::STANDARD_OUTPUT)
                       : platform::create_file(name, output.removable);
  return output.file.fd >= 0;
}

bool close_output(Output& output) { return close_file(output.file); }

void keep_output(Output& output) {
  if (!output.removable) return;
  output.removable = false;
  platform::keep_on_interrupt();
}

bool output_is_terminal(const char* name) {
  return is_standard_stream(name) && platform::is_terminal(platform::STANDARD_OUTPUT);
}

ptrdiff_t read_file(void* user, void* buffer, size_t capacity) {
  auto& reader = *static_cast<FileReader*>(user);
  if (reader.replay_left > 0) {
    // With 10 replay bytes and a capacity of 4, calls return 4, 4 and 2 before the descriptor is
    // read.
    const size_t count = std::min(capacity, reader.replay_left);
    std::memcpy(buffer, reader.replay, count);
    reader.replay += count;
    reader.replay_left -= count;
    return static_cast<ptrdiff_t>(count);
  }
  return platform::read_descriptor(reader.fd, buffer, capacity);
}

int write_file(void* user, const void* bytes, size_t size) {
  const int fd = static_cast<FileHandle*>(user)->fd;
  const auto* next = static_cast<const uint8_t*>(bytes);
  while (size > 0) {
    const ptrdiff_t put = platform::write_descriptor(fd, next, size);
    // A write of 0 bytes counts as failure, so the loop cannot spin without progress.
    if (put <= 0) return -1;
    next += put;
    size -= static_cast<size_t>(put);
  }
  return 0;
}

ptrdiff_t read_fully(int fd, uint8_t* buffer, size_t capacity) {
  size_t count = 0;
  while (count < capacity) {
    const ptrdiff_t got = platform::read_descriptor(fd, buffer + count, capacity - count);
    if (got == 0) break;
    if (got < 0) return -1;
    count += static_cast<size_t>(got);
  }
  return static_cast<ptrdiff_t>(count);
}

}  // namespace quarn::frontend
