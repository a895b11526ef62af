// What the program tests share: the three editions as a user meets them,
// the console texts they print, and a test fixture that runs them in a
// fresh directory of their own.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process_runner.h"

namespace quarn::cli_test {

struct Edition {
  const char* name;        // the program's name
  const char* path;        // the built program
  const char* first_line;  // the banner's first line
  bool empty_line_after_credits;
  const char* usage;
  const char* rejection;   // %s: the input's name
  uint8_t type_byte;       // written when compressing
  bool shows_progress;     // the scale and its blocks
  const char* length_word; // what the fourth argument means when restoring, or null
};

extern const Edition PC;      // quarn
extern const Edition BINARY;  // quarnbin
extern const Edition HOST;    // quarnhost
inline const Edition* const EDITIONS[] = {&PC, &BINARY, &HOST};

inline constexpr const char* SCALE = "--10--20--30--40--50--60--70--80--90--100%\r";
inline constexpr char BLOCK = '\xFE';

// The banner as the edition prints it, learnt from a run without arguments
// (the credit lines are not pinned here, only their frame).
const std::string& banner(const Edition& edition);

// Everything a successful compression prints: `in` the measured length,
// `code` the bit-stream bytes, `blocks` the progress blocks expected.
std::string compress_console(const Edition& edition, uint64_t in, uint64_t code, int blocks);
// Everything a successful restore of a stream stating `length` bytes prints.
std::string restore_console(const Edition& edition, uint64_t length, int blocks);

std::string bytes(std::initializer_list<int> values);
// A parameter turned into a test name: every character but letters and
// digits becomes '_'.
std::string test_name(std::string text);
std::string repeat(const std::string& piece, size_t times);
// Bytes that look random but are the same on every run.
std::string noise(size_t size, uint32_t seed);
// A file of tests/data.
std::string data_file(const std::string& name);
// The length stated in a stream's header.
uint32_t stated_length(const std::string& stream);

class CliTest : public ::testing::Test {
 protected:
  std::string at(const std::string& name) const { return dir_ / name; }
  void write(const std::string& name, const std::string& content) { write_file(at(name), content); }
  std::string read(const std::string& name) const { return read_file(at(name)); }
  bool exists(const std::string& name) const { return file_exists(at(name)); }

  // Runs `edition` with `args` (file names relative to the fresh directory).
  Outcome run(const Edition& edition, const std::vector<std::string>& args,
              const std::optional<std::string>& input = std::nullopt) const;
  Outcome run(const Edition& edition, const std::vector<std::string>& args,
              const Launch& launch) const;

  // Compresses `content` with `edition` and returns the stream; the run
  // must succeed.
  std::string compress(const Edition& edition, const std::string& content);
  // Restores `stream` with `edition` (and a fourth argument when given);
  // the run must succeed.
  std::string restore(const Edition& edition, const std::string& stream,
                      const std::optional<std::string>& length = std::nullopt);

  TempDir dir_;
};

// A run that ended by exit() with `status`.
::testing::AssertionResult exited_with(const Outcome& outcome, int status);

}  // namespace quarn::cli_test
