// The binary edition, `quarnbin`: marks what it compresses as host data and
// restores every stream byte for byte.
#include "credits.h"
#include "edition.h"

namespace quarn::frontend {

namespace {

quarn_status convert_none(quarn_context* context, uint32_t /*ignored*/) {
  return quarn_convert_none(context);
}

}  // namespace

const Edition binary_edition = {
    .program_name = "quarnbin",
    .banner =
        "\nQUARNBIN ver 1.02b - Multi-platform Data Compression/Decoding,\n" QUARN_CREDITS "\n",
    .usage = "'quarnbin e file1 file2' encodes file1 into file2.\n"
             "'quarnbin d file2 file1' decodes file2 into file1.\n"
             " Examples: quarnbin e datafile compfile\n"
             "           quarnbin d compfile datafile\n",
    .rejection = "\nError: %s is not a QUARN compressed file.\n",
    .stream_type = QUARN_TYPE_HOST,
    .shows_progress = true,
    .compressed_line = "    \nOut: %lu bytes\n",
    .restore_length_line = "In : %lu bytes\n",
    .restored_line = "   \nRestored\n",
    .length_label = nullptr,
    .measure_input = measure_by_seeking,
    .convert = convert_none,
};

}  // namespace quarn::frontend
