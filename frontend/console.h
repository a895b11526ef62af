// Everything the programs say. Texts of the job itself (banner, lengths,
// progress, statistics) go to standard output, or to the error stream when
// standard output carries the job's data; errors that end a run go to the
// error stream, framed by newlines so that they stand clear of a progress
// bar left without its line end. A console that fails (its reader went
// away) ends nothing: the job goes on and its result counts.
#pragma once

#include <cstdint>

namespace quarn::frontend {

inline constexpr const char* PROGRESS_SCALE = "--10--20--30--40--50--60--70--80--90--100%\r";
// Compressing spreads its blocks over 39 marks, restoring over 40: the
// restore bar comes out one block longer on the same scale.
inline constexpr uint32_t COMPRESS_PROGRESS_MARKS = 39;
inline constexpr uint32_t RESTORE_PROGRESS_MARKS = 40;
inline constexpr uint8_t PROGRESS_BLOCK = 0xFE;  // a small filled square in code page 437
// The same square, U+25A0, for terminals that speak UTF-8.
inline constexpr const char* PROGRESS_BLOCK_UTF8 = "\xE2\x96\xA0";

inline constexpr const char* CANT_WRITE = "Can't write.";
inline constexpr const char* CANT_READ = "Can't read";

// From now on, the job's texts go to the error stream: standard output
// carries the data alone.
void say_on_error_stream();

// printf to the job's console: standard output, unless said otherwise.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
// printf to the error stream, after the job's console has been flushed.
void complain(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "\n<message>\n" on the error stream; the run's exit status is then 1.
int fatal_error(const char* message);

// What a job shows as it goes: a line with the length when it starts, and,
// when `block` is set, the scale under it and one block per report.
struct ProgressConsole {
  const char* start_line = nullptr;  // printf format; %lu: the length
  const char* block = nullptr;       // bytes of one block, or null: no bar
};

// A console for a job that starts with `start_line`, with a bar or not.
// Blocks are drawn as the UTF-8 square when the job's console is a terminal
// that shows UTF-8 (its locale says so; on Windows, the console's output
// code page), as the byte 0xFE everywhere else, which consoles using the
// OEM code page 437 or 850 show as a block.
ProgressConsole progress_console(const char* start_line, bool bar);
// The library's progress callback over a ProgressConsole.
void show_progress(void* console, uint64_t done, uint64_t total);

}  // namespace quarn::frontend
