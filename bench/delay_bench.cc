// How closely the machine's Delay keeps a grid of key edges, used as the keyer uses it: one Delay
// per edge with a little work (the port write, the tone switch, a key poll) in between, on the
// real machine with a stand-in terminal. Each edge's error is the time Delay returned minus the
// ideal time t0 + k * period; the error of the last edge is the drift over the whole run, which
// stays as small as one edge's error when errors do not add up. Run once at normal priority and
// once at real-time priority if granted.
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "stand_in_run.h"

namespace {

using cwlog::DeadlineClock;
using cwlog::bench::Report;
using cwlog::bench::Us;

constexpr int64_t kWorkNs = 300'000;  // 0.3 ms of busy work after every edge

void BusyWork(int64_t ns) {
  int64_t until = DeadlineClock::NowNs() + ns;
  while (DeadlineClock::NowNs() < until) {
  }
}

void MeasureGrid(cwlog::Machine& machine, const char* priority, int edges, unsigned periodMs) {
  std::vector<int64_t> errors;
  errors.reserve(edges);
  machine.ReadKey();
  // A caller back after a pause longer than a chain's slack starts a new chain of deadlines from
  // its first delay; a key that was already waiting does not break the chain by itself.
  usleep(30'000);
  int64_t t0 = DeadlineClock::NowNs();
  for (int k = 1; k <= edges; ++k) {
    machine.Delay(periodMs);
    errors.push_back(DeadlineClock::NowNs() - (t0 + k * int64_t{periodMs} * 1'000'000));
    BusyWork(kWorkNs);
    machine.KeyPressed();
  }
  int64_t drift = errors.back();
  cwlog::bench::Figures f = cwlog::bench::Summarise(errors);
  Report(
      "%s priority, %4d edges on a %3u ms grid: edge error median %7.1f us, p99 %7.1f us, "
      "max %7.1f us; drift at the end %7.1f us\n",
      priority, edges, periodMs, Us(f.median), Us(f.p99), Us(f.max), Us(drift));
}

// After an idle wait far beyond the last deadline a delay must last its full time from now, not
// try to catch up.
void MeasureAfterPause(cwlog::Machine& machine, const char* priority) {
  machine.Delay(25);
  BusyWork(50'000'000);
  int64_t start = DeadlineClock::NowNs();
  machine.Delay(25);
  Report("%s priority, a 25 ms delay after a 50 ms pause lasts %.3f ms\n", priority,
         (DeadlineClock::NowNs() - start) / 1e6);
}

void MeasureAll(cwlog::Machine& machine, cwlog::StandInTerminal& terminal, const char* priority) {
  terminal.Type("a");
  MeasureGrid(machine, priority, 1000, 25);
  terminal.Type("a");
  MeasureGrid(machine, priority, 100, 200);
  MeasureAfterPause(machine, priority);
}

}  // namespace

int main() {
  Report("LinuxMachine::Delay, one call per edge, %.1f ms of work after each edge\n",
         Us(kWorkNs) / 1000);
  return cwlog::bench::RunAtBothPriorities(MeasureAll);
}
