// ASCII (PC code page) to EBCDIC (host code page), the translation that the
// host edition applies to PC text. The exact inverse of ebcdic_to_ascii.
#pragma once

#include <array>
#include <cstdint>

namespace quarn::codec {

extern const std::array<uint8_t, 256> ascii_to_ebcdic;

}  // namespace quarn::codec
