// How long one rewrite of a 2,000-QSO log from memory takes (the log editor left after a
// correction, or the last QSO deleted or restored): RewriteLog on the simulated machine, whose
// files are real files in a directory on disk, so the backup copy, the synced temporary file and
// the rename into place all reach the disk.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "core/program.h"
#include "log/contest_log.h"
#include "log/read_back.h"
#include "log/rewrite_log.h"
#include "sim/sim_machine.h"

namespace cwlog {
namespace {

// A log of `qsos` distinct stations, four a minute from 10:00.
std::string GeneratedLog(Program& program, int qsos) {
  std::string bytes;
  for (const std::string& line : LogHeadLines(program)) bytes += line + "\r\n";
  for (int i = 0; i < qsos; ++i) {
    int minuteOfDay = 600 + i / 4;
    char time[9], sent[7], received[7];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", minuteOfDay / 60 % 24, minuteOfDay % 60,
                  i % 60);
    std::snprintf(sent, sizeof sent, "%03d%03d", i % 1000, (i + 1) % 1000);
    std::snprintf(received, sizeof received, "%06d", (i * 7919) % 1000000);
    std::string call = "Q" + std::to_string(i % 10) + "A" + std::string(1, 'A' + i % 26) +
                       std::string(1, 'A' + i / 26 % 26) + std::to_string(i / 676);
    bytes += FormatQsoLine("AUG.02.2002", "144", "CW", time, call, sent, received, "1") + "\r\n";
  }
  return bytes;
}

void BM_RewriteLog(benchmark::State& state) {
  const int qsos = static_cast<int>(state.range(0));
  SimMachine sim;
  Program program(sim);
  program.state.setup.ownCall = "Q1ABC";
  program.state.log.logExists = true;
  program.state.log.qsoCapacity = 5000;
  std::ofstream(sim.directory() + "/Q1ABC.log", std::ios::binary) << GeneratedLog(program, qsos);
  ReadBackLog(program);
  for (auto _ : state) RewriteLog(program);
  state.counters["qsos"] = program.state.log.qsoCount;
  state.counters["points"] = program.state.log.totalPoints;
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
