// How long start-up spends reading the known calls: LoadStationList on the simulated machine, from
// a station list of 2,000 or 40,000 lines, and from MASTER.SCP (Debian's, about 85,000 calls, when
// it is installed) with and without a station list beside it, into an empty index.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/program.h"
#include "known_calls.h"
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

// Arguments: the lines of Stns.lst (0: none), and 1 to have MASTER.SCP beside it.
void BM_LoadStationList(benchmark::State& state) {
  SimMachine sim;
  const int lines = static_cast<int>(state.range(0));
  if (lines > 0) sim.files().RewriteFile(std::string(kStationListFile), MasterList(lines));
  std::string label = std::to_string(lines) + " lines";
  if (state.range(1) != 0) label += " and MASTER.SCP: " + bench::PutMasterScp(sim);
  int calls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Program program(sim);
    state.ResumeTiming();
    LoadStationList(program);
    calls = program.state.workedCalls.indexCount();
  }
  state.counters["calls"] = calls;
  state.SetLabel(label);
}
BENCHMARK(BM_LoadStationList)
    ->Args({2000, 0})
    ->Args({40000, 0})
    ->Args({0, 1})
    ->Args({2000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cwlog

BENCHMARK_MAIN();
