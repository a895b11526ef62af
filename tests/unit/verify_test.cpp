// Checking a stream by compressing again: what it catches, measured.
//
// Every bit of three streams of different shapes (text, binary data, host
// records) is flipped in turn, and every cut is tried. Each flip is counted
// as caught (truncated, damaged or not reproduced) or missed, by the part of
// the stream the bit belongs to: a symbol's code, a position's prefix, a
// position's six raw low bits, or the last byte's padding. The rates are
// printed; the documentation quotes them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "codec/stream_header.h"
#include "engine/bit_io.h"
#include "engine/byte_stream.h"
#include "engine/position_code.h"
#include "engine/symbol_model.h"
#include "quarn/quarn.h"
#include "test_support.h"

namespace {

using namespace quarn;

enum Part { SYMBOL_CODE, POSITION_PREFIX, POSITION_LOW_BITS, PADDING, PART_COUNT };
const char* const PART_NAMES[] = {"symbol codes", "position prefixes", "position low bits",
                                  "padding"};

// The part each bit of the bit stream belongs to, read off the stream.
std::vector<Part> parts_of(const std::vector<uint8_t>& stream) {
  engine::ByteInput in;
  engine::input_from_memory(in, stream);
  codec::StreamHeader header;
  EXPECT_EQ(codec::read_header(in, header), codec::HeaderStatus::ok);
  engine::BitReader reader{&in};
  auto model = std::make_unique<engine::SymbolModel>();
  engine::model_init(*model);
  const size_t bits = (stream.size() - codec::HEADER_SIZE) * 8;
  std::vector<Part> parts;
  // Bits taken so far: those loaded from bytes less those still in hand.
  const auto taken = [&] {
    return (engine::input_taken(in) - codec::HEADER_SIZE) * 8 + reader.phantom_bits -
           reader.in_bit_count;
  };
  for (uint32_t covered = 0; covered < header.text_size;) {
    const uint16_t symbol = engine::decode_symbol(*model, reader);
    parts.resize(taken(), SYMBOL_CODE);
    if (symbol < 256) {
      covered += 1;
      continue;
    }
    const size_t before = parts.size();
    engine::decode_position(reader);
    parts.resize(taken(), POSITION_LOW_BITS);
    const size_t prefix = parts.size() - before - 6;
    for (size_t i = 0; i < prefix; ++i) parts[before + i] = POSITION_PREFIX;
    covered += symbol - engine::MATCH_SYMBOL_OFFSET;
  }
  parts.resize(bits, PADDING);
  return parts;
}

std::vector<uint8_t> compressed(const std::vector<uint8_t>& text) {
  std::vector<uint8_t> stream(static_cast<size_t>(quarn_compress_bound(text.size())));
  size_t written = 0;
  EXPECT_EQ(quarn_compress_buffer(nullptr, QUARN_TYPE_HOST, text.data(), text.size(),
                                  stream.data(), stream.size(), &written),
            QUARN_OK);
  stream.resize(written);
  return stream;
}

struct Shape {
  const char* name;
  std::vector<uint8_t> text;
};

std::vector<Shape> shapes() {
  test::Generator g;
  std::vector<uint8_t> text;
  const char* const words[] = {"the ", "record ", "of ", "host ", "data ", "and ", "file ",
                               "window, ", "match. ", "\r\n"};
  while (text.size() < 3000) {
    const std::string w = words[g.below(10)];
    text.insert(text.end(), w.begin(), w.end());
  }
  std::vector<uint8_t> binary;
  while (binary.size() < 2500) {
    // Machine code and tables: small values, repeats at short distances.
    if (g.below(4) == 0 && binary.size() > 64) {
      const size_t from = binary.size() - 1 - g.below(60);
      for (uint32_t k = 0; k < 3 + g.below(6); ++k) binary.push_back(binary[from + k]);
    } else {
      binary.push_back(static_cast<uint8_t>(g.below(3) == 0 ? g.next() : g.below(16)));
    }
  }
  std::vector<uint8_t> records;
  for (uint32_t n = 0; n < 40; ++n) {
    // 80-byte EBCDIC records: a sorted key, a name, a zoned amount, blanks.
    std::vector<uint8_t> record(80, 0x40);
    const std::string key = std::to_string(100000 + n * 7);
    for (size_t i = 0; i < key.size(); ++i) record[i] = static_cast<uint8_t>(0xF0 + (key[i] - '0'));
    for (size_t i = 0; i < 12; ++i) record[10 + i] = static_cast<uint8_t>(0xC1 + g.below(9));
    for (size_t i = 0; i < 9; ++i) record[30 + i] = static_cast<uint8_t>(0xF0 + g.below(10));
    records.insert(records.end(), record.begin(), record.end());
  }
  return {{"text", text}, {"binary", binary}, {"records", records}};
}

TEST(Verify, CatchesMostFlippedBitsAndEveryCut) {
  for (const Shape& shape : shapes()) {
    const std::vector<uint8_t> stream = compressed(shape.text);
    ASSERT_EQ(quarn_verify_buffer(nullptr, stream.data(), stream.size()), QUARN_OK) << shape.name;
    const std::vector<Part> parts = parts_of(stream);
    ASSERT_EQ(parts.size(), (stream.size() - 5) * 8);

    size_t flips[PART_COUNT] = {};
    size_t missed[PART_COUNT] = {};
    size_t restore_missed = 0;
    std::vector<uint8_t> damaged = stream;
    std::vector<uint8_t> restored(shape.text.size() + 64);
    for (size_t bit = 0; bit < parts.size(); ++bit) {
      uint8_t& byte = damaged[5 + bit / 8];
      byte ^= static_cast<uint8_t>(0x80 >> (bit % 8));
      const quarn_status status = quarn_verify_buffer(nullptr, damaged.data(), damaged.size());
      ++flips[parts[bit]];
      if (status == QUARN_OK) ++missed[parts[bit]];
      size_t written = 0;
      if (quarn_restore_buffer(nullptr, damaged.data(), damaged.size(), restored.data(),
                               restored.size(), &written) == QUARN_OK) {
        ++restore_missed;
      }
      byte ^= static_cast<uint8_t>(0x80 >> (bit % 8));
    }
    size_t all_missed = 0;
    std::printf("%-8s %zu bytes, %zu flips: restoring misses %.1f%%, checking misses", shape.name,
                stream.size(), parts.size(), 100.0 * static_cast<double>(restore_missed) /
                                                 static_cast<double>(parts.size()));
    for (int p = 0; p < PART_COUNT; ++p) {
      all_missed += missed[p];
      std::printf(" %s %zu/%zu,", PART_NAMES[p], missed[p], flips[p]);
    }
    const double caught =
        1.0 - static_cast<double>(all_missed) / static_cast<double>(parts.size());
    std::printf(" caught %.1f%%\n", 100.0 * caught);
    // The padding is the encoder's zeros: any change shows.
    EXPECT_EQ(missed[PADDING], 0u) << shape.name;
    EXPECT_GT(caught, 0.8) << shape.name;

    // Every cut, and every byte added after the end.
    for (size_t cut = 0; cut < stream.size(); ++cut) {
      EXPECT_NE(quarn_verify_buffer(nullptr, stream.data(), cut), QUARN_OK) << shape.name << cut;
    }
    std::vector<uint8_t> longer = stream;
    longer.push_back(0);
    EXPECT_EQ(quarn_verify_buffer(nullptr, longer.data(), longer.size()), QUARN_NOT_REPRODUCED);
  }
}

}  // namespace
