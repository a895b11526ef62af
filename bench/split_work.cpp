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
// well the halves balance. Two searchers each step over every position,
// and each skips, at random on text and binaries, the deletions and
// insertions of the other one's trees; the last column is that stepping
// alone, with no tree kept. Times are the fastest of N runs (5 by default),
// in processor time.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "codec/match_feed.h"
#include "engine/byte_stream.h"

namespace {

using namespace quarn;

double processor_seconds() {
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

enum class Kept { all, even, odd, none };

// The search over `text` keeping only the trees `kept` names: the fastest
// of `runs`, in seconds.
double search_seconds(const std::vector<uint8_t>& text, Kept kept, int runs) {
  double best = 1e30;
  for (int run = 0; run < runs; ++run) {
    engine::ByteInput in;
    engine::input_from_memory(in, text);
    auto feed = std::make_unique<codec::MatchFeed>(in, text.size(), codec::FeedThread::never);
    // With one searcher, a tree marked for the other one is never searched.
    for (int b = 0; b < 256; ++b) {
      const bool keep = kept == Kept::all || (kept == Kept::even && b % 2 == 0) ||
                        (kept == Kept::odd && b % 2 == 1);
      feed->tree_searcher[0][b] = keep ? 0 : 1;
    }
    const double start = processor_seconds();
    const uint64_t blocks =
        std::max<uint64_t>(1, (text.size() + codec::FEED_BLOCK - 1) / codec::FEED_BLOCK);
    for (uint64_t k = 0; k < blocks; ++k) codec::feed_take(*feed, k);
    best = std::min(best, processor_seconds() - start);
  }
  return best;
}

int usage() {
  std::fprintf(stderr, "usage: quarn_split_work [--runs N] FILE...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
      if (runs < 1) return usage();
    } else if (argv[i][0] == '-') {
      return usage();
    } else {
      files.emplace_back(argv[i]);
    }
  }
  if (files.empty()) return usage();
  std::printf(
      "| Input | Search, all trees (s) | Even trees (s) | Odd trees (s) | Halves / all | Stepping "
      "alone (s) |\n");
  std::printf("|---|---:|---:|---:|---:|---:|\n");
  for (const std::string& name : files) {
    std::ifstream file(name, std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "quarn_split_work: cannot read %s\n", name.c_str());
      return 1;
    }
    const std::vector<uint8_t> text{std::istreambuf_iterator<char>(file), {}};
    const double all = search_seconds(text, Kept::all, runs);
    const double even = search_seconds(text, Kept::even, runs);
    const double odd = search_seconds(text, Kept::odd, runs);
    const double none = search_seconds(text, Kept::none, runs);
    const std::string base = name.substr(name.find_last_of('/') + 1);
    std::printf("| %s | %.3f | %.3f | %.3f | %.2f | %.3f |\n", base.c_str(), all, even, odd,
                (even + odd) / all, none);
  }
  return 0;
}
