// How long the partial-match window takes after a typed character: one ShowPartialMatches, the
// search for the calls that contain the typed text and the drawing of up to 38 of them, with the
// index of a big contest: the known calls of MASTER.SCP (Debian's, about 85,000, when it is
// installed) and the calls of 100,000 QSOs as the latency fixture makes them (two-letter or
// one-letter prefixes, a figure, one to three letters), a tenth of them worked a minute ago.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "core/program.h"
#include "known_calls.h"
#include "log/worked_calls.h"
#include "main_screen/status_display.h"
#include "sim/sim_machine.h"
#include "training/station_list.h"

namespace cwlog {
namespace {

void FillIndex(SimMachine& sim, Program& program) {
  bench::PutMasterScp(sim);
  LoadStationList(program);
  std::mt19937 random(3);
  static const char* const kPrefixes[] = {"DL", "OK", "SP", "UA", "R", "UR"};
  for (int i = 0; i < 100000; ++i) {
    std::string call = kPrefixes[random() % 6] + std::to_string(random() % 10);
    for (unsigned n = 1 + random() % 3; n > 0; --n) call += static_cast<char>('A' + random() % 26);
    program.state.workedCalls.StampWorkedCall(PadCall(call), i % 10 == 0 ? 719 : 600, 5);
  }
  program.state.clock.nowMinuteOfDay = 720;
}

// Typed texts: the second letter of a common prefix (the window fills at once), a call part
// found now and then, one found nowhere, a repeated letter (few pairs to go by), a figure and a
// portable mark, and whole calls: one known, one worked a minute ago (a dupe).
const char* const kTyped[] = {"DL",  "ZD", "QK",  "K1A",  "XYZ",   "ZZZ",
                              "AAA", "/P", "9A9", "K1AR", "DL1ABC"};

void BM_ShowPartialMatches(benchmark::State& state) {
  SimMachine sim;
  Program program(sim);
  FillIndex(sim, program);
  program.state.entry.callEntry = kTyped[state.range(0)];
  program.state.entry.cursorColumn = static_cast<uint8_t>(program.state.entry.callEntry.size() + 1);
  for (auto _ : state) {
    ShowPartialMatches(program);
    benchmark::DoNotOptimize(program.state.entry.isDupe);
  }
  state.counters["calls"] = program.state.workedCalls.indexCount();
  state.SetLabel(kTyped[state.range(0)]);
}
BENCHMARK(BM_ShowPartialMatches)->DenseRange(0, 10)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cwlog

BENCHMARK_MAIN();
