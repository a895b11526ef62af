/*
 * Support for the command-line tests. Three Edition values describe the programs and the exact
 * texts they print. banner learns each program's opening text by running it without arguments.
 * compress_console and restore_console build the expected console output on top of that banner.
 * Small generators make test data. CliTest runs an edition inside the fixture's own directory and
 * writes and reads files there.
 */
#include "cli_support.h"

#include <cctype>

#include <cstdio>
#include <map>

namespace quarn::cli_test {

const Edition PC = {
    "quarn",
    QUARN_PROGRAM,
    "\nQUARN ver 1.02 - Multi-platform Data Compression/Decoding,\n",
    true,
    "'quarn e file1 file2' encodes file1 into file2.\n"
    "'quarn d file2 file1 l' decodes file2 into file1.\n"
    "      'l' (optional) specifies line length for crlf\n"
    "          as defined by the original ebcdic file and\n"
    "          must be expressed as an integer.\n"
    " Examples: quarn e datafile compfile\n"
    "           quarn d compfile datafile 150\n",
    "\nError: %s is not a QUARN compressed file.\n",
    0x1F,
    true,
    "line length",
};

const Edition BINARY = {
    "quarnbin",
    QUARNBIN_PROGRAM,
    "\nQUARNBIN ver 1.02b - Multi-platform Data Compression/Decoding,\n",
    true,
    "'quarnbin e file1 file2' encodes file1 into file2.\n"
    "'quarnbin d file2 file1' decodes file2 into file1.\n"
    " Examples: quarnbin e datafile compfile\n"
    "           quarnbin d compfile datafile\n",
    "\nError: %s is not a QUARN compressed file.\n",
    0x1E,
    true,
    nullptr,
};

// This usage text names the program quarn rather than quarnhost, and its not-a-file message has no
// final period. Tests compare these strings exactly.
const Edition HOST = {
    "quarnhost",
    QUARNHOST_PROGRAM,
    "\nQUARN 1.02 - Multi-Platform Compression/Decoding,\n",
    false,
    "'quarn e file1 file2'   encodes file1 into file2.\n"
    "'quarn d file2 file1 l' decodes file2 into file1.\n"
    "    'l'  specifies record length,\n"
    "         QUARN will pad original ascii file to record length\n",
    "\nError: %s is not a QUARN compressed file\n",
    0x1E,
    false,
    "record length",
};

// The result is cached per Edition address, so each program runs once, in a fresh temporary
// directory. The trailing usage text is cut off and the rest is the banner. If the output does not
// end with the usage text, a failure is recorded and the whole output is cached. References stay
// valid because std::map entries never move.
const std::string& banner(const Edition& edition) {
  static std::map<const Edition*, std::string> learnt;
  auto found = learnt.find(&edition);
  if (found != learnt.end()) return found->second;
  TempDir dir;
  const Outcome outcome = cli_test::run({edition.path}, dir.path());
  std::string text = outcome.out;
  const std::string usage = edition.usage;
  if (text.size() >= usage.size() && text.compare(text.size() - usage.size(), usage.size(), usage) == 0) {
    text.resize(text.size() - usage.size());
  } else {
    ADD_FAILURE() << edition.name << " without arguments does not end with its usage text:\n"
                  << outcome.out;
  }
  return learnt.emplace(&edition, text).first->second;
}

namespace {

// Formats into a 128-byte buffer; snprintf truncates anything longer.
std::string format_count(const char* format, uint64_t value) {
  char line[128];
  std::snprintf(line, sizeof line, format, static_cast<unsigned long long>(value));
  return line;
}

}  // namespace

// An input of zero bytes gives the banner alone. Otherwise the In line comes first, then the scale
// and blocks only for editions with progress, then Out and the ratio to three decimals. For
// example, in 1000 and code 412 give "Out/In: 0.412".
std::string compress_console(const Edition& edition, uint64_t in, uint64_t code, int blocks) {
  std::string text = banner(edition);
  if (in == 0) return text;
  text += format_count("In : %llu bytes\n", in);
  if (edition.shows_progress) {
    text += SCALE;
    text.append(static_cast<size_t>(blocks), BLOCK);
    text += "    ";
  }
  text += format_count("\nOut: %llu bytes\n", code);
  char ratio[64];
  std::snprintf(ratio, sizeof ratio, "Out/In: %.3f\n",
                static_cast<double>(code) / static_cast<double>(in));
  return text + ratio;
}

// Progress editions show the In line and a bar followed by three spaces. Others state the original
// text size instead.
std::string restore_console(const Edition& edition, uint64_t length, int blocks) {
  std::string text = banner(edition);
  if (length == 0) return text;
  if (edition.shows_progress) {
    text += format_count("In : %llu bytes\n", length);
    text += SCALE;
    text.append(static_cast<size_t>(blocks), BLOCK);
    return text + "   \nRestored\n";
  }
  return text + format_count("Original Text size = %llu\n", length) + "\nRestored\n";
}

// Each value is narrowed to char, so byte values above 127 can be written as plain ints.
std::string bytes(std::initializer_list<int> values) {
  std::string text;
  for (int value : values) text.push_back(static_cast<char>(value));
  return text;
}

std::string repeat(const std::string& piece, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Each byte is the top 8 bits of a linear congruential state, so the same seed always gives the
// same bytes.
std::string noise(size_t size, uint32_t seed) {
  std::string text(size, '\0');
  uint32_t x = seed;
  for (char& c : text) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return text;
}

std::string data_file(const std::string& name) {
  return read_file(std::string(QUARN_TEST_DATA_DIR) + "/" + name);
}

// Reads bytes 1 to 4, after the type byte, as a big-endian count. For example, 00 00 01 2C gives
// 300. A shorter stream uses only the bytes it has.
uint32_t stated_length(const std::string& stream) {
  uint32_t length = 0;
  for (size_t i = 1; i < 5 && i < stream.size(); ++i) {
    length = (length << 8) | static_cast<uint8_t>(stream[i]);
  }
  return length;
}

// The edition's path becomes argv[0], followed by the given arguments.
Outcome CliTest::run(const Edition& edition, const std::vector<std::string>& args,
                     const std::optional<std::string>& input) const {
  std::vector<std::string> argv{edition.path};
  argv.insert(argv.end(), args.begin(), args.end());
  return cli_test::run(argv, dir_.path(), input);
}

Outcome CliTest::run(const Edition& edition, const std::vector<std::string>& args,
                     const Launch& launch) const {
  std::vector<std::string> argv{edition.path};
  argv.insert(argv.end(), args.begin(), args.end());
  return cli_test::run(argv, dir_.path(), launch);
}

// Always uses the same file names, so each call overwrites the last. A failed run is recorded
// without stopping the test and yields an empty string if no output was written.
std::string CliTest::compress(const Edition& edition, const std::string& content) {
  write("compress.in", content);
  const Outcome outcome = run(edition, {"e", "compress.in", "compress.out"});
  EXPECT_TRUE(exited_with(outcome, 0)) << edition.name << " e";
  return exists("compress.out") ? read("compress.out") : std::string();
}

// A given length is passed as the fourth argument after the output name.
std::string CliTest::restore(const Edition& edition, const std::string& stream,
                             const std::optional<std::string>& length) {
  write("restore.in", stream);
  std::vector<std::string> args{"d", "restore.in", "restore.out"};
  if (length) args.push_back(*length);
  const Outcome outcome = run(edition, args);
  EXPECT_TRUE(exited_with(outcome, 0)) << edition.name << " d";
  return exists("restore.out") ? read("restore.out") : std::string();
}

::testing::AssertionResult exited_with(const Outcome& outcome, int status) {
  // Success only for a normal exit with exactly this status. Otherwise the message tells a
  // timeout, a signal and a wrong status apart, and shows both output streams.
  if (outcome.exited && outcome.exit_status == status) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  if (outcome.timed_out) {
    failure << "killed after the deadline";
  } else if (!outcome.exited) {
    failure << "ended by signal " << outcome.signal;
  } else {
    failure << "exit status " << outcome.exit_status << ", expected " << status;
  }
  return failure << "\nstdout: " << ::testing::PrintToString(outcome.out)
                 << "\nstderr: " << ::testing::PrintToString(outcome.err);
}

// Every character that is not a letter or digit becomes an underscore, so "dos_text.txt" becomes
// "dos_text_txt".
std::string test_name(std::string text) {
  for (char& c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return text;
}

}  // namespace quarn::cli_test
