/*
 * Sets up byte inputs and outputs over memory, callbacks or a fixed buffer, and holds their slow
 * paths. The header's inline get and put paths call input_refill when the buffer is empty and
 * output_make_room when it is full. Memory input is exposed in one refill, and callback input is
 * read one buffer at a time. Output is flushed to the callback or appended to a vector under a
 * limit. Failures set sticky error flags instead of stopping.
 */
#include "engine/byte_stream.h"

#include <algorithm>

namespace quarn::engine {

void input_from_callback(ByteInput& in, ReadFn read, void* user) {
  in = ByteInput{};
  in.read = read;
  in.read_user = user;
  in.buffer.resize(STREAM_BUFFER_SIZE);
  in.next = in.end = in.buffer.data();
}

void input_from_memory(ByteInput& in, std::span<const uint8_t> bytes) {
  in = ByteInput{};
  in.memory = bytes;
  in.next = in.end = bytes.data();
}

bool input_refill(ByteInput& in) {
  if (in.next != in.end) return true;
  if (in.at_end) return false;
  // limit caps the bytes ever loaded; with the default UINT64_MAX it never binds.
  const uint64_t allowed = in.limit - in.loaded;
  if (in.read == nullptr) {
    // Memory input is in hand all at once: the first refill exposes it.
    if (in.loaded == 0 && !in.memory.empty() && allowed > 0) {
      const auto size = static_cast<size_t>(std::min<uint64_t>(in.memory.size(), allowed));
      in.next = in.memory.data();
      in.end = in.next + size;
      in.loaded = size;
      return true;
    }
    in.at_end = true;
    return false;
  }
  if (allowed == 0) {
    in.at_end = true;
    return false;
  }
  const auto capacity = static_cast<size_t>(std::min<uint64_t>(in.buffer.size(), allowed));
  const ptrdiff_t got = in.read(in.read_user, in.buffer.data(), capacity);
  if (got > 0) {
    // A callback that reports more bytes than it had room for is clipped to capacity.
    const auto count = std::min(static_cast<size_t>(got), capacity);
    in.next = in.buffer.data();
    in.end = in.next + count;
    in.loaded += count;
    return true;
  }
  if (got < 0) in.error = true;
  in.at_end = true;
  return false;
}

namespace {

void output_buffer(ByteOutput& out) {
  out.buffer.resize(STREAM_BUFFER_SIZE);
  out.next = out.buffer.data();
  out.end = out.next + out.buffer.size();
}

}  // namespace

void output_to_callback(ByteOutput& out, WriteFn write, void* user) {
  out = ByteOutput{};
  out.write = write;
  out.write_user = user;
  output_buffer(out);
}

void output_to_memory(ByteOutput& out, std::vector<uint8_t>& sink, size_t limit) {
  out = ByteOutput{};
  out.memory = &sink;
  out.memory_limit = limit;
  output_buffer(out);
}

void output_to_buffer(ByteOutput& out, uint8_t* buffer, size_t capacity) {
  out = ByteOutput{};
  out.fixed = buffer;
  out.next = buffer;
  out.end = buffer + capacity;
}

bool output_flush(ByteOutput& out) {
  if (out.fixed != nullptr) return !out.error;  // the bytes are in place already
  uint8_t* const start = out.buffer.data();
  const size_t count = static_cast<size_t>(out.next - start);
  // next is reset before the error check, so after a failure the buffer keeps being reused and
  // later bytes are dropped.
  out.next = start;
  if (out.error) return false;
  if (count == 0) return true;
  bool ok;
  if (out.write != nullptr) {
    ok = out.write(out.write_user, start, count) == 0;
  } else {
    // A flush that would take the vector past memory_limit fails whole, and none of its bytes are
    // appended.
    ok = out.memory->size() + count <= out.memory_limit;
    if (ok) {
      out.memory->insert(out.memory->end(), start, start + count);
    } else {
      out.overflow = true;
    }
  }
  if (!ok) {
    out.error = true;
    return false;
  }
  out.flushed += count;
  return true;
}

void output_make_room(ByteOutput& out) {
  if (out.fixed == nullptr) {
    output_flush(out);
  } else if (!out.error) {
    out.error = true;
    out.overflow = true;
  }
}

uint64_t output_count(const ByteOutput& out) {
  if (out.fixed != nullptr) return static_cast<uint64_t>(out.next - out.fixed);
  return out.flushed + static_cast<uint64_t>(out.next - out.buffer.data());
}

}  // namespace quarn::engine
