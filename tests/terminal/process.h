// Runs a built program the way a user's shell would: through pipes, as a
// script or a redirection does, or on a pseudo-terminal, as an interactive
// session does. The terminal is set raw (no output processing), so what the
// test reads is byte for byte what the program wrote.
#pragma once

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
// `directory` is the working directory of the program.
RunResult run_piped(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const std::string& directory);
RunResult run_on_terminal(const std::vector<std::string>& argv,
                          const std::vector<std::string>& env, const std::string& directory);

}  // namespace quarn::terminal_test
