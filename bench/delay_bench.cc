// How closely DeadlineClock::Delay keeps a grid of key edges, used as the keyer uses it: one
// Delay per edge with a little work (the port write, the tone switch, a key poll) in between.
// Each edge's error is the time Delay returned minus the ideal time t0 + k * period; the error of
// the last edge is the drift over the whole run, which stays as small as one edge's error when
// errors do not add up. Run once at normal priority and once at real-time priority if granted.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/deadline_clock.h"

namespace {

using cwlog::DeadlineClock;

constexpr int64_t kWorkNs = 300'000;  // 0.3 ms of busy work after every edge

void BusyWork(int64_t ns) {
  int64_t until = DeadlineClock::NowNs() + ns;
  while (DeadlineClock::NowNs() < until) {
  }
}

double Us(int64_t ns) { return ns / 1000.0; }

void MeasureGrid(const char* priority, int edges, unsigned periodMs) {
  DeadlineClock clock;
  std::vector<int64_t> errors;
  errors.reserve(edges);
  clock.Restart();
  int64_t t0 = DeadlineClock::NowNs();
  for (int k = 1; k <= edges; ++k) {
    clock.Delay(periodMs);
    errors.push_back(DeadlineClock::NowNs() - (t0 + k * int64_t{periodMs} * 1'000'000));
    BusyWork(kWorkNs);
  }
  int64_t drift = errors.back();
  std::sort(errors.begin(), errors.end());
  std::size_t p99 = (errors.size() * 99 + 99) / 100 - 1;
  std::printf(
      "%s priority, %4d edges on a %3u ms grid: edge error median %7.1f us, p99 %7.1f us, "
      "max %7.1f us; drift at the end %7.1f us\n",
      priority, edges, periodMs, Us(errors[errors.size() / 2]), Us(errors[p99]), Us(errors.back()),
      Us(drift));
  std::fflush(stdout);
}

// After an idle wait far beyond the last deadline a delay must last its full time from now, not
// try to catch up.
void MeasureAfterPause(const char* priority) {
  DeadlineClock clock;
  clock.Delay(25);
  BusyWork(50'000'000);
  int64_t start = DeadlineClock::NowNs();
  clock.Delay(25);
  std::printf("%s priority, a 25 ms delay after a 50 ms pause lasts %.3f ms\n", priority,
              (DeadlineClock::NowNs() - start) / 1e6);
  std::fflush(stdout);
}

void MeasureAll(const char* priority) {
  MeasureGrid(priority, 1000, 25);
  MeasureGrid(priority, 100, 200);
  MeasureAfterPause(priority);
}

}  // namespace

int main() {
  std::printf("DeadlineClock::Delay, one call per edge, %.1f ms of work after each edge\n",
              Us(kWorkNs) / 1000);
  MeasureAll("normal");
  if (cwlog::RequestRealtimePriority()) {
    std::printf("real-time priority: granted (SCHED_FIFO)\n");
    MeasureAll("real-time");
  } else {
    std::printf("real-time priority: not granted\n");
  }
  return 0;
}
