#include "log/logging.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <new>

#include "core/program.h"
#include "core/station_files.h"
#include "log/contest_log.h"
#include "log/rewrite_log.h"
#include "log/worked_calls.h"
#include "rig/radio.h"

namespace cwlog {
namespace {

// Puts `text` cut or filled with blanks to `width` characters at `at`; returns where the next field
// begins.
template <std::size_t N>
std::size_t PutFitted(std::array<char, N>& out, std::size_t at, std::string_view text,
                      std::size_t width) {
  std::string_view kept = text.substr(0, width);
  std::copy(kept.begin(), kept.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
  std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(at + kept.size()), width - kept.size(),
              ' ');
  return at + width;
}

// The frequency as the record keeps it: the log line's field without the blanks before it.
std::string RecordFrequency(int64_t hz) {
  std::string field = QsoFrequencyField(hz);
  return field.empty() ? field : field.substr(2);
}

// The QSO's compact record from the entry and time fields, with its points, the rest of its date
// (the point and the year of `date11`) and its frequency.
QsoRecord EnteredRecord(const ProgramState& s, char points, std::string_view date11,
                        std::string_view bandText, int64_t frequencyHz) {
  std::array<char, 45> record;
  std::size_t at = PutFitted(record, 0, s.clock.dateText, 6);
  at = PutFitted(record, at, bandText, 3);
  at = PutFitted(record, at, kModeNames[static_cast<std::size_t>(s.setup.mode)], 2);
  at = PutFitted(record, at, s.clock.hourText, 2);
  at = PutFitted(record, at, s.clock.minuteText, 2);
  at = PutFitted(record, at, s.clock.secondText, 2);
  at = PutFitted(record, at, s.entry.callEntry, 10);
  at = PutFitted(record, at, s.setup.sentExchange, 6);
  at = PutFitted(record, at, s.entry.exchangeEntry, 6);
  at = PutFitted(record, at, std::string_view(&points, 1), 1);
  PutFitted(record, at, date11.substr(std::min<std::size_t>(6, date11.size())), 5);
  QsoRecord entered(std::string_view(record.data(), record.size()));
  if (frequencyHz > 0) entered += RecordFrequency(frequencyHz);
  return entered;
}

}  // namespace

char JudgeQso(ProgramState& s, const ShortString<10>& paddedCall) {
  return s.workedCalls.StampWorkedCall(paddedCall, s.clock.nowMinuteOfDay, s.setup.dupesPeriod)
             ? '1'
             : '-';
}

char StoreQso(Program& program, std::string_view date11, std::string_view bandText,
              int64_t frequencyHz) {
  ProgramState& s = program.state;
  // The room for the record comes first: a shortage of memory leaves the QSO unjudged and
  // unstored.
  s.log.qsos.Reserve(1);
  char points = JudgeQso(s, s.entry.callEntry);
  if (bandText.empty()) bandText = kBandNames[static_cast<std::size_t>(s.setup.band)];
  s.log.qsos.AddQso(EnteredRecord(s, points, date11, bandText, frequencyHz),
                    s.clock.nowMinuteOfDay);
  return points;
}

std::string CountQso(Program& program, std::string_view date11, std::string_view time8,
                     int64_t frequencyHz) {
  ProgramState& s = program.state;
  char points = StoreQso(program, date11, {}, frequencyHz);
  return FormatQsoLine(date11, kBandNames[static_cast<std::size_t>(s.setup.band)],
                       kModeNames[static_cast<std::size_t>(s.setup.mode)], time8, s.entry.callEntry,
                       s.setup.sentExchange, s.entry.exchangeEntry, std::string(1, points)) +
         QsoFrequencyField(frequencyHz);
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

namespace {

// The QSO in the entry fields as its log line would stand (its points not judged yet).
std::string EnteredLine(const ProgramState& s) {
  return FormatQsoLine(
      s.clock.dateText.str() + "." + s.clock.yearText.str(),
      kBandNames[static_cast<std::size_t>(s.setup.band)],
      kModeNames[static_cast<std::size_t>(s.setup.mode)],
      s.clock.hourText.str() + ":" + s.clock.minuteText.str() + ":" + s.clock.secondText.str(),
      s.entry.callEntry, s.setup.sentExchange, s.entry.exchangeEntry, " ");
}

// LogQso's steps: counted, judged and stored in memory, then written.
void LogAndWriteQso(Program& program) {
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

}  // namespace

void LogQso(Program& program) {
  try {
    LogAndWriteQso(program);
  } catch (const std::bad_alloc&) {
    // The shortage is met before the QSO is stored (its room is taken first) or before its line
    // is written: it may be missing from the log, which holds every QSO before it.
    EndProgramOutOfMemory(
        program.machine, LogFileName(program.state.setup),
        "This QSO may be missing from the log; note it on paper:\n" + EnteredLine(program.state));
  }
}

}  // namespace cwlog
