// The command line's number: the restore's optional line or record length.
#pragma once

#include <cstdint>

namespace quarn::frontend {

struct Count {
  uint32_t value = 0;     // the magnitude, modulo 2^32
  bool negative = false;  // a minus sign before a value other than 0
};

// Leading blanks and tabs, an optional sign, decimal digits up to the first
// other character (the rest is ignored). No digits at all reads as 0.
Count parse_count(const char* text);

}  // namespace quarn::frontend
