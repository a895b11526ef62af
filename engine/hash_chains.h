// Match finder of the fast level: for each hash of three bytes the newest
// position, and per position the next older one of the same hash, so that a
// search walks back from the nearest candidate. A search stops after a
// fixed number of candidates, which bounds its cost on runs and repetitive
// data (where every chain is long), at the price of sometimes missing the
// longest match; among equally long candidates it keeps the nearest, whose
// position code is shortest.
//
// Positions are absolute (codec/text_buffer.h) and only compared by their
// differences, so they may wrap. A candidate is used only after its bytes
// have been compared, so an outdated chain entry can cost a probe but never
// gives a wrong match.
#pragma once

#include <cstdint>

#include "engine/constants.h"
#include "engine/string_agreement.h"

namespace quarn::engine {

inline constexpr unsigned CHAIN_HASH_BITS = 13;

struct HashChains {
  uint32_t chain_head[1u << CHAIN_HASH_BITS];  // newest position per hash; 0 when none
  uint32_t chain_link[WINDOW_SIZE];            // per position modulo WINDOW_SIZE: the next
                                               // older position of the same hash
};

struct ChainMatch {
  uint32_t length = 0;    // 0, or 3 to 15
  uint32_t distance = 0;  // 1 to WINDOW_SIZE bytes back
};

void chains_init(HashChains& c);

inline uint32_t chains_hash(const uint8_t* at) { return hash_three(at, CHAIN_HASH_BITS); }

// Enters `position`, whose bytes start at `at`, under its hash.
inline void chains_insert(HashChains& c, uint32_t hash, uint32_t position) {
  c.chain_link[position & (WINDOW_SIZE - 1)] = c.chain_head[hash];
  c.chain_head[hash] = position;
}

// The longest match for the string at `at` (position `position`, not yet
// inserted) of at most `length_limit` bytes (3 to 15) among the first
// `probes` candidates of its chain, the nearest of equal ones. The window
// before `at` must be in the buffer.
inline ChainMatch chains_search(const HashChains& c, uint32_t hash, const uint8_t* at,
                                uint32_t position, uint32_t length_limit, uint32_t probes) {
  ChainMatch best;
  uint32_t best_length = MATCH_THRESHOLD;
  uint32_t candidate = c.chain_head[hash];
  uint32_t distance = position - candidate;
  while (distance - 1 < WINDOW_SIZE) {
    const uint8_t* there = at - distance;
    // Only a candidate that agrees at the byte past the best so far can
    // beat it.
    if (there[best_length] == at[best_length]) {
      uint32_t length = string_agreement(there, at);
      if (length > length_limit) length = length_limit;
      if (length > best_length) {
        best_length = length;
        best = {length, distance};
        if (length == length_limit) break;
      }
    }
    if (--probes == 0) break;
    candidate = c.chain_link[candidate & (WINDOW_SIZE - 1)];
    // A chain only runs back; an entry overwritten by a newer position ends it.
    const uint32_t next = position - candidate;
    if (next <= distance) break;
    distance = next;
  }
  return best;
}

}  // namespace quarn::engine
