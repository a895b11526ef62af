/*
 * Reads the length as plain decimal digits after an optional minus, refusing empty text, any other
 * character and values above UINT32_MAX; a minus before zeros only, as in -0, gives ok and 0.
 */
#include "arguments.h"

namespace quarn::frontend {

namespace {

bool digits_only(const char* text) {
  if (*text == '\0') return false;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return false;
  }
  return true;
}

}  // namespace

Length parse_length(const char* text) {
  const bool minus = *text == '-';
  if (!digits_only(minus ? text + 1 : text)) return {LengthCheck::not_a_number, 0};
  uint64_t value = 0;
  for (const char* digit = minus ? text + 1 : text; *digit != '\0'; ++digit) {
    value = value * 10 + static_cast<uint64_t>(*digit - '0');
    // Stopping at the first value past UINT32_MAX keeps the 64-bit sum from ever overflowing.
    if (value > UINT32_MAX) return {minus ? LengthCheck::negative : LengthCheck::not_a_number, 0};
  }
  if (minus && value != 0) return {LengthCheck::negative, 0};
  return {LengthCheck::ok, static_cast<uint32_t>(value)};
}

}  // namespace quarn::frontend
