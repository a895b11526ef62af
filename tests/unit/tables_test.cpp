// The two translation tables: exact inverses of each other (so both are
// permutations), and the entries that are easy to get wrong.
#include <gtest/gtest.h>

#include <cstdint>

#include "codec/ascii_to_ebcdic.h"
#include "codec/ebcdic_to_ascii.h"

namespace {

using quarn::codec::ascii_to_ebcdic;
using quarn::codec::ebcdic_to_ascii;

// Composing the tables both ways for all 256 values proves that each table is a permutation and
// the inverse of the other. A repeated value in either table fails at least one byte.
TEST(TranslationTables, AreExactInverses) {
  for (unsigned b = 0; b < 256; ++b) {
    EXPECT_EQ(ascii_to_ebcdic[ebcdic_to_ascii[b]], b) << "EBCDIC " << b;
    EXPECT_EQ(ebcdic_to_ascii[ascii_to_ebcdic[b]], b) << "ASCII " << b;
  }
}

struct Entry {
  uint8_t from, to;
};

TEST(TranslationTables, EbcdicToAsciiEntries) {
  // Pairs such as 0xC9 to 0x49 and 0xD1 to 0x4A sit at the ends of letter runs, so a table built
  // on contiguous letters fails here.
  for (const Entry e : {Entry{0x40, 0x20}, Entry{0x4B, 0x2E}, Entry{0xC1, 0x41}, Entry{0xC9, 0x49},
                        Entry{0xD1, 0x4A}, Entry{0xE2, 0x53}, Entry{0xF0, 0x30}, Entry{0xF9, 0x39},
                        Entry{0x81, 0x61}, Entry{0x4A, 0x5B}, Entry{0x4F, 0x5D}, Entry{0x5A, 0x21},
                        Entry{0x5F, 0x5E}, Entry{0x6A, 0x7C}, Entry{0x25, 0x0A}, Entry{0x0D, 0x0D},
                        Entry{0x05, 0x09}, Entry{0x15, 0x85}, Entry{0x00, 0x00}, Entry{0xFF, 0xFF}}) {
    // int{} makes the message print a number rather than a raw character.
    EXPECT_EQ(ebcdic_to_ascii[e.from], e.to) << "EBCDIC " << int{e.from};
  }
}

TEST(TranslationTables, AsciiToEbcdicEntries) {
  // Entries like 0x7F to 0x07 and 0x80 to 0x20 are not the identity and not simple offsets.
  for (const Entry e : {Entry{0x20, 0x40}, Entry{0x21, 0x5A}, Entry{0x5B, 0x4A}, Entry{0x5C, 0xE0},
                        Entry{0x5D, 0x4F}, Entry{0x5E, 0x5F}, Entry{0x60, 0x79}, Entry{0x7C, 0x6A},
                        Entry{0x7E, 0xA1}, Entry{0x7F, 0x07}, Entry{0x80, 0x20}, Entry{0x41, 0xC1},
                        Entry{0x61, 0x81}, Entry{0x30, 0xF0}, Entry{0x0A, 0x25}, Entry{0x09, 0x05}}) {
    EXPECT_EQ(ascii_to_ebcdic[e.from], e.to) << "ASCII " << int{e.from};
  }
}

}  // namespace
