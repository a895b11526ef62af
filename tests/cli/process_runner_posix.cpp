// Programs started with fork and exec, their outputs read through pipes
// with poll.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <utility>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "process_runner.h"
#include "program_launcher.h"

#include <gtest/gtest.h>

namespace quarn::cli_test {

namespace {

using Clock = std::chrono::steady_clock;

// Closing and then setting -1 makes repeat calls harmless: finish closes each pipe as it ends and
// again at the end, and the destructor closes them once more, and the loops in finish use fd >= 0
// to tell which pipes are still open.
void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Drains what is there now; false once the other end has closed.
bool drain(int fd, std::string& into) {
  char buffer[65536];
  for (;;) {
    // The descriptors are non-blocking (set in start), so this loop takes 64 KiB at a time until
    // the pipe is empty for now, instead of waiting for more.
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      into.append(buffer, static_cast<size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    // EAGAIN means empty but still open, so true; a read of 0 (end of file) or any other error
    // counts as closed.
    return got < 0 && errno == EAGAIN;
  }
}

}  // namespace

// The test's ends of the program's pipes; -1 is an end that is closed or was never opened.
struct ChildHandles {
  int stdin_fd = -1;
  int stdout_fd = -1;
  int stderr_fd = -1;
};

Child::Child() : handles(std::make_unique<ChildHandles>()) {}

Child::Child(Child&& other) noexcept
    : pid(other.pid),
      handles(std::move(other.handles)),
      stdin_data(std::move(other.stdin_data)),
      stdout_limit(other.stdout_limit) {
  // The moved-from child gets pid -1 and no handles, so its destructor neither kills nor reaps the
  // program that now belongs to the new object.
  other.pid = -1;
}

Child::~Child() {
  // Only a child that finish has not reaped still has pid > 0, since finish sets it to -1.
  if (pid > 0) {
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    ::waitpid(static_cast<pid_t>(pid), nullptr, 0);
  }
  if (handles) {
    close_fd(handles->stdin_fd);
    close_fd(handles->stdout_fd);
    close_fd(handles->stderr_fd);
  }
}

Child start(const std::vector<std::string>& argv, const std::string& directory,
            const Launch& launch) {
  // A program that stops reading its input must not take the test with it.
  std::signal(SIGPIPE, SIG_IGN);
  const std::optional<std::string>& input = launch.input;
  Child child;
  child.stdout_limit = launch.stdout_limit;
  int in_pipe[2] = {-1, -1};
  int out_pipe[2];
  int err_pipe[2];
  // O_CLOEXEC keeps the test's ends out of the program; dup2 in the child gives 0, 1 and 2 copies
  // without that flag, so those stay open across execve.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0 ||
      (input && ::pipe2(in_pipe, O_CLOEXEC) != 0)) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return child;
  }
  // Everything the child needs is made before the fork: after it, only
  // calls that are safe in a forked child.
  std::vector<char*> args;
  // The launcher's words come first, so args[0], the file that execve runs, is the launcher's
  // first word when it has any, and argv[0] otherwise.
  for (const char* const* word = test::PROGRAM_LAUNCHER; *word != nullptr; ++word) {
    args.push_back(const_cast<char*>(*word));
  }
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // The test's environment, with the launch's variables in place of any
  // of the same name.
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    bool replaced = false;
    for (const auto& [name, value] : launch.environment) {
      // The prefix is the name with its "=", so a launch variable PATH replaces "PATH=..." but
      // leaves "PATHEXT=..." in place.
      replaced = replaced || text.rfind(name + "=", 0) == 0;
    }
    if (!replaced) variables.push_back(text);
  }
  for (const auto& [name, value] : launch.environment) variables.push_back(name + "=" + value);
  std::vector<char*> envp;
  // These pointers point into the strings in variables, so nothing may be added to that vector
  // after this loop.
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  const int null_fd = input ? -1 : ::open("/dev/null", O_RDONLY | O_CLOEXEC);

  const pid_t pid = ::fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return child;
  }
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    const int stdin_source = input ? in_pipe[0] : null_fd;
    // Any failure here or at exec ends the child with status 127, which a test sees as an ordinary
    // exit with 127.
    if (::chdir(directory.c_str()) != 0 || ::dup2(stdin_source, STDIN_FILENO) < 0 ||
        ::dup2(out_pipe[1], STDOUT_FILENO) < 0 || ::dup2(err_pipe[1], STDERR_FILENO) < 0) {
      ::_exit(127);
    }
    if (launch.file_size_limit != 0) {
      const rlimit limit{launch.file_size_limit, launch.file_size_limit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
    }
    // Closing comes after the dup2 calls; otherwise those calls would reopen the descriptors that
    // are meant to stay closed.
    for (const int fd : launch.closed) ::close(fd);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  // The test drops its copies of the child's ends, so the read ends report end of file once the
  // program and anything it started have closed them.
  if (null_fd >= 0) ::close(null_fd);
  // A reader that is gone before the program writes a byte.
  if (launch.stdout_limit == size_t{0}) close_fd(out_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  child.pid = pid;
  child.handles->stdout_fd = out_pipe[0];
  child.handles->stderr_fd = err_pipe[0];
  if (input) {
    ::close(in_pipe[0]);
    child.handles->stdin_fd = in_pipe[1];
    child.stdin_data = *input;
    ::fcntl(child.handles->stdin_fd, F_SETFL, O_NONBLOCK);
  }
  ::fcntl(child.handles->stdout_fd, F_SETFL, O_NONBLOCK);
  ::fcntl(child.handles->stderr_fd, F_SETFL, O_NONBLOCK);
  return child;
}

Outcome finish(Child& child, std::chrono::milliseconds deadline) {
  Outcome outcome;
  if (child.pid < 0) return outcome;
  const auto end = Clock::now() + deadline;
  size_t fed = 0;
  // With empty input the program is sent end of file at once rather than waiting on a pipe that
  // gets no data.
  if (child.handles->stdin_fd >= 0 && child.stdin_data.empty()) close_fd(child.handles->stdin_fd);

  while (child.handles->stdout_fd >= 0 || child.handles->stderr_fd >= 0) {
    pollfd fds[3];
    nfds_t count = 0;
    if (child.handles->stdout_fd >= 0) fds[count++] = {child.handles->stdout_fd, POLLIN, 0};
    if (child.handles->stderr_fd >= 0) fds[count++] = {child.handles->stderr_fd, POLLIN, 0};
    if (child.handles->stdin_fd >= 0) fds[count++] = {child.handles->stdin_fd, POLLOUT, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) {
      outcome.timed_out = true;
      break;
    }
    // The timeout is the time left; after EINTR the loop checks the deadline again and polls once
    // more.
    const int ready = ::poll(fds, count, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) {
      ADD_FAILURE() << "poll: " << std::strerror(errno);
      outcome.timed_out = true;
      break;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == child.handles->stdout_fd) {
        // The limit is checked after a whole drain, so output can go past it: with a limit of 10
        // and 5000 bytes waiting, all 5000 are kept before the pipe is closed.
        if (!drain(child.handles->stdout_fd, outcome.out) ||
            (child.stdout_limit && outcome.out.size() >= *child.stdout_limit)) {
          close_fd(child.handles->stdout_fd);
        }
      } else if (fds[i].fd == child.handles->stderr_fd) {
        if (!drain(child.handles->stderr_fd, outcome.err)) close_fd(child.handles->stderr_fd);
      } else {
        const ssize_t put = ::write(child.handles->stdin_fd, child.stdin_data.data() + fed,
                                    child.stdin_data.size() - fed);
        if (put > 0) fed += static_cast<size_t>(put);
        // Once the program stops reading, the write fails with EPIPE (SIGPIPE is ignored), and
        // that closes the input for good.
        if ((put < 0 && errno != EAGAIN && errno != EINTR) || fed == child.stdin_data.size()) {
          close_fd(child.handles->stdin_fd);
        }
      }
    }
  }

  const auto pid = static_cast<pid_t>(child.pid);
  int status = 0;
  if (outcome.timed_out) {
    ::kill(pid, SIGKILL);
  } else {
    // Both outputs are closed, but a child may still keep running without
    // them: it gets the rest of the deadline too.
    rusage usage{};
    // The child is checked once a millisecond, not waited on outright, so a program that closed
    // both outputs but keeps running is still killed at the deadline.
    while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
      if (Clock::now() >= end) {
        outcome.timed_out = true;
        ::kill(pid, SIGKILL);
        break;
      }
      ::usleep(1000);
    }
    outcome.max_rss_kb = usage.ru_maxrss;
  }
  // After SIGKILL this reaps the child; its status is not used, because a run that timed out
  // returns before the status is read.
  if (outcome.timed_out) ::waitpid(pid, &status, 0);
  close_fd(child.handles->stdin_fd);
  close_fd(child.handles->stdout_fd);
  close_fd(child.handles->stderr_fd);
  child.pid = -1;
  if (outcome.timed_out) return outcome;
  if (WIFEXITED(status)) {
    outcome.exited = true;
    outcome.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    outcome.signal = WTERMSIG(status);
  }
  return outcome;
}

std::string waiting_in(long pid) {
  // If the file cannot be opened, getline fails and name stays empty.
  std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
  std::string name;
  std::getline(wchan, name);
  return name;
}

}  // namespace quarn::cli_test
