// Micro-benchmarks of the coding pieces and of whole runs in memory.
//
// Everything works on one generated text of 1 MB: words of a fixed
// vocabulary drawn with falling frequencies (the most common word about a
// thousand times as often as the rarest), in sentences and lines of
// ordinary length. It repeats the way prose does, so the match finder meets
// trees of realistic depth, and it is the same on every machine, so numbers
// from different runs compare. The symbols and positions that the piece
// benchmarks code are the ones the encoder sends for that text.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "codec/decoder.h"
#include "codec/encoder.h"
#include "codec/stream_header.h"
#include "engine/bit_io.h"
#include "engine/byte_stream.h"
#include "engine/constants.h"
#include "engine/decode_table.h"
#include "engine/match_finder.h"
#include "engine/position_code.h"
#include "engine/symbol_model.h"
#include "engine/window.h"
#include "codec/byte_sink.h"

namespace {

using namespace quarn;
using namespace quarn::engine;

constexpr size_t TEXT_SIZE = 1 << 20;

std::vector<uint8_t> make_text(size_t size) {
  std::mt19937 random(20240611);
  const auto uniform = [&random] { return static_cast<double>(random()) / 4294967296.0; };
  std::vector<std::string> words(3000);
  for (std::string& word : words) {
    const size_t length = 2 + random() % 4 + random() % 5;
    for (size_t i = 0; i < length; ++i) word += static_cast<char>('a' + random() % 26);
  }
  std::vector<uint8_t> text;
  text.reserve(size + 16);
  size_t line_length = 0;
  bool sentence_start = true;
  while (text.size() < size) {
    // Rank r comes up with a frequency near 1 / (r + 1).
    const auto rank =
        static_cast<size_t>(std::pow(static_cast<double>(words.size() + 1), uniform())) - 1;
    std::string word = words[rank < words.size() ? rank : words.size() - 1];
    if (sentence_start) word[0] = static_cast<char>(word[0] - 'a' + 'A');
    sentence_start = false;
    text.insert(text.end(), word.begin(), word.end());
    line_length += word.size();
    const uint32_t mark = random() % 16;
    if (mark == 0) {
      text.push_back('.');
      sentence_start = true;
    } else if (mark == 1) {
      text.push_back(',');
    }
    if (line_length > 64) {
      text.push_back('\n');
      line_length = 0;
    } else {
      text.push_back(' ');
      ++line_length;
    }
  }
  text.resize(size);
  return text;
}

const std::vector<uint8_t>& sample_text() {
  static const std::vector<uint8_t> text = make_text(TEXT_SIZE);
  return text;
}

std::vector<uint8_t> compress_in_memory(std::span<const uint8_t> text) {
  auto encoder = std::make_unique<codec::Encoder>();
  ByteInput in;
  input_from_memory(in, text);
  std::vector<uint8_t> stream;
  ByteOutput out;
  output_to_memory(out, stream);
  codec::Progress progress;
  codec::compress_file(*encoder, in, out, codec::STREAM_TYPE_HOST,
                       static_cast<uint32_t>(text.size()), progress);
  output_flush(out);
  return stream;
}

// The symbols and match positions of the sample text's stream, in the
// order the encoder sent them.
struct CodedSteps {
  std::vector<uint16_t> symbols;
  std::vector<uint16_t> positions;
};

const CodedSteps& sample_steps() {
  static const CodedSteps steps = [] {
    CodedSteps result;
    const std::vector<uint8_t> stream = compress_in_memory(sample_text());
    ByteInput in;
    input_from_memory(in, stream);
    codec::StreamHeader header;
    codec::read_header(in, header);
    auto model = std::make_unique<SymbolModel>();
    model_init(*model);
    BitReader reader{&in};
    for (uint32_t restored = 0; restored < header.text_size;) {
      const uint16_t symbol = decode_symbol(*model, reader);
      result.symbols.push_back(symbol);
      if (symbol < 256) {
        ++restored;
      } else {
        result.positions.push_back(decode_position(reader));
        restored += symbol - MATCH_SYMBOL_OFFSET;
      }
    }
    return result;
  }();
  return steps;
}

// Inputs of the shapes that grow deep search trees, 1 MB each: 13 bytes "a"
// and a two-byte big-endian counter, repeated (13 sorted sequences in one
// tree); numbered lines in order; fixed-length records with sorted keys and
// space padding.
std::vector<uint8_t> make_shape(int shape) {
  std::vector<uint8_t> bytes;
  bytes.reserve(TEXT_SIZE + 300);
  for (uint32_t n = 0; bytes.size() < TEXT_SIZE; ++n) {
    if (shape == 1) {
      bytes.insert(bytes.end(), 13, 'a');
      bytes.push_back(static_cast<uint8_t>(n >> 8));
      bytes.push_back(static_cast<uint8_t>(n));
    } else if (shape == 2) {
      const std::string line = "a" + std::to_string(100000 + n) + "\n";
      bytes.insert(bytes.end(), line.begin(), line.end());
    } else {
      std::string record = std::to_string(1000000 + 3 * n) + "SMITH, JOHN";
      record.resize(300, ' ');
      bytes.insert(bytes.end(), record.begin(), record.end());
    }
  }
  bytes.resize(TEXT_SIZE);
  return bytes;
}

const std::vector<uint8_t>& shape_input(int shape) {
  static const std::vector<uint8_t> inputs[] = {sample_text(), make_shape(1), make_shape(2),
                                               make_shape(3)};
  return inputs[shape];
}

// One encoder step per byte in the steady state: the oldest position leaves
// the dictionary, the new byte takes its place (with its mirror above the
// window for the first 14), and the position whose look-ahead it completes
// goes in. Argument: 0 the sample text, 1 the counter records, 2 sorted
// lines, 3 fixed-length records.
void BM_match_finder_insert(benchmark::State& state) {
  const std::vector<uint8_t>& text = shape_input(static_cast<int>(state.range(0)));
  auto finder = std::make_unique<MatchFinder>();
  MatchFinder& f = *finder;
  dict_init(f);
  search_window_preset(f.window);
  uint16_t replace_position = SEARCH_START - WINDOW_START;
  uint16_t current_position = SEARCH_START;
  size_t next = 0;
  const auto step = [&] {
    const uint8_t byte = text[next];
    next = next + 1 == text.size() ? 0 : next + 1;
    dict_delete(f, replace_position);
    search_window_put(f.window, static_cast<uint16_t>((current_position + MAX_MATCH) & NODE_MASK),
                      byte);
    replace_position = static_cast<uint16_t>((replace_position + 1) & NODE_MASK);
    current_position = static_cast<uint16_t>((current_position + 1) & NODE_MASK);
    dict_insert(f, current_position);
  };
  // Fill the window and every tree before timing.
  for (int i = 0; i < 2 * WINDOW_SIZE; ++i) step();
  for (auto _ : state) {
    step();
    benchmark::DoNotOptimize(f.match_length);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_match_finder_insert)->DenseRange(0, 3);

void BM_encode_symbol(benchmark::State& state) {
  const std::vector<uint16_t>& symbols = sample_steps().symbols;
  auto model = std::make_unique<SymbolModel>();
  model_init(*model);
  std::vector<uint8_t> sink;
  // Emptied, capacity kept, after each pass once past 8 MB, so that once
  // warm nothing is allocated.
  sink.reserve(size_t{1} << 24);
  ByteOutput out;
  output_to_memory(out, sink);
  BitWriter writer{&out};
  size_t next = 0;
  for (auto _ : state) {
    encode_symbol(*model, writer, symbols[next]);
    if (++next == symbols.size()) {
      next = 0;
      if (sink.size() > (size_t{1} << 23)) sink.clear();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_encode_symbol);

// The symbol codes alone, as a model started afresh writes them.
std::vector<uint8_t> encode_symbols(const std::vector<uint16_t>& symbols) {
  auto model = std::make_unique<SymbolModel>();
  model_init(*model);
  std::vector<uint8_t> sink;
  ByteOutput out;
  output_to_memory(out, sink);
  BitWriter writer{&out};
  for (const uint16_t symbol : symbols) encode_symbol(*model, writer, symbol);
  flush_bits(writer);
  output_flush(out);
  return sink;
}

void BM_decode_symbol(benchmark::State& state) {
  const std::vector<uint16_t>& symbols = sample_steps().symbols;
  const std::vector<uint8_t> codes = encode_symbols(symbols);
  auto model = std::make_unique<SymbolModel>();
  ByteInput in;
  BitReader reader;
  const auto restart = [&] {
    model_init(*model);
    input_from_memory(in, codes);
    reader = BitReader{&in};
  };
  restart();
  for (const uint16_t symbol : symbols) {
    if (decode_symbol(*model, reader) != symbol) {
      state.SkipWithError("the symbols do not decode to what was encoded");
      return;
    }
  }
  restart();
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(decode_symbol(*model, reader));
    if (++next == symbols.size()) {
      next = 0;
      restart();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_decode_symbol);

// The same symbols read as the restoring driver reads them: through the
// decoder's table, the model's update starting from the table's path.
void BM_decode_symbol_table(benchmark::State& state) {
  const std::vector<uint16_t>& symbols = sample_steps().symbols;
  const std::vector<uint8_t> codes = encode_symbols(symbols);
  auto model = std::make_unique<SymbolModel>();
  auto table = std::make_unique<DecodeTable>();
  ByteInput in;
  BitReader reader;
  const auto restart = [&] {
    model_init(*model);
    decode_table_build(*table, *model);
    input_from_memory(in, codes);
    reader = BitReader{&in};
  };
  restart();
  for (const uint16_t symbol : symbols) {
    if (decode_symbol(*model, *table, reader) != symbol) {
      state.SkipWithError("the symbols do not decode to what was encoded");
      return;
    }
  }
  restart();
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(decode_symbol(*model, *table, reader));
    if (++next == symbols.size()) {
      next = 0;
      restart();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_decode_symbol_table);

void BM_decode_position(benchmark::State& state) {
  const std::vector<uint16_t>& positions = sample_steps().positions;
  std::vector<uint8_t> codes;
  {
    ByteOutput out;
    output_to_memory(out, codes);
    BitWriter writer{&out};
    for (const uint16_t position : positions) encode_position(writer, position);
    flush_bits(writer);
    output_flush(out);
  }
  ByteInput in;
  BitReader reader;
  const auto restart = [&] {
    input_from_memory(in, codes);
    reader = BitReader{&in};
  };
  restart();
  for (const uint16_t position : positions) {
    if (decode_position(reader) != position) {
      state.SkipWithError("the positions do not decode to what was encoded");
      return;
    }
  }
  restart();
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(decode_position(reader));
    if (++next == positions.size()) {
      next = 0;
      restart();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_decode_position);

// Argument 0: the match search in turn with the coder; 1: split over two
// threads.
void BM_compress_1MB(benchmark::State& state) {
  const std::vector<uint8_t>& text = sample_text();
  auto encoder = std::make_unique<codec::Encoder>();
  encoder->feed_thread = state.range(0) == 0 ? codec::FeedThread::never : codec::FeedThread::always;
  std::vector<uint8_t> stream;
  stream.reserve(text.size() + STREAM_BUFFER_SIZE);
  for (auto _ : state) {
    ByteInput in;
    input_from_memory(in, text);
    stream.clear();
    ByteOutput out;
    output_to_memory(out, stream);
    codec::Progress progress;
    const codec::CompressResult result = codec::compress_file(
        *encoder, in, out, codec::STREAM_TYPE_HOST, static_cast<uint32_t>(text.size()), progress);
    output_flush(out);
    if (result.status != codec::CompressStatus::ok) {
      state.SkipWithError("compression failed");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.counters["ratio"] = static_cast<double>(stream.size()) / static_cast<double>(text.size());
}
BENCHMARK(BM_compress_1MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_restore_1MB(benchmark::State& state) {
  const std::vector<uint8_t>& text = sample_text();
  const std::vector<uint8_t> stream = compress_in_memory(text);
  auto decoder = std::make_unique<codec::Decoder>();
  std::vector<uint8_t> restored;
  restored.reserve(text.size() + STREAM_BUFFER_SIZE);
  for (auto _ : state) {
    ByteInput in;
    input_from_memory(in, stream);
    codec::StreamHeader header;
    codec::read_header(in, header);
    restored.clear();
    ByteOutput out;
    output_to_memory(out, restored);
    codec::PlainSink sink{&out};
    codec::Progress progress;
    const codec::RestoreResult result =
        codec::expand_file(*decoder, in, sink, header.text_size, progress);
    output_flush(out);
    if (result.status != codec::RestoreStatus::ok) {
      state.SkipWithError("restoring failed");
      return;
    }
  }
  if (restored != text) state.SkipWithError("the restored text differs from the input");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_restore_1MB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
