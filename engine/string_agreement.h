// How far two strings of the text agree, up to the longest match: the one
// comparison both match finders of the chosen-match levels make at every
// candidate. Two eight-byte words cover the 15 bytes (bytes 0 to 7, then 7
// to 14), so the caller's buffer must hold 15 readable bytes at each string.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/constants.h"

namespace quarn::engine {

inline uint64_t load_word(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Index of the first byte where two words differ; they must differ.
inline uint32_t first_difference(uint64_t difference) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<uint32_t>(std::countr_zero(difference)) >> 3;
  } else {
    return static_cast<uint32_t>(std::countl_zero(difference)) >> 3;
  }
}

// Number of leading bytes in which `a` and `b` agree, 0 to MAX_MATCH.
inline uint32_t string_agreement(const uint8_t* a, const uint8_t* b) {
  const uint64_t low = load_word(a) ^ load_word(b);
  if (low != 0) return first_difference(low);
  const uint64_t high = load_word(a + MAX_MATCH - 8) ^ load_word(b + MAX_MATCH - 8);
  if (high != 0) return MAX_MATCH - 8 + first_difference(high);
  return MAX_MATCH;
}

// A hash of the three bytes that every match starts with, `bits` wide.
// Reads four bytes, so a fourth must be readable.
inline uint32_t hash_three(const uint8_t* bytes, unsigned bits) {
  uint32_t word;
  std::memcpy(&word, bytes, sizeof word);
  // The same value on every machine: the fast level's bounded search meets
  // its candidates in an order that depends on which strings share a hash,
  // so a hash that followed the byte order would give big-endian machines
  // other streams.
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap32(word);
  // Keep the three bytes that come first in memory, the first lowest.
  word <<= 8;
  return (word * 0x9E3779B1u) >> (32 - bits);
}

}  // namespace quarn::engine
