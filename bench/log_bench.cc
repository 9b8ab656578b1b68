// How long reading back a 2,000-QSO log takes at start-up: ReadBackLog on the simulated machine,
// from a generated log of distinct calls to the fresh log rewritten in its place.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "generated_log.h"
#include "core/program.h"
#include "log/read_back.h"
#include "sim/sim_machine.h"

namespace cwlog {
namespace {

void BM_ReadBackLog(benchmark::State& state) {
  const int qsos = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    SimMachine sim;
    Program program(sim);
    program.state.setup.ownCall = "Q1ABC";
    program.state.log.logExists = true;
    std::ofstream(sim.directory() + "/Q1ABC.log", std::ios::binary) << bench::GeneratedLog(program, qsos);
    state.ResumeTiming();
    ReadBackLog(program);
    state.counters["qsos"] = program.state.log.qsos.qsoCount();
    state.counters["points"] = program.state.log.qsos.counters().totalPoints;
  }
}
BENCHMARK(BM_ReadBackLog)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace cwlog

BENCHMARK_MAIN();
