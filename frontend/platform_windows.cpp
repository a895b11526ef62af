#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform.h"

namespace quarn::frontend::platform {

namespace {

std::string to_utf8(const wchar_t* text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string utf8(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
  utf8.resize(static_cast<size_t>(size - 1));
  return utf8;
}

std::wstring to_wide(const char* utf8) {
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  if (size <= 0) return {};
  std::wstring wide(static_cast<size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), size);
  wide.resize(static_cast<size_t>(size - 1));
  return wide;
}

// The C library's read and write take an unsigned int count.
unsigned call_size(size_t count) {
  return static_cast<unsigned>(count < (1u << 30) ? count : (1u << 30));
}

// The file's identity: its volume and its index on that volume.
bool identify(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
  return handle != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(handle, &info) != 0;
}

}  // namespace

Arguments start_program(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  // The narrow arguments are in the ANSI code page, which cannot spell
  // every name; the wide command line can. Kept for the whole run.
  static std::vector<std::string> texts;
  static std::vector<char*> pointers;
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return Arguments{argc, argv};
  texts.clear();
  for (int i = 0; i < count; ++i) texts.push_back(to_utf8(wide[i]));
  ::LocalFree(wide);
  pointers.clear();
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return Arguments{count, pointers.data()};
}

int open_for_reading(const char* name) {
  const int fd = ::_wopen(to_wide(name).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return -1;
  struct _stat64 info {};
  if (::_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFDIR) != 0) {
    ::_close(fd);
    return -1;
  }
  return fd;
}

int open_for_writing(const char* name) {
  return ::_wopen(to_wide(name).c_str(),
                  _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}

bool close_descriptor(int fd) { return ::_close(fd) == 0; }

bool is_same_file(int fd, const char* name) {
  BY_HANDLE_FILE_INFORMATION in_info{};
  if (!identify(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)), in_info)) return false;
  // Opened for its attributes only, sharing everything, so that neither
  // this open nor the program's own later one is refused.
  const HANDLE other = ::CreateFileW(to_wide(name).c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION out_info{};
  const bool known = identify(other, out_info);
  if (other != INVALID_HANDLE_VALUE) ::CloseHandle(other);
  return known && in_info.dwVolumeSerialNumber == out_info.dwVolumeSerialNumber &&
         in_info.nFileIndexHigh == out_info.nFileIndexHigh &&
         in_info.nFileIndexLow == out_info.nFileIndexLow;
}

ptrdiff_t read_descriptor(int fd, void* buffer, size_t capacity) {
  return ::_read(fd, buffer, call_size(capacity));
}

ptrdiff_t write_descriptor(int fd, const void* bytes, size_t size) {
  return ::_write(fd, bytes, call_size(size));
}

std::optional<uint64_t> descriptor_size(int fd) {
  const int64_t here = ::_lseeki64(fd, 0, SEEK_CUR);
  const int64_t size = ::_lseeki64(fd, 0, SEEK_END);
  if (here < 0 || size < 0) return std::nullopt;
  if (::_lseeki64(fd, here, SEEK_SET) < 0) return std::nullopt;
  return static_cast<uint64_t>(size);
}

bool output_is_utf8_terminal() {
  // A console, and no file or pipe, answers GetConsoleMode.
  DWORD mode = 0;
  if (::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) == 0) return false;
  return ::GetConsoleOutputCP() == CP_UTF8;
}

}  // namespace quarn::frontend::platform
