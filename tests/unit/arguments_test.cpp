// The optional line or record length as the command line reads it.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "frontend/arguments.h"

namespace {

using quarn::frontend::parse_count;

struct CountCase {
  const char* text;
  uint32_t value;
  bool negative;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << testing::PrintToString(std::string(c.text)); }

class ParseCount : public testing::TestWithParam<CountCase> {};

TEST_P(ParseCount, Reads) {
  const CountCase& c = GetParam();
  const auto count = parse_count(c.text);
  EXPECT_EQ(count.value, c.value);
  EXPECT_EQ(count.negative, c.negative);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseCount,
                         testing::Values(CountCase{"150", 150, false}, CountCase{" 80x", 80, false},
                                         CountCase{"abc", 0, false}, CountCase{"", 0, false},
                                         CountCase{"-5", 5, true}, CountCase{"+7", 7, false},
                                         CountCase{"\t12", 12, false}, CountCase{"-0", 0, false},
                                         CountCase{"4294967295", 4294967295u, false},
                                         CountCase{"4294967296", 0, false},
                                         CountCase{"4294967297", 1, false}));

}  // namespace
