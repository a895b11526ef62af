#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>

#include "platform.h"

namespace quarn::frontend::platform {

Arguments start_program(int argc, char** argv) { return Arguments{argc, argv}; }

int open_for_reading(const char* name) {
  const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int open_for_writing(const char* name) {
  return ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

bool close_descriptor(int fd) {
  // A close interrupted by a signal has still released the descriptor.
  return ::close(fd) == 0 || errno == EINTR;
}

bool is_same_file(int fd, const char* name) {
  struct stat in_info {};
  struct stat out_info {};
  if (::fstat(fd, &in_info) != 0 || ::stat(name, &out_info) != 0) return false;
  return in_info.st_dev == out_info.st_dev && in_info.st_ino == out_info.st_ino;
}

ptrdiff_t read_descriptor(int fd, void* buffer, size_t capacity) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, capacity);
    if (got >= 0 || errno != EINTR) return got;
  }
}

ptrdiff_t write_descriptor(int fd, const void* bytes, size_t size) {
  for (;;) {
    const ssize_t put = ::write(fd, bytes, size);
    if (put >= 0 || errno != EINTR) return put;
  }
}

std::optional<uint64_t> descriptor_size(int fd) {
  const off_t here = ::lseek(fd, 0, SEEK_CUR);
  const off_t size = ::lseek(fd, 0, SEEK_END);
  if (here < 0 || size < 0) return std::nullopt;
  if (::lseek(fd, here, SEEK_SET) < 0) return std::nullopt;
  return static_cast<uint64_t>(size);
}

bool output_is_utf8_terminal() {
  if (::isatty(STDOUT_FILENO) == 0) return false;
  // The terminal's charset is the one its locale names; the program itself
  // goes on in the C locale, so that its number formats never change.
  if (std::setlocale(LC_CTYPE, "") == nullptr) return false;
  const char* codeset = ::nl_langinfo(CODESET);
  const bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  std::setlocale(LC_CTYPE, "C");
  return utf8;
}

}  // namespace quarn::frontend::platform
