// The reader of one QSO line of an old log, on any text: it never fails, and a line it re-logs is
// a QSO line that the next start reads back as the same line.
#include <string>
#include <vector>

#include "core/program.h"
#include "fuzz/fuzz_support.h"
#include "log/qso_records.h"
#include "log/read_back.h"

namespace cwlog::fuzz {
namespace {

// One line through the reader, in the state of a start that has read nothing yet. Returns the
// re-logged line, or nothing when the line was dropped.
bool Relog(Program& program, std::string line, std::string* relogged) {
  program.state = ProgramState{};
  std::string dateToken = "AUG.02.2002";
  if (!ParseLogLine(program, line, dateToken)) return false;
  const QsoLog& qsos = program.state.log.qsos;
  Check(qsos.qsoCount() == 1, "one line re-logged");
  *relogged = QsoLogLine(qsos.record(1), program.state.clock.yearText);
  return true;
}

}  // namespace
}  // namespace cwlog::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace cwlog;
  using namespace cwlog::fuzz;
  static SimMachine sim;
  static Program program(sim);
  // A line as the log reader sees it: no line end in it, at most 78 characters.
  std::string line = AsText(data, size);
  line = line.substr(0, line.find_first_of("\r\n")).substr(0, 78);
  if (!IsQsoLine(line)) return 0;
  std::string first;
  if (!Relog(program, line, &first)) return 0;
  Check(first.size() == 64, "a re-logged line has 64 columns", first);
  Check(IsQsoLine(first), "a re-logged line is read as a QSO line at the next start", first);
  std::string second;
  Check(Relog(program, first, &second), "a re-logged line is not dropped at the next start", first);
  Check(second == first, "a re-logged line reads back as itself", first + "\n" + second);
  return 0;
}
