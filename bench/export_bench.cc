// How long the exports take and how much memory they hold at their peak: ExportLog writing the
// Cabrillo and the ADIF file of a generated log of 2,000 to 100,000 QSOs (Alt+R writes both; the
// command line one of them), on the simulated machine, whose files are real files on disk. The
// peak is how far the process's resident high-water mark (VmHWM, set back to the resident size
// before the exports) rose above the resident size the exports started from.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "core/program.h"
#include "generated_log.h"
#include "log/log_export.h"
#include "sim/sim_machine.h"

namespace cwlog {
namespace {

// A figure of /proc/self/status in KiB ("VmHWM:", "VmRSS:"); 0 when unknown.
long StatusKib(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == name) {
      status >> value;
      return value;
    }
    status.ignore(256, '\n');
  }
  return 0;
}

// Sets the high-water mark back to the resident size now.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void ExportBoth(benchmark::State& state, const std::vector<ExportFormat>& formats) {
  const int qsos = static_cast<int>(state.range(0));
  SimMachine sim;
  Program program(sim);
  program.state.setup.ownCall = "Q1ABC";
  std::ofstream(sim.directory() + "/Q1ABC.log", std::ios::binary)
      << bench::GeneratedLog(program, qsos);
  ResetPeak();
  long before = StatusKib("VmRSS:");
  std::size_t exported = 0;
  for (auto _ : state) {
    ExportReport report =
        ExportLog(sim.files(), program.state.setup, formats, {2002, 8, 2}, {12, 0, 0, 0});
    exported = report.qsoCount;
  }
  state.counters["qsos"] = static_cast<double>(exported);
  state.counters["peak_rise_MiB"] = static_cast<double>(StatusKib("VmHWM:") - before) / 1024.0;
}

void BM_ExportCabrilloAndAdif(benchmark::State& state) {
  ExportBoth(state, {ExportFormat::kCabrillo, ExportFormat::kAdif});
}
void BM_ExportAdif(benchmark::State& state) { ExportBoth(state, {ExportFormat::kAdif}); }
void BM_ExportCabrillo(benchmark::State& state) { ExportBoth(state, {ExportFormat::kCabrillo}); }

BENCHMARK(BM_ExportCabrillo)->Arg(2000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportAdif)->Arg(2000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCabrilloAndAdif)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cwlog

BENCHMARK_MAIN();
