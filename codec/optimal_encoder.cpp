#include "codec/optimal_encoder.h"

#include <algorithm>

#include "codec/level_stream.h"

namespace quarn::codec {

using namespace quarn::engine;

namespace {

// Nodes a tree walk visits at most.
constexpr uint32_t TREE_DEPTH = 64;

// Inserts a position into the tree and keeps what it found in `keep`, when
// there is one (the positions of the preset window are inserted only to be
// found).
void search_position(OptimalEncoder& e, uint64_t position, PositionMatches* keep) {
  TextBuffer& t = e.text;
  const auto length_limit =
      static_cast<uint32_t>(std::min<uint64_t>(MAX_MATCH, t.filled - position));
  const uint8_t* at = text_at(t, position);
  uint32_t count = 0;
  TreeMatch found[MAX_MATCH - MATCH_THRESHOLD];
  if (length_limit > MATCH_THRESHOLD) {
    count = tree_insert(e.tree, at, static_cast<uint32_t>(position), length_limit, TREE_DEPTH,
                        found);
  }
  if (keep == nullptr) return;
  keep->byte = at[0];
  keep->longest = count == 0 ? 0 : static_cast<uint8_t>(found[count - 1].length);
  uint32_t length = MATCH_THRESHOLD + 1;
  for (uint32_t k = 0; k < count; ++k) {
    const auto position_code = static_cast<uint16_t>(found[k].distance - 1);
    for (; length <= found[k].length; ++length) {
      keep->nearest[length - MATCH_THRESHOLD - 1] = position_code;
    }
  }
}

// Searches the positions of block k, as far as the text goes.
bool search_block(void* context, uint64_t k) {
  OptimalEncoder& e = *static_cast<OptimalEncoder*>(context);
  TextBuffer& t = e.text;
  const uint64_t from = TEXT_START + k * MATCH_BLOCK;
  const uint64_t to = from + MATCH_BLOCK;
  uint64_t position = from;
  for (; position < to; ++position) {
    text_reach(t, position);
    if (position >= t.filled) break;
    search_position(e, position, &e.matches[position % MATCH_RING]);
  }
  e.block_end[k % MATCH_SLOTS] = position;
  return !(t.text_end != TEXT_END_UNKNOWN && t.text_end <= to);
}

// The cheapest path through the `span` positions from `start` under the
// current prices; returns its number of steps, in e.path.
uint32_t parse_span(OptimalEncoder& e, uint64_t start, uint32_t span) {
  const PriceTable& prices = e.prices;
  uint32_t* const price = e.path_price;
  ParseStep* const step = e.path_step;
  price[0] = 0;
  std::fill(price + 1, price + span + 1, UINT32_MAX);
  for (uint32_t k = 0; k < span; ++k) {
    const PositionMatches& here = e.matches[(start + k) % MATCH_RING];
    const uint32_t so_far = price[k];
    const uint32_t literal = so_far + prices.symbol_price[here.byte];
    if (literal < price[k + 1]) {
      price[k + 1] = literal;
      step[k + 1] = {1, 0};
    }
    const uint32_t longest = std::min<uint32_t>(here.longest, span - k);
    for (uint32_t length = MATCH_THRESHOLD + 1; length <= longest; ++length) {
      const uint16_t position = here.nearest[length - MATCH_THRESHOLD - 1];
      const uint32_t cost = so_far + match_price(prices, length, position);
      if (cost < price[k + length]) {
        price[k + length] = cost;
        step[k + length] = {static_cast<uint16_t>(length), position};
      }
    }
  }
  // Back from the end, then turned into coding order.
  uint32_t count = 0;
  for (uint32_t k = span; k > 0; k -= step[k].length) e.path[count++] = step[k];
  std::reverse(e.path, e.path + count);
  return count;
}

}  // namespace

CompressResult encode_text(OptimalEncoder& encoder, ByteInput& in, ByteOutput& out,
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
  tree_init(encoder.tree);
  // The preset window is text like any other: a text that starts with
  // spaces starts with a match.
  for (uint64_t p = TEXT_START - WINDOW_SIZE; p < TEXT_START; ++p) {
    search_position(encoder, p, nullptr);
  }

  BlockRelay& relay = encoder.relay;
  relay_start(relay, encoder.feed_thread, MATCH_SLOTS, search_block, &encoder);
  uint64_t blocks = 0;             // blocks taken
  uint64_t searched = TEXT_START;  // the end of the positions searched in them
  bool ended = false;              // no block follows: `searched` is the text's end
  uint64_t start = TEXT_START;     // the next position to code
  while (!out.error) {
    const uint64_t want = start + PARSE_SPAN;
    while (searched < want && !ended) {
      if (relay_take(relay, blocks)) {
        searched = encoder.block_end[blocks % MATCH_SLOTS];
        ++blocks;
      } else {
        ended = true;
      }
    }
    if (start >= searched) break;
    // The last span runs to the text's end; any other is coded only
    // through its stretch, the rest parsed again next time.
    const bool last = ended && want >= searched;
    const auto span = static_cast<uint32_t>(std::min(want, searched) - start);
    prices_from_model(encoder.prices, model);
    const uint32_t steps = parse_span(encoder, start, span);
    uint64_t position = start;
    for (uint32_t i = 0; i < steps; ++i) {
      if (!last && position >= start + PARSE_STRETCH) break;
      const ParseStep& s = encoder.path[i];
      if (s.length == 1) {
        code_literal(model, writer, encoder.matches[position % MATCH_RING].byte);
      } else {
        code_match(model, writer, s.length, s.position + 1u);
      }
      position += s.length;
      progress_update(progress, static_cast<uint32_t>(position - TEXT_START));
    }
    start = position;
    relay_release(relay, (start - TEXT_START) / MATCH_BLOCK);
  }
  relay_finish(relay);
  flush_bits(writer);
  return text_result(t, writer, in, out, text_size);
}

}  // namespace quarn::codec
