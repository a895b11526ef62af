// Starts a built program as a user would: its own working directory, its
// standard output and error output captured apart, and a deadline after
// which it is killed, so that a hang fails a test instead of stalling it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quarn::cli_test {

struct Outcome {
  bool exited = false;     // ended by exit(), with `exit_status`
  int exit_status = -1;
  int signal = 0;          // the signal that ended it, when it did not exit
  bool timed_out = false;  // killed at the deadline
  std::string out;         // standard output, byte for byte
  std::string err;         // error output, byte for byte
  long max_rss_kb = 0;     // the most memory it held (POSIX; 0 elsewhere)
};

// How a program is started, beyond its arguments, as a shell's redirections
// and limits would start it.
struct Launch {
  // Standard input; /dev/null (NUL) when none is given.
  std::optional<std::string> input;
  // Standard descriptors (0, 1, 2) that the program starts without, as
  // after `<&-` or `>&-`. POSIX only.
  std::vector<int> closed;
  // Variables set for the program on top of the test's own environment.
  std::vector<std::pair<std::string, std::string>> environment;
  // The largest file the program may write, in bytes, as `ulimit -f` sets
  // it; 0 for no limit. POSIX only.
  uint64_t file_size_limit = 0;
  // The test stops reading standard output, and closes its end, once it
  // holds this many bytes, as `| head -c N` does; at 0, it closes it
  // before the program starts.
  std::optional<size_t> stdout_limit;
};

inline constexpr std::chrono::seconds DEFAULT_DEADLINE{20};

// The system's handles on a started program and its pipes; one definition
// per system, in process_runner_posix.cpp and process_runner_windows.cpp.
struct ChildHandles;

// A program that has been started and not yet waited for. One that is
// never waited for (a test that stopped early) is killed when this goes.
struct Child {
  long pid = -1;  // the process id; -1 when nothing was started
  std::unique_ptr<ChildHandles> handles;
  std::string stdin_data;
  std::optional<size_t> stdout_limit;

  Child();
  Child(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  Child& operator=(Child&&) = delete;
  ~Child();
};

// `argv[0]` is the program's path. Standard input is `input` when given,
// /dev/null otherwise. Fails the calling test (and returns a child with
// pid -1) when the program cannot be started.
Child start(const std::vector<std::string>& argv, const std::string& directory,
            const Launch& launch);
Child start(const std::vector<std::string>& argv, const std::string& directory,
            const std::optional<std::string>& input = std::nullopt);

// Feeds standard input, collects both outputs and reaps the child; kills it
// once `deadline` has passed.
Outcome finish(Child& child, std::chrono::milliseconds deadline = DEFAULT_DEADLINE);

Outcome run(const std::vector<std::string>& argv, const std::string& directory,
            const std::optional<std::string>& input = std::nullopt,
            std::chrono::milliseconds deadline = DEFAULT_DEADLINE);
Outcome run(const std::vector<std::string>& argv, const std::string& directory,
            const Launch& launch, std::chrono::milliseconds deadline = DEFAULT_DEADLINE);

// What the kernel says a process is waiting in ("wait_for_partner" while it
// opens a FIFO that has no other end yet); empty when that cannot be told.
std::string waiting_in(long pid);

// A fresh directory, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);

}  // namespace quarn::cli_test
