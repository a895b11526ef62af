// Prices for the best level's parse: every symbol's price is the length of
// the code that encode_symbol writes for it at that moment, and a match
// costs its length symbol plus the position code's exact length.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "engine/price_table.h"
#include "engine/symbol_model.h"
#include "test_support.h"

namespace {

using namespace quarn::engine;
using quarn::test::BitSink;
using quarn::test::Generator;

// Bits that encode_symbol writes for `symbol` now, the model left as it is.
uint32_t bits_written(const SymbolModel& model, uint16_t symbol) {
  auto copy = std::make_unique<SymbolModel>(model);
  BitSink sink;
  encode_symbol(*copy, sink.writer, symbol);
  return sink.writer.code_size * 8 + sink.writer.out_bit_count;
}

void expect_prices_match_codes(const SymbolModel& model) {
  PriceTable prices;
  prices_from_model(prices, model);
  for (uint16_t s = 0; s < SYMBOL_COUNT; ++s) {
    ASSERT_EQ(prices.symbol_price[s], bits_written(model, s) * PRICE_UNIT) << "symbol " << s;
  }
}

TEST(PriceTable, InitialCodeLengths) {
  auto model = std::make_unique<SymbolModel>();
  model_init(*model);
  PriceTable prices;
  prices_from_model(prices, *model);
  for (uint16_t s = 0; s < SYMBOL_COUNT; ++s) {
    EXPECT_EQ(prices.symbol_price[s], (s < 26 ? 9u : 8u) * PRICE_UNIT) << "symbol " << s;
  }
}

// Skewed counts, deep leaves and a halving on the way.
TEST(PriceTable, FollowsTheCodeAsItAdapts) {
  auto model = std::make_unique<SymbolModel>();
  model_init(*model);
  Generator g;
  BitSink sink;
  for (int i = 1; i <= 40000; ++i) {
    const auto symbol = static_cast<uint16_t>(g.below(8) == 0 ? g.below(SYMBOL_COUNT) : g.below(6));
    encode_symbol(*model, sink.writer, symbol);
    if (i % 9973 == 0) expect_prices_match_codes(*model);
  }
}

TEST(PriceTable, MatchPriceAddsThePositionCode) {
  auto model = std::make_unique<SymbolModel>();
  model_init(*model);
  PriceTable prices;
  prices_from_model(prices, *model);
  struct Case {
    uint16_t position;
    uint32_t bits;
  };
  for (const Case c : {Case{0, 9}, Case{63, 9}, Case{64, 10}, Case{255, 10}, Case{256, 11},
                       Case{767, 11}, Case{768, 12}, Case{1535, 12}, Case{1536, 13},
                       Case{3071, 13}, Case{3072, 14}, Case{4095, 14}}) {
    EXPECT_EQ(match_price(prices, 3, c.position), (8 + c.bits) * PRICE_UNIT)
        << "position " << c.position;
  }
}

}  // namespace
