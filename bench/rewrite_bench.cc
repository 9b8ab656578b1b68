// How long one rewrite of a 2,000-QSO log from memory takes (the log editor left after a
// correction, or the last QSO deleted or restored): RewriteLog on the simulated machine, whose
// files are real files in a directory on disk, so the backup copy, the synced temporary file and
// the rename into place all reach the disk.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "generated_log.h"
#include "core/program.h"
#include "log/read_back.h"
#include "log/rewrite_log.h"
#include "sim/sim_machine.h"

namespace cwlog {
namespace {

void BM_RewriteLog(benchmark::State& state) {
  const int qsos = static_cast<int>(state.range(0));
  SimMachine sim;
  Program program(sim);
  program.state.setup.ownCall = "Q1ABC";
  program.state.log.logExists = true;
  std::ofstream(sim.directory() + "/Q1ABC.log", std::ios::binary) << bench::GeneratedLog(program, qsos);
  ReadBackLog(program);
  for (auto _ : state) RewriteLog(program);
  state.counters["qsos"] = program.state.log.qsos.qsoCount();
  state.counters["points"] = program.state.log.qsos.counters().totalPoints;
}
BENCHMARK(BM_RewriteLog)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace cwlog

BENCHMARK_MAIN();
