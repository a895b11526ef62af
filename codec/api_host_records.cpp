// The host records conversion: PC text to padded EBCDIC records.
#include "codec/api_context.h"
#include "codec/record_sink.h"

namespace quarn::codec {

namespace {

// Expands through a RecordSink made from the header's stream type and the record length.
// records_finish runs only after an ok expansion, so a failed one leaves the last record as the
// sink had it.
RestoreResult restore_records(Decoder& decoder, engine::ByteInput& in, engine::ByteOutput& out,
                             const StreamHeader& header, uint32_t record_length,
                             Progress& progress) {
  RecordSink sink{&out, header.stream_type, record_length};
  RestoreResult result = expand_file(decoder, in, sink, header.text_size, progress);
  if (result.status == RestoreStatus::ok) records_finish(sink, header.text_size);
  // Copied on every status, so restore_run can report lone line feeds even for a stream that
  // failed.
  result.lone_line_feeds = sink.lone_line_feeds;
  return result;
}

}  // namespace

}  // namespace quarn::codec

extern "C" quarn_status quarn_convert_to_host_records(quarn_context* context,
                                                      uint32_t record_length) {
  if (context == nullptr) return QUARN_INVALID_ARGUMENT;
  context->restore = quarn::codec::restore_records;
  context->conversion_length = record_length;
  return QUARN_OK;
}
