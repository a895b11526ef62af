// The command line's number: the restore's optional line or record length.
#pragma once

#include <cstdint>

namespace quarn::frontend {

enum class LengthCheck {
  ok,
  negative,      // a minus sign before digits, not all zeros
  not_a_number,  // anything but plain decimal digits from 0 to 4294967295
};

struct Length {
  LengthCheck check = LengthCheck::ok;
  uint32_t value = 0;
};

// Plain decimal digits only, from 0 to 4294967295. A length that wrapped
// modulo 2^32, or that ignored what follows the digits, would silently run
// a job other than the one asked for.
Length parse_length(const char* text);

}  // namespace quarn::frontend
