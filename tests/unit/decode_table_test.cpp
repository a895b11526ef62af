// The decoder's table against the plain walk down the tree: over long runs
// of symbols that cross several halvings, with codes deep below the table,
// and at the end of a cut stream, the table must give the same symbol from
// the same bits and leave the model exactly as the walk does. After every
// symbol the table is also compared with one built afresh from the model,
// so a patch that misses an entry shows where it happens, not symbols later.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

#include "engine/decode_table.h"
#include "engine/symbol_model.h"
#include "test_support.h"

namespace {

using namespace quarn::engine;
using quarn::test::BitSink;
using quarn::test::BitSource;
using quarn::test::Generator;

std::vector<uint8_t> encode_all(const std::vector<uint16_t>& symbols) {
  const auto model = std::make_unique<SymbolModel>();
  model_init(*model);
  BitSink sink;
  for (const uint16_t s : symbols) encode_symbol(*model, sink.writer, s);
  return sink.finish();
}

// Two decoders over the same stream: the walk and the table.
struct Pair {
  std::unique_ptr<SymbolModel> walk_model = std::make_unique<SymbolModel>();
  std::unique_ptr<SymbolModel> table_model = std::make_unique<SymbolModel>();
  std::unique_ptr<DecodeTable> table = std::make_unique<DecodeTable>();
  std::unique_ptr<DecodeTable> fresh = std::make_unique<DecodeTable>();
  BitSource walk_source;
  BitSource table_source;

  explicit Pair(const std::vector<uint8_t>& stream) : walk_source(stream), table_source(stream) {
    model_init(*walk_model);
    model_init(*table_model);
    decode_table_build(*table, *table_model);
  }

