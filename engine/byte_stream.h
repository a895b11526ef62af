// Buffered byte input and output under the bit coder and the drivers.
//
// The format moves single bytes, so every byte goes through an inline fast
// path that touches only the buffer; the slow path (refill, flush) runs once
// per buffer. A stream works either over memory or over a pair of caller
// callbacks that move whole buffers, so that the same coding code runs
// under the programs (whose callbacks read and write files), the library's
// callers, the fuzzers and the benchmarks. Nothing here opens, closes or
// prints anything, or makes a system call.
//
// Failures are sticky flags rather than calls that end the program: a failed
// read looks like the end of the input with `error` set, and a failed write
// sets `error` and drops the bytes, which the drivers notice and report.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace quarn::engine {

inline constexpr size_t STREAM_BUFFER_SIZE = 1 << 14;

// Fills up to `capacity` bytes; the count, 0 at the end, negative on failure.
using ReadFn = ptrdiff_t (*)(void* user, void* buffer, size_t capacity);
// Takes all `size` bytes; 0 when written, anything else on failure.
using WriteFn = int (*)(void* user, const void* bytes, size_t size);

struct ByteInput {
  const uint8_t* next = nullptr;    // next byte to hand out
  const uint8_t* end = nullptr;     // one past the last byte in hand
  ReadFn read = nullptr;            // refilled through this; null for memory input
  void* read_user = nullptr;
  std::span<const uint8_t> memory;  // the whole input, for memory input
  uint64_t loaded = 0;              // bytes brought into hand so far
  uint64_t limit = UINT64_MAX;      // never brings more than this many into hand
  bool at_end = false;              // no byte is left
  bool error = false;               // a read failed; the input ends there
  std::vector<uint8_t> buffer;      // refill buffer for callback input
};

struct ByteOutput {
  uint8_t* next = nullptr;      // where the next byte goes
  uint8_t* end = nullptr;       // end of the buffer
  WriteFn write = nullptr;      // flushed through this; null for memory output
  void* write_user = nullptr;
  std::vector<uint8_t>* memory = nullptr;  // growing memory output collects here
  size_t memory_limit = 0;                 // growing memory output fails beyond this many bytes
  uint8_t* fixed = nullptr;                // fixed memory output: the caller's buffer
  uint64_t flushed = 0;                    // bytes handed on so far
  bool error = false;                      // a write failed; later bytes are dropped
  bool overflow = false;                   // ...because fixed or limited memory was full
  std::vector<uint8_t> buffer;
};

void input_from_callback(ByteInput& in, ReadFn read, void* user);
void input_from_memory(ByteInput& in, std::span<const uint8_t> bytes);
// Brings the next bytes into hand; false at the end of the input or on error.
bool input_refill(ByteInput& in);
// Bytes handed out so far.
inline uint64_t input_taken(const ByteInput& in) {
  return in.loaded - static_cast<uint64_t>(in.end - in.next);
}

// The next byte 0 to 255, or -1 at the end of the input (or after an error).
inline int get_byte(ByteInput& in) {
  if (in.next == in.end && !input_refill(in)) return -1;
  return *in.next++;
}

// Copies up to `count` bytes into `to`; fewer only at the end of the input
// (or after an error). Returns the number copied.
inline size_t get_bytes(ByteInput& in, uint8_t* to, size_t count) {
  size_t got = 0;
  while (got < count) {
    if (in.next == in.end && !input_refill(in)) break;
    const size_t take = std::min(count - got, static_cast<size_t>(in.end - in.next));
    std::memcpy(to + got, in.next, take);
    in.next += take;
    got += take;
  }
  return got;
}

void output_to_callback(ByteOutput& out, WriteFn write, void* user);
// Collects in `sink`, failing (with `overflow`) past `limit` bytes.
void output_to_memory(ByteOutput& out, std::vector<uint8_t>& sink, size_t limit = SIZE_MAX);
// Writes straight into the caller's `capacity` bytes at `buffer`, failing
// (with `overflow`) past them.
void output_to_buffer(ByteOutput& out, uint8_t* buffer, size_t capacity);
// Hands the buffered bytes on; false (and `error` set) when that fails now
// or failed before.
bool output_flush(ByteOutput& out);
// Called when the buffer is full: flushes it, or, for fixed memory, fails.
void output_make_room(ByteOutput& out);
// Bytes accepted so far, flushed or not (those dropped after a failure
// excluded).
uint64_t output_count(const ByteOutput& out);

inline void put_byte(ByteOutput& out, uint8_t byte) {
  if (out.next == out.end) {
    output_make_room(out);
    if (out.next == out.end) return;  // fixed memory is full: dropped, `error` set
  }
  *out.next++ = byte;
}

// Appends any number of bytes.
inline void put_bytes(ByteOutput& out, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    if (out.next == out.end) {
      output_make_room(out);
      if (out.next == out.end) return;  // fixed memory is full: dropped, `error` set
    }
    const auto room = static_cast<size_t>(out.end - out.next);
    const size_t part = count < room ? count : room;
    std::memcpy(out.next, bytes, part);
    out.next += part;
    bytes += part;
    count -= part;
  }
}

}  // namespace quarn::engine
