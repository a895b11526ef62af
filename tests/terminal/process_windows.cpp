// Windows: programs run through pipes by the program tests' runner. There
// is no pseudo-terminal to put them on.
#include "process.h"

#include "../cli/process_runner.h"

namespace quarn::terminal_test {

RunResult run_piped(const std::vector<std::string>& argv, const std::vector<std::string>& /*env*/,
                    const std::filesystem::path& directory) {
  const cli_test::Outcome outcome = cli_test::run(argv, directory.string());
  return RunResult{outcome.exited ? outcome.exit_status : -1, outcome.out, outcome.err};
}

RunResult run_on_terminal(const std::vector<std::string>& /*argv*/,
                          const std::vector<std::string>& /*env*/,
                          const std::filesystem::path& /*directory*/) {
  return RunResult{};
}

const char* no_terminal_reason() {
  return "no pseudo-terminal on Windows: the console cases are for Unix terminals";
}

// The locale variables mean nothing to a Windows program, and a pipe gets
// the byte 0xFE whatever they say.
const char* no_utf8_locale_reason() { return nullptr; }

}  // namespace quarn::terminal_test
