#include "processors.h"

#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace quarn::frontend {

bool two_processors() {
#if defined(__linux__)
  // The affinity mask, not the machine's count: a run pinned to one
  // processor (taskset, a container's cpuset) gains nothing from a thread.
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return CPU_COUNT(&allowed) >= 2;
#endif
  return std::thread::hardware_concurrency() >= 2;
}

}  // namespace quarn::frontend
