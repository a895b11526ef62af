#include "process.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <array>
#include <clocale>
#include <locale.h>

#include "program_launcher.h"

namespace quarn::terminal_test {

namespace {

struct CStrings {
  std::vector<char*> pointers;
  explicit CStrings(const std::vector<std::string>& strings, const char* const* before = nullptr) {
    for (; before != nullptr && *before != nullptr; ++before) {
      pointers.push_back(const_cast<char*>(*before));
    }
    for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
    pointers.push_back(nullptr);
  }
};

// In the child: never returns.
[[noreturn]] void exec_program(const std::vector<std::string>& argv,
                               const std::vector<std::string>& env,
                               const std::filesystem::path& directory) {
  CStrings args(argv, test::PROGRAM_LAUNCHER);
  CStrings environment(env);
  if (::chdir(directory.c_str()) == 0) {
    ::execve(args.pointers[0], args.pointers.data(), environment.pointers.data());
  }
  ::_exit(127);
}

int wait_status(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Appends what `fd` holds now; false once it has nothing more to give.
bool drain(int fd, std::string& into) {
  std::array<char, 4096> buffer{};
  const ssize_t n = ::read(fd, buffer.data(), buffer.size());
  if (n > 0) {
    into.append(buffer.data(), static_cast<size_t>(n));
    return true;
  }
  return n < 0 && errno == EINTR;
}

}  // namespace

RunResult run_piped(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const std::filesystem::path& directory) {
  RunResult result;
  int out_pipe[2];
  int err_pipe[2];
  if (::pipe(out_pipe) != 0) return result;
  if (::pipe(err_pipe) != 0) {
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    return result;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, STDIN_FILENO);
    ::dup2(out_pipe[1], STDOUT_FILENO);
    ::dup2(err_pipe[1], STDERR_FILENO);
    exec_program(argv, env, directory);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  // Both pipes are read together, so that neither can fill up and stall
  // the program.
  std::array<pollfd, 2> fds{{{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}}};
  std::array<std::string*, 2> into{&result.out, &result.err};
  int open_count = 2;
  while (open_count > 0 && ::poll(fds.data(), fds.size(), -1) >= 0) {
    for (size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd >= 0 && fds[i].revents != 0 && !drain(fds[i].fd, *into[i])) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  for (const pollfd& p : fds) {
    if (p.fd >= 0) ::close(p.fd);
  }
  if (pid > 0) result.exit_status = wait_status(pid);
  return result;
}

RunResult run_on_terminal(const std::vector<std::string>& argv,
                          const std::vector<std::string>& env,
                          const std::filesystem::path& directory) {
  RunResult result;
  termios settings{};
  ::cfmakeraw(&settings);  // no "\n" to "\r\n": the bytes arrive as written
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  int master = -1;
  int slave = -1;
  if (::openpty(&master, &slave, nullptr, &settings, &size) != 0) return result;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(master);
    if (::login_tty(slave) != 0) ::_exit(127);
    exec_program(argv, env, directory);
  }
  if (pid < 0) {
    ::close(master);
    ::close(slave);
    return result;
  }
  // The slave side stays open here until the output is read: once the
  // program's end closes its last descriptor, Linux may report EIO on the
  // master while the program's last bytes are still on their way to it, and
  // a loaded machine then loses the end of the output. So the master is
  // read until the program has ended and nothing more arrives.
  bool ended = false;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    const int ready = ::poll(&p, 1, ended ? 200 : 20);
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0) {
      if (!drain(master, result.out)) break;
      continue;
    }
    if (ended) break;
    // Asked without reaping it: wait_status below collects the status.
    siginfo_t info{};
    ended = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == pid;
  }
  ::close(master);
  ::close(slave);
  result.exit_status = wait_status(pid);
  return result;
}

const char* no_terminal_reason() { return nullptr; }

const char* no_utf8_locale_reason() {
  const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return "the C.UTF-8 locale is not installed";
  ::freelocale(locale);
  return nullptr;
}

}  // namespace quarn::terminal_test
