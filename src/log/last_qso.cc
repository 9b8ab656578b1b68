#include "log/last_qso.h"

#include "core/entry_fields.h"
#include "core/program.h"
#include "log/qso_records.h"
#include "log/rewrite_log.h"

namespace cwlog {
namespace {

// What the clock sets shownMinute to so that it redraws the minute at its next tick.
constexpr uint16_t kRedrawMinute = 60;

}  // namespace

void DeleteLastQso(Program& program) {
  ProgramState& s = program.state;
  s.log.deletedQsoRecord = s.log.qsos.TakeLastQso();
  RewriteLog(program);
  s.clock.shownMinute = kRedrawMinute;
  StepSerial(program, -1, true);
}

bool RestoreLastQso(Program& program) {
  ProgramState& s = program.state;
  if (s.log.deletedQsoRecord.empty()) return false;
  // Its points are judged by the rewrite that follows.
  s.log.qsos.AddQso(s.log.deletedQsoRecord, RecordMinuteOfDay(s.log.deletedQsoRecord));
  s.log.deletedQsoRecord.clear();
  RewriteLog(program);
  s.clock.shownMinute = kRedrawMinute;
  StepSerial(program, +1, true);
  return true;
}

}  // namespace cwlog
