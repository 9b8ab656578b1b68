// How exactly the training caller follows the operator, on the real machine with a stand-in
// terminal: rounds of an operator's message (its sidetone) answered by the caller (its own tone),
// the main screen drawn, the edges read back from the keying trace. Figures:
// - the time from the operator's last element (its key-up) to the caller's first element, against
//   the ideal three units of the operator's speed and the PTT delay;
// - each of the caller's edges against the ideal schedule: the operator's last edge, the PTT
//   delay, then whole units of the caller's speed.
// Run once at normal priority and once at real-time priority if granted.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/program.h"
#include "keyer/keying_port.h"
#include "keyer/message_sender.h"
#include "keyer/morse.h"
#include "main_screen/entry_keys.h"
#include "main_screen/main_loop.h"
#include "main_screen/status_display.h"
#include "platform/deadline_clock.h"
#include "platform/linux_machine.h"
#include "sim/stand_in_terminal.h"
#include "training/callers.h"

namespace {

using cwlog::DeadlineClock;

constexpr int kRounds = 20;
constexpr int kOperatorStep = 1;  // 48 WpM, the unit the shortest, so a round is short
constexpr int kCallerStep = 1;

// The terminal takes over standard output; the figures go to where it was.
int gReport = -1;

void Report(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  vdprintf(gReport, format, arguments);
  va_end(arguments);
}

struct TraceLine {
  int64_t us;
  std::string source;
  std::string value;
};

std::vector<TraceLine> ReadTrace(const std::string& path) {
  std::vector<TraceLine> lines;
  std::ifstream file(path);
  for (std::string text; std::getline(file, text);) {
    std::istringstream in(text);
    TraceLine line;
    in >> line.us >> line.source >> line.value;
    lines.push_back(line);
  }
  return lines;
}

struct Figures {
  double median, p99, max;
};

Figures Summarise(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t p99 = (values.size() * 99 + 99) / 100 - 1;
  return {values[values.size() / 2], values[p99], values.back()};
}

void MeasureRounds(const char* priority, const std::string& tracePath) {
  cwlog::LinuxMachineOptions options;
  options.audioDevice = "null";
  options.traceKeyingPath = tracePath;
  std::remove(tracePath.c_str());
  cwlog::LinuxMachine machine(options);
  cwlog::Program program(machine);
  cwlog::ProgramState& s = program.state;
  s.setup.runMode = cwlog::RunMode::kTraining;
  s.setup.keyingPort = cwlog::kPortNone;
  s.setup.timingFactorStored = true;
  s.setup.cwSpeedIndex = kOperatorStep;
  cwlog::BuildMorseTable(s.keyer);
  cwlog::BuildKeyHandlers(program);
  cwlog::ConnectMainScreen(program);
  cwlog::PrepareKeyingPort(program);
  cwlog::CalibrateTiming(program);
  cwlog::DrawMainScreen(program);

  const double operatorUnitUs = cwlog::UnitLength(program, kOperatorStep) * 1000.0;
  const double callerUnitUs = cwlog::UnitLength(program, kCallerStep) * 1000.0;
  const double pttUs = s.setup.pttDelayUnits * 1000.0;
  std::vector<int64_t> anchorsUs;  // the operator's last edge, where the answer's chain begins
  for (int round = 0; round < kRounds; ++round) {
    // A pause as between two keys of the operator: each message starts a chain of its own.
    usleep(30'000);
    cwlog::SendMessage(program, "TEST");
    anchorsUs.push_back(s.keyer.lastEdgeNs / 1000);
    cwlog::TrainingStation& caller = s.qso.trainingCaller;
    caller.callerCall = "R3ZAB";
    caller.toneHz = 600;
    caller.speedStep = kCallerStep;
    s.loop.qsoPhase = 1;
    cwlog::AnswerOperator(program);
  }

  std::vector<TraceLine> trace = ReadTrace(tracePath);
  std::vector<double> latencyUs, edgeErrorUs;
  std::size_t round = 0;
  int64_t lastKeyUpUs = -1;
  bool inAnswer = false;
  for (const TraceLine& line : trace) {
    if (line.source == "tone" && line.value == "off") {
      lastKeyUpUs = line.us;
      inAnswer = false;
    }
    if (line.source != "caller") continue;
    if (!inAnswer) {
      inAnswer = true;
      latencyUs.push_back(static_cast<double>(line.us - lastKeyUpUs));
      ++round;
    }
    // The ideal edge: the first after the PTT delay, the others whole caller units later.
    double sinceStart = static_cast<double>(line.us - anchorsUs[round - 1]) - pttUs;
    double ideal = std::round(sinceStart / callerUnitUs) * callerUnitUs;
    edgeErrorUs.push_back(sinceStart - ideal);
  }
  Figures latency = Summarise(latencyUs);
  Figures edges = Summarise(edgeErrorUs);
  double idealLatencyUs = 3 * operatorUnitUs + pttUs;
  Report(
      "%s priority, %zu answers: operator's last key-up to the caller's first element median "
      "%.3f ms, p99 %.3f ms, max %.3f ms (ideal %.3f ms: 3 units of %.0f ms and the %.0f ms PTT "
      "delay)\n",
      priority, latencyUs.size(), latency.median / 1000, latency.p99 / 1000, latency.max / 1000,
      idealLatencyUs / 1000, operatorUnitUs / 1000, pttUs / 1000);
  Report(
      "%s priority, %zu caller edges (unit %.0f ms): error against the ideal schedule median "
      "%.1f us, p99 %.1f us, max %.1f us\n",
      priority, edgeErrorUs.size(), callerUnitUs / 1000, edges.median, edges.p99, edges.max);
}

}  // namespace

int main() {
  gReport = dup(STDOUT_FILENO);
  Report("The training caller after the operator's message, %d rounds per priority\n", kRounds);
  cwlog::StandInTerminal terminal;
  if (!terminal.ok()) {
    Report("no pseudo-terminal to be had\n");
    return 1;
  }
  char pattern[] = "/tmp/cwlog-caller-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  std::string trace = std::string(pattern) + "/trace";
  MeasureRounds("normal", trace);
  if (cwlog::RequestRealtimePriority()) {
    Report("real-time priority: granted (SCHED_FIFO)\n");
    MeasureRounds("real-time", trace);
  } else {
    Report("real-time priority: not granted\n");
  }
  std::remove(trace.c_str());
  rmdir(pattern);
  return 0;
}
