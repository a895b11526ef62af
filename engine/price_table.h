// What each choice costs in bits, for a parse that weighs literals against
// matches: the code length that every symbol has in the adaptive code at
// the moment the table is made (the depth of its leaf), and the fixed
// length of every position's code. The adaptive code changes with every
// symbol, so a parse refreshes the table as it goes; between refreshes the
// lengths are an estimate, close as long as the code has seen many symbols
// since it started or halved.
#pragma once

#include <array>
#include <cstdint>

#include "engine/constants.h"
#include "engine/position_code.h"
#include "engine/symbol_model.h"

namespace quarn::engine {

// Prices are in sixteenths of a bit.
inline constexpr uint32_t PRICE_UNIT = 16;

struct PriceTable {
  uint16_t symbol_price[SYMBOL_COUNT];  // current cost per symbol
};

// Bits of a position code by the position's upper six bits: 9 to 14.
inline constexpr std::array<uint16_t, 64> position_price = [] {
  std::array<uint16_t, 64> price{};
  for (unsigned u = 0; u < 64; ++u) price[u] = static_cast<uint16_t>((position_code_length[u] + 6) * PRICE_UNIT);
  return price;
}();

// Reads every symbol's code length off the model's tree.
void prices_from_model(PriceTable& prices, const SymbolModel& model);

// Bits of a match of `length` (3 to 15) at distance code `position`.
inline uint32_t match_price(const PriceTable& prices, uint32_t length, uint32_t position) {
  return prices.symbol_price[length + MATCH_SYMBOL_OFFSET] + position_price[position >> 6];
}

}  // namespace quarn::engine
