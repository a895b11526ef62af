// Restores arbitrary bytes as a stream, in memory, through the public API
// with each of the three conversions (those of the three editions).
//
// Input: one byte that picks the line or record length (the fourth argument),
// then the stream itself, type byte first.
//
// Checked, besides what the sanitizers catch:
// - the stated length is an upper bound: no edition decodes more bytes than
//   the header states, and the binary edition writes no more;
// - a run that ends ok restored exactly the stated length, and one that is
//   cut short says why (truncated, or damaged when a match ran past the end);
// - the sinks never change how the stream decodes: every edition gets the
//   same status and count, unless its own output overflowed;
// - each sink's output agrees with the bytes the binary edition wrote.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <iterator>
#include <span>
#include <vector>

#include "codec/ascii_to_ebcdic.h"
#include "codec/record_sink.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_restore_run.h"

namespace {

using namespace quarn;
using quarn::fuzz::restore;
using quarn::fuzz::Restored;

// Output beyond this counts as a failed write. It is more than the binary
// edition can restore from `input_size` bytes (at best a 15-byte match per
// ten bits, that is 12 bytes per input byte), and bounds the padding of huge
// records, which would otherwise run on for gigabytes.
size_t output_limit(size_t input_size) { return 32 * input_size + (64u << 10); }

// The fourth argument, spread over the lengths worth trying: none, small
// ones, those around the 16-bit boundary, larger records, and lengths so
// large that no line or record ever ends.
uint32_t fourth_argument(uint8_t choice) {
  if (choice < 0x80) return choice;                          // 0 to 127
  if (choice < 0xC0) return 65536u - 32u + (choice & 0x3Fu);  // 65504 to 65567
  if (choice < 0xF0) return (choice - 0xBFu) * 1000u;         // 1000 to 48000
  return 0xFFFFFFFFu - (choice & 0x0Fu);                     // the top of 32 bits
}

// What the decoding says, whatever the sink did with the bytes.
void check_decoding(const Restored& r) {
  const uint32_t stated = r.header.text_size;
  const auto& e = r.result;
  FUZZ_CHECK(e.restored_count <= stated);
  FUZZ_CHECK(e.status != QUARN_READ_FAILED);  // memory never fails to read
  if (e.status == QUARN_OK || e.status == QUARN_DAMAGED) {
    FUZZ_CHECK(e.restored_count == stated);
  }
  if (e.status == QUARN_TRUNCATED) FUZZ_CHECK(e.restored_count < stated);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint32_t fourth = fourth_argument(data[0]);
  const std::span<const uint8_t> stream(data + 1, size - 1);

  const size_t limit = output_limit(stream.size());
  const Restored binary = restore(fuzz::Conversion::none, stream, fourth, limit);
  const Restored pc = restore(fuzz::Conversion::pc_text, stream, fourth, limit);
  const Restored host = restore(fuzz::Conversion::host_records, stream, fourth, limit);

  // The header is read alike everywhere, and a rejected one restores nothing.
  FUZZ_CHECK(pc.header_status == binary.header_status);
  FUZZ_CHECK(host.header_status == binary.header_status);
  if (binary.header_status != QUARN_OK) {
    FUZZ_CHECK(binary.output.empty() && pc.output.empty() && host.output.empty());
    return 0;
  }
  const uint32_t stated = binary.header.text_size;
  const uint8_t type = binary.header.stream_type;

  // The binary edition: one byte out per byte restored, never past the
  // stated length; ok means all of it.
  check_decoding(binary);
  FUZZ_CHECK(binary.output.size() <= stated);
  if (!binary.write_failed) {
    FUZZ_CHECK(binary.output.size() == binary.result.restored_count);
    if (binary.result.status == QUARN_OK) FUZZ_CHECK(binary.output.size() == stated);
  }

  // The same bits decode the same way whatever the sink does with the bytes.
  for (const Restored* other : {&pc, &host}) {
    check_decoding(*other);
    if (!other->write_failed && !binary.write_failed) {
      FUZZ_CHECK(other->result.status == binary.result.status);
      FUZZ_CHECK(other->result.restored_count == binary.result.restored_count);
    }
  }
  if (binary.write_failed) return 0;
  const std::vector<uint8_t>& bytes = binary.output;

  // The PC text edition: PC text as it is; host data translated, with a CR LF
  // after every fourth + 1 bytes when a line length is given.
  if (!pc.write_failed) {
    if (type == QUARN_TYPE_PC) {
      FUZZ_CHECK(pc.output == bytes);
    } else {
      const uint64_t period = uint64_t{fourth} + 1;
      size_t j = 0;
      for (size_t i = 0; i < bytes.size(); ++i) {
        FUZZ_CHECK(j < pc.output.size());
        FUZZ_CHECK(codec::ascii_to_ebcdic[pc.output[j++]] == bytes[i]);
        if (fourth != 0 && (i + 1) % period == 0) {
          FUZZ_CHECK(j + 1 < pc.output.size() && pc.output[j] == 0x0D && pc.output[j + 1] == 0x0A);
          j += 2;
        }
      }
      FUZZ_CHECK(j == pc.output.size());
    }
  }

  // The host edition: host data as it is; PC text keeps its printable bytes
  // only, translated, plus at most one padded record per line.
  if (!host.write_failed) {
    if (type == QUARN_TYPE_HOST) {
      FUZZ_CHECK(host.output == bytes);
    } else {
      std::vector<uint8_t> printable;
      size_t line_ends = 1;  // the one the edition adds after the last byte
      size_t line = 0;       // printable bytes since the last line end
      size_t longest_line = 0;
      for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0 && bytes[i - 1] == 0x0D && bytes[i] == 0x0A) {
          ++line_ends;
          longest_line = std::max(longest_line, line);
          line = 0;
        }
        if (bytes[i] > 0x1F) {
          printable.push_back(codec::ascii_to_ebcdic[bytes[i]]);
          ++line;
        }
      }
      longest_line = std::max(longest_line, line);
      if (fourth == 0) {
        FUZZ_CHECK(host.output == printable);
      } else {
        FUZZ_CHECK(host.output.size() >= printable.size());
        FUZZ_CHECK(host.output.size() - printable.size() <= uint64_t{fourth} * line_ends);
        // Padding is blanks only: dropping them leaves the printable bytes.
        std::vector<uint8_t> kept;
        std::vector<uint8_t> wanted;
        std::copy_if(host.output.begin(), host.output.end(), std::back_inserter(kept),
                     [](uint8_t b) { return b != codec::EBCDIC_BLANK; });
        std::copy_if(printable.begin(), printable.end(), std::back_inserter(wanted),
                     [](uint8_t b) { return b != codec::EBCDIC_BLANK; });
        FUZZ_CHECK(kept == wanted);
        // When every line fits its record and the last one was closed, the
        // output is whole records.
        if (host.result.status == QUARN_OK && longest_line <= fourth) {
          FUZZ_CHECK(host.output.size() % fourth == 0);
        }
      }
    }
  }
  return 0;
}
