// How long the partial-match window takes after a typed character with a full index of 2,000
// calls: one ShowPartialMatches, the linear scan and the drawing of up to 38 matches.
#include <benchmark/benchmark.h>

#include <string>

#include "core/program.h"
#include "log/worked_calls.h"
#include "main_screen/status_display.h"
#include "sim/sim_machine.h"

namespace cwlog {
namespace {

// 2,000 distinct calls such as Q3AKB0, a tenth of them worked a minute ago.
void FillIndex(ProgramState& s) {
  for (int i = 0; s.workedCalls.indexCount() < 2000; ++i) {
    std::string call = "Q" + std::to_string(i % 10) + "A" + std::string(1, 'A' + i % 26) +
                       std::string(1, 'A' + i / 26 % 26) + std::to_string(i / 676);
    s.workedCalls.InsertIndexEntry(PadCall(call), i % 10 == 0 ? 719 : kNeverWorked);
  }
  s.clock.nowMinuteOfDay = 720;
}

// Arguments: the typed call, as an index into kTyped.
const char* const kTyped[] = {"Q3",       // many matches: the window fills, no completion
                              "AKB0",     // a handful of matches
                              "Q0AAA0"};  // an exact dupe, reported with its last QSO

void BM_ShowPartialMatches(benchmark::State& state) {
  SimMachine sim;
  Program program(sim);
  FillIndex(program.state);
  program.state.entry.callEntry = kTyped[state.range(0)];
  program.state.entry.cursorColumn = static_cast<uint8_t>(program.state.entry.callEntry.size() + 1);
  for (auto _ : state) {
    ShowPartialMatches(program);
    benchmark::DoNotOptimize(program.state.entry.isDupe);
  }
  state.SetLabel(kTyped[state.range(0)]);
}
BENCHMARK(BM_ShowPartialMatches)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cwlog

BENCHMARK_MAIN();
