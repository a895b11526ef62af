// Runs a built program the way a user's shell would: through pipes, as a
// script or a redirection does, or on a pseudo-terminal, as an interactive
// session does. The terminal is set raw (no output processing), so what the
// test reads is byte for byte what the program wrote. One implementation per
// system: process_posix.cpp, process_windows.cpp (pipes only).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quarn::terminal_test {

struct RunResult {
  int exit_status = -1;  // -1 when the program did not exit normally
  std::string out;       // standard output; on a terminal, everything it showed
  std::string err;       // the error stream; empty on a terminal
};

// `argv[0]` is the program's path; `env` is the whole environment
// ("NAME=value" entries), so that no setting of the test's own leaks in.
// `directory` is the working directory of the program. On Windows the
// program inherits the test's environment: the locale variables mean
// nothing to it.
RunResult run_piped(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const std::filesystem::path& directory);
RunResult run_on_terminal(const std::vector<std::string>& argv,
                          const std::vector<std::string>& env,
                          const std::filesystem::path& directory);

// Why no program can be run on a terminal here, or null when one can.
const char* no_terminal_reason();
// Why the C.UTF-8 locale that the terminal cases ask for is missing, or
// null when it is there (or, on Windows, means nothing).
const char* no_utf8_locale_reason();

}  // namespace quarn::terminal_test
