// The host edition, `quarnhost`: measures its input by reading it through
// (host files need not seek), marks what it compresses as host data, and
// restores PC text as padded EBCDIC records.
#include "frontend/credits.h"
#include "frontend/edition.h"
#include "frontend/record_sink.h"

namespace quarn::frontend {

namespace {

codec::ExpandResult restore_records(codec::Decoder& decoder, engine::ByteInput& in,
                                    engine::ByteOutput& out, const codec::StreamHeader& header,
                                    uint32_t record_length, codec::Progress& progress) {
  RecordSink sink{&out, header.stream_type, record_length};
  codec::ExpandResult result = codec::expand_file(decoder, in, sink, header.text_size, progress);
  // PC text need not end in a line end; this one closes (pads) the last
  // record. Only for a stream restored in full: a cut one stays visibly cut.
  if (header.stream_type == codec::STREAM_TYPE_PC && header.text_size != 0 &&
      result.status == codec::ExpandStatus::ok) {
    sink.emit_byte(0x0D);
    sink.emit_byte(0x0A);
  }
  return result;
}

}  // namespace

const Edition host_edition = {
    "\nQUARN 1.02 - Multi-Platform Compression/Decoding,\n" QUARN_CREDITS,
    "'quarn e file1 file2'   encodes file1 into file2.\n"
    "'quarn d file2 file1 l' decodes file2 into file1.\n"
    "    'l'  specifies record length,\n"
    "         QUARN will pad original ascii file to record length\n",
    "\nError: %s is not a QUARN compressed file\n",
    codec::STREAM_TYPE_HOST,
    false,
    "\nOut: %lu bytes\n",
    "Original Text size = %lu\n",
    "\nRestored\n",
    "record length",
    measure_input,
    restore_records,
};

}  // namespace quarn::frontend
