// The binary edition's sink: every restored byte goes out as it is, whatever
// the stream's type byte says.
#pragma once

#include <cstdint>

#include "engine/byte_stream.h"

namespace quarn::frontend {

struct BinarySink {
  engine::ByteOutput* output = nullptr;

  void emit_byte(uint8_t byte) { engine::put_byte(*output, byte); }
};

}  // namespace quarn::frontend
