// Memory that cannot be had is a status, never an exception through the C
// API or an abort: the allocations a call makes are failed one by one.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "quarn/quarn.h"

namespace {

// Allocations left before one fails; negative: none fails.
std::atomic<long> allocations_left{-1};

}  // namespace

// Replaces the global allocator for the whole test binary. A positive counter counts down by one
// per allocation, so a count of n lets n allocations succeed. Once it reaches zero, every later
// allocation throws until the counter is set back to -1. A negative counter never fails. A size of
// zero asks malloc for one byte.
void* operator new(std::size_t size) {
  if (allocations_left.load() == 0) throw std::bad_alloc();
  if (allocations_left.load() > 0) --allocations_left;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Goes through the counting form, so nothrow allocations fail at the same points but yield null
// instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
// Every allocation above comes from malloc, so both delete forms release with free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(Memory, EveryFailedAllocationIsNoMemory) {
  const std::vector<uint8_t> text(20000, 'q');
  std::vector<uint8_t> stream(static_cast<size_t>(quarn_compress_bound(text.size())));
  std::vector<uint8_t> restored(text.size());
  bool reached_the_end = false;
  // Round fail_at lets that many allocations succeed and fails all later ones. The loop ends at
  // the first round whose compress and restore both succeed, or after 50 rounds.
  for (long fail_at = 0; !reached_the_end && fail_at < 50; ++fail_at) {
    size_t written = 0;
    allocations_left = fail_at;
    quarn_context* context = quarn_context_new();
    quarn_status compressed = QUARN_NO_MEMORY;
    quarn_status restored_status = QUARN_NO_MEMORY;
    if (context != nullptr) {
      compressed = quarn_compress_buffer(context, QUARN_TYPE_PC, text.data(), text.size(),
                                         stream.data(), stream.size(), &written);
      if (compressed == QUARN_OK) {
        restored_status = quarn_restore_buffer(context, stream.data(), written, restored.data(),
                                               restored.size(), &written);
      }
    }
    // Reset before the EXPECT checks, since reporting a failure may itself allocate.
    allocations_left = -1;
    EXPECT_TRUE(compressed == QUARN_OK || compressed == QUARN_NO_MEMORY) << fail_at;
    EXPECT_TRUE(restored_status == QUARN_OK || restored_status == QUARN_NO_MEMORY) << fail_at;
    reached_the_end = restored_status == QUARN_OK;
    if (reached_the_end) {
      EXPECT_EQ(restored, text);
    }
    quarn_context_free(context);
  }
  EXPECT_TRUE(reached_the_end);
}

}  // namespace
