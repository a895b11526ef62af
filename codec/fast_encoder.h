// The fast level: writes streams of the same format as the standard
// encoder, choosing its matches with a cheaper search. Hash chains bounded
// to a few candidates find a match at each position (codec/text_buffer.h
// lays the text out as the decoder's window sees it), and lazy matching
// defers a match by one byte when the next position has a longer one, which
// wins back most of what the bounded search gives away. Every position is
// entered in the chains, so later searches meet all the text.
//
// The parse does not depend on the adaptive code, so it runs ahead of the
// coder in blocks of steps (codec/block_relay.h), on a thread of its own
// when the caller allows one; the stream is the same either way.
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
#include "engine/hash_chains.h"
#include "engine/symbol_model.h"

namespace quarn::codec {

// Text positions parsed per block, and blocks in hand.
inline constexpr uint32_t STEP_BLOCK = 1 << 13;
inline constexpr uint32_t STEP_SLOTS = 4;

// The steps of one block: those the parse sent while it crossed the block's
// positions. A step is a literal byte (below 256) or a match: its length
// symbol (256 to 268) in the low 16 bits, its distance code above.
struct StepBlock {
  uint32_t step[STEP_BLOCK + 2 * engine::MAX_MATCH];
  uint32_t count;
};

// Where the parse stands between blocks.
struct FastParse {
  uint64_t position;        // the next position to look at
  bool pending;             // position - 1 is not sent yet: a literal, or `held`
  engine::ChainMatch held;  // the match found at position - 1
};

// Everything one compression at the fast level works on; made once per run.
struct FastEncoder {
  // The parser's side.
  TextBuffer text;
  engine::HashChains chains;
  FastParse parse;
  StepBlock blocks[STEP_SLOTS];
  BlockRelay relay;
  // The coder's side.
  engine::SymbolModel model;
  engine::BitWriter writer;
  FeedThread feed_thread = FeedThread::never;
};

// Writes the bit stream for `in`, whose measured length is `text_size`, to
// `out`, where the header has gone before; as the standard encode_text, with
// the same statuses. At most `text_size` bytes are coded.
CompressResult encode_text(FastEncoder& encoder, engine::ByteInput& in, engine::ByteOutput& out,
                           uint32_t text_size, Progress& progress);

}  // namespace quarn::codec
