// What sharing the search trees out between two searchers costs in itself,
// on the files named on the command line, in memory and on one thread:
//
//   quarn_split_work [--runs N] FILE...
//
// The match search of the standard level (no coding) is timed over the
// whole file with every tree, then with the trees of even first bytes
// only, then with those of odd first bytes only: the two halves together
// are what two searchers do between them, and their sum over the first time
// is the work that the split adds, whatever the two processors and however
// well the halves balance. A searcher that keeps some of the trees brings
// every byte into its window, lists the positions of its own trees and
// deletes a tree's leaving positions when it next works in that tree; the
// last column is that bookkeeping alone, with no tree kept. Times are the
// fastest of N runs (5 by default), in processor time.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "search_timing.h"

namespace {

using namespace quarn;

enum class Kept { all, even, odd, none };

double search_seconds(const std::vector<uint8_t>& text, Kept which, int runs) {
  std::array<bool, 256> kept;
  for (size_t b = 0; b < kept.size(); ++b) {
    kept[b] = which == Kept::all || (which == Kept::even && b % 2 == 0) ||
              (which == Kept::odd && b % 2 == 1);
  }
  return bench::search_seconds(text, kept, runs);
}

int usage() {
  std::fprintf(stderr, "usage: quarn_split_work [--runs N] FILE...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bench::ToolArguments arguments;
  if (!bench::parse_tool_arguments(argc, argv, nullptr, arguments)) return usage();
  std::printf(
      "| Input | Search, all trees (s) | Even trees (s) | Odd trees (s) | Halves / all | Stepping "
      "alone (s) |\n");
  std::printf("|---|---:|---:|---:|---:|---:|\n");
  const int runs = arguments.runs;
  for (const std::string& name : arguments.files) {
    std::vector<uint8_t> text;
    if (!bench::read_input("quarn_split_work", name, text)) return 1;
    const double all = search_seconds(text, Kept::all, runs);
    const double even = search_seconds(text, Kept::even, runs);
    const double odd = search_seconds(text, Kept::odd, runs);
    const double none = search_seconds(text, Kept::none, runs);
    std::printf("| %s | %.3f | %.3f | %.3f | %.2f | %.3f |\n", bench::input_label(name).c_str(),
                all, even, odd, (even + odd) / all, none);
  }
  return 0;
}
