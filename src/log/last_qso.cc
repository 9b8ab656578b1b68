#include "log/last_qso.h"

#include "core/entry_fields.h"
#include "core/program.h"
#include "log/qso_records.h"
#include "log/rewrite_log.h"

namespace cwlog {
namespace {

// What the clock sets shownMinute to so that it redraws the minute at its next tick.
constexpr uint16_t kRedrawMinute = 60;

// Takes the last QSO of the log off its end and returns its record.
QsoRecord TakeLastQso(LogTotals& log) {
  if (!log.overflowLines.empty()) {
    QsoRecord last = RecordFromLogLine(log.overflowLines.back());
    log.overflowLines.pop_back();
    return last;
  }
  return log.qsoRecords[static_cast<std::size_t>(log.qsoCount--)];
}

// Puts `record` at the end of the log.
void AppendQso(ProgramState& s, const QsoRecord& record) {
  LogTotals& log = s.log;
  bool roomInMemory = log.qsoCount < kMaxQsos && log.qsoCount < log.qsoCapacity;
  if (log.overflowLines.empty() && roomInMemory) {
    log.qsoRecords[static_cast<std::size_t>(++log.qsoCount)] = record;
    return;
  }
  // Its points are judged by the rewrite that follows.
  log.overflowLines.push_back(RecordLogLine(record, '1', s.clock.yearText));
}

}  // namespace

void DeleteLastQso(Program& program) {
  ProgramState& s = program.state;
  s.log.deletedQsoRecord = TakeLastQso(s.log);
  RewriteLog(program);
  s.clock.shownMinute = kRedrawMinute;
  StepSerial(program, -1, true);
}

bool RestoreLastQso(Program& program) {
  ProgramState& s = program.state;
  if (s.log.deletedQsoRecord.empty()) return false;
  AppendQso(s, s.log.deletedQsoRecord);
  s.log.deletedQsoRecord.clear();
  RewriteLog(program);
  s.clock.shownMinute = kRedrawMinute;
  StepSerial(program, +1, true);
  return true;
}

}  // namespace cwlog
