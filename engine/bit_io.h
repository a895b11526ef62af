// Bit-level input and output: codes go out most significant bit first,
// packed into bytes with no alignment between codes; the last byte is filled
// with zero bits.
//
// Both sides keep a 64-bit word of bits in hand, so that a whole symbol code
// (at most 21 bits) and the position after it (at most 14) move with one
// refill or one flush check instead of one per bit.
//
// Past the end of the input the reader supplies zero bits, as the format's
// decoders expect, and counts them in `phantom_bits`, so the decoder driver
// can tell a symbol that ran off the end of a cut stream from one that ends
// exactly in the last byte's padding.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/byte_stream.h"

namespace quarn::engine {

struct BitWriter {
  ByteOutput* output = nullptr;
  uint64_t out_bits = 0;      // pending bits, left-aligned from bit 63; zero below them
  uint8_t out_bit_count = 0;  // pending bits, 0 to 31 between calls
  uint32_t code_size = 0;     // bit-stream bytes written, the last partial one included
};

struct BitReader {
  ByteInput* input = nullptr;
  // Bits in hand, the next one at bit 63. Below the valid ones lie either
  // zeros or the stream's own next bits (a refill may load a few bits ahead;
  // loading them again later ORs in the same values).
  uint64_t in_bits = 0;
  unsigned in_bit_count = 0;  // valid bits in hand, 0 to 63
  uint64_t phantom_bits = 0;  // zero bits loaded from beyond the end of the input
};

// A refill leaves at least this many bits in hand.
inline constexpr uint8_t BIT_FILL = 56;

// Appends the top `length` (1 to 32) bits of `code`, left-aligned in a
// 32-bit word with zeros below.
inline void write_code(BitWriter& w, uint8_t length, uint32_t code) {
  w.out_bits |= static_cast<uint64_t>(code) << (32 - w.out_bit_count);
  w.out_bit_count = static_cast<uint8_t>(w.out_bit_count + length);
  if (w.out_bit_count >= 32) {
    ByteOutput& out = *w.output;
    for (int shift = 56; shift >= 32; shift -= 8) {
      put_byte(out, static_cast<uint8_t>(w.out_bits >> shift));
    }
    w.out_bits <<= 32;
    w.out_bit_count = static_cast<uint8_t>(w.out_bit_count - 32);
    w.code_size += 4;
  }
}

// Appends the top `length` (1 to 16) bits of `code`, which holds them
// left-aligned in its low 16 bits with zeros below.
inline void write_bits(BitWriter& w, uint8_t length, uint32_t code) {
  write_code(w, length, code << 16);
}

// Writes the pending bits, the last byte filled up with zero bits.
inline void flush_bits(BitWriter& w) {
  while (w.out_bit_count > 0) {
    put_byte(*w.output, static_cast<uint8_t>(w.out_bits >> 56));
    w.out_bits <<= 8;
    w.out_bit_count = static_cast<uint8_t>(w.out_bit_count > 8 ? w.out_bit_count - 8 : 0);
    w.code_size += 1;
  }
}

// Byte by byte near the end of the input, counting the zero bytes loaded
// beyond it. Inline, like the rest of the reader, so that a caller's reader
// never has its address taken and can live in registers.
inline void bit_refill_slow(BitReader& r) {
  while (r.in_bit_count < BIT_FILL) {
    int byte = get_byte(*r.input);
    if (byte < 0) {
      byte = 0;
      r.phantom_bits += 8;
    }
    r.in_bits |= static_cast<uint64_t>(byte) << (56 - r.in_bit_count);
    r.in_bit_count += 8;
  }
}

// True while the input has the eight bytes that bit_refill_fast loads.
inline bool bit_refill_is_fast(const BitReader& r) { return r.input->end - r.input->next >= 8; }

// Brings at least BIT_FILL bits into hand where bit_refill_is_fast. It runs
// whether or not bits are needed: one load of eight bytes, then as many
// whole bytes taken as fit, which leaves 56 to 63 bits in hand. That costs a
// few instructions on every call but no branch that depends on how many
// bits the last codes took.
inline void bit_refill_fast(BitReader& r) {
  ByteInput& in = *r.input;
  uint64_t word;
  std::memcpy(&word, in.next, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  r.in_bits |= word >> r.in_bit_count;
  in.next += (63u - r.in_bit_count) >> 3;
  r.in_bit_count |= 56;
}

// Brings at least BIT_FILL bits into hand (zeros past the end of input).
inline void bit_refill(BitReader& r) {
  if (bit_refill_is_fast(r)) {
    bit_refill_fast(r);
  } else {
    bit_refill_slow(r);
  }
}

// Takes `count` (0 to 63) bits in hand without looking at them.
inline void drop_bits(BitReader& r, unsigned count) {
  r.in_bits <<= count;
  r.in_bit_count -= count;
}

// The next `count` (1 to 32) bits as a number, first bit highest, from the
// bits in hand: the caller has made sure there are enough.
inline uint32_t take_bits_in_hand(BitReader& r, uint8_t count) {
  const auto bits = static_cast<uint32_t>(r.in_bits >> (64 - count));
  r.in_bits <<= count;
  r.in_bit_count -= count;
  return bits;
}

// The next `count` (1 to 32) bits as a number, first bit highest.
inline uint32_t take_bits(BitReader& r, uint8_t count) {
  bit_refill(r);
  return take_bits_in_hand(r, count);
}

inline uint16_t read_bit(BitReader& r) { return static_cast<uint16_t>(take_bits(r, 1)); }

inline uint16_t read_byte(BitReader& r) { return static_cast<uint16_t>(take_bits(r, 8)); }

// True once a delivered bit came from beyond the end of the input. Bits are
// loaded in stream order, so the phantom ones sit at the bottom of those in
// hand: some have been delivered exactly when more were loaded than remain.
inline bool bits_overrun(const BitReader& r) { return r.phantom_bits > r.in_bit_count; }

}  // namespace quarn::engine
