/*
 * Sends the job's texts to standard output, or to standard error once say_on_error_stream has been
 * called, and complaints always to standard error. show_progress prints the start line with the
 * total when done is 0, then, where the console has a bar, one block per later call.
 */
#include "console.h"

#include <cstdarg>
#include <cstdio>

#include "platform.h"

namespace quarn::frontend {

namespace {

// Where the job's texts go; set once, before the banner.
bool texts_on_error_stream = false;

std::FILE* job_console() { return texts_on_error_stream ? stderr : stdout; }

}  // namespace

void say_on_error_stream() { texts_on_error_stream = true; }

void say(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(job_console(), format, args);
  va_end(args);
}

void complain(const char* format, ...) {
  // Flushing the job's stream first keeps a complaint after the texts already said when both
  // streams reach one terminal.
  std::fflush(job_console());
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}

int fatal_error(const char* message) {
  complain("\n%s\n", message);
  return 1;
}

namespace {

const char PLAIN_BLOCK[] = {static_cast<char>(PROGRESS_BLOCK), '\0'};

}  // namespace

ProgressConsole progress_console(const char* start_line, bool bar) {
  ProgressConsole console{start_line, nullptr};
  const int fd = texts_on_error_stream ? platform::STANDARD_ERROR : platform::STANDARD_OUTPUT;
  // The UTF-8 block is used only where the terminal behind the job's stream shows UTF-8, otherwise
  // the one-byte PROGRESS_BLOCK.
  if (bar) console.block = platform::terminal_shows_utf8(fd) ? PROGRESS_BLOCK_UTF8 : PLAIN_BLOCK;
  return console;
}

void show_progress(void* user, uint64_t done, uint64_t total) {
  const auto& console = *static_cast<const ProgressConsole*>(user);
  if (done == 0) {
    say(console.start_line, static_cast<unsigned long>(total));
    if (console.block != nullptr) say("%s", PROGRESS_SCALE);
    return;
  }
  if (console.block == nullptr) return;
  std::fputs(console.block, job_console());
  std::fflush(job_console());
}

}  // namespace quarn::frontend
