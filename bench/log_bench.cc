// How long reading back a log takes at start-up, and how it grows with the log: ReadBackLog on the
// simulated machine, from a generated log of distinct calls to the fresh log rewritten in its
// place, with 2,000 to 1,000,000 QSOs, and with the known calls of MASTER.SCP in the index. The
// per_qso counter is the time of a read-back divided by its QSOs.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "core/program.h"
#include "generated_log.h"
#include "known_calls.h"
#include "log/read_back.h"
#include "sim/sim_machine.h"
#include "training/station_list.h"

namespace cwlog {
namespace {

// Arguments: the QSOs of the log, and 1 to have MASTER.SCP's calls in the index first.
void BM_ReadBackLog(benchmark::State& state) {
  const int qsos = static_cast<int>(state.range(0));
  const bool knownCalls = state.range(1) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    SimMachine sim;
    Program program(sim);
    program.state.setup.ownCall = "Q1ABC";
    program.state.log.logExists = true;
    if (knownCalls) {
      bench::PutMasterScp(sim);
      LoadStationList(program);
    }
    std::ofstream(sim.directory() + "/Q1ABC.log", std::ios::binary)
        << bench::GeneratedLog(program, qsos);
    state.ResumeTiming();
    ReadBackLog(program);
    state.counters["qsos"] = program.state.log.qsos.qsoCount();
    state.counters["calls"] = program.state.workedCalls.indexCount();
  }
  state.counters["per_qso"] = benchmark::Counter(
      qsos, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadBackLog)
    ->Args({2000, 0})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({2000, 1})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadBackLog)
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace cwlog

BENCHMARK_MAIN();
