// Sizes that the stream format fixes. Changing any of them changes every
// stream, so they are constants of the engine rather than settings.
#pragma once

#include <cstdint>

namespace quarn::engine {

// Sliding window: 4096 positions, 12-bit match distances.
inline constexpr uint16_t WINDOW_SIZE = 4096;
// Longest match; also the look-ahead the encoder keeps in the window.
inline constexpr uint16_t MAX_MATCH = 15;
// Matches of this many bytes or fewer go out as literals.
inline constexpr uint16_t MATCH_THRESHOLD = 2;
// 256 literal bytes plus 13 match lengths (3 to 15).
inline constexpr uint16_t SYMBOL_COUNT = 256 + MAX_MATCH - MATCH_THRESHOLD;
inline constexpr uint16_t NODE_COUNT = 2 * SYMBOL_COUNT - 1;
inline constexpr uint16_t ROOT_NODE = NODE_COUNT - 1;
// The symbol model halves its frequencies when the root reaches this.
inline constexpr uint16_t FREQ_LIMIT = 0x8000;
// The encoder's search names a position by its place in a ring of twice the
// window, so that a searcher can bring a whole block of new text in before
// it deletes the positions that leave the window (see engine/match_finder.h).
inline constexpr uint16_t NODE_RING = 2 * WINDOW_SIZE;
inline constexpr uint16_t NODE_MASK = NODE_RING - 1;
// Empty tree link, and the parent of a position in no tree.
inline constexpr uint16_t NO_NODE = NODE_RING;

// A match of length n travels as symbol n + MATCH_SYMBOL_OFFSET (256 to 268).
inline constexpr uint16_t MATCH_SYMBOL_OFFSET = 256 - (MATCH_THRESHOLD + 1);

static_assert(SYMBOL_COUNT == 269 && NODE_COUNT == 537 && ROOT_NODE == 536);
static_assert(MATCH_SYMBOL_OFFSET == 253);

}  // namespace quarn::engine
