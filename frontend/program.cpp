#include "program.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "arguments.h"
#include "console.h"
#include "processors.h"

namespace quarn::frontend {

namespace {

struct ContextFree {
  void operator()(quarn_context* context) const { quarn_context_free(context); }
};
using Context = std::unique_ptr<quarn_context, ContextFree>;

struct Job {
  const Edition& edition;
  const char* input_name;
  const char* output_name;
  uint32_t length;          // the fourth argument's value, 0 when not given
  FileHandle input;
  Context context;
};

// "??? NAME" as ever, and the system's reason on the error stream.
void cannot_open(const char* name, const char* what) {
  const std::string reason = system_reason();
  say("??? %s\n", name);
  complain("\nError: cannot %s %s: %s.\n", what, name, reason.c_str());
}

bool create_output(Output& output, const char* name) {
  if (!open_output(output, name)) {
    cannot_open(name, "create");
    return false;
  }
  return true;
}

// A failure that is the input's: "Error: <name> <what>." on the error
// stream; the run's exit status.
int input_failure(const char* name, const char* what) {
  complain("\nError: %s %s.\n", name, what);
  return 1;
}

// Why restoring stopped short, when it did.
const char* restore_failure(quarn_status status) {
  switch (status) {
    case QUARN_TRUNCATED:
      return "is truncated";
    case QUARN_READ_FAILED:
      return "cannot be read";
    case QUARN_DAMAGED:
      return "is damaged";
    default:
      return nullptr;
  }
}

int compress(Job& job) {
  const Edition& edition = job.edition;
  if (output_is_terminal(job.output_name)) {
    complain("\nError: compressed data is not written to a terminal.\n");
    return 1;
  }
  // A regular file is measured as the edition measures it. Anything else
  // (standard input, a pipe, a FIFO, a device) has no length to seek to,
  // and may give its bytes only once: it is read once, into a temporary
  // file, which is then compressed.
  const char* input = input_label(job.input_name);
  const bool spooled = is_standard_stream(job.input_name) || !is_regular_file(job.input);
  const MeasureFn measure = spooled ? spool_input : edition.measure_input;
  uint64_t size = 0;
  switch (measure(job.input, job.input_name, size)) {
    case MeasureStatus::ok:
      break;
    case MeasureStatus::read_failed:
      return input_failure(input, "cannot be read");
    case MeasureStatus::too_large:
      complain("\nError: %s is too large: a stream holds at most %lu bytes.\n", input,
               static_cast<unsigned long>(QUARN_MAX_TEXT_SIZE));
      return 1;
    case MeasureStatus::reported:
      return 1;
  }

  // Every return before keep_output removes the output again: a stream
  // that did not come out whole is no stream.
  Output output;
  if (!create_output(output, job.output_name)) return 1;
  ProgressConsole console = progress_console("In : %lu bytes\n", edition.shows_progress);
  quarn_set_progress(job.context.get(), show_progress, &console, COMPRESS_PROGRESS_MARKS);
  FileReader reader{job.input.fd};
  const quarn_status status =
      quarn_compress_stream(job.context.get(), edition.stream_type, size, read_file, &reader,
                            write_file, &output.file);
  const bool closed = close_output(output);
  if (!closed || status == QUARN_WRITE_FAILED) return fatal_error(CANT_WRITE);
  if (status == QUARN_READ_FAILED) return input_failure(input, "cannot be read");
  if (status == QUARN_SIZE_CHANGED) {
    return input_failure(input, "changed size while it was compressed");
  }
  if (status != QUARN_OK) return input_failure(input, quarn_status_text(status));
  keep_output(output);
  quarn_counts counts;
  quarn_get_counts(job.context.get(), &counts);
  if (size != 0) {
    const uint64_t code_size = counts.stream_size - QUARN_HEADER_SIZE;
    say(edition.compressed_line, static_cast<unsigned long>(code_size));
    say("Out/In: %.3f\n", static_cast<double>(code_size) / static_cast<double>(counts.text_size));
  }
  return 0;
}

int restore(Job& job) {
  const Edition& edition = job.edition;
  const char* input = input_label(job.input_name);
  // The header is checked before the output is created, so that a run on
  // the wrong file leaves an existing output untouched.
  uint8_t header_bytes[QUARN_HEADER_SIZE];
  const ptrdiff_t got = read_fully(job.input.fd, header_bytes, sizeof header_bytes);
  if (got < 0) return fatal_error(CANT_READ);
  quarn_header header;
  switch (quarn_read_header(header_bytes, static_cast<size_t>(got), &header)) {
    case QUARN_OK:
      break;
    case QUARN_NOT_A_STREAM:
      say(edition.rejection, input);
      return 1;
    default:
      return input_failure(input, restore_failure(QUARN_TRUNCATED));
  }
  // A length that the stream's bytes cannot hold is refused at once, before
  // gigabytes of nothing are written: a cut stream, or no stream at all (a
  // gzip file begins with 0x1F, a type byte, then 0x8B).
  if (const auto size = file_size(job.input); size && header.text_size > quarn_restore_bound(*size)) {
    if (header_bytes[1] == 0x8B) {
      say(edition.rejection, input);
      complain("\n%s looks like gzip data: restore it with gunzip.\n", input);
      return 1;
    }
    complain("\nError: %s is truncated: it states %lu bytes, more than its %lu bytes can hold.\n",
             input, static_cast<unsigned long>(header.text_size),
             static_cast<unsigned long>(*size));
    return 1;
  }

  // An interrupt, or a failure to write, removes the output again; a
  // stream that ends early or is damaged leaves the bytes it determines.
  Output output;
  if (!create_output(output, job.output_name)) return 1;
  ProgressConsole console = progress_console(edition.restore_length_line, edition.shows_progress);
  quarn_context* context = job.context.get();
  quarn_set_progress(context, show_progress, &console, RESTORE_PROGRESS_MARKS);
  edition.convert(context, job.length);
  FileReader reader{job.input.fd, header_bytes, sizeof header_bytes};
  const quarn_status status =
      quarn_restore_stream(context, read_file, &reader, write_file, &output.file);
  const bool closed = close_output(output);
  if (!closed || status == QUARN_WRITE_FAILED) return fatal_error(CANT_WRITE);
  keep_output(output);
  if (const char* failure = restore_failure(status)) return input_failure(input, failure);
  if (status != QUARN_OK) return input_failure(input, quarn_status_text(status));
  if (header.text_size != 0) say("%s", edition.restored_line);
  quarn_counts counts{};
  quarn_get_counts(context, &counts);
  if (counts.lone_line_feeds != 0) {
    complain("\nWarning: %llu line feeds in %s have no carriage return before them, and end no "
             "record; convert the text to CR LF line ends first.\n",
             static_cast<unsigned long long>(counts.lone_line_feeds), input);
  }
  return 0;
}

// The levels a stream may have been written at, the standard one first.
struct LevelName {
  int level;
  const char* option;
};
constexpr LevelName LEVELS[] = {
    {QUARN_LEVEL_DEFAULT, nullptr}, {QUARN_LEVEL_FAST, "--fast"}, {QUARN_LEVEL_BEST, "--best"}};

// Restores and compresses `name` again at `level`; the header read alone
// when it is no stream.
quarn_status check_at_level(quarn_context* context, const char* name, int level,
                            quarn_header& header, bool& opened, uint64_t& restored) {
  restored = 0;
  FileHandle input;
  opened = open_input(input, name);
  if (!opened) return QUARN_READ_FAILED;
  uint8_t header_bytes[QUARN_HEADER_SIZE];
  const ptrdiff_t got = read_fully(input.fd, header_bytes, sizeof header_bytes);
  if (got < 0) return QUARN_READ_FAILED;
  const quarn_status header_status =
      quarn_read_header(header_bytes, static_cast<size_t>(got), &header);
  if (header_status != QUARN_OK) return header_status;
  quarn_set_level(context, level);
  FileReader reader{input.fd, header_bytes, sizeof header_bytes};
  const quarn_status status = quarn_verify_stream(context, read_file, &reader);
  quarn_counts counts{};
  quarn_get_counts(context, &counts);
  restored = counts.text_size;
  return status;
}

// Checks one stream; true when it verifies. One line on standard output.
// A stream the standard encoder did not reproduce may have been written at
// another level: each is tried in turn (the file read again each time).
bool check_stream(quarn_context* context, const char* name) {
  quarn_header header{};
  quarn_status status = QUARN_NOT_REPRODUCED;
  const char* level_option = nullptr;
  bool opened = true;
  uint64_t restored_count = 0;
  for (const LevelName& level : LEVELS) {
    status = check_at_level(context, name, level.level, header, opened, restored_count);
    level_option = level.option;
    if (status != QUARN_NOT_REPRODUCED) break;
  }
  if (!opened) {
    say("%s: cannot be opened\n", name);
    return false;
  }
  const auto restored = static_cast<unsigned long>(restored_count);
  switch (status) {
    case QUARN_OK:
      say("%s: ok, %lu bytes, %s, verified by compressing again%s%s\n", name, restored,
          header.stream_type == QUARN_TYPE_PC ? "PC text" : "host data",
          level_option != nullptr ? " at " : "", level_option != nullptr ? level_option : "");
      return true;
    case QUARN_TRUNCATED:
      say("%s: truncated after %lu bytes\n", name, restored);
      return false;
    case QUARN_DAMAGED:
      say("%s: damaged\n", name);
      return false;
    case QUARN_NOT_REPRODUCED:
      say("%s: restores to %lu bytes, but compressing them again gives a different stream: "
          "damaged, or written by an encoder other than the standard one\n",
          name, restored);
      return false;
    case QUARN_NOT_A_STREAM:
      say("%s: not a QUARN compressed file\n", name);
      return false;
    case QUARN_READ_FAILED:
      say("%s: cannot be read\n", name);
      return false;
    default:
      say("%s: %s\n", name, quarn_status_text(status));
      return false;
  }
}

// Mode t: checks every stream named, writes nothing; 0 when all verify.
int check_streams(int count, char** names) {
  Context context(quarn_context_new());
  if (!context) {
    complain("\nError: %s.\n", quarn_status_text(QUARN_NO_MEMORY));
    return 1;
  }
  quarn_set_threads(context.get(), two_processors() ? 2 : 1);
  bool all = true;
  for (int i = 0; i < count; ++i) all = check_stream(context.get(), names[i]) && all;
  return all ? 0 : 1;
}

// The fourth argument, when given, must be a plain number, and there is no
// fifth: a mistyped length, or a file name too many, would otherwise run a
// job other than the one asked for. Nothing, after the message, when refused.
std::optional<uint32_t> check_arguments(const Edition& edition, int argc, char** argv) {
  if (argc > 5) {
    complain("\nError: one argument too many: %s.\n", argv[5]);
    return std::nullopt;
  }
  if (argc < 5) return 0;
  const char* text = argv[4];
  const Length length = parse_length(text);
  const char* label = edition.length_label != nullptr ? edition.length_label : "fourth argument";
  if (length.check == LengthCheck::negative && edition.length_label != nullptr) {
    complain("\nError: the %s %s is negative.\n", label, text);
    return std::nullopt;
  }
  if (length.check != LengthCheck::ok) {
    complain("\nError: the %s %s is not a number from 0 to 4294967295.\n", label, text);
    return std::nullopt;
  }
  // Compressing, and the binary edition, take no length: a number is
  // ignored, as it always was.
  return length.value;
}

bool is_mode(const char* mode) {
  return std::strlen(mode) == 1 && std::strchr("DEdeTt", mode[0]) != nullptr;
}

// Compressing or restoring: the modes that write an output.
bool is_job_mode(const char* mode) {
  return std::strlen(mode) == 1 && std::strchr("DEde", mode[0]) != nullptr;
}

// The banner's first line names the edition and its version; the banner
// opens with an empty line, which a version query leaves out.
void say_version(const Edition& edition) {
  const char* line = edition.banner;
  while (*line == '\n') ++line;
  const char* end = std::strchr(line, '\n');
  const size_t length = end != nullptr ? static_cast<size_t>(end - line) : std::strlen(line);
  say("%.*s\n", static_cast<int>(length), line);
}

}  // namespace

int run_program(const Edition& edition, int argc, char** argv) {
  // --fast or --best before the mode letter chooses another encoder; without
  // them the program is what it always was.
  const LevelName* level = &LEVELS[0];
  for (const LevelName& option : LEVELS) {
    if (option.option != nullptr && argc > 1 && std::strcmp(argv[1], option.option) == 0) {
      level = &option;
      --argc;
      ++argv;
      break;
    }
  }
  // Asked where users of any Unix tool ask, the program answers and
  // succeeds. Only these exact words count: everything else on the command
  // line, a wrong mode letter included, is handled as it always was.
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    say_version(edition);
    return 0;
  }
  const bool help =
      argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
  // With the data on standard output, everything said goes to the error
  // stream, the banner first.
  if (!help && argc > 3 && is_job_mode(argv[1]) && is_standard_stream(argv[3])) {
    say_on_error_stream();
  }
  say("%s", edition.banner);
  if (help) {
    say("%s", edition.usage);
    say("'%s t file...' tests compressed files: restores and compresses them again, writes "
        "nothing.\n",
        edition.program_name);
    return 0;
  }
  // Checking takes one name or more; the other modes two names at least.
  const bool checking = argc > 1 && (std::strcmp(argv[1], "t") == 0 || std::strcmp(argv[1], "T") == 0);
  if (argc < (checking ? 3 : 4)) {
    say("%s", edition.usage);
    return 1;
  }
  const char* mode = argv[1];
  if (!is_mode(mode)) {
    say("??? %s\n", mode);
    return 1;
  }
  const bool compressing = mode[0] == 'e' || mode[0] == 'E';
  if (level->option != nullptr && !compressing) {
    complain("\nError: %s applies to compressing only.\n", level->option);
    return 1;
  }
  if (checking) return check_streams(argc - 2, argv + 2);
  const std::optional<uint32_t> length = check_arguments(edition, argc, argv);
  if (!length) return 1;
  Job job{edition, argv[2], argv[3], *length, {}, Context(quarn_context_new())};
  if (!job.context) {
    complain("\nError: %s.\n", quarn_status_text(QUARN_NO_MEMORY));
    return 1;
  }
  if (!open_input(job.input, job.input_name)) {
    cannot_open(job.input_name, "open");
    return 1;
  }
  if (same_file(job.input, job.output_name)) {
    complain("\nError: %s and %s are the same file.\n", input_label(job.input_name),
             output_label(job.output_name));
    return 1;
  }
  // The second searcher pays only where a processor is free for it.
  quarn_set_threads(job.context.get(), two_processors() ? 2 : 1);
  quarn_set_level(job.context.get(), level->level);
  return compressing ? compress(job) : restore(job);
}

}  // namespace quarn::frontend
