// How long start-up spends reading a station list: LoadStationList on the simulated machine, from
// a master call list of 40,000 lines (only the first 2,000 fit in the index; the rest are read and
// skipped) and from one of 2,000 lines, into an empty index.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/program.h"
#include "sim/sim_machine.h"
#include "training/station_list.h"

namespace cwlog {
namespace {

// Distinct calls W0AAA, W1AAA, ... in the order a master list need not keep.
std::vector<std::string> MasterList(int lines) {
  std::vector<std::string> list = {"# Master call list"};
  for (int i = 0; i < lines - 1; ++i) {
    int n = (i * 7919) % 175760;  // scattered, so the sort has work to do
    std::string call = "W" + std::to_string(n % 10);
    for (int rest = n / 10, k = 0; k < 3; ++k, rest /= 26)
      call += static_cast<char>('A' + rest % 26);
    list.push_back(call);
  }
  return list;
}

void BM_LoadStationList(benchmark::State& state) {
  SimMachine sim;
  sim.files().RewriteFile(std::string(kStationListFile),
                          MasterList(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    state.PauseTiming();
    Program program(sim);
    state.ResumeTiming();
    LoadStationList(program);
    benchmark::DoNotOptimize(program.state.workedCalls.indexCount());
  }
  state.SetLabel(std::to_string(state.range(0)) + " lines");
}
BENCHMARK(BM_LoadStationList)->Arg(2000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cwlog

BENCHMARK_MAIN();
