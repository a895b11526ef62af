// Where the restoring driver hands the restored bytes. A sink takes one
// byte at a time (`emit_byte`), may take any number of them at once
// (`emit_run`), and writes to an `output` whose sticky error flag the
// driver watches. The sink is a template parameter of the driver, so that
// each conversion is inlined into the decoding loop.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>

#include "engine/byte_stream.h"

namespace quarn::codec {

template <typename S>
concept ByteSink = requires(S sink, uint8_t byte) {
  sink.emit_byte(byte);
  { sink.output } -> std::convertible_to<engine::ByteOutput*>;
};

template <typename S>
concept RunSink = ByteSink<S> && requires(S sink, const uint8_t* bytes, size_t count) {
  sink.emit_run(bytes, count);
};

// Every restored byte goes out as it is, whatever the stream's type byte
// says.
struct PlainSink {
  engine::ByteOutput* output = nullptr;

  void emit_byte(uint8_t byte) { engine::put_byte(*output, byte); }
  // Restored bytes, as many as the decoder has gathered, at once.
  void emit_run(const uint8_t* bytes, size_t count) { engine::put_bytes(*output, bytes, count); }
};

}  // namespace quarn::codec
