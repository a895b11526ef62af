#include "engine/symbol_model.h"

#include <algorithm>
#include <cstring>

namespace quarn::engine {

namespace {

void clear_path_fillers(SymbolModel& m) {
  for (unsigned j = 0; j < MODEL_PATH_HEAD; ++j) {
    m.node_freq[path_filler(j)] = 0;
    m.node_freq[path_filler(j) + 1] = 0xFFFF;
  }
}

}  // namespace

void model_init(SymbolModel& m) {
  for (uint16_t s = 0; s < SYMBOL_COUNT; ++s) {
    m.node_freq[s] = 1;
    m.node_child[s] = static_cast<uint16_t>(NODE_COUNT + s);
    m.node_parent[NODE_COUNT + s] = s;
  }
  for (uint16_t j = SYMBOL_COUNT, i = 0; j < NODE_COUNT; ++j, i = static_cast<uint16_t>(i + 2)) {
    m.node_freq[j] = static_cast<uint16_t>(m.node_freq[i] + m.node_freq[i + 1]);
    m.node_child[j] = i;
    m.node_parent[i] = j;
    m.node_parent[i + 1] = j;
  }
  m.node_freq[NODE_COUNT] = 0xFFFF;
  clear_path_fillers(m);
  m.node_parent[ROOT_NODE] = 0;
}

void model_rescale(SymbolModel& m) {
  // Leaves keep their order, which is still an order by frequency.
  uint16_t j = 0;
  for (uint16_t i = 0; i < NODE_COUNT; ++i) {
    if (m.node_child[i] >= NODE_COUNT) {
      m.node_freq[j] = static_cast<uint16_t>((m.node_freq[i] + 1) / 2);
      m.node_child[j] = m.node_child[i];
      ++j;
    }
  }
  // Each pair becomes a node placed after every node of equal frequency.
  for (uint16_t i = 0; j < NODE_COUNT; i = static_cast<uint16_t>(i + 2), ++j) {
    const auto f = static_cast<uint16_t>(m.node_freq[i] + m.node_freq[i + 1]);
    // The nodes placed so far are in order, so the place after the last one
    // of frequency f or less is found by halving, where a scan back from
    // the end would pass every heavier node one by one.
    const auto k =
        static_cast<uint16_t>(std::upper_bound(m.node_freq, m.node_freq + j, f) - m.node_freq);
    const size_t moved = static_cast<size_t>(j - k) * sizeof(uint16_t);
    std::memmove(&m.node_freq[k + 1], &m.node_freq[k], moved);
    std::memmove(&m.node_child[k + 1], &m.node_child[k], moved);
    m.node_freq[k] = f;
    m.node_child[k] = i;
  }
  for (uint16_t i = 0; i < NODE_COUNT; ++i) adopt_children(m, i);
  clear_path_fillers(m);
}

void model_update(SymbolModel& m, uint16_t symbol) {
  if (m.node_freq[ROOT_NODE] == FREQ_LIMIT) model_rescale(m);
  NoTreeWatch none;
  model_update_walk(m, m.node_parent[NODE_COUNT + symbol], none);
}

void encode_symbol(SymbolModel& m, BitWriter& w, uint16_t symbol) {
  // Gathered from the leaf up, so each bit enters at the top of the word.
  // The update then walks up once more: keeping the path for model_update
  // measured slower here, where the walk's loads hit what this one loaded.
  uint32_t code = 0;
  uint8_t length = 0;
  uint16_t p = m.node_parent[NODE_COUNT + symbol];
  do {
    code = (code >> 1) | (static_cast<uint32_t>(p & 1) << 31);
    ++length;
    p = m.node_parent[p];
  } while (p != ROOT_NODE);
  write_code(w, length, code);
  model_update(m, symbol);
}

uint16_t decode_symbol(SymbolModel& m, BitReader& r) {
  // No code is longer than 21 bits, so one refill serves the whole walk.
  bit_refill(r);
  uint64_t bits = r.in_bits;
  uint8_t used = 0;
  uint16_t n = m.node_child[ROOT_NODE];
  while (n < NODE_COUNT) {
    n = m.node_child[n + (bits >> 63)];
    bits <<= 1;
    ++used;
  }
  r.in_bits = bits;
  r.in_bit_count -= used;
  const auto symbol = static_cast<uint16_t>(n - NODE_COUNT);
  model_update(m, symbol);
  return symbol;
}

}  // namespace quarn::engine
