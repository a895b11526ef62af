#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quarn::frontend {

FileHandle::~FileHandle() {
  if (fd >= 0) ::close(fd);
}

bool open_input(FileHandle& file, const char* name) {
  const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return false;
  }
  file.fd = fd;
  return true;
}

bool open_output(FileHandle& file, const char* name) {
  file.fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return file.fd >= 0;
}

bool close_file(FileHandle& file) {
  const int fd = file.fd;
  file.fd = -1;
  if (fd < 0) return true;
  // A close interrupted by a signal has still released the descriptor.
  return ::close(fd) == 0 || errno == EINTR;
}

bool same_file(const FileHandle& input, const char* name) {
  struct stat in_info {};
  struct stat out_info {};
  if (::fstat(input.fd, &in_info) != 0 || ::stat(name, &out_info) != 0) return false;
  return in_info.st_dev == out_info.st_dev && in_info.st_ino == out_info.st_ino;
}

std::optional<uint64_t> file_size(const FileHandle& file) {
  const off_t here = ::lseek(file.fd, 0, SEEK_CUR);
  const off_t size = ::lseek(file.fd, 0, SEEK_END);
  if (here < 0 || size < 0) return std::nullopt;
  if (::lseek(file.fd, here, SEEK_SET) < 0) return std::nullopt;
  return static_cast<uint64_t>(size);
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
  for (;;) {
    const ssize_t got = ::read(reader.fd, buffer, capacity);
    if (got >= 0) return got;
    if (errno != EINTR) return -1;
  }
}

int write_file(void* user, const void* bytes, size_t size) {
  const int fd = static_cast<FileHandle*>(user)->fd;
  const auto* next = static_cast<const uint8_t*>(bytes);
  while (size > 0) {
    const ssize_t put = ::write(fd, next, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return -1;
    next += put;
    size -= static_cast<size_t>(put);
  }
  return 0;
}

ptrdiff_t read_fully(int fd, uint8_t* buffer, size_t capacity) {
  size_t count = 0;
  while (count < capacity) {
    const ssize_t got = ::read(fd, buffer + count, capacity - count);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    count += static_cast<size_t>(got);
  }
  return static_cast<ptrdiff_t>(count);
}

}  // namespace quarn::frontend
