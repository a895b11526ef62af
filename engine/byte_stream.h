// Buffered byte input and output under the bit coder and the drivers.
//
// The format moves single bytes, so every byte goes through an inline fast
// path that touches only the buffer; the slow path (refill, flush) runs once
// per buffer. A stream works either over a file descriptor that its owner
// opened, or over memory, so that the same coding code runs under the
// programs, the fuzzers and the benchmarks. These streams never open, close
// or print anything.
//
// Failures are sticky flags rather than calls that end the program: a failed
// read looks like the end of the input with `error` set, and a failed write
// sets `error` and drops the bytes, which the drivers notice and report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace quarn::engine {

inline constexpr size_t STREAM_BUFFER_SIZE = 1 << 14;

struct ByteInput {
  const uint8_t* next = nullptr;    // next byte to hand out
  const uint8_t* end = nullptr;     // one past the last byte in hand
  int fd = -1;                      // descriptor refilled from; -1 for memory input
  std::span<const uint8_t> memory;  // the whole input, for memory input
  uint64_t loaded = 0;              // bytes brought into hand so far, since the last rewind
  bool at_end = false;              // no byte is left
  bool error = false;               // a read failed; the input ends there
  std::vector<uint8_t> buffer;      // refill buffer for descriptor input
};

struct ByteOutput {
  uint8_t* next = nullptr;                 // where the next byte goes
  uint8_t* end = nullptr;                  // end of the buffer
  int fd = -1;                             // descriptor flushed to; -1 for memory output
  std::vector<uint8_t>* memory = nullptr;  // memory output collects here
  size_t memory_limit = 0;                 // memory output fails beyond this many bytes
  uint64_t flushed = 0;                    // bytes handed on so far
  bool error = false;                      // a write failed; later bytes are dropped
  std::vector<uint8_t> buffer;
};

void input_from_fd(ByteInput& in, int fd);
void input_from_memory(ByteInput& in, std::span<const uint8_t> bytes);
// Brings the next bytes into hand; false at the end of the input or on error.
bool input_refill(ByteInput& in);
// Size of the whole input, found by seeking (no bytes are read); nullopt
// when the input cannot seek.
std::optional<uint64_t> input_size(ByteInput& in);

// The next byte 0 to 255, or -1 at the end of the input (or after an error).
inline int get_byte(ByteInput& in) {
  if (in.next == in.end && !input_refill(in)) return -1;
  return *in.next++;
}

void output_to_fd(ByteOutput& out, int fd);
void output_to_memory(ByteOutput& out, std::vector<uint8_t>& sink, size_t limit = SIZE_MAX);
// Hands the buffered bytes on; false (and `error` set) when that fails now
// or failed before.
bool output_flush(ByteOutput& out);

inline void put_byte(ByteOutput& out, uint8_t byte) {
  if (out.next == out.end) output_flush(out);
  *out.next++ = byte;
}

// Copies 1 to 16 bytes between places that do not overlap, in at most two
// overlapping moves of a power-of-two size: cheaper than a call for the
// short runs that matches restore.
inline void copy_short(uint8_t* to, const uint8_t* from, size_t count) {
  auto pair = [&](auto word) {
    const size_t size = sizeof word;
    decltype(word) head;
    decltype(word) tail;
    std::memcpy(&head, from, size);
    std::memcpy(&tail, from + count - size, size);
    std::memcpy(to, &head, size);
    std::memcpy(to + count - size, &tail, size);
  };
  if (count >= 8) {
    pair(uint64_t{});
  } else if (count >= 4) {
    pair(uint32_t{});
  } else if (count >= 2) {
    pair(uint16_t{});
  } else if (count == 1) {
    *to = *from;
  }
}

// Appends up to 16 bytes.
inline void put_short(ByteOutput& out, const uint8_t* bytes, size_t count) {
  if (out.end - out.next >= 16) {
    copy_short(out.next, bytes, count);
    out.next += count;
    return;
  }
  for (size_t i = 0; i < count; ++i) put_byte(out, bytes[i]);
}


}  // namespace quarn::engine
