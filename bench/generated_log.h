// The log the benchmarks of the log read back or rewrite: the head of the current setup and
// `qsos` QSOs with distinct calls, four a minute from 10:00, as the program writes them.
#pragma once

#include <cstdio>
#include <string>

#include "core/program.h"
#include "log/contest_log.h"

namespace cwlog::bench {

inline std::string GeneratedLog(Program& program, int qsos) {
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

}  // namespace cwlog::bench
