#include "engine/bit_io.h"

namespace quarn::engine {

// Byte by byte near the end of a buffer or of the input.
void bit_refill_slow(BitReader& r) {
  while (r.in_bit_count < BIT_FILL) {
    int byte = get_byte(*r.input);
    if (byte < 0) {
      byte = 0;
      r.phantom_bits += 8;
    }
    r.in_bits |= static_cast<uint64_t>(byte) << (56 - r.in_bit_count);
    r.in_bit_count = static_cast<uint8_t>(r.in_bit_count + 8);
  }
}

}  // namespace quarn::engine
