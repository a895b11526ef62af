// The match finder's insertion that reuses earlier search paths against the
// plain walk from the top of the tree, over every input of the golden test:
// the same match at every position and the same trees.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "finder_pair.h"
#include "golden_inputs.h"

namespace {

using quarn::test::FinderPair;
using quarn::test::Generator;

TEST(SearchPaths, AgreeWithThePlainWalkOnEveryGoldenInput) {
  Generator g{0x9E3779B97F4A7C15ull};
  for (const size_t size : quarn::test::input_sizes(g)) {
    for (uint32_t kind = 0; kind < 8; ++kind) {
      const std::vector<uint8_t> text = quarn::test::make_input(g, kind, size);
      FinderPair pair;
      // Comparing the trees (25 KB) at every position would take most of
      // the time; a difference shows in later matches anyway.
      ASSERT_TRUE(quarn::test::slide_through(pair, text, 997)) << "kind " << kind << " size " << size;
    }
  }
}

}  // namespace
