// Code for match positions (12 bits): a fixed canonical prefix code for the
// upper six bits, giving nearer matches shorter codes (3 to 8 bits), followed
// by the lower six bits as they are. Decoding looks the prefix up from the
// next eight bits at once, since no prefix is longer than a byte.
#pragma once

#include <array>
#include <cstdint>

#include "engine/bit_io.h"

namespace quarn::engine {

namespace position_tables {

// Code lengths per upper value, in groups: 1 of 3 bits, 3 of 4, 8 of 5,
// 12 of 6, 24 of 7 and 16 of 8 bits, which fill the code space exactly.
constexpr std::array<uint8_t, 64> make_code_length() {
  std::array<uint8_t, 64> length{};
  constexpr uint8_t group_size[] = {1, 3, 8, 12, 24, 16};
  unsigned u = 0;
  for (uint8_t g = 0; g < 6; ++g) {
    for (uint8_t i = 0; i < group_size[g]; ++i) length[u++] = static_cast<uint8_t>(3 + g);
  }
  return length;
}

// Canonical assignment: each code is the previous plus one, with a zero
// appended per bit of growth; stored left-aligned in the byte.
constexpr std::array<uint8_t, 64> make_code(const std::array<uint8_t, 64>& length) {
  std::array<uint8_t, 64> code{};
  unsigned value = 0;
  for (unsigned u = 0; u < 64; ++u) {
    if (u > 0) value = (value + 1) << (length[u] - length[u - 1]);
    code[u] = static_cast<uint8_t>(value << (8 - length[u]));
  }
  return code;
}

struct DecodeTables {
  std::array<uint8_t, 256> high{};
  std::array<uint8_t, 256> length{};
};

constexpr DecodeTables make_decode(const std::array<uint8_t, 64>& length,
                                   const std::array<uint8_t, 64>& code) {
  DecodeTables tables;
  for (unsigned u = 0; u < 64; ++u) {
    const unsigned span = 1u << (8 - length[u]);
    for (unsigned b = code[u]; b < code[u] + span; ++b) {
      tables.high[b] = static_cast<uint8_t>(u);
      tables.length[b] = length[u];
    }
  }
  return tables;
}

}  // namespace position_tables

inline constexpr std::array<uint8_t, 64> position_code_length = position_tables::make_code_length();
inline constexpr std::array<uint8_t, 64> position_code =
    position_tables::make_code(position_code_length);
inline constexpr std::array<uint8_t, 256> position_decode_high =
    position_tables::make_decode(position_code_length, position_code).high;
inline constexpr std::array<uint8_t, 256> position_decode_length =
    position_tables::make_decode(position_code_length, position_code).length;

// Writes a position 0 to 4095 in 9 to 14 bits.
inline void encode_position(BitWriter& w, uint16_t position) {
  const unsigned u = position >> 6;
  write_bits(w, position_code_length[u], static_cast<uint32_t>(position_code[u]) << 8);
  write_bits(w, 6, static_cast<uint32_t>(position & 0x3F) << 10);
}

// Longest position code: an 8-bit prefix and the low six bits.
inline constexpr uint8_t POSITION_CODE_MAX_BITS = 14;

// A position and the length of its code.
struct PositionCode {
  uint16_t position;  // 0 to 4095
  unsigned length;    // 9 to 14 bits
};

// The position whose code begins the bits in hand, without taking them: the
// next eight bits name the prefix and its length, the low six bits follow
// the prefix. The caller has at least POSITION_CODE_MAX_BITS bits in hand.
inline PositionCode peek_position(const BitReader& r) {
  const auto leading = static_cast<unsigned>(r.in_bits >> 56);
  const unsigned length = position_decode_length[leading] + 6u;
  const auto low = static_cast<unsigned>(r.in_bits >> (64 - length)) & 0x3Fu;
  return {static_cast<uint16_t>(unsigned{position_decode_high[leading]} << 6 | low), length};
}

// Reads exactly the bits that encode_position wrote, from the bits in hand
// (at least POSITION_CODE_MAX_BITS).
inline uint16_t decode_position_in_hand(BitReader& r) {
  const PositionCode code = peek_position(r);
  drop_bits(r, code.length);
  return code.position;
}

inline uint16_t decode_position(BitReader& r) {
  bit_refill(r);
  return decode_position_in_hand(r);
}

}  // namespace quarn::engine
