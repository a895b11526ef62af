// Everything the programs say. Texts of the job itself (banner, lengths,
// progress, statistics) go to standard output; errors that end a run go to
// the error stream, framed by newlines so that they stand clear of a
// progress bar left without its line end.
#pragma once

#include <cstdint>

namespace quarn::frontend {

inline constexpr const char* PROGRESS_SCALE = "--10--20--30--40--50--60--70--80--90--100%\r";
inline constexpr uint8_t PROGRESS_BLOCK = 0xFE;  // a small filled square in code page 437
// The same square, U+25A0, for terminals that speak UTF-8.
inline constexpr const char* PROGRESS_BLOCK_UTF8 = "\xE2\x96\xA0";

inline constexpr const char* CANT_WRITE = "Can't write.";
inline constexpr const char* CANT_READ = "Can't read";

// printf to standard output.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
// printf to the error stream, after standard output has been flushed.
void complain(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "\n<message>\n" on the error stream; the run's exit status is then 1.
int fatal_error(const char* message);

struct ProgressConsole {
  const char* block = nullptr;  // bytes of one block, chosen once per run
};

// How a block is drawn: the UTF-8 square when standard output is a terminal
// whose locale uses UTF-8, the byte 0xFE everywhere else.
ProgressConsole progress_console();
// Codec callback: draws one block and shows it at once.
void show_progress_block(void* console);

}  // namespace quarn::frontend
