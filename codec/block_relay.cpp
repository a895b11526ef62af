/*
 * Keeps a producer of numbered blocks ahead of the coder. With a worker thread, work makes block k
 * once k is below released plus slots, and publishes made and ended under the lock, waking
 * waiters. Without one, relay_take calls produce itself until block k exists. relay_finish sets
 * stop, joins the worker and leaves the relay unthreaded.
 */
#include "codec/block_relay.h"

#include <system_error>

namespace quarn::codec {

namespace {

void work(BlockRelay& r) {
  for (uint64_t k = 0;; ++k) {
    {
      std::unique_lock hold(r.lock);
      // With 3 slots and nothing released, blocks 0 to 2 are made, and block 3 waits until
      // released reaches 1.
      r.changed.wait(hold, [&] { return r.stop || k < r.released + r.slots; });
      if (r.stop) return;
    }
    // The block is made outside the lock, so the coder can take and release blocks meanwhile.
    const bool more = r.produce(r.context, k);
    {
      std::lock_guard hold(r.lock);
      r.made = k + 1;
      r.ended = !more;
    }
    r.changed.notify_all();
    if (!more) return;
  }
}

}  // namespace

void relay_start(BlockRelay& r, FeedThread thread, uint32_t slots, ProduceBlock produce,
                 void* context) {
  r.produce = produce;
  r.context = context;
  r.slots = slots;
  r.made = 0;
  r.ended = false;
  r.released = 0;
  r.stop = false;
  r.threaded = thread == FeedThread::always;
  if (r.threaded) {
    try {
      r.worker = std::thread(work, std::ref(r));
    } catch (const std::system_error&) {
      // No thread to be had: the blocks are made as the coder asks.
      r.threaded = false;
    }
  }
}

bool relay_take(BlockRelay& r, uint64_t k) {
  if (!r.threaded) {
    while (r.made <= k && !r.ended) {
      r.ended = !r.produce(r.context, r.made);
      ++r.made;
    }
    return k < r.made;
  }
  std::unique_lock hold(r.lock);
  r.changed.wait(hold, [&] { return r.made > k || r.ended; });
  return k < r.made;
}

void relay_release(BlockRelay& r, uint64_t k) {
  if (!r.threaded) return;
  {
    std::lock_guard hold(r.lock);
    if (k > r.released) r.released = k;
  }
  r.changed.notify_all();
}

void relay_finish(BlockRelay& r) {
  if (!r.threaded) return;
  {
    std::lock_guard hold(r.lock);
    r.stop = true;
  }
  r.changed.notify_all();
  r.worker.join();
  r.threaded = false;
}

}  // namespace quarn::codec
