// What the levels that choose their own matches (fast, best) share around
// their parsers: coding one step of the stream, and its start and end with
// the statuses of the standard driver. A step is a literal byte, or a match
// of 3 to 15 bytes given by its distance back (1 to 4096), which travels as
// the length symbol and the position code of distance - 1.
#pragma once

#include <cstdint>

#include "codec/encoder.h"
#include "codec/text_buffer.h"
#include "engine/bit_io.h"
#include "engine/byte_stream.h"
#include "engine/constants.h"
#include "engine/position_code.h"
#include "engine/symbol_model.h"

namespace quarn::codec {

inline void code_literal(engine::SymbolModel& model, engine::BitWriter& writer, uint8_t byte) {
  engine::encode_symbol(model, writer, byte);
}

inline void code_match(engine::SymbolModel& model, engine::BitWriter& writer, uint32_t length,
                       uint32_t distance) {
  engine::encode_symbol(model, writer, static_cast<uint16_t>(length + engine::MATCH_SYMBOL_OFFSET));
  engine::encode_position(writer, static_cast<uint16_t>(distance - 1));
}

// The result for a measured length of 0: the stream is the header alone,
// and the input must agree that it is empty.
CompressResult empty_text_result(engine::ByteInput& in, engine::ByteOutput& out);

// The result once `t` has been coded to its end (the bit stream flushed):
// the text must have held the measured length and no more.
CompressResult text_result(const TextBuffer& t, const engine::BitWriter& writer,
                           engine::ByteInput& in, engine::ByteOutput& out, uint32_t text_size);

}  // namespace quarn::codec
