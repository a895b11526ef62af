// Sizes and speeds of the three compression levels on the files named on
// the command line, in memory (no file or console cost), each stream
// restored and compared with its input:
//
//   quarn_level_bench [--runs N] [--level standard|fast|best] FILE...
//
// For each file and level (every level, or the one named): the stream's
// size, its difference from the standard level's, and the compress speed in
// MB/s (10^6 bytes) from the fastest of N runs (3 by default) in elapsed
// and in processor time. The standard level's size is measured once more,
// untimed, when another level is named. Last, the memory each level's
// state takes, which does not grow with the input.
#include <chrono>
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

#include "codec/byte_sink.h"
#include "codec/compress_level.h"
#include "codec/decoder.h"
#include "codec/fast_encoder.h"
#include "codec/match_feed.h"
#include "codec/optimal_encoder.h"
#include "codec/stream_header.h"
#include "engine/byte_stream.h"

namespace {

using namespace quarn;

struct Timing {
  double elapsed = 1e30;
  double processor = 1e30;
};

std::vector<uint8_t> compress(codec::CompressLevel level, const std::vector<uint8_t>& text,
                              Timing& timing) {
  std::vector<uint8_t> stream;
  stream.reserve(text.size() + (1 << 16));
  engine::ByteInput in;
  engine::input_from_memory(in, text);
  engine::ByteOutput out;
  engine::output_to_memory(out, stream);
  codec::Progress progress;
  const auto wall = std::chrono::steady_clock::now();
  timespec cpu_start;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu_start);
  const codec::CompressResult result =
      codec::compress_file(level, codec::FeedThread::always, in, out, codec::STREAM_TYPE_HOST,
                           static_cast<uint32_t>(text.size()), progress);
  engine::output_flush(out);
  timespec cpu_end;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu_end);
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
  const double processor = static_cast<double>(cpu_end.tv_sec - cpu_start.tv_sec) +
                           static_cast<double>(cpu_end.tv_nsec - cpu_start.tv_nsec) * 1e-9;
  if (result.status != codec::CompressStatus::ok) {
    std::fprintf(stderr, "compression failed\n");
    std::exit(1);
  }
  if (elapsed < timing.elapsed) timing.elapsed = elapsed;
  if (processor < timing.processor) timing.processor = processor;
  return stream;
}

bool restores(const std::vector<uint8_t>& stream, const std::vector<uint8_t>& text) {
  engine::ByteInput in;
  engine::input_from_memory(in, stream);
  codec::StreamHeader header;
  if (codec::read_header(in, header) != codec::HeaderStatus::ok) return false;
  std::vector<uint8_t> restored;
  engine::ByteOutput out;
  engine::output_to_memory(out, restored);
  codec::PlainSink sink{&out};
  const auto decoder = std::make_unique<codec::Decoder>();
  codec::Progress progress;
  const codec::RestoreResult result =
      codec::expand_file(*decoder, in, sink, header.text_size, progress);
  engine::output_flush(out);
  return result.status == codec::RestoreStatus::ok && restored == text;
}

}  // namespace

int main(int argc, char** argv) {
  const char* const names[] = {"standard", "fast", "best"};
  int runs = 3;
  int only = -1;
  int first = 1;
  for (; first + 1 < argc; first += 2) {
    if (std::strcmp(argv[first], "--runs") == 0) {
      runs = std::atoi(argv[first + 1]);
    } else if (std::strcmp(argv[first], "--level") == 0) {
      for (int l = 0; l < 3; ++l) {
        if (std::strcmp(argv[first + 1], names[l]) == 0) only = l;
      }
      if (only < 0) {
        std::fprintf(stderr, "unknown level %s\n", argv[first + 1]);
        return 2;
      }
    } else {
      break;
    }
  }
  const codec::CompressLevel levels[] = {codec::CompressLevel::standard,
                                         codec::CompressLevel::fast, codec::CompressLevel::best};
  std::printf("| input | level | size | vs standard | compress MB/s | MB/s, processor time |\n");
  std::printf("|---|---|---:|---:|---:|---:|\n");
  for (int a = first; a < argc; ++a) {
    std::ifstream file(argv[a], std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "cannot read %s\n", argv[a]);
      return 1;
    }
    const std::vector<uint8_t> text{std::istreambuf_iterator<char>(file),
                                    std::istreambuf_iterator<char>()};
    std::string name = argv[a];
    name = name.substr(name.find_last_of('/') + 1);
    double standard_size = 0;
    for (int l = 0; l < 3; ++l) {
      if (only >= 0 && l != only && l != 0) continue;
      Timing timing;
      std::vector<uint8_t> stream;
      const int times = only >= 0 && l != only ? 1 : runs;
      for (int r = 0; r < times; ++r) stream = compress(levels[l], text, timing);
      if (!restores(stream, text)) {
        std::fprintf(stderr, "%s: the %s stream does not restore\n", argv[a], names[l]);
        return 1;
      }
      const auto size = static_cast<double>(stream.size());
      if (l == 0) standard_size = size;
      if (only >= 0 && l != only) continue;
      const double mb = static_cast<double>(text.size()) / 1e6;
      std::printf("| %s | %s | %zu | %+.2f%% | %.1f | %.1f |\n", name.c_str(), names[l],
                  stream.size(), (size / standard_size - 1) * 100, mb / timing.elapsed,
                  mb / timing.processor);
      std::fflush(stdout);
    }
  }
  std::printf("\nState per compression: standard %zu KiB (encoder and match feed), fast %zu KiB, "
              "best %zu KiB.\n",
              (sizeof(codec::Encoder) + sizeof(codec::MatchFeed)) / 1024,
              sizeof(codec::FastEncoder) / 1024, sizeof(codec::OptimalEncoder) / 1024);
  return 0;
}