  // Decodes one symbol both ways and checks that everything agrees; the
  // table too, against one built afresh, where `whole_table`.
  void step(size_t i, bool whole_table = true) {
    const uint16_t walked = decode_symbol(*walk_model, walk_source.reader);
    const uint16_t looked_up = decode_symbol(*table_model, *table, table_source.reader);
    ASSERT_EQ(looked_up, walked) << "symbol " << i;
    const BitReader& a = walk_source.reader;
    const BitReader& b = table_source.reader;
    ASSERT_EQ(b.in_bit_count, a.in_bit_count) << "bits taken, symbol " << i;
    ASSERT_EQ(b.in_bits, a.in_bits) << "symbol " << i;
    ASSERT_EQ(b.phantom_bits, a.phantom_bits) << "symbol " << i;
    ASSERT_EQ(bits_overrun(b), bits_overrun(a)) << "symbol " << i;
    // The tree itself; the path fillers' counts are the table decoder's own.
    const SymbolModel& w = *walk_model;
    const SymbolModel& t = *table_model;
    ASSERT_EQ(std::memcmp(w.node_freq, t.node_freq, (NODE_COUNT + 1) * sizeof(uint16_t)), 0)
        << "frequencies after symbol " << i;
    ASSERT_EQ(std::memcmp(w.node_child, t.node_child, sizeof w.node_child), 0)
        << "children after symbol " << i;
    ASSERT_EQ(std::memcmp(w.node_parent, t.node_parent, sizeof w.node_parent), 0)
        << "parents after symbol " << i;
    // A filler's count must never reach the 0xFFFF above it, or it would
    // ask for a move.
    for (unsigned level = 0; level < MODEL_PATH_HEAD; ++level) {
      ASSERT_LT(t.node_freq[path_filler(level)], FREQ_LIMIT) << "filler " << level;
      ASSERT_EQ(t.node_freq[path_filler(level) + 1], 0xFFFF) << "filler " << level;
    }
    if (!whole_table) return;
    decode_table_build(*fresh, *table_model);
    ASSERT_EQ(std::memcmp(fresh->entry, table->entry, sizeof fresh->entry), 0)
        << "table after symbol " << i;
    ASSERT_EQ(std::memcmp(fresh->path, table->path, sizeof fresh->path), 0)
        << "paths after symbol " << i;
    ASSERT_EQ(std::memcmp(fresh->node_place, table->node_place, sizeof fresh->node_place), 0)
        << "node places after symbol " << i;
  }
};

unsigned code_length(const SymbolModel& m, uint16_t symbol) {
  unsigned depth = 0;
  for (unsigned p = m.node_parent[NODE_COUNT + symbol]; p != ROOT_NODE; p = m.node_parent[p]) ++depth;
  return depth;
}

struct RunCase {
  const char* name;
  std::vector<uint16_t> (*make)();
  int halvings;         // at least this many on the way
  unsigned deep_codes;  // the longest code decoded is at least this long
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

// Mostly a few symbols, now and then any: trees get deep, and the few
// frequent leaves swap near the root.
std::vector<uint16_t> skewed() {
  Generator g;
  std::vector<uint16_t> symbols(120000);
  for (uint16_t& s : symbols) {
    const uint32_t r = g.below(100);
    s = static_cast<uint16_t>(r < 55 ? 'e' : r < 75 ? 268 : r < 88 ? 't' : g.below(SYMBOL_COUNT));
  }
  return symbols;
}

// Every symbol alike: a flat tree whose swaps touch the table's depth.
std::vector<uint16_t> uniform() {
  Generator g;
  std::vector<uint16_t> symbols(100000);
  for (uint16_t& s : symbols) s = static_cast<uint16_t>(g.below(SYMBOL_COUNT));
  return symbols;
}

// Frequencies that drift: a window of favourites moves across the
// alphabet, so leaves keep climbing past each other at every depth.
std::vector<uint16_t> drifting() {
  Generator g;
  std::vector<uint16_t> symbols(110000);
  for (size_t i = 0; i < symbols.size(); ++i) {
    const uint32_t base = static_cast<uint32_t>(i / 4000) * 7;
    symbols[i] = static_cast<uint16_t>((base + g.below(g.below(2) == 0 ? 12 : 60)) % SYMBOL_COUNT);
  }
  return symbols;
}

// Ten symbols counted with Fibonacci-like growth push the other 259 leaves
// 18 or 19 levels down; then the rare ones are coded, far below the table.
std::vector<uint16_t> deep_leaves() {
  const uint16_t counts[] = {162, 262, 425, 689, 1116, 1806, 2923, 4730, 7655, 12386};
  std::vector<uint16_t> symbols;
  for (uint16_t i = 0; i < 10; ++i) symbols.insert(symbols.end(), counts[i], static_cast<uint16_t>(100 + i));
  Generator g;
  for (int i = 0; i < 300; ++i) {
    uint16_t s;
    do s = static_cast<uint16_t>(g.below(SYMBOL_COUNT)); while (s >= 100 && s < 110);
    symbols.push_back(s);
  }
  return symbols;
}

class DecodeTableRun : public testing::TestWithParam<RunCase> {};

TEST_P(DecodeTableRun, GivesTheWalksSymbolsAndModel) {
  const RunCase& c = GetParam();
  const std::vector<uint16_t> symbols = c.make();
  Pair pair(encode_all(symbols));
  int halvings = 0;
  unsigned deepest = 0;
  for (size_t i = 0; i < symbols.size(); ++i) {
    const uint16_t root_before = pair.walk_model->node_freq[ROOT_NODE];
    deepest = std::max(deepest, code_length(*pair.walk_model, symbols[i]));
    ASSERT_NO_FATAL_FAILURE(pair.step(i));
    ASSERT_EQ(pair.walk_model->node_freq[ROOT_NODE] < root_before, root_before == FREQ_LIMIT);
    if (root_before == FREQ_LIMIT) ++halvings;
  }
  EXPECT_GE(halvings, c.halvings);
  EXPECT_GE(deepest, c.deep_codes);
  EXPECT_FALSE(bits_overrun(pair.table_source.reader));
}

INSTANTIATE_TEST_SUITE_P(Runs, DecodeTableRun,
                         testing::Values(RunCase{"skewed", skewed, 4, 12},
                                         RunCase{"uniform", uniform, 3, 8},
                                         RunCase{"drifting", drifting, 3, 10},
                                         RunCase{"deep_leaves", deep_leaves, 0, 18}),
                         [](const testing::TestParamInfo<RunCase>& info) { return info.param.name; });

// A stream cut at every byte: both ways reach the end of the input at the
// same symbol, reading the same zero bits past it, for as long as asked.
// (The runs above compare the whole table; here the symbols, bits and
// models are compared.)
TEST(DecodeTable, CutStreamsRunOutAlike) {
  Generator g;
  std::vector<uint16_t> symbols(400);
  for (uint16_t& s : symbols) s = static_cast<uint16_t>(g.below(3) == 0 ? g.below(SYMBOL_COUNT) : 'a' + g.below(5));
  const std::vector<uint8_t> stream = encode_all(symbols);
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    SCOPED_TRACE(cut);
    Pair pair(std::vector<uint8_t>(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut)));
    size_t overrun_at = 0;
    for (size_t i = 0; i < symbols.size() + 50; ++i) {
      ASSERT_NO_FATAL_FAILURE(pair.step(i, false));
      if (overrun_at == 0 && bits_overrun(pair.walk_source.reader)) overrun_at = i + 1;
    }
    // The symbols the cut stream holds whole come out before any overrun.
    if (cut < stream.size()) {
      EXPECT_NE(overrun_at, 0u);
    } else {
      EXPECT_GT(overrun_at, symbols.size());
    }
  }
}

// Zero bits alone: each way follows first children to the same leaves.
TEST(DecodeTable, ZeroBitsPastTheEnd) {
  Pair pair({});
  for (size_t i = 0; i < 2000; ++i) ASSERT_NO_FATAL_FAILURE(pair.step(i));
  EXPECT_TRUE(bits_overrun(pair.table_source.reader));
}

}  // namespace
