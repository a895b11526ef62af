// The optional line or record length as the command line reads it: plain
// decimal digits from 0 to 4294967295, nothing else.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "frontend/arguments.h"

namespace {

using quarn::frontend::LengthCheck;
using quarn::frontend::parse_length;

// One expected outcome of parse_length: the text given, the check it should report, and the value.
// Every rejected case expects value 0, so a rejection must not leave a partly read number behind.
struct LengthCase {
  const char* text;
  LengthCheck check;
  uint32_t value;
};

// Prints a case as its quoted text, so inputs such as "" or " 80" stay readable in gtest's failure
// messages.
void PrintTo(const LengthCase& c, std::ostream* os) { *os << testing::PrintToString(std::string(c.text)); }

class ParseLength : public testing::TestWithParam<LengthCase> {};

// Both the check and the value are compared for every case, so a rejected input is also held to a
// value of 0.
TEST_P(ParseLength, Reads) {
  const LengthCase& c = GetParam();
  const auto length = parse_length(c.text);
  EXPECT_EQ(length.check, c.check);
  EXPECT_EQ(length.value, c.value);
}

// The accepted cases cover both bounds, 0 and 4294967295, leading zeros, and "-0", which reads as
// 0 rather than negative. A minus sign before digits reports negative however large the number is.
// A plus sign, a space, trailing letters, a lone minus and empty text are all not numbers.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseLength,
    testing::Values(LengthCase{"150", LengthCheck::ok, 150}, LengthCase{"0", LengthCheck::ok, 0},
                    LengthCase{"-0", LengthCheck::ok, 0},
                    LengthCase{"4294967295", LengthCheck::ok, 4294967295u},
                    LengthCase{"0080", LengthCheck::ok, 80},
                    // Wrapped modulo 2^32 once: 79, 1661992959, 0.
                    LengthCase{"4294967296", LengthCheck::not_a_number, 0},
                    LengthCase{"4294967375", LengthCheck::not_a_number, 0},
                    LengthCase{"99999999999999999999", LengthCheck::not_a_number, 0},
                    LengthCase{"-4294967296", LengthCheck::negative, 0},
                    LengthCase{"-5", LengthCheck::negative, 0},
                    LengthCase{"80abc", LengthCheck::not_a_number, 0},
                    LengthCase{" 80", LengthCheck::not_a_number, 0},
                    LengthCase{"+7", LengthCheck::not_a_number, 0},
                    LengthCase{"-1x", LengthCheck::not_a_number, 0},
                    LengthCase{"", LengthCheck::not_a_number, 0},
                    LengthCase{"-", LengthCheck::not_a_number, 0},
                    LengthCase{"abc", LengthCheck::not_a_number, 0}));

}  // namespace
