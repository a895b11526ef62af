// Adaptive symbol code: the initial tree, how it moves when symbols are
// counted, the halving at the frequency limit, very deep leaves, and the
// decoder keeping step with the encoder. Codes are read off the tree by
// walking from a symbol's leaf up to the root.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/symbol_model.h"
#include "test_support.h"

namespace {

using namespace quarn::engine;
using quarn::test::BitSink;
using quarn::test::BitSource;
using quarn::test::bits_of;
using quarn::test::Generator;

// The symbol's current code, first bit first: 0 for a first child (even
// index), 1 for a second child.
std::string code_of(const SymbolModel& m, uint16_t symbol) {
  std::string reversed;
  for (uint16_t p = m.node_parent[NODE_COUNT + symbol]; p != ROOT_NODE; p = m.node_parent[p]) {
    reversed += (p & 1) != 0 ? '1' : '0';
  }
  return {reversed.rbegin(), reversed.rend()};
}

uint16_t leaf_freq(const SymbolModel& m, uint16_t symbol) {
  return m.node_freq[m.node_parent[NODE_COUNT + symbol]];
}

// The invariants every later symbol relies on.
void expect_sound(const SymbolModel& m) {
  for (uint16_t n = 0; n < NODE_COUNT; ++n) {
    ASSERT_LE(m.node_freq[n], m.node_freq[n + 1]) << "order at " << n;
    const uint16_t c = m.node_child[n];
    if (c >= NODE_COUNT) {
      ASSERT_EQ(m.node_parent[c], n) << "leaf entry of symbol " << c - NODE_COUNT;
      ASSERT_GE(m.node_freq[n], 1) << "leaf at " << n;
    } else {
      ASSERT_EQ(c % 2, 0) << "first child of " << n;
      ASSERT_EQ(m.node_parent[c], n);
      ASSERT_EQ(m.node_parent[c + 1], n);
      ASSERT_EQ(m.node_freq[n], m.node_freq[c] + m.node_freq[c + 1]) << "sum at " << n;
    }
  }
  ASSERT_EQ(m.node_freq[NODE_COUNT], 0xFFFF);
  ASSERT_EQ(m.node_parent[ROOT_NODE], 0);
  ASSERT_LE(m.node_freq[ROOT_NODE], FREQ_LIMIT);
}

std::unique_ptr<SymbolModel> fresh_model() {
  auto m = std::make_unique<SymbolModel>();
  model_init(*m);
  return m;
}

struct CodeCase {
  uint16_t symbol;
  const char* code;
};

void expect_codes(const SymbolModel& m, const std::vector<CodeCase>& cases) {
  for (const CodeCase& c : cases) EXPECT_EQ(code_of(m, c.symbol), c.code) << "symbol " << c.symbol;
}

TEST(SymbolModel, InitialCodes) {
  const auto m = fresh_model();
  expect_sound(*m);
  EXPECT_EQ(m->node_freq[ROOT_NODE], SYMBOL_COUNT);
  expect_codes(*m, {{0, "111100110"},
                    {25, "111111111"},
                    {26, "00000000"},
                    {65, "00100111"},
                    {256, "11100110"},
                    {268, "11110010"}});
}

TEST(SymbolModel, FirstCountsMoveTheLeafUp) {
  const auto m = fresh_model();
  model_update(*m, 65);
  expect_sound(*m);
  expect_codes(*m, {{65, "11110010"}, {268, "00100111"}});
  model_update(*m, 65);
  expect_sound(*m);
  expect_codes(*m, {{65, "1111000"}});
}

TEST(SymbolModel, HalvesInsideTheUpdateThatFindsTheRootFull) {
  const auto m = fresh_model();
  for (int i = 1; i < 32500; ++i) model_update(*m, 65);
  // Full, but not yet halved: the next symbol is still written with this tree.
  EXPECT_EQ(m->node_freq[ROOT_NODE], FREQ_LIMIT);
  EXPECT_EQ(leaf_freq(*m, 65), 1 + 32499);
  model_update(*m, 65);
  expect_sound(*m);
  // 32500 halves to 16250, the other 268 leaves stay at 1, then one count.
  EXPECT_EQ(m->node_freq[ROOT_NODE], 16250 + 268 + 1);
  // These depend on where a rebuilt node goes among equal frequencies.
  expect_codes(*m, {{65, "1"},
                    {0, "0111101000"},
                    {1, "0111101001"},
                    {200, "010110000"},
                    {268, "000101001"}});
}

TEST(SymbolModel, HalvingRoundsUpAndNeverReachesZero) {
  const auto m = fresh_model();
  model_update(*m, 10);  // 2
  model_update(*m, 20);
  model_update(*m, 20);  // 3
  model_rescale(*m);
  expect_sound(*m);
  EXPECT_EQ(leaf_freq(*m, 0), 1);
  EXPECT_EQ(leaf_freq(*m, 10), 1);
  EXPECT_EQ(leaf_freq(*m, 20), 2);
  EXPECT_EQ(m->node_freq[ROOT_NODE], SYMBOL_COUNT + 1);
}

TEST(SymbolModel, ZeroBitsDecodeToSymbol26) {
  const auto m = fresh_model();
  BitSource source({});
  EXPECT_EQ(decode_symbol(*m, source.reader), 26);
}

TEST(SymbolModel, EncodeWritesTheCodeBeforeCounting) {
  const auto m = fresh_model();
  BitSink sink;
  encode_symbol(*m, sink.writer, 0);
  EXPECT_EQ(bits_of(sink.finish(), 9), "111100110");
  EXPECT_EQ(sink.writer.code_size, 2);
  EXPECT_EQ(leaf_freq(*m, 0), 2);
}

// Ten symbols counted with Fibonacci-like growth push all the other leaves
// 18 or 19 levels down; such codes take more than one call of the writer.
TEST(SymbolModel, DeepLeavesAreWrittenWholeAndDecoded) {
  const uint16_t counts[] = {162, 262, 425, 689, 1116, 1806, 2923, 4730, 7655, 12386};
  std::vector<uint16_t> sequence;
  for (uint16_t i = 0; i < 10; ++i) sequence.insert(sequence.end(), counts[i], static_cast<uint16_t>(100 + i));
  ASSERT_EQ(sequence.size(), 32154u);

  const auto encoder = fresh_model();
  const auto decoder = fresh_model();
  for (const uint16_t s : sequence) {
    model_update(*encoder, s);
    model_update(*decoder, s);
  }
  expect_sound(*encoder);
  for (uint16_t s = 0; s < SYMBOL_COUNT; ++s) {
    if (s >= 100 && s < 110) continue;
    const size_t depth = code_of(*encoder, s).size();
    EXPECT_TRUE(depth == 18 || depth == 19) << "symbol " << s << " depth " << depth;
  }

  const uint16_t deep[] = {0, 268, 99};
  std::string expected;
  BitSink sink;
  for (const uint16_t s : deep) {
    expected += code_of(*encoder, s);
    encode_symbol(*encoder, sink.writer, s);
  }
  const std::vector<uint8_t>& stream = sink.finish();
  EXPECT_EQ(stream.size(), (expected.size() + 7) / 8);
  EXPECT_EQ(bits_of(stream, expected.size()), expected);

  BitSource source(stream);
  for (const uint16_t s : deep) EXPECT_EQ(decode_symbol(*decoder, source.reader), s);
  EXPECT_FALSE(bits_overrun(source.reader));
}

// A skewed run of symbols long enough for several halvings: the decoder,
// fed the encoder's stream, returns each symbol and then holds exactly the
// tree that the encoder held after it.
TEST(SymbolModel, DecoderKeepsStepWithEncoderAcrossHalvings) {
  Generator g;
  std::vector<uint16_t> sequence(120000);
  for (uint16_t& s : sequence) {
    // Mostly a few symbols, now and then any: trees get deep and shift.
    const uint32_t r = g.below(100);
    s = static_cast<uint16_t>(r < 60 ? 'e' : r < 80 ? 268 : r < 90 ? 't' : g.below(SYMBOL_COUNT));
  }

  const auto writing = fresh_model();
  BitSink sink;
  for (const uint16_t s : sequence) encode_symbol(*writing, sink.writer, s);
  const std::vector<uint8_t>& stream = sink.finish();

  // A second encoder runs alongside the decoder to give the tree to compare.
  const auto encoder = fresh_model();
  const auto decoder = fresh_model();
  BitSink scratch;
  BitSource source(stream);
  int halvings = 0;
  for (size_t i = 0; i < sequence.size(); ++i) {
    const uint16_t root_before = encoder->node_freq[ROOT_NODE];
    encode_symbol(*encoder, scratch.writer, sequence[i]);
    if (encoder->node_freq[ROOT_NODE] < root_before) ++halvings;
    ASSERT_EQ(decode_symbol(*decoder, source.reader), sequence[i]) << "symbol " << i;
    ASSERT_EQ(std::memcmp(encoder->node_freq, decoder->node_freq, sizeof encoder->node_freq), 0) << i;
    ASSERT_EQ(std::memcmp(encoder->node_child, decoder->node_child, sizeof encoder->node_child), 0) << i;
    ASSERT_EQ(std::memcmp(encoder->node_parent, decoder->node_parent, sizeof encoder->node_parent), 0) << i;
  }
  EXPECT_GE(halvings, 4);
  expect_sound(*decoder);
  EXPECT_FALSE(bits_overrun(source.reader));
}

}  // namespace
