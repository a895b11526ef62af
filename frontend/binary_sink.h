// The binary edition's sink: every restored byte goes out as it is, whatever
// the stream's type byte says.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/byte_stream.h"

namespace quarn::frontend {

struct BinarySink {
  engine::ByteOutput* output = nullptr;

  void emit_byte(uint8_t byte) { engine::put_byte(*output, byte); }
  // A match's bytes (up to 15) at once.
  void emit_run(const uint8_t* bytes, size_t count) { engine::put_short(*output, bytes, count); }
};

}  // namespace quarn::frontend
