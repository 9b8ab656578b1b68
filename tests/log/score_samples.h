// Counters of a sample contest and the score table they give, for the summary and quit tests.
#pragma once

#include <string>
#include <vector>

#include "core/program_state.h"
#include "log/summary.h"

namespace cwlog {

// The counters of 12 CW and 3 FM QSOs on 144 with one CW dupe, and 4 SB QSOs on 432.
inline void CountSampleQsos(LogTotals& log) {
  log.qsoCountByBandMode[7] = {0, 12, 0, 3};
  log.pointsByBand[7] = 14;
  log.qsoCountByBandMode[8] = {0, 0, 4, 0};
  log.pointsByBand[8] = 4;
  log.qsoCountByMode = {0, 12, 4, 3};
  log.totalPoints = 18;
}

inline std::vector<std::string> ScoreTable(const LogTotals& log) {
  std::vector<std::string> lines;
  WriteScoreTable(log, lines);
  return lines;
}

}  // namespace cwlog
