// How much a cleverer parse could save on the files named on the command
// line, estimated with static prices, so that the best level's gain can be
// read against what the data allows:
//
//   quarn_parse_estimate [--rounds N] FILE...
//
// Every symbol is priced at -log2 of its share of the greedy parse's symbols
// (the longest match, the nearest of equal ones, else a literal) and every
// position at its code's exact length. The greedy parse is weighed against
// the cheapest parse under those prices, and then the cheapest parse again
// with prices from its own symbols, N rounds (4 by default), as the prices
// and the parse settle on each other. Printed: the greedy parse's size and
// each parse's saving on it. The real coder is adaptive and follows the text
// as it changes, which a single set of static prices cannot; the best level
// prices from the adaptive code as it stands and usually beats the estimate.
//
// The whole text and two numbers per position are held in memory: this is a
// measuring tool, not a compressor.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/constants.h"
#include "engine/match_tree.h"
#include "engine/price_table.h"
#include "engine/window.h"

namespace {

using namespace quarn::engine;

// The text behind a window of spaces, which the parses may match into as
// the encoders' preset window allows; positions count from the buffer's
// start, and no position is 0, which the tree takes for none.
struct Text {
  std::vector<uint8_t> bytes;
  uint32_t start = WINDOW_SIZE;
  uint32_t end() const { return static_cast<uint32_t>(bytes.size()); }
};

using SymbolCounts = std::vector<uint64_t>;

// Prices per symbol from symbol counts, as the best level's table holds
// them; a symbol never counted is priced as if counted half a time.
PriceTable prices_from_counts(const SymbolCounts& counts) {
  double total = 0;
  for (const uint64_t c : counts) total += static_cast<double>(c) + 0.5;
  PriceTable prices;
  for (size_t s = 0; s < SYMBOL_COUNT; ++s) {
    const double bits = -std::log2((static_cast<double>(counts[s]) + 0.5) / total);
    prices.symbol_price[s] = static_cast<uint16_t>(std::max(1L, std::lround(bits * PRICE_UNIT)));
  }
  return prices;
}

// Calls visit(position, found, count) for every position of the text, in
// order, with the nearest match of each length (found[i] for lengths
// found[i - 1].length + 1 to found[i].length). The tree's walk is not cut
// short, so no nearest match is missed.
template <typename Visit>
void each_position(const Text& t, Visit visit) {
  auto tree = std::make_unique<MatchTree>();
  tree_init(*tree);
  TreeMatch found[MAX_MATCH - MATCH_THRESHOLD];
  for (uint32_t p = 1; p < t.end(); ++p) {
    const uint32_t limit = std::min<uint32_t>(MAX_MATCH, t.end() - p);
    uint32_t count = 0;
    if (limit > MATCH_THRESHOLD) {
      count = tree_insert(*tree, &t.bytes[p], p, limit, WINDOW_SIZE, found);
    }
    if (p >= t.start) visit(p, found, count);
  }
}

// The greedy parse's symbol counts, and what its positions cost: that does
// not depend on the symbols' prices, which come from the counts.
uint64_t greedy(const Text& t, SymbolCounts& counts) {
  std::fill(counts.begin(), counts.end(), 0);
  uint64_t position_cost = 0;
  uint32_t next = t.start;
  each_position(t, [&](uint32_t p, const TreeMatch* found, uint32_t count) {
    if (p < next) return;
    if (count == 0) {
      ++counts[t.bytes[p]];
      next = p + 1;
      return;
    }
    const TreeMatch& m = found[count - 1];
    ++counts[m.length + MATCH_SYMBOL_OFFSET];
    position_cost += position_price[(m.distance - 1) >> 6];
    next = p + m.length;
  });
  return position_cost;
}

// The cheapest parse under `prices`: its cost, and its symbol counts.
uint64_t cheapest(const Text& t, const PriceTable& prices, SymbolCounts& counts) {
  const uint32_t n = t.end() - t.start;
  std::vector<uint64_t> best(n + 1, UINT64_MAX);
  std::vector<uint8_t> step(n + 1, 0);  // the length of the step that reaches each position
  best[0] = 0;
  each_position(t, [&](uint32_t p, const TreeMatch* found, uint32_t count) {
    const uint32_t i = p - t.start;
    const uint64_t here = best[i];
    const uint64_t literal = here + prices.symbol_price[t.bytes[p]];
    if (literal < best[i + 1]) {
      best[i + 1] = literal;
      step[i + 1] = 1;
    }
    uint32_t length = MATCH_THRESHOLD + 1;
    for (uint32_t k = 0; k < count; ++k) {
      for (; length <= found[k].length; ++length) {
        const uint64_t cost = here + match_price(prices, length, found[k].distance - 1u);
        if (cost < best[i + length]) {
          best[i + length] = cost;
          step[i + length] = static_cast<uint8_t>(length);
        }
      }
    }
  });
  std::fill(counts.begin(), counts.end(), 0);
  for (uint32_t i = n; i > 0; i -= step[i]) {
    if (step[i] == 1) {
      ++counts[t.bytes[t.start + i - 1]];
    } else {
      ++counts[step[i] + MATCH_SYMBOL_OFFSET];
    }
  }
  return best[n];
}

bool read_file(const char* path, Text& t) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  t.bytes.assign(t.start, WINDOW_FILL);
  t.bytes.insert(t.bytes.end(), std::istreambuf_iterator<char>(file), {});
  return !file.bad();
}

double saving(uint64_t cost, uint64_t greedy_cost) {
  return 100.0 * (1.0 - static_cast<double>(cost) / static_cast<double>(greedy_cost));
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 4;
  int first = 1;
  if (argc > 2 && std::strcmp(argv[1], "--rounds") == 0) {
    rounds = std::atoi(argv[2]);
    first = 3;
  }
  if (first >= argc || rounds < 1) {
    std::fprintf(stderr, "usage: quarn_parse_estimate [--rounds N] FILE...\n");
    return 2;
  }
  std::printf("| input | greedy parse, bytes | cheapest parse, one round | after %d rounds |\n",
              rounds);
  std::printf("|---|---:|---:|---:|\n");
  for (int a = first; a < argc; ++a) {
    Text t;
    if (!read_file(argv[a], t)) {
      std::fprintf(stderr, "quarn_parse_estimate: cannot read %s\n", argv[a]);
      return 1;
    }
    SymbolCounts counts(SYMBOL_COUNT);
    uint64_t greedy_cost = greedy(t, counts);
    const PriceTable prices = prices_from_counts(counts);
    for (size_t s = 0; s < SYMBOL_COUNT; ++s) greedy_cost += counts[s] * prices.symbol_price[s];
    uint64_t cost = cheapest(t, prices, counts);
    const double first_round = saving(cost, greedy_cost);
    for (int r = 1; r < rounds; ++r) cost = cheapest(t, prices_from_counts(counts), counts);
    const std::string name = std::strrchr(argv[a], '/') ? std::strrchr(argv[a], '/') + 1 : argv[a];
    std::printf("| %s | %.0f | %.2f%% smaller | %.2f%% smaller |\n", name.c_str(),
                static_cast<double>(greedy_cost) / (8.0 * PRICE_UNIT), first_round,
                saving(cost, greedy_cost));
  }
  return 0;
}
