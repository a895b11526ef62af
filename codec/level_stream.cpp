/*
 * Builds the results that the fast and best levels return. A write failure outranks a read
 * failure, which outranks a size change.
 */
#include "codec/level_stream.h"

namespace quarn::codec {

using namespace quarn::engine;

CompressResult empty_text_result(ByteInput& in, ByteOutput& out) {
  CompressResult result;
  // A byte read here means the input grew after it was measured as empty.
  if (get_byte(in) >= 0) result.status = CompressStatus::size_changed;
  if (in.error) result.status = CompressStatus::read_failed;
  if (out.error) result.status = CompressStatus::write_failed;
  return result;
}

CompressResult text_result(const TextBuffer& t, const BitWriter& writer, ByteInput& in,
                           ByteOutput& out, uint32_t text_size) {
  CompressResult result;
  // The count of text positions filled past TEXT_START, which is where the input begins after the
  // preset window.
  result.bytes_read = t.filled - TEXT_START;
  result.code_size = writer.code_size;
  if (out.error) {
    result.status = CompressStatus::write_failed;
  } else if (in.error) {
    result.status = CompressStatus::read_failed;
  } else if (result.bytes_read != text_size || get_byte(in) >= 0) {
    // Short, or longer than measured: only the measured length is coded.
    result.status = in.error ? CompressStatus::read_failed : CompressStatus::size_changed;
  }
  return result;
}

}  // namespace quarn::codec
