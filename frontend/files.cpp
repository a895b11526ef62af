#include "files.h"

#include <algorithm>
#include <cstring>

#include "platform.h"

namespace quarn::frontend {

FileHandle::~FileHandle() {
  if (fd >= 0) platform::close_descriptor(fd);
}

bool open_input(FileHandle& file, const char* name) {
  file.fd = platform::open_for_reading(name);
  return file.fd >= 0;
}

bool open_output(FileHandle& file, const char* name) {
  file.fd = platform::open_for_writing(name);
  return file.fd >= 0;
}

bool close_file(FileHandle& file) {
  const int fd = file.fd;
  file.fd = -1;
  return fd < 0 || platform::close_descriptor(fd);
}

bool same_file(const FileHandle& input, const char* name) {
  return platform::is_same_file(input.fd, name);
}

std::optional<uint64_t> file_size(const FileHandle& file) {
  return platform::descriptor_size(file.fd);
}

ptrdiff_t read_file(void* user, void* buffer, size_t capacity) {
  auto& reader = *static_cast<FileReader*>(user);
  if (reader.replay_left > 0) {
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
