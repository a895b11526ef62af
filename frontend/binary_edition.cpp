// The binary edition, `quarnbin`: marks what it compresses as host data and
// restores every stream byte for byte.
#include "frontend/binary_sink.h"
#include "frontend/credits.h"
#include "frontend/edition.h"

namespace quarn::frontend {

namespace {

codec::ExpandResult restore_binary(codec::Decoder& decoder, engine::ByteInput& in,
                                   engine::ByteOutput& out, const codec::StreamHeader& header,
                                   uint32_t /*ignored*/, codec::Progress& progress) {
  BinarySink sink{&out};
  return codec::expand_file(decoder, in, sink, header.text_size, progress);
}

}  // namespace

const Edition binary_edition = {
    "\nQUARNBIN ver 1.02b - Multi-platform Data Compression/Decoding,\n" QUARN_CREDITS "\n",
    "'quarnbin e file1 file2' encodes file1 into file2.\n"
    "'quarnbin d file2 file1' decodes file2 into file1.\n"
    " Examples: quarnbin e datafile compfile\n"
    "           quarnbin d compfile datafile\n",
    "\nError: %s is not a QUARN compressed file.\n",
    codec::STREAM_TYPE_HOST,
    true,
    "    \nOut: %lu bytes\n",
    "In : %lu bytes\n",
    "   \nRestored\n",
    nullptr,
    measure_by_seeking,
    restore_binary,
};

}  // namespace quarn::frontend
