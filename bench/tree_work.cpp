// What the heaviest search trees cost, on the files named on the command
// line, in memory:
//
//   quarn_tree_work [--runs N] [--trees T] FILE...
//
// The match search of the standard level (one searcher, no coding) is timed
// over the whole file with every tree, then with each of the T trees (4 by
// default) whose first bytes are the most frequent kept alone, and with no
// tree kept: a tree's search alone, less the bookkeeping with none (which
// a searcher keeping some trees pays whatever it keeps), is its share of
// the search work, its insertions, deletions and walks together. Two
// searchers share the trees out whole, so that the second processor can
// take no more than the rest of the work off the heaviest tree's searcher:
// a tree that holds more than half of the search bounds what two
// processors gain. Times are the fastest of N runs (5 by default), in
// processor time.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "search_timing.h"

namespace {

using namespace quarn;

enum class Kept { all, one, none };

// Every tree, the tree of first byte `b` alone, or none.
double search_seconds(const std::vector<uint8_t>& text, Kept which, int b, int runs) {
  std::array<bool, 256> kept;
  kept.fill(which == Kept::all);
  if (which == Kept::one) kept[static_cast<size_t>(b)] = true;
  return bench::search_seconds(text, kept, runs);
}

int usage() {
  std::fprintf(stderr, "usage: quarn_tree_work [--runs N] [--trees T] FILE...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bench::ToolArguments arguments;
  arguments.option_value = 4;
  if (!bench::parse_tool_arguments(argc, argv, "--trees", arguments)) return usage();
  const int runs = std::min(arguments.runs, 256);
  const int trees = std::min(arguments.option_value, 256);
  std::printf(
      "| Input | Search, all trees (s) | Tree | First bytes | Search with it alone (s) | Share of "
      "the search |\n");
  std::printf("|---|---:|---|---:|---:|---:|\n");
  for (const std::string& name : arguments.files) {
    std::vector<uint8_t> text;
    if (!bench::read_input("quarn_tree_work", name, text)) return 1;
    uint64_t count[256] = {};
    for (const uint8_t byte : text) ++count[byte];
    int order[256];
    for (int b = 0; b < 256; ++b) order[b] = b;
    std::stable_sort(order, order + 256, [&](int x, int y) { return count[x] > count[y]; });
    const double all = search_seconds(text, Kept::all, 0, runs);
    const double none = search_seconds(text, Kept::none, 0, runs);
    const std::string base = bench::input_label(name);
    for (int i = 0; i < trees && count[order[i]] != 0; ++i) {
      const int b = order[i];
      const double alone = search_seconds(text, Kept::one, b, runs);
      std::printf("| %s | %.3f | 0x%02X | %.1f%% | %.3f | %.1f%% |\n", base.c_str(), all, b,
                  100.0 * static_cast<double>(count[b]) / static_cast<double>(text.size()), alone,
                  100.0 * std::max(0.0, alone - none) / all);
    }
  }
  return 0;
}
