// The best level: writes streams of the same format as the standard
// encoder, choosing the sequence of literals and matches that costs the
// fewest bits.
//
// A binary-tree match finder (engine/match_tree.h) lists, for every
// position, the nearest match of each length from 3 to 15 bytes. The text
// is parsed in stretches: before each one, the code length of every symbol
// is read off the adaptive code as it stands (engine/price_table.h), a
// forward pass finds the cheapest way through the stretch and a little
// beyond under those prices, counting the position code's exact length for
// every distance, and the path is coded up to the end of the stretch. What
// lies beyond is parsed again with the next stretch, from fresher prices,
// so the cut between stretches costs next to nothing. Coding the path moves
// the adaptive code on, and the next stretch is priced from there.
//
// The match search does not depend on the adaptive code, so it runs ahead
// of the parse in blocks of positions (codec/block_relay.h), on a thread of
// its own when the caller allows one; the stream is the same either way.
#pragma once

#include <cstdint>

#include "codec/block_relay.h"
#include "codec/encoder.h"
#include "codec/match_feed.h"
#include "codec/progress.h"
#include "codec/text_buffer.h"
#include "engine/bit_io.h"
#include "engine/byte_stream.h"
#include "engine/constants.h"
#include "engine/match_tree.h"
#include "engine/price_table.h"
#include "engine/symbol_model.h"

namespace quarn::codec {

// Positions coded per stretch, and how far each parse looks beyond it.
inline constexpr uint32_t PARSE_STRETCH = 1024;
inline constexpr uint32_t PARSE_BEYOND = 64;
inline constexpr uint32_t PARSE_SPAN = PARSE_STRETCH + PARSE_BEYOND;
// Positions searched per block, and blocks in hand. A parse's span lies
// within two blocks.
inline constexpr uint32_t MATCH_BLOCK = 2048;
inline constexpr uint32_t MATCH_SLOTS = 4;
inline constexpr uint32_t MATCH_RING = MATCH_BLOCK * MATCH_SLOTS;
static_assert(PARSE_SPAN <= MATCH_BLOCK);

// What the parse needs to know of one position.
struct PositionMatches {
  uint8_t byte;     // the text byte, sent as a literal
  uint8_t longest;  // longest match here, 0 or 3 to 15 (no further than the text's end)
  uint16_t nearest[engine::MAX_MATCH - engine::MATCH_THRESHOLD];  // per length 3..longest: the
                                                                  // distance code of the
                                                                  // nearest match that long
};

// One step of the chosen path: a literal (length 1) or a match.
struct ParseStep {
  uint16_t length;    // 1, or 3 to 15
  uint16_t position;  // distance code of a match
};

// Everything one compression at the best level works on; made once per run.
struct OptimalEncoder {
  // The search's side.
  TextBuffer text;
  engine::MatchTree tree;
  PositionMatches matches[MATCH_RING];  // by position modulo MATCH_RING
  uint64_t block_end[MATCH_SLOTS];      // per block in hand: the position past its last one
  BlockRelay relay;
  // The parse's and coder's side.
  engine::SymbolModel model;
  engine::BitWriter writer;
  engine::PriceTable prices;
  uint32_t path_price[PARSE_SPAN + 1];  // cheapest price found to each position of the span
  ParseStep path_step[PARSE_SPAN + 1];  // the step that reaches it at that price
  ParseStep path[PARSE_SPAN];           // the chosen steps, in order
  FeedThread feed_thread = FeedThread::never;
};

// Writes the bit stream for `in`, whose measured length is `text_size`, to
// `out`, where the header has gone before; as the standard encode_text, with
// the same statuses. At most `text_size` bytes are coded.
CompressResult encode_text(OptimalEncoder& encoder, engine::ByteInput& in,
                           engine::ByteOutput& out, uint32_t text_size, Progress& progress);

}  // namespace quarn::codec
