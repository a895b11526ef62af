#include "engine/byte_stream.h"

#include <unistd.h>

#include <cerrno>

namespace quarn::engine {

void input_from_fd(ByteInput& in, int fd) {
  in = ByteInput{};
  in.fd = fd;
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
  if (in.fd < 0) {
    // Memory input is in hand all at once: the first refill exposes it.
    if (in.loaded == 0 && !in.memory.empty()) {
      in.next = in.memory.data();
      in.end = in.next + in.memory.size();
      in.loaded = in.memory.size();
      return true;
    }
    in.at_end = true;
    return false;
  }
  for (;;) {
    const ssize_t got = ::read(in.fd, in.buffer.data(), in.buffer.size());
    if (got > 0) {
      in.next = in.buffer.data();
      in.end = in.next + got;
      in.loaded += static_cast<uint64_t>(got);
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) in.error = true;
    in.at_end = true;
    return false;
  }
}

std::optional<uint64_t> input_size(ByteInput& in) {
  if (in.fd < 0) return in.memory.size();
  const off_t here = ::lseek(in.fd, 0, SEEK_CUR);
  const off_t size = ::lseek(in.fd, 0, SEEK_END);
  if (here < 0 || size < 0) return std::nullopt;
  if (::lseek(in.fd, here, SEEK_SET) < 0) return std::nullopt;
  return static_cast<uint64_t>(size);
}

void output_to_fd(ByteOutput& out, int fd) {
  out = ByteOutput{};
  out.fd = fd;
  out.buffer.resize(STREAM_BUFFER_SIZE);
  out.next = out.buffer.data();
  out.end = out.next + out.buffer.size();
}

void output_to_memory(ByteOutput& out, std::vector<uint8_t>& sink, size_t limit) {
  out = ByteOutput{};
  out.memory = &sink;
  out.memory_limit = limit;
  out.buffer.resize(STREAM_BUFFER_SIZE);
  out.next = out.buffer.data();
  out.end = out.next + out.buffer.size();
}

namespace {

bool write_all(int fd, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    const ssize_t put = ::write(fd, bytes, count);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put;
    count -= static_cast<size_t>(put);
  }
  return true;
}

}  // namespace

bool output_flush(ByteOutput& out) {
  uint8_t* const start = out.buffer.data();
  const size_t count = static_cast<size_t>(out.next - start);
  out.next = start;
  if (out.error) return false;
  if (count == 0) return true;
  bool ok;
  if (out.fd >= 0) {
    ok = write_all(out.fd, start, count);
  } else {
    ok = out.memory->size() + count <= out.memory_limit;
    if (ok) out.memory->insert(out.memory->end(), start, start + count);
  }
  if (!ok) {
    out.error = true;
    return false;
  }
  out.flushed += count;
  return true;
}

}  // namespace quarn::engine
