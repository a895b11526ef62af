#include "codec/fast_encoder.h"

#include <algorithm>

#include "codec/level_stream.h"

namespace quarn::codec {

using namespace quarn::engine;

namespace {

// Candidates a search looks at: more find longer matches, slower.
constexpr uint32_t CHAIN_PROBES = 8;
// A match this long is sent at once, without looking for a longer one at
// the next position.
constexpr uint32_t LAZY_ENOUGH = 8;

inline uint32_t literal_step(uint8_t byte) { return byte; }

inline uint32_t match_step(const ChainMatch& m) {
  return (m.length + MATCH_SYMBOL_OFFSET) | (m.distance - 1) << 16;
}

// Enters the positions [from, to) in the chains, those whose three bytes
// lie within the text.
inline void insert_range(FastEncoder& e, uint64_t from, uint64_t to) {
  const uint64_t last = std::min(to, e.text.filled - 2);
  for (uint64_t p = from; p < last; ++p) {
    chains_insert(e.chains, chains_hash(text_at(e.text, p)), static_cast<uint32_t>(p));
  }
}

// Parses on to the end of block k's positions, or of the text.
bool parse_block(void* context, uint64_t k) {
  FastEncoder& e = *static_cast<FastEncoder*>(context);
  TextBuffer& t = e.text;
  FastParse& p = e.parse;
  StepBlock& block = e.blocks[k % STEP_SLOTS];
  uint32_t count = 0;
  const uint64_t boundary = TEXT_START + (k + 1) * STEP_BLOCK;
  uint64_t pos = p.position;
  while (pos < boundary) {
    text_reach(t, pos);
    if (pos >= t.filled) break;
    const auto length_limit = static_cast<uint32_t>(std::min<uint64_t>(MAX_MATCH, t.filled - pos));
    const uint8_t* at = text_at(t, pos);
    ChainMatch found;
    if (length_limit > MATCH_THRESHOLD) {
      const uint32_t hash = chains_hash(at);
      found = chains_search(e.chains, hash, at, static_cast<uint32_t>(pos), length_limit,
                            CHAIN_PROBES);
      chains_insert(e.chains, hash, static_cast<uint32_t>(pos));
    }
    if (p.pending) {
      if (p.held.length > MATCH_THRESHOLD && found.length <= p.held.length) {
        // The match from the byte before wins: send it and skip past it.
        block.step[count++] = match_step(p.held);
        const uint64_t end = pos - 1 + p.held.length;
        insert_range(e, pos + 1, end);
        pos = end;
        p.pending = false;
        continue;
      }
      block.step[count++] = literal_step(at[-1]);
    }
    if (found.length >= LAZY_ENOUGH) {
      block.step[count++] = match_step(found);
      insert_range(e, pos + 1, pos + found.length);
      pos += found.length;
      p.pending = false;
      continue;
    }
    p.held = found;
    p.pending = true;
    ++pos;
  }
  p.position = pos;
  const bool last = pos >= t.filled && t.text_end != TEXT_END_UNKNOWN;
  // The last byte, held back to compare with a next position there is not.
  if (last && p.pending) block.step[count++] = literal_step(*text_at(t, pos - 1));
  block.count = count;
  return !last;
}

}  // namespace

CompressResult encode_text(FastEncoder& encoder, ByteInput& in, ByteOutput& out,
                           uint32_t text_size, Progress& progress) {
  if (text_size == 0) return empty_text_result(in, out);
  progress_start(progress, text_size);
  TextBuffer& t = encoder.text;
  text_start(t, in, text_size);
  if (t.filled == TEXT_START) return text_result(t, encoder.writer, in, out, text_size);
  SymbolModel& model = encoder.model;
  BitWriter& writer = encoder.writer;
  writer = BitWriter{&out};
  model_init(model);
  chains_init(encoder.chains);
  // The preset window is text like any other: a text that starts with
  // spaces starts with a match.
  insert_range(encoder, TEXT_START - WINDOW_SIZE, TEXT_START);
  encoder.parse = FastParse{TEXT_START, false, {}};

  BlockRelay& relay = encoder.relay;
  relay_start(relay, encoder.feed_thread, STEP_SLOTS, parse_block, &encoder);
  uint32_t coded = 0;
  for (uint64_t k = 0; relay_take(relay, k) && !out.error; ++k) {
    const StepBlock& block = encoder.blocks[k % STEP_SLOTS];
    for (uint32_t i = 0; i < block.count; ++i) {
      const uint32_t step = block.step[i];
      const auto symbol = static_cast<uint16_t>(step);
      encode_symbol(model, writer, symbol);
      if (symbol < 256) {
        ++coded;
      } else {
        encode_position(writer, static_cast<uint16_t>(step >> 16));
        coded += symbol - MATCH_SYMBOL_OFFSET;
      }
      progress_update(progress, coded);
    }
    relay_release(relay, k + 1);
  }
  relay_finish(relay);
  flush_bits(writer);
  return text_result(t, writer, in, out, text_size);
}

}  // namespace quarn::codec
