#include "log/logging.h"

#include "core/program.h"
#include "core/station_files.h"
#include "log/contest_log.h"
#include "log/worked_calls.h"

namespace cwlog {
namespace {

bool IsKnownBand(int band) { return band >= 1 && band <= kBandCount; }

// Appends the QSO's compact record while the list and the memory the start-up allowed for it have
// room; otherwise the QSO stays in the file and the counts only.
void StoreQsoRecord(ProgramState& s, char points) {
  if (s.log.qsoCount >= kMaxQsos || s.log.qsoCount >= s.log.qsoCapacity) return;
  ++s.log.qsoCount;
  auto at = static_cast<std::size_t>(s.log.qsoCount);
  s.log.qsoRecords[at] = FitField(s.clock.dateText, 6) +
                         FitField(kBandNames[static_cast<std::size_t>(s.setup.band)], 3) +
                         FitField(kModeNames[static_cast<std::size_t>(s.setup.mode)], 2) +
                         FitField(s.clock.hourText, 2) + FitField(s.clock.minuteText, 2) +
                         FitField(s.clock.secondText, 2) + FitField(s.entry.callEntry, 10) +
                         FitField(s.setup.sentExchange, 6) + FitField(s.entry.exchangeEntry, 6) +
                         std::string(1, points);
  s.log.qsoTimes[at] = s.clock.nowMinuteOfDay;
}

}  // namespace

char CountQso(Program& program) {
  ProgramState& s = program.state;
  auto band = static_cast<std::size_t>(s.setup.band);
  auto mode = static_cast<std::size_t>(s.setup.mode);
  // The per-band tables cover the eight real bands; a QSO on a band that was not recognised in
  // an old log counts only per mode and in the total.
  if (IsKnownBand(s.setup.band)) ++s.log.qsoCountByBandMode[band][mode];
  ++s.log.qsoCountByMode[mode];
  char points = '-';
  if (StampWorkedCall(program, s.entry.callEntry)) {
    points = '1';
    if (IsKnownBand(s.setup.band)) ++s.log.pointsByBand[band];
    ++s.log.totalPoints;
  }
  StoreQsoRecord(s, points);
  return points;
}

void CountAndWriteQso(Program& program, std::vector<std::string>& logLines) {
  ProgramState& s = program.state;
  PadExchange(s.entry.exchangeEntry);
  s.entry.callEntry = PadCall(s.entry.callEntry);
  if (s.setup.runMode != RunMode::kWriteLog) s.clock.rateSlots[s.clock.rateSlot] += 6;
  char points = CountQso(program);
  logLines.push_back(FormatQsoLine(
      s.clock.dateText.str() + "." + s.clock.yearText.str(),
      kBandNames[static_cast<std::size_t>(s.setup.band)],
      kModeNames[static_cast<std::size_t>(s.setup.mode)],
      s.clock.hourText.str() + ":" + s.clock.minuteText.str() + ":" + s.clock.secondText.str(),
      s.entry.callEntry, s.setup.sentExchange, s.entry.exchangeEntry, std::string(1, points)));
}

void LogQso(Program& program) {
  std::vector<std::string> lines;
  CountAndWriteQso(program, lines);
  std::string name = LogFileName(program.state.setup);
  // A log removed during the run is begun again with its head, so that the next start reads it.
  FileStatus status = program.machine.files().AppendLines(name, lines, LogHeadLines(program));
  if (!status.ok()) {
    FailFileOperation(program.machine, "append to", name, status,
                      "This QSO is not in the log; note it on paper:\n" + lines.front());
  }
}

}  // namespace cwlog
