// The PC text conversion: host data to ASCII lines.
#include "codec/api_context.h"
#include "codec/pc_text_sink.h"

namespace quarn::codec {

namespace {

// Like restore_unchanged, but through a PcTextSink holding the stream type and line length. There
// is no finishing step, and the result passes back as expand_file gave it.
RestoreResult restore_pc_text(Decoder& decoder, engine::ByteInput& in, engine::ByteOutput& out,
                             const StreamHeader& header, uint32_t line_length,
                             Progress& progress) {
  PcTextSink sink{&out, header.stream_type, line_length};
  return expand_file(decoder, in, sink, header.text_size, progress);
}

}  // namespace

}  // namespace quarn::codec

extern "C" quarn_status quarn_convert_to_pc_text(quarn_context* context, uint32_t line_length) {
  if (context == nullptr) return QUARN_INVALID_ARGUMENT;
  // Holds until another convert call replaces it.
  context->restore = quarn::codec::restore_pc_text;
  context->conversion_length = line_length;
  return QUARN_OK;
}
