// How late the machine's waits come back, measured on the real machine with a stand-in terminal:
// 1,000 edges on a 7.3 ms grid (the edges a keyer waits for) while a second thread types a key
// at random moments, about one per grid step, far faster than any operator. Each edge's lateness
// is the time the wait returned minus the edge. Two ways to wait are compared:
//   sleep: the plain absolute-deadline sleep to each edge, the keys read after it (a keyer that
//          polls the keyboard between elements);
//   wait:  WaitForEdge, which handles each key the moment it comes and goes back to the same
//          edge (a key closer than the margin before the edge waits for it).
// They take turns in blocks of 100 edges, 1,000 edges each.
// Also: how long handling a key and showing it takes (what the margin must cover). Run at normal
// priority and, where granted, at real-time priority. Figures are printed; nothing is asserted.
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "platform/edge_wait.h"
#include "stand_in_run.h"

namespace {

using cwlog::DeadlineClock;
using cwlog::kNsPerMs;
using cwlog::bench::Figures;
using cwlog::bench::Report;
using cwlog::bench::Summarise;
using cwlog::bench::Us;

constexpr int kEdges = 1000;
constexpr int64_t kGridNs = 7'300'000;

// Types a letter at uniformly random moments, 0..2 grid steps apart, at normal priority.
class Typist {
 public:
  explicit Typist(cwlog::StandInTerminal& terminal)
      : thread_([this, &terminal] {
          sched_param normal{};
          pthread_setschedparam(pthread_self(), SCHED_OTHER, &normal);
          std::mt19937 random(7);
          std::uniform_int_distribution<int64_t> gap(0, 2 * kGridNs);
          int64_t at = DeadlineClock::NowNs();
          while (!stop_.load()) {
            at += gap(random);
            DeadlineClock::SleepUntilNs(at);
            terminal.Type("k");
          }
        }) {}
  ~Typist() {
    stop_.store(true);
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// What a key does in the bench: it is read and drawn, so the next wait shows it.
void HandleKey(cwlog::Machine& machine) {
  uint8_t code = machine.ReadKey();
  if (code == 0) machine.ReadKey();
  cwlog::Console& console = machine.console();
  if (console.WhereX() >= cwlog::Console::kColumns) console.GotoXY(1, 1);
  console.Write(static_cast<char>(code));
}

// The two ways to wait for one edge; each returns how late it reached the edge.
int64_t SleepToEdge(cwlog::Machine& machine, int64_t edgeNs, int& keys) {
  DeadlineClock::SleepUntilNs(edgeNs);
  int64_t latenessNs = DeadlineClock::NowNs() - edgeNs;
  while (machine.KeyPressed()) {
    HandleKey(machine);
    ++keys;
  }
  return latenessNs;
}

int64_t WaitForEdge(cwlog::Machine& machine, int64_t edgeNs, int& keys,
                    std::vector<int64_t>& handling) {
  cwlog::WaitForEdge(machine, edgeNs, [&] {
    int64_t beganNs = DeadlineClock::NowNs();
    HandleKey(machine);
    machine.KeyPressed();  // shows the key, as the next wait would
    handling.push_back(DeadlineClock::NowNs() - beganNs);
    ++keys;
  });
  return DeadlineClock::NowNs() - edgeNs;
}

// Blocks of 100 edges, sleep and wait taking turns, so that whatever else the machine does at the
// time slows both alike.
void MeasureBoth(cwlog::LinuxMachine& machine, cwlog::StandInTerminal& terminal,
                 const char* priority) {
  constexpr int kBlock = 100;
  std::vector<int64_t> sleepLateness, waitLateness, handling;
  int sleepKeys = 0, waitKeys = 0;
  {
    Typist typist(terminal);
    int64_t startNs = DeadlineClock::NowNs();
    for (int k = 1; k <= 2 * kEdges; ++k) {
      int64_t edgeNs = startNs + k * kGridNs;
      if ((k - 1) / kBlock % 2 == 0) {
        sleepLateness.push_back(SleepToEdge(machine, edgeNs, sleepKeys));
      } else {
        waitLateness.push_back(WaitForEdge(machine, edgeNs, waitKeys, handling));
      }
    }
  }
  while (machine.KeyPressed()) machine.ReadKey();
  Figures s = Summarise(sleepLateness);
  Figures w = Summarise(waitLateness);
  Figures h = Summarise(handling);
  Report(
      "%-9s sleep: lateness median %6.1f us, p99 %6.1f us, max %7.1f us (%d keys, read after "
      "the edges)\n",
      priority, Us(s.median), Us(s.p99), Us(s.max), sleepKeys);
  Report(
      "%-9s wait:  lateness median %6.1f us, p99 %6.1f us, max %7.1f us (%d keys, handled "
      "during the units)\n",
      priority, Us(w.median), Us(w.p99), Us(w.max), waitKeys);
  Report("%-9s        handling and showing a key: median %5.1f us, p99 %5.1f us, max %6.1f us\n",
         priority, Us(h.median), Us(h.p99), Us(h.max));
}

}  // namespace

int main() {
  Report(
      "%d edges on a %.1f ms grid, a key typed about every %.1f ms at random; margin before "
      "an edge %.1f ms\n",
      kEdges, kGridNs / 1e6, kGridNs / 1e6, cwlog::kKeyBeforeEdgeMarginNs / 1e6);
  return cwlog::bench::RunAtBothPriorities(MeasureBoth);
}
