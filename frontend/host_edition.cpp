// The host edition, `quarnhost`: measures its input by reading it through
// (host files need not seek), marks what it compresses as host data, and
// restores PC text as padded EBCDIC records.
#include "credits.h"
#include "edition.h"

namespace quarn::frontend {

const Edition host_edition = {
    .program_name = "quarnhost",
    .banner = "\nQUARN 1.02 - Multi-Platform Compression/Decoding,\n" QUARN_CREDITS,
    .usage = "'quarn e file1 file2'   encodes file1 into file2.\n"
             "'quarn d file2 file1 l' decodes file2 into file1.\n"
             "    'l'  specifies record length,\n"
             "         QUARN will pad original ascii file to record length\n",
    .rejection = "\nError: %s is not a QUARN compressed file\n",
    .stream_type = QUARN_TYPE_HOST,
    .shows_progress = false,
    .compressed_line = "\nOut: %lu bytes\n",
    .restore_length_line = "Original Text size = %lu\n",
    .restored_line = "\nRestored\n",
    .length_label = "record length",
    .measure_input = measure_input,
    .convert = quarn_convert_to_host_records,
};

}  // namespace quarn::frontend
