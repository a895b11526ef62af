#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <shellapi.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// The system's errors as the C library's numbers, so that every failure is
// told in the same words as on other systems.
int errno_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    default:
      return EINVAL;
  }
}

// Windows refuses to open a folder as a file with "access denied"; said as
// on other systems, the user learns what is wrong.
int refusal_of(int error, const std::wstring& name) {
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  const bool folder =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return error == EACCES && folder ? EISDIR : error;
}

// A descriptor over a handle just opened for `name`; -1, with errno set, on
// failure.
int descriptor_of(HANDLE handle, const std::wstring& name) {
  if (handle == INVALID_HANDLE_VALUE) {
    errno = refusal_of(errno_of(::GetLastError()), name);
    return -1;
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (fd < 0) ::CloseHandle(handle);
  return fd;
}

// The output that an interrupt removes. The console's handler runs on a
// thread of its own while the program goes on writing, so the file is
// opened with FILE_SHARE_DELETE: deleted by name, it goes once the process
// has ended and closed it.
std::wstring removal_path;
std::atomic<bool> removal_armed{false};

BOOL WINAPI on_console_event(DWORD /*event*/) {
  if (removal_armed.exchange(false)) ::DeleteFileW(removal_path.c_str());
  // Not handled: the default handler ends the process.
  return FALSE;
}

// Descriptors 0, 1 and 2 exist once this returns true: each one missing is
// opened on NUL.
bool open_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::_get_osfhandle(fd) >= 0) continue;
    const int opened = ::_wopen(L"NUL", _O_RDWR | _O_BINARY | _O_NOINHERIT);
    if (opened < 0) return false;
    if (opened != fd) {
      const bool moved = ::_dup2(opened, fd) == 0;
      ::_close(opened);
      if (!moved) return false;
    }
  }
  return true;
}

}  // namespace

Arguments start_program(int argc, char** argv) {
  const bool ready = open_standard_streams();
  ::SetConsoleCtrlHandler(on_console_event, TRUE);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  // The narrow arguments are in the ANSI code page, which cannot spell
  // every name; the wide command line can. Kept for the whole run.
  static std::vector<std::string> texts;
  static std::vector<char*> pointers;
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return Arguments{argc, argv, ready};
  texts.clear();
  for (int i = 0; i < count; ++i) texts.push_back(to_utf8(wide[i]));
  ::LocalFree(wide);
  pointers.clear();
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return Arguments{count, pointers.data(), ready};
}

std::string last_error() { return std::strerror(errno); }

int open_for_reading(const char* name) {
  const std::wstring wide = to_wide(name);
  const int fd = ::_wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    errno = refusal_of(errno, wide);
    return -1;
  }
  struct _stat64 info {};
  if (::_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFDIR) != 0) {
    const int error = (info.st_mode & _S_IFDIR) != 0 ? EISDIR : errno;
    ::_close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

int create_file(const char* name, bool& removable) {
  removable = false;
  const std::wstring wide = to_wide(name);
  const int fd = descriptor_of(
      ::CreateFileW(wide.c_str(), GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr),
      wide);
  // A device or a pipe is never removed.
  if (fd >= 0 && is_regular_file(fd)) {
    removal_armed = false;
    removal_path = wide;
    removal_armed = true;
    removable = true;
  }
  return fd;
}

void keep_on_interrupt() { removal_armed = false; }

bool remove_file(const char* name) {
  removal_armed = false;
  return ::DeleteFileW(to_wide(name).c_str()) != 0;
}

std::string temporary_folder() {
  const wchar_t* folder = ::_wgetenv(L"TMPDIR");
  if (folder != nullptr && *folder != L'\0') return to_utf8(folder);
  wchar_t path[MAX_PATH + 1];
  const DWORD size = ::GetTempPathW(MAX_PATH + 1, path);
  if (size == 0 || size > MAX_PATH) return ".";
  std::wstring found(path, size);
  if (found.size() > 1 && (found.back() == L'\\' || found.back() == L'/')) found.pop_back();
  return to_utf8(found.c_str());
}

int open_temporary_file() {
  // Made new (CREATE_NEW, a name never taken), shared with nobody, and
  // deleted by the system when its handle closes, which the end of the
  // process does too, however it ends.
  const std::wstring folder = to_wide(temporary_folder().c_str());
  const DWORD seed = ::GetCurrentProcessId() ^ ::GetTickCount();
  for (DWORD tries = 0; tries < 100; ++tries) {
    wchar_t name[64];
    std::swprintf(name, 64, L"\\quarn-%08lx.tmp", static_cast<unsigned long>(seed + tries * 7919u));
    const std::wstring path = folder + name;
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                       CREATE_NEW,
                                       FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) {
      return descriptor_of(handle, path);
    }
  }
  errno = EEXIST;
  return -1;
}

int duplicate_descriptor(int fd) { return ::_dup(fd); }

bool close_descriptor(int fd) { return ::_close(fd) == 0; }

bool is_same_file(int fd, const char* name) {
  BY_HANDLE_FILE_INFORMATION in_info{};
  if (!identify(handle_of(fd), in_info)) return false;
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

bool is_same_regular_file(int fd, int other_fd) {
  BY_HANDLE_FILE_INFORMATION info{};
  BY_HANDLE_FILE_INFORMATION other{};
  return is_regular_file(fd) && is_regular_file(other_fd) && identify(handle_of(fd), info) &&
         identify(handle_of(other_fd), other) &&
         info.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
         info.nFileIndexHigh == other.nFileIndexHigh && info.nFileIndexLow == other.nFileIndexLow;
}

bool is_regular_file(int fd) { return ::GetFileType(handle_of(fd)) == FILE_TYPE_DISK; }

bool is_terminal(int fd) {
  // A console, and no file, pipe or NUL, answers GetConsoleMode.
  DWORD mode = 0;
  return ::GetConsoleMode(handle_of(fd), &mode) != 0;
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

bool rewind_descriptor(int fd) { return ::_lseeki64(fd, 0, SEEK_SET) == 0; }

bool terminal_shows_utf8(int fd) { return is_terminal(fd) && ::GetConsoleOutputCP() == CP_UTF8; }

}  // namespace quarn::frontend::platform
