// Timing the standard level's match search on its own, for the bench tools
// that weigh the search trees: one searcher, no coding, in memory. Also
// the command line those tools share and the reading of their inputs.
#pragma once

#include <algorithm>
#include <array>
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

namespace quarn::bench {

inline double processor_seconds() {
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The search over `text` keeping only the trees of the first bytes b with
// kept[b]: the fastest of `runs`, in seconds of processor time.
inline double search_seconds(const std::vector<uint8_t>& text, const std::array<bool, 256>& kept,
                             int runs) {
  double best = 1e30;
  for (int run = 0; run < runs; ++run) {
    engine::ByteInput in;
    engine::input_from_memory(in, text);
    auto feed = std::make_unique<codec::MatchFeed>(in, text.size(), codec::FeedThread::never);
    // With one searcher, a tree marked for the other one is never searched.
    for (int b = 0; b < 256; ++b) feed->tree_searcher[0][b] = kept[b] ? 0 : 1;
    const double start = processor_seconds();
    const uint64_t blocks =
        std::max<uint64_t>(1, (text.size() + codec::FEED_BLOCK - 1) / codec::FEED_BLOCK);
    for (uint64_t k = 0; k < blocks; ++k) codec::feed_take(*feed, k);
    best = std::min(best, processor_seconds() - start);
  }
  return best;
}

// `[--runs N] [OPTION N] FILE...`, where `option` names a tool's second
// count (nullptr when it has none). Both counts must be 1 or more.
struct ToolArguments {
  int runs = 5;
  int option_value = 0;  // left as the caller set it when not given
  std::vector<std::string> files;
};

// False when the command line is not of that form or names no file.
inline bool parse_tool_arguments(int argc, char** argv, const char* option, ToolArguments& a) {
  for (int i = 1; i < argc; ++i) {
    const bool runs_option = std::strcmp(argv[i], "--runs") == 0;
    const bool other_option = option != nullptr && std::strcmp(argv[i], option) == 0;
    if ((runs_option || other_option) && i + 1 < argc) {
      const int value = std::atoi(argv[++i]);
      if (value < 1) return false;
      (runs_option ? a.runs : a.option_value) = value;
    } else if (argv[i][0] == '-') {
      return false;
    } else {
      a.files.emplace_back(argv[i]);
    }
  }
  return !a.files.empty();
}

// The whole file, or false after saying on standard error that `tool`
// cannot read it.
inline bool read_input(const char* tool, const std::string& name, std::vector<uint8_t>& text) {
  std::ifstream file(name, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "%s: cannot read %s\n", tool, name.c_str());
    return false;
  }
  text.assign(std::istreambuf_iterator<char>(file), {});
  return true;
}

// The file's name without its directories, as the tables show it.
inline std::string input_label(const std::string& name) {
  return name.substr(name.find_last_of('/') + 1);
}

}  // namespace quarn::bench
