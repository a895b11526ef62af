#include <fcntl.h>
#include <langinfo.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform.h"

namespace quarn::frontend::platform {

namespace {

// The signals that end a run on a user's or the system's word. Each removes
// the output being written, then ends the process by the same signal, so
// that the shell sees 128 + its number, as for any program it kills.
constexpr int INTERRUPTS[] = {SIGINT, SIGTERM, SIGHUP};

// The output that an interrupt removes: its name, copied while nothing can
// read it, and whether it is to go. The handler reads both and may call
// only what is safe in a signal handler (unlink, signal, raise).
volatile sig_atomic_t removal_armed = 0;
char removal_path[4096];

extern "C" void on_interrupt(int signal) {
  if (removal_armed != 0) ::unlink(removal_path);
  ::signal(signal, SIG_DFL);
  // Held until this handler returns, then delivered with its default
  // action: the process ends by this signal.
  ::raise(signal);
}

sigset_t interrupt_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : INTERRUPTS) sigaddset(&set, signal);
  return set;
}

// Holds the interrupts back while it lives, so that no interrupt falls
// between making a file and noting what an interrupt must do with it.
class InterruptsHeld {
 public:
  InterruptsHeld() {
    const sigset_t set = interrupt_set();
    pthread_sigmask(SIG_BLOCK, &set, &previous_);
  }
  ~InterruptsHeld() {
    const int saved = errno;
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    errno = saved;
  }
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  sigset_t previous_{};
};

// Descriptors 0, 1 and 2 exist once this returns true: each one missing is
// opened on /dev/null, which takes the lowest free number, that very one.
bool open_standard_streams() {
  for (int fd = STANDARD_INPUT; fd <= STANDARD_ERROR; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", O_RDWR);
    if (opened != fd) {
      if (opened >= 0) ::close(opened);
      return false;
    }
  }
  return true;
}

void install_interrupt_handlers() {
  const sigset_t set = interrupt_set();
  for (const int signal : INTERRUPTS) {
    struct sigaction previous {};
    // A signal ignored from the start (nohup, a background job) stays so.
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    action.sa_mask = set;
    ::sigaction(signal, &action, nullptr);
  }
  // A reader that went away, or a file size limit, makes the write fail
  // (EPIPE, EFBIG): the run says so, removes what it was writing and ends
  // with status 1, where the signal would have ended it without a word. A
  // console that went away ends nothing.
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace

Arguments start_program(int argc, char** argv) {
  const bool ready = open_standard_streams();
  install_interrupt_handlers();
  return Arguments{argc, argv, ready};
}

std::string last_error() { return std::strerror(errno); }

int open_for_reading(const char* name) {
  const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

int create_file(const char* name, bool& removable) {
  removable = false;
  constexpr int FLAGS = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
  {
    // Without waiting: a FIFO that no one reads yet would hold the open,
    // and the interrupts with it, for as long as it pleases.
    InterruptsHeld held;
    const int fd = ::open(name, FLAGS | O_NONBLOCK, 0666);
    if (fd >= 0) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      // A device, a FIFO or a terminal is never removed.
      if (is_regular_file(fd) && std::strlen(name) < sizeof removal_path) {
        removal_armed = 0;
        std::strcpy(removal_path, name);
        removal_armed = 1;
        removable = true;
      }
      return fd;
    }
    if (errno != ENXIO) return -1;
  }
  // A FIFO without a reader: wait for one, interruptible, as any writer
  // would; a FIFO is never removed.
  return ::open(name, FLAGS, 0666);
}

void keep_on_interrupt() { removal_armed = 0; }

bool remove_file(const char* name) {
  InterruptsHeld held;
  removal_armed = 0;
  return ::unlink(name) == 0;
}

std::string temporary_folder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

int open_temporary_file() {
  // mkostemp creates the file with O_EXCL and mode 0600. Its name goes at
  // once: the open descriptor is all the run needs, and nothing is left
  // behind, even after SIGKILL.
  std::string name = temporary_folder() + "/quarn-XXXXXX";
  InterruptsHeld held;
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}

int duplicate_descriptor(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }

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

bool is_same_regular_file(int fd, int other_fd) {
  struct stat info {};
  struct stat other {};
  if (::fstat(fd, &info) != 0 || ::fstat(other_fd, &other) != 0) return false;
  return S_ISREG(info.st_mode) && info.st_dev == other.st_dev && info.st_ino == other.st_ino;
}

bool is_regular_file(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

bool is_terminal(int fd) { return ::isatty(fd) != 0; }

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

bool rewind_descriptor(int fd) { return ::lseek(fd, 0, SEEK_SET) == 0; }

bool terminal_shows_utf8(int fd) {
  if (::isatty(fd) == 0) return false;
  // The terminal's charset is the one its locale names; the program itself
  // goes on in the C locale, so that its number formats never change.
  if (std::setlocale(LC_CTYPE, "") == nullptr) return false;
  const char* codeset = ::nl_langinfo(CODESET);
  const bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  std::setlocale(LC_CTYPE, "C");
  return utf8;
}

}  // namespace quarn::frontend::platform
