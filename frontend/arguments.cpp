#include "arguments.h"

namespace quarn::frontend {

Count parse_count(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  bool minus = false;
  if (*text == '-' || *text == '+') minus = *text++ == '-';
  uint32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10u + static_cast<uint32_t>(*text - '0');
  }
  return Count{value, minus && value != 0};
}

}  // namespace quarn::frontend
