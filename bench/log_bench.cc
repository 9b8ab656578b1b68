// How long reading back a 2,000-QSO log takes at start-up: ReadBackLog on the simulated machine,
// from a generated log of distinct calls to the fresh log rewritten in its place.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "core/program.h"
#include "log/contest_log.h"
#include "log/read_back.h"
#include "sim/sim_machine.h"

namespace cwlog {
namespace {

std::string GeneratedLog(Program& program, int qsos) {
  std::string bytes;
  for (const std::string& line : LogHeadLines(program)) bytes += line + "\r\n";
  for (int i = 0; i < qsos; ++i) {
    int minuteOfDay = 600 + i / 4;
    char time[9];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", minuteOfDay / 60 % 24, minuteOfDay % 60,
                  i % 60);
    char serial[7], received[7];
    std::snprintf(serial, sizeof serial, "%03d%03d", i % 1000, (i + 1) % 1000);
    std::snprintf(received, sizeof received, "%06d", (i * 7919) % 1000000);
    std::string call = "Q" + std::to_string(i % 10) + "A" + std::string(1, 'A' + i % 26) +
                       std::string(1, 'A' + i / 26 % 26) + std::to_string(i / 676);
    bytes += FormatQsoLine("AUG.02.2002", "144", "CW", time, call, serial, received, "1") + "\r\n";
  }
  return bytes;
}

void BM_ReadBackLog(benchmark::State& state) {
  const int qsos = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    SimMachine sim;
    Program program(sim);
    program.state.setup.ownCall = "Q1ABC";
    program.state.log.logExists = true;
    program.state.log.qsoCapacity = 5000;
    std::ofstream(sim.directory() + "/Q1ABC.log", std::ios::binary) << GeneratedLog(program, qsos);
    state.ResumeTiming();
    ReadBackLog(program);
    state.counters["qsos"] = program.state.log.qsoCount;
    state.counters["points"] = program.state.log.totalPoints;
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
