// The PC text edition, `quarn`: marks what it compresses as PC text and,
// restoring host data, translates it to ASCII with optional line breaks.
#include "frontend/credits.h"
#include "frontend/edition.h"
#include "frontend/pc_text_sink.h"

namespace quarn::frontend {

namespace {

codec::ExpandResult restore_pc_text(codec::Decoder& decoder, engine::ByteInput& in,
                                    engine::ByteOutput& out, const codec::StreamHeader& header,
                                    uint32_t line_length, codec::Progress& progress) {
  PcTextSink sink{&out, header.stream_type, line_length};
  return codec::expand_file(decoder, in, sink, header.text_size, progress);
}

}  // namespace

const Edition pc_edition = {
    "\nQUARN ver 1.02 - Multi-platform Data Compression/Decoding,\n" QUARN_CREDITS "\n",
    "'quarn e file1 file2' encodes file1 into file2.\n"
    "'quarn d file2 file1 l' decodes file2 into file1.\n"
    "      'l' (optional) specifies line length for crlf\n"
    "          as defined by the original ebcdic file and\n"
    "          must be expressed as an integer.\n"
    " Examples: quarn e datafile compfile\n"
    "           quarn d compfile datafile 150\n",
    "\nError: %s is not a QUARN compressed file.\n",
    codec::STREAM_TYPE_PC,
    true,
    "    \nOut: %lu bytes\n",
    "In : %lu bytes\n",
    "   \nRestored\n",
    "line length",
    measure_by_seeking,
    restore_pc_text,
};

}  // namespace quarn::frontend
