// Bit-level input and output: codes of 1 to 16 bits go out most significant
// bit first, packed into bytes with no alignment between codes; the last byte
// is filled with zero bits.
//
// The reader keeps 9 to 16 bits in hand so that eight bits can always be
// delivered with one shift. Past the end of the input it supplies zero bits,
// as the format's decoders expect, and counts them in `phantom_bits`, so the
// decoder driver can tell a symbol that ran off the end of a cut stream from
// one that ends exactly in the last byte's padding.
#pragma once

#include <cstdint>

#include "engine/byte_stream.h"

namespace quarn::engine {

struct BitWriter {
  ByteOutput* output = nullptr;
  uint16_t out_bits = 0;       // pending bits, left-aligned from bit 15; zero below them
  uint8_t out_bit_count = 0;   // pending bits, 0 to 7 between calls
  uint32_t code_size = 0;      // bit-stream bytes written, the last partial one included
};

struct BitReader {
  ByteInput* input = nullptr;
  uint16_t in_bits = 0;        // bits in hand, the next one at bit 15; zero below them
  uint8_t in_bit_count = 0;    // bits in hand: 0 before the first call, then 1 to 15
  uint64_t phantom_bits = 0;   // zero bits loaded from beyond the end of the input
};

// Appends the top `length` (1 to 16) bits of `code`, which holds them
// left-aligned in its low 16 bits with zeros below.
inline void write_bits(BitWriter& w, uint8_t length, uint32_t code) {
  const uint8_t entry_count = w.out_bit_count;
  w.out_bits = static_cast<uint16_t>(w.out_bits | (code >> entry_count));
  w.out_bit_count = static_cast<uint8_t>(w.out_bit_count + length);
  if (w.out_bit_count < 8) return;
  put_byte(*w.output, static_cast<uint8_t>(w.out_bits >> 8));
  w.out_bit_count = static_cast<uint8_t>(w.out_bit_count - 8);
  if (w.out_bit_count < 8) {
    w.out_bits = static_cast<uint16_t>(w.out_bits << 8);
    w.code_size += 1;
    return;
  }
  put_byte(*w.output, static_cast<uint8_t>(w.out_bits));
  w.code_size += 2;
  w.out_bit_count = static_cast<uint8_t>(w.out_bit_count - 8);
  // The low bits of `code` that fell off the bottom of the merge above.
  w.out_bits = static_cast<uint16_t>(code << (16 - entry_count));
}

// Writes the pending bits, if any, as one last byte.
inline void flush_bits(BitWriter& w) {
  if (w.out_bit_count == 0) return;
  put_byte(*w.output, static_cast<uint8_t>(w.out_bits >> 8));
  w.code_size += 1;
}

inline void bit_refill(BitReader& r) {
  while (r.in_bit_count <= 8) {
    int byte = get_byte(*r.input);
    if (byte < 0) {
      byte = 0;
      r.phantom_bits += 8;
    }
    r.in_bits = static_cast<uint16_t>(r.in_bits | (byte << (8 - r.in_bit_count)));
    r.in_bit_count = static_cast<uint8_t>(r.in_bit_count + 8);
  }
}

inline uint16_t read_bit(BitReader& r) {
  bit_refill(r);
  const auto bit = static_cast<uint16_t>(r.in_bits >> 15);
  r.in_bits = static_cast<uint16_t>(r.in_bits << 1);
  r.in_bit_count = static_cast<uint8_t>(r.in_bit_count - 1);
  return bit;
}

inline uint16_t read_byte(BitReader& r) {
  bit_refill(r);
  const auto byte = static_cast<uint16_t>(r.in_bits >> 8);
  r.in_bits = static_cast<uint16_t>(r.in_bits << 8);
  r.in_bit_count = static_cast<uint8_t>(r.in_bit_count - 8);
  return byte;
}

// True once a delivered bit came from beyond the end of the input. Bits are
// loaded in stream order, so the phantom ones sit at the bottom of the buffer:
// some have been delivered exactly when more were loaded than remain in hand.
inline bool bits_overrun(const BitReader& r) { return r.phantom_bits > r.in_bit_count; }

}  // namespace quarn::engine
