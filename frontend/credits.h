// The four credit lines that every banner carries after its first line.
#pragma once

namespace quarn::frontend {

#define QUARN_CREDITS                                                  \
  "  From the quarn project: files between PC and mainframe host,\n"   \
  "  compressed with a sliding dictionary and an adaptive code.\n"     \
  "  A stream written by any quarn edition restores with any other.\n" \
  "  Maintained by the quarn developers.\n"

}  // namespace quarn::frontend
