// Counters of a sample contest and the score table they give, for the summary and quit tests.
#pragma once

#include <string>
#include <vector>

#include "core/program_state.h"
#include "log/summary.h"

namespace cwlog {

// The counters of 12 CW and 3 FM QSOs on 144 with one CW dupe, and 4 SB QSOs on 432.
inline void CountSampleQsos(LogCounters& log) {
  log.qsoCountByBandMode[7] = {0, 12, 0, 3};
  log.pointsByBand[7] = 14;
  log.qsoCountByBandMode[8] = {0, 0, 4, 0};
  log.pointsByBand[8] = 4;
  log.qsoCountByMode = {0, 12, 4, 3};
  log.totalPoints = 18;
}

// The same contest as QSOs of the log, whose counters follow them.
inline void LogSampleQsos(QsoLog& log) {
  int serial = 0;
  auto add = [&](const char* bandMode, int count, char points) {
    for (int i = 0; i < count; ++i) {
      std::string call = "Q" + std::to_string(100 + ++serial);
      call.resize(10, ' ');
      log.AddQso(QsoRecord("AUG.02" + std::string(bandMode) + "120000" + call + "000001000002" +
                           std::string(1, points) + ".2002"),
                 12 * 60);
    }
  };
  add("144CW", 11, '1');
  add("144CW", 1, '-');
  add("144FM", 3, '1');
  add("432SB", 4, '1');
}

inline std::vector<std::string> ScoreTable(const LogCounters& log) {
  std::vector<std::string> lines;
  WriteScoreTable(log, lines);
  return lines;
}

}  // namespace cwlog
