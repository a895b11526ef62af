#include "console.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstring>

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

bool terminal_speaks_utf8() {
  if (::isatty(STDOUT_FILENO) == 0) return false;
  if (std::setlocale(LC_CTYPE, "") == nullptr) return false;
  const char* codeset = ::nl_langinfo(CODESET);
  const bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  std::setlocale(LC_CTYPE, "C");
  return utf8;
}

const char PLAIN_BLOCK[] = {static_cast<char>(PROGRESS_BLOCK), '\0'};

}  // namespace

ProgressConsole progress_console(const char* start_line, bool bar) {
  ProgressConsole console{start_line, nullptr};
  if (bar) console.block = terminal_speaks_utf8() ? PROGRESS_BLOCK_UTF8 : PLAIN_BLOCK;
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
