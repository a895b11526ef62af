// What makes an edition: its texts, the type byte it writes, how it measures
// its input, and the sink that receives restored bytes. Each edition is one
// constant of this struct in its own source file, and each program links the
// one it is built with, so nothing about editions is decided at run time.
#pragma once

#include <cstdint>

#include "codec/decoder.h"
#include "codec/progress.h"
#include "codec/stream_header.h"
#include "engine/byte_stream.h"
#include "frontend/files.h"

namespace quarn::frontend {

enum class MeasureStatus {
  ok,
  unmeasurable,  // no length can be learnt without reading (a pipe, say)
  read_failed,
  too_large,      // the length field cannot hold it
  reopen_failed,  // the message is already out
};

// Leaves the input's length in `size`, and `in` ready at its first byte.
using MeasureFn = MeasureStatus (*)(FileHandle& file, engine::ByteInput& in, const char* name,
                                    uint64_t& size);

// Restores the stream that `in` stands in (behind its header) to `out`
// through the edition's sink; `fourth_argument` is the line or record
// length, 0 when none was given.
using RestoreFn = codec::ExpandResult (*)(codec::Decoder& decoder, engine::ByteInput& in,
                                          engine::ByteOutput& out,
                                          const codec::StreamHeader& header,
                                          uint32_t fourth_argument, codec::Progress& progress);

struct Edition {
  const char* banner;
  const char* usage;
  const char* rejection;            // printf format; %s: the input's name
  uint8_t stream_type;              // written when compressing
  bool shows_progress;              // the scale and its blocks
  const char* compressed_line;      // after compressing; %lu: bit-stream bytes
  const char* restore_length_line;  // before restoring; %lu: the stated length
  const char* restored_line;        // after restoring
  const char* fourth_argument;      // what the number means, or null: ignored
  MeasureFn measure_input;
  RestoreFn restore;
};

extern const Edition pc_edition;      // quarn
extern const Edition binary_edition;  // quarnbin
extern const Edition host_edition;    // quarnhost

// Finds the length by seeking to the end, as the PC text and binary
// editions do; no byte is read.
MeasureStatus measure_by_seeking(FileHandle& file, engine::ByteInput& in, const char* name,
                                 uint64_t& size);
// Counts the input by reading it through, then opens it again, as the host
// edition does; the input is never seeked.
MeasureStatus measure_input(FileHandle& file, engine::ByteInput& in, const char* name,
                            uint64_t& size);

}  // namespace quarn::frontend
