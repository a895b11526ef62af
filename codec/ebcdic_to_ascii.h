// EBCDIC (host code page) to ASCII (PC code page), the translation that the
// PC text edition applies to host data. A permutation of 0 to 255: nothing is
// lost, and the host edition's ascii_to_ebcdic undoes it exactly.
#pragma once

#include <array>
#include <cstdint>

namespace quarn::codec {

extern const std::array<uint8_t, 256> ebcdic_to_ascii;

}  // namespace quarn::codec
