#include "frontend/program.h"

#include <cstring>
#include <memory>

#include "codec/encoder.h"
#include "frontend/arguments.h"
#include "frontend/console.h"

namespace quarn::frontend {

namespace {

struct Job {
  const Edition& edition;
  const char* input_name;
  const char* output_name;
  const char* fourth_argument;  // null when not given
  FileHandle input;
};

// Shows the scale and wires the codec's progress to the console.
void start_progress(const Edition& edition, codec::Progress& progress, ProgressConsole& console) {
  if (!edition.shows_progress) return;
  say("%s", PROGRESS_SCALE);
  console = progress_console();
  progress.show_block = show_progress_block;
  progress.context = &console;
}

// The output file and the buffered stream over it.
struct Output {
  FileHandle file;
  std::unique_ptr<engine::ByteOutput> stream = std::make_unique<engine::ByteOutput>();
};

bool open_output(Output& output, const char* name) {
  if (!open_output(output.file, name)) {
    say("??? %s\n", name);
    return false;
  }
  engine::output_to_fd(*output.stream, output.file.fd);
  return true;
}

// Hands on what is buffered and closes: a write that fails only now
// still fails the run.
bool finish_output(Output& output) {
  const bool flushed = engine::output_flush(*output.stream);
  const bool closed = close_file(output.file);
  return flushed && closed;
}

// A failure that is the input's: "Error: <name> <what>." on the error
// stream; the run's exit status.
int input_failure(const char* name, const char* what) {
  complain("\nError: %s %s.\n", name, what);
  return 1;
}

// Why restoring stopped short, when it did.
const char* expand_failure(codec::ExpandStatus status) {
  switch (status) {
    case codec::ExpandStatus::truncated:
      return "is truncated";
    case codec::ExpandStatus::read_failed:
      return "cannot be read";
    case codec::ExpandStatus::damaged:
      return "is damaged";
    default:
      return nullptr;
  }
}

int compress(Job& job) {
  const Edition& edition = job.edition;
  auto in = std::make_unique<engine::ByteInput>();
  uint64_t size = 0;
  switch (edition.measure_input(job.input, *in, job.input_name, size)) {
    case MeasureStatus::ok:
      break;
    case MeasureStatus::unmeasurable:
      complain("\nError: the length of %s cannot be found.\n", job.input_name);
      return 1;
    case MeasureStatus::read_failed:
      return input_failure(job.input_name, "cannot be read");
    case MeasureStatus::too_large:
      complain("\nError: %s is too large: a stream holds at most %lu bytes.\n", job.input_name,
               static_cast<unsigned long>(codec::MAX_TEXT_SIZE));
      return 1;
    case MeasureStatus::reopen_failed:
      return 1;
  }

  Output output;
  if (!open_output(output, job.output_name)) return 1;
  engine::ByteOutput& out = *output.stream;
  const auto text_size = static_cast<uint32_t>(size);
  codec::write_header(out, edition.stream_type, text_size);
  // Written at once, so that an unwritable output fails before any output
  // of the job is shown.
  if (!engine::output_flush(out)) return fatal_error(CANT_WRITE);

  codec::Progress progress;
  ProgressConsole console;
  if (text_size != 0) {
    say("In : %lu bytes\n", static_cast<unsigned long>(text_size));
    start_progress(edition, progress, console);
  }
  auto encoder = std::make_unique<codec::Encoder>();
  const codec::CompressResult result = codec::encode_text(*encoder, *in, out, text_size, progress);
  const bool written = finish_output(output);
  if (!written || result.status == codec::CompressStatus::write_failed) {
    return fatal_error(CANT_WRITE);
  }
  if (result.status == codec::CompressStatus::read_failed) {
    return input_failure(job.input_name, "cannot be read");
  }
  if (result.status == codec::CompressStatus::size_changed) {
    return input_failure(job.input_name, "changed size while it was compressed");
  }
  if (text_size != 0) {
    say(edition.compressed_line, static_cast<unsigned long>(result.code_size));
    say("Out/In: %.3f\n",
        static_cast<double>(result.code_size) / static_cast<double>(result.bytes_read));
  }
  return 0;
}

int restore(Job& job) {
  const Edition& edition = job.edition;
  Count count;
  if (edition.fourth_argument != nullptr && job.fourth_argument != nullptr) {
    count = parse_count(job.fourth_argument);
    if (count.negative) {
      complain("\nError: the %s %s is negative.\n", edition.fourth_argument, job.fourth_argument);
      return 1;
    }
  }
  // The header is checked before the output is created, so that a run on
  // the wrong file leaves an existing output untouched.
  auto in = std::make_unique<engine::ByteInput>();
  engine::input_from_fd(*in, job.input.fd);
  codec::StreamHeader header;
  switch (codec::read_header(*in, header)) {
    case codec::HeaderStatus::ok:
      break;
    case codec::HeaderStatus::not_a_stream:
      say(edition.rejection, job.input_name);
      return 1;
    case codec::HeaderStatus::truncated:
      return input_failure(job.input_name, expand_failure(codec::ExpandStatus::truncated));
    case codec::HeaderStatus::read_failed:
      return fatal_error(CANT_READ);
  }

  Output output;
  if (!open_output(output, job.output_name)) return 1;
  codec::Progress progress;
  ProgressConsole console;
  if (header.text_size != 0) {
    say(edition.restore_length_line, static_cast<unsigned long>(header.text_size));
    start_progress(edition, progress, console);
  }
  auto decoder = std::make_unique<codec::Decoder>();
  const codec::ExpandResult result =
      edition.restore(*decoder, *in, *output.stream, header, count.value, progress);
  const bool written = finish_output(output);
  if (!written || result.status == codec::ExpandStatus::write_failed) {
    return fatal_error(CANT_WRITE);
  }
  if (const char* failure = expand_failure(result.status)) {
    return input_failure(job.input_name, failure);
  }
  if (header.text_size != 0) say("%s", edition.restored_line);
  return 0;
}

bool is_mode(const char* mode) {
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
  // Asked where users of any Unix tool ask, the program answers and
  // succeeds. Only these exact words count: everything else on the command
  // line, a wrong mode letter included, is handled as it always was.
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    say_version(edition);
    return 0;
  }
  const bool help =
      argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
  say("%s", edition.banner);
  if (help) {
    say("%s", edition.usage);
    return 0;
  }
  if (argc < 4) {
    say("%s", edition.usage);
    return 1;
  }
  const char* mode = argv[1];
  if (!is_mode(mode)) {
    say("??? %s\n", mode);
    return 1;
  }
  Job job{edition, argv[2], argv[3], argc > 4 ? argv[4] : nullptr, {}};
  if (!open_input(job.input, job.input_name)) {
    say("??? %s\n", job.input_name);
    return 1;
  }
  if (same_file(job.input, job.output_name)) {
    complain("\nError: %s and %s are the same file.\n", job.input_name, job.output_name);
    return 1;
  }
  const bool compressing = mode[0] == 'e' || mode[0] == 'E';
  return compressing ? compress(job) : restore(job);
}

}  // namespace quarn::frontend
