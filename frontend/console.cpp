#include "console.h"

#include <cstdarg>
#include <cstdio>

#include "platform.h"

namespace quarn::frontend {

void say(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stdout, format, args);
  va_end(args);
}

void complain(const char* format, ...) {
  std::fflush(stdout);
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
  if (bar) console.block = platform::output_is_utf8_terminal() ? PROGRESS_BLOCK_UTF8 : PLAIN_BLOCK;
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
  std::fputs(console.block, stdout);
  std::fflush(stdout);
}

}  // namespace quarn::frontend
