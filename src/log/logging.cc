#include "log/logging.h"

#include <algorithm>
#include <cerrno>

#include "core/program.h"
#include "core/station_files.h"
#include "log/contest_log.h"
#include "log/rewrite_log.h"
#include "log/worked_calls.h"
#include "rig/radio.h"

namespace cwlog {
namespace {

bool IsKnownBand(int band) { return band >= 1 && band <= kBandCount; }

// The frequency as the record keeps it: the log line's field without the blanks before it.
std::string RecordFrequency(int64_t hz) {
  std::string field = QsoFrequencyField(hz);
  return field.empty() ? field : field.substr(2);
}

// Appends the QSO's compact record while the list and the memory the start-up allowed for it have
// room, and while no QSO of the log stands outside memory (the records stay the first QSOs of the
// log, in order); otherwise the QSO stays in the file and the counts only. Returns whether it was
// stored.
bool StoreQsoRecord(ProgramState& s, char points, std::string_view date11,
                    std::string_view bandText, int64_t frequencyHz) {
  if (s.log.qsoCount >= kMaxQsos || s.log.qsoCount >= s.log.qsoCapacity) return false;
  if (!s.log.overflowLines.empty()) return false;
  ++s.log.qsoCount;
  auto at = static_cast<std::size_t>(s.log.qsoCount);
  s.log.qsoRecords[at] = FitField(s.clock.dateText, 6) + FitField(bandText, 3) +
                         FitField(kModeNames[static_cast<std::size_t>(s.setup.mode)], 2) +
                         FitField(s.clock.hourText, 2) + FitField(s.clock.minuteText, 2) +
                         FitField(s.clock.secondText, 2) + FitField(s.entry.callEntry, 10) +
                         FitField(s.setup.sentExchange, 6) + FitField(s.entry.exchangeEntry, 6) +
                         std::string(1, points) +
                         FitField(date11.substr(std::min<std::size_t>(6, date11.size())), 5) +
                         RecordFrequency(frequencyHz);
  s.log.qsoTimes[at] = s.clock.nowMinuteOfDay;
  return true;
}

}  // namespace

char CountAndJudgeQso(Program& program, int band, int mode, const ShortString<10>& paddedCall) {
  ProgramState& s = program.state;
  auto bandIndex = static_cast<std::size_t>(band);
  auto modeIndex = static_cast<std::size_t>(mode);
  // The per-band tables cover the eight real bands; a QSO on a band that was not recognised
  // counts only per mode and in the total.
  if (IsKnownBand(band)) ++s.log.qsoCountByBandMode[bandIndex][modeIndex];
  ++s.log.qsoCountByMode[modeIndex];
  if (!StampWorkedCall(program, paddedCall)) return '-';
  if (IsKnownBand(band)) ++s.log.pointsByBand[bandIndex];
  ++s.log.totalPoints;
  return '1';
}

std::string CountQso(Program& program, std::string_view date11, std::string_view time8,
                     int64_t frequencyHz, std::string_view bandText) {
  ProgramState& s = program.state;
  char points = CountAndJudgeQso(program, s.setup.band, s.setup.mode, s.entry.callEntry);
  if (bandText.empty()) bandText = kBandNames[static_cast<std::size_t>(s.setup.band)];
  std::string line =
      FormatQsoLine(date11, bandText, kModeNames[static_cast<std::size_t>(s.setup.mode)], time8,
                    s.entry.callEntry, s.setup.sentExchange, s.entry.exchangeEntry,
                    std::string(1, points)) +
      QsoFrequencyField(frequencyHz);
  if (!StoreQsoRecord(s, points, date11, bandText, frequencyHz)) {
    s.log.overflowLines.push_back(line);
  }
  return line;
}

void CountAndWriteQso(Program& program, std::vector<std::string>& logLines) {
  ProgramState& s = program.state;
  PadExchange(s.entry.exchangeEntry);
  s.entry.callEntry = PadCall(s.entry.callEntry);
  if (s.setup.runMode != RunMode::kWriteLog) s.clock.rateSlots[s.clock.rateSlot] += 6;
  logLines.push_back(CountQso(
      program, s.clock.dateText.str() + "." + s.clock.yearText.str(),
      s.clock.hourText.str() + ":" + s.clock.minuteText.str() + ":" + s.clock.secondText.str(),
      QsoFrequencyHz(s)));
}

void LogQso(Program& program) {
  std::vector<std::string> lines;
  CountAndWriteQso(program, lines);
  LogTotals& log = program.state.log;
  Files& files = program.machine.files();
  std::string name = LogFileName(program.state.setup);
  const std::string lost = "This QSO is not in the log; note it on paper:\n" + lines.front();
  if (!log.rewritePending) {
    FileStatus status = files.AppendLines(name, lines, LogHeadLines(program), &log.logFile);
    if (status.ok()) return;
    // Anything but the log this run wrote (none, another file, a link) is not appended to.
    if (!status.notFound() && status.error != ESTALE) {
      FailFileOperation(program.machine, "append to", name, status, lost);
    }
  }
  // The log under its name is gone or another file, or lacks a correction: it is written whole
  // from memory, which holds this QSO too. Only when the log in use could not be backed up does
  // the QSO go to the end of the log as it stands.
  if (WriteLogFromMemory(program, lost)) return;
  FileStatus status = files.AppendLines(name, lines, {}, &log.logFile);
  if (!status.ok()) FailFileOperation(program.machine, "append to", name, status, lost);
}

}  // namespace cwlog
