// How long one rewrite of the log from memory takes (the log editor left after a correction, or
// the last QSO deleted or restored, Alt+Y and Alt+U), with 2,000 to 100,000 QSOs, and with the
// known calls of MASTER.SCP in the index: RewriteLog on the simulated machine, whose files are
// real files in a directory on disk, so the backup copy, the synced temporary file and the rename
// into place all reach the disk (the time of the syncs is in the wall time, not in the CPU time).
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "core/program.h"
#include "generated_log.h"
#include "known_calls.h"
#include "log/read_back.h"
#include "log/rewrite_log.h"
#include "sim/sim_machine.h"
#include "training/station_list.h"

namespace cwlog {
namespace {

// Arguments: the QSOs of the log, and 1 to have MASTER.SCP's calls in the index.
void BM_RewriteLog(benchmark::State& state) {
  const int qsos = static_cast<int>(state.range(0));
  SimMachine sim;
  Program program(sim);
  program.state.setup.ownCall = "Q1ABC";
  program.state.log.logExists = true;
  if (state.range(1) != 0) {
    bench::PutMasterScp(sim);
    LoadStationList(program);
  }
  std::ofstream(sim.directory() + "/Q1ABC.log", std::ios::binary)
      << bench::GeneratedLog(program, qsos);
  ReadBackLog(program);
  for (auto _ : state) RewriteLog(program);
  state.counters["qsos"] = program.state.log.qsos.qsoCount();
  state.counters["points"] = program.state.log.qsos.counters().totalPoints;
}
BENCHMARK(BM_RewriteLog)
    ->Args({2000, 0})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace cwlog

BENCHMARK_MAIN();
