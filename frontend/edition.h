// What makes an edition: its texts, the type byte it writes, how it measures
// its input, and the conversion it restores with. Each edition is one
// constant of this struct in its own source file, and each program links the
// one it is built with, so nothing about editions is decided at run time.
#pragma once

#include <cstdint>

#include "files.h"
#include <quarn/quarn.h>

namespace quarn::frontend {

enum class MeasureStatus {
  ok,
  read_failed,
  too_large,  // the length field cannot hold it
  reported,   // failed, and the message is already out
};

// Leaves the input's length in `size`, and `file` open at its first byte.
using MeasureFn = MeasureStatus (*)(FileHandle& file, const char* name, uint64_t& size);

// Sets the context's conversion for restoring; `length` is the line or
// record length, 0 when none was given.
using ConvertFn = quarn_status (*)(quarn_context* context, uint32_t length);

struct Edition {
  const char* program_name;  // as the program is installed
  const char* banner;
  const char* usage;
  const char* rejection;            // printf format; %s: the input's name
  uint8_t stream_type;              // written when compressing
  bool shows_progress;              // the scale and its blocks
  const char* compressed_line;      // after compressing; %lu: bit-stream bytes
  const char* restore_length_line;  // before restoring; %lu: the stated length
  const char* restored_line;        // after restoring
  const char* length_label;         // what the fourth argument means, or null: ignored
  MeasureFn measure_input;
  ConvertFn convert;
};

extern const Edition pc_edition;      // quarn
extern const Edition binary_edition;  // quarnbin
extern const Edition host_edition;    // quarnhost

// Finds the length of a regular file by seeking to the end, as the PC text
// and binary editions do; no byte is read.
MeasureStatus measure_by_seeking(FileHandle& file, const char* name, uint64_t& size);
// Counts a regular file by reading it through, then opens it again, as the
// host edition does; the input is never seeked.
MeasureStatus measure_input(FileHandle& file, const char* name, uint64_t& size);
// Every edition, for an input that is not a regular file (or is standard
// input): reads it once into a temporary file, counting, and leaves `file`
// on that copy's first byte.
MeasureStatus spool_input(FileHandle& file, const char* name, uint64_t& size);

}  // namespace quarn::frontend
