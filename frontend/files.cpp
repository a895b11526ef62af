#include "frontend/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

}  // namespace quarn::frontend
