// The PC text edition, `quarn`: marks what it compresses as PC text and,
// restoring host data, translates it to ASCII with optional line breaks.
#include "credits.h"
#include "edition.h"

namespace quarn::frontend {

const Edition pc_edition = {
    .program_name = "quarn",
    .banner = "\nQUARN ver 1.02 - Multi-platform Data Compression/Decoding,\n" QUARN_CREDITS "\n",
    .usage = "'quarn e file1 file2' encodes file1 into file2.\n"
             "'quarn d file2 file1 l' decodes file2 into file1.\n"
             "      'l' (optional) specifies line length for crlf\n"
             "          as defined by the original ebcdic file and\n"
             "          must be expressed as an integer.\n"
             " Examples: quarn e datafile compfile\n"
             "           quarn d compfile datafile 150\n",
    .rejection = "\nError: %s is not a QUARN compressed file.\n",
    .stream_type = QUARN_TYPE_PC,
    .shows_progress = true,
    .compressed_line = "    \nOut: %lu bytes\n",
    .restore_length_line = "In : %lu bytes\n",
    .restored_line = "   \nRestored\n",
    .length_label = "line length",
    .measure_input = measure_by_seeking,
    .convert = quarn_convert_to_pc_text,
};

}  // namespace quarn::frontend
