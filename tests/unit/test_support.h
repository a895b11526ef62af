// Small helpers the unit tests share: bit strings written as text, and bit
// writers and readers over memory.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/bit_io.h"
#include "engine/byte_stream.h"

namespace quarn::test {

// The first `count` bits of `bytes` as '0' and '1', first bit first.
inline std::string bits_of(std::span<const uint8_t> bytes, size_t count) {
  std::string bits;
  for (size_t i = 0; i < count; ++i) {
    bits += ((bytes[i / 8] >> (7 - i % 8)) & 1) != 0 ? '1' : '0';
  }
  return bits;
}

inline std::string bits_of(std::span<const uint8_t> bytes) {
  return bits_of(bytes, bytes.size() * 8);
}

// Packs a string of '0' and '1' (other characters are ignored) into bytes,
// the last one filled with zero bits.
inline std::vector<uint8_t> bytes_of_bits(std::string_view bits) {
  std::vector<uint8_t> bytes;
  size_t n = 0;
  for (const char c : bits) {
    if (c != '0' && c != '1') continue;
    if (n % 8 == 0) bytes.push_back(0);
    if (c == '1') bytes.back() = static_cast<uint8_t>(bytes.back() | (0x80 >> (n % 8)));
    ++n;
  }
  return bytes;
}

inline std::vector<uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

// A bit writer into memory.
struct BitSink {
  std::vector<uint8_t> bytes;
  engine::ByteOutput out;
  engine::BitWriter writer;

  BitSink() {
    engine::output_to_memory(out, bytes);
    writer.output = &out;
  }
  BitSink(const BitSink&) = delete;
  BitSink& operator=(const BitSink&) = delete;

  // Writes the last partial byte and hands back the whole stream.
  const std::vector<uint8_t>& finish() {
    engine::flush_bits(writer);
    engine::output_flush(out);
    return bytes;
  }
};

// A bit reader over a copy of `bytes`.
struct BitSource {
  std::vector<uint8_t> bytes;
  engine::ByteInput in;
  engine::BitReader reader;

  explicit BitSource(std::vector<uint8_t> stream) : bytes(std::move(stream)) {
    engine::input_from_memory(in, bytes);
    reader.input = &in;
  }
  BitSource(const BitSource&) = delete;
  BitSource& operator=(const BitSource&) = delete;
};

// A fixed pseudo-random sequence, the same on every platform.
struct Generator {
  uint64_t state = 0x9E3779B97F4A7C15u;
  uint64_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }
};

}  // namespace quarn::test
