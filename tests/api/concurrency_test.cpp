// Contexts share nothing: two of them on two threads at once (one of them
// with its own second searcher) compress and restore exactly what each does
// alone. A check with two threads calls back on the caller's thread only.
// Run under ThreadSanitizer by the tsan preset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "quarn/quarn.h"

namespace {

struct ContextFree {
  void operator()(quarn_context* c) const { quarn_context_free(c); }
};
using Context = std::unique_ptr<quarn_context, ContextFree>;

std::vector<uint8_t> text_of(uint32_t seed, size_t size) {
  std::vector<uint8_t> text;
  const char* const words[] = {"record ", "host ", "data ", "\r\n", "ABCDEFGH ", "7 "};
  while (text.size() < size) {
    seed = seed * 1103515245u + 12345u;
    const std::string w = words[(seed >> 16) % 6];
    text.insert(text.end(), w.begin(), w.end());
  }
  text.resize(size);
  return text;
}

std::vector<uint8_t> compress(quarn_context* context, const std::vector<uint8_t>& text) {
  std::vector<uint8_t> stream(static_cast<size_t>(quarn_compress_bound(text.size())));
  size_t written = 0;
  EXPECT_EQ(quarn_compress_buffer(context, QUARN_TYPE_HOST, text.data(), text.size(),
                                  stream.data(), stream.size(), &written),
            QUARN_OK);
  stream.resize(written);
  return stream;
}

std::vector<uint8_t> restore(quarn_context* context, const std::vector<uint8_t>& stream,
                             size_t size) {
  std::vector<uint8_t> text(size);
  size_t written = 0;
  EXPECT_EQ(quarn_restore_buffer(context, stream.data(), stream.size(), text.data(), text.size(),
                                 &written),
            QUARN_OK);
  text.resize(written);
  return text;
}

TEST(Contexts, TwoOnTwoThreadsAtOnceWorkAsEachAlone) {
  const std::vector<uint8_t> texts[2] = {text_of(1, 300000), text_of(2, 250000)};
  std::vector<uint8_t> alone[2];
  for (int i = 0; i < 2; ++i) alone[i] = compress(nullptr, texts[i]);

  std::vector<uint8_t> streams[2];
  std::vector<uint8_t> restored[2];
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < 2; ++i) {
    threads.emplace_back([&, i] {
      Context context(quarn_context_new());
      quarn_set_threads(context.get(), i + 1);
      for (int round = 0; round < 2; ++round) {
        streams[i] = compress(context.get(), texts[i]);
        restored[i] = restore(context.get(), streams[i], texts[i].size());
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(streams[i], alone[i]) << i;
    EXPECT_EQ(restored[i], texts[i]) << i;
  }
}

// A stored stream read in small pieces, noting any call from another thread.
struct StoredSource {
  const std::vector<uint8_t>* stream;
  size_t at = 0;
  std::thread::id caller = std::this_thread::get_id();
  bool elsewhere = false;
};

ptrdiff_t read_stored(void* user, void* buffer, size_t capacity) {
  auto& s = *static_cast<StoredSource*>(user);
  if (std::this_thread::get_id() != s.caller) s.elsewhere = true;
  const size_t count = std::min({capacity, size_t{4096}, s.stream->size() - s.at});
  std::memcpy(buffer, s.stream->data() + s.at, count);
  s.at += count;
  return static_cast<ptrdiff_t>(count);
}

void note_progress(void* user, uint64_t, uint64_t) {
  auto& s = *static_cast<StoredSource*>(user);
  if (std::this_thread::get_id() != s.caller) s.elsewhere = true;
}

// The check's encoder reads the text from the decoder, which reads the same
// stored stream as the comparison: were it read on the encoder's own
// thread, the two would take the stream from each other.
TEST(Contexts, ACheckWithTwoThreadsCallsBackOnTheCallersThreadAtEveryLevel) {
  const std::vector<uint8_t> text = text_of(3, 400000);
  for (const int level : {QUARN_LEVEL_DEFAULT, QUARN_LEVEL_FAST, QUARN_LEVEL_BEST}) {
    Context context(quarn_context_new());
    ASSERT_EQ(quarn_set_level(context.get(), level), QUARN_OK);
    const std::vector<uint8_t> stream = compress(context.get(), text);
    ASSERT_EQ(quarn_set_threads(context.get(), 2), QUARN_OK);
    StoredSource source{&stream};
    ASSERT_EQ(quarn_set_progress(context.get(), note_progress, &source, 40), QUARN_OK);
    EXPECT_EQ(quarn_verify_stream(context.get(), read_stored, &source), QUARN_OK) << level;
    EXPECT_FALSE(source.elsewhere) << level;
  }
}

}  // namespace
