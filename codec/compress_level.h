// The three ways to compress, all writing the same stream format that every
// decoder restores:
// - standard: the format's own encoder, longest then nearest match that its
//   search tree meets, or a literal; its streams never change;
// - fast: matches from a bounded hash-chain search with lazy matching
//   (codec/fast_encoder.h);
// - best: the parse that costs the fewest bits under the adaptive code as it
//   evolves (codec/optimal_encoder.h).
#pragma once

#include <cstdint>

#include "codec/encoder.h"
#include "codec/match_feed.h"
#include "codec/progress.h"
#include "engine/byte_stream.h"

namespace quarn::codec {

enum class CompressLevel { standard, fast, best };

// Whether the level reads its input on the caller's thread also when its
// search runs on a thread of its own: the standard level's searchers are
// handed the input by the coder, while the fast level's parser and the best
// level's search read theirs themselves.
inline bool reads_on_callers_thread(CompressLevel level) {
  return level == CompressLevel::standard;
}

// encode_text at `level`, with an encoder made for this one run; its search
// on a thread of its own or not, as `thread` says.
CompressResult encode_text(CompressLevel level, FeedThread thread, engine::ByteInput& in,
                           engine::ByteOutput& out, uint32_t text_size, Progress& progress);

// The whole stream at `level`: header of type `stream_type`, then encode_text.
CompressResult compress_file(CompressLevel level, FeedThread thread, engine::ByteInput& in,
                             engine::ByteOutput& out, uint8_t stream_type, uint32_t text_size,
                             Progress& progress);

}  // namespace quarn::codec
