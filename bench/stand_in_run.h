// What the benchmarks that run the real machine on a stand-in terminal share: the figures go to
// the standard output the terminal took over, lateness is summed up as median, p99 and maximum,
// and each measurement runs at normal priority and, where granted, again at real-time priority.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/deadline_clock.h"
#include "platform/linux_machine.h"
#include "sim/stand_in_terminal.h"

namespace cwlog::bench {

// The standard output as it was before the terminal took it over.
inline int& ReportFd() {
  static int fd = dup(STDOUT_FILENO);
  return fd;
}

inline void Report(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  vdprintf(ReportFd(), format, arguments);
  va_end(arguments);
}

inline double Us(int64_t ns) { return ns / 1000.0; }

struct Figures {
  int64_t median, p99, max;
};

inline Figures Summarise(std::vector<int64_t> values) {
  if (values.empty()) return {0, 0, 0};
  std::sort(values.begin(), values.end());
  std::size_t p99 = (values.size() * 99 + 99) / 100 - 1;
  return {values[values.size() / 2], values[p99], values.back()};
}

// Runs `measure(machine, terminal, priority)` on a Linux machine whose terminal is a stand-in
// pseudo-terminal and whose sound goes nowhere, at normal priority and then at real-time priority
// where granted. Returns the exit code of the benchmark.
template <typename Measure>
int RunAtBothPriorities(Measure measure) {
  ReportFd();  // before the terminal takes standard output over
  StandInTerminal terminal;
  if (!terminal.ok()) {
    Report("no pseudo-terminal to be had\n");
    return 1;
  }
  LinuxMachineOptions options;
  options.audioDevice = "null";
  LinuxMachine machine(options);
  measure(machine, terminal, "normal");
  if (RequestRealtimePriority()) {
    Report("real-time priority: granted (SCHED_FIFO)\n");
    measure(machine, terminal, "real-time");
  } else {
    Report("real-time priority: not granted\n");
  }
  return 0;
}

}  // namespace cwlog::bench
