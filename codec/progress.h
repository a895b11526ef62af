// Progress reporting from the drivers. A job that has text to code reports
// once at its start (done = 0), then each time the count of bytes done
// passes the next mark, at most once per coding step; the marks lie
// total / marks bytes apart, the first at 0. What the reports look like (a
// bar of blocks under a scale, say) is the caller's business.
#pragma once

#include <cstdint>

namespace quarn::codec {

using ProgressFn = void (*)(void* user, uint64_t done, uint64_t total);

struct Progress {
  ProgressFn report = nullptr;  // null: no reports at all
  void* user = nullptr;
  uint32_t marks = 1;           // how many parts the total is cut into, 1 or more
  uint32_t progress_mark = 0;   // count that the next report waits for
  uint32_t progress_step = 0;   // growth of the mark per report: total / marks
  uint32_t total = 0;
};

inline void progress_start(Progress& p, uint32_t total) {
  p.total = total;
  p.progress_mark = 0;
  p.progress_step = total / p.marks;
  if (p.report != nullptr) p.report(p.user, 0, total);
}

inline void progress_update(Progress& p, uint32_t count) {
  if (p.report != nullptr && count > p.progress_mark) {
    // Near 4 GiB the last marks would wrap to small numbers and turn every
    // later step into a report; the mark stops at the top instead.
    const uint32_t next = p.progress_mark + p.progress_step;
    p.progress_mark = next < p.progress_mark ? UINT32_MAX : next;
    p.report(p.user, count, p.total);
  }
}

}  // namespace quarn::codec
