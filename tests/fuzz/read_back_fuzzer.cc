// The read-back of an old log at start-up, on any file: every QSO line of the old log is re-logged
// into the fresh log or set aside in the ".unread" file, never lost; the backup is the old log;
// and the fresh log, read back at the next start, gives itself again with nothing set aside. The
// export's reader takes the same file and exports every QSO line or names why not.
#include <string>
#include <vector>

#include "core/program.h"
#include "fuzz/fuzz_support.h"
#include "log/exported_log.h"
#include "log/log_line.h"
#include "log/read_back.h"

namespace cwlog::fuzz {
namespace {

struct ReadBack {
  std::vector<std::string> relogged;  // the fresh log's lines after its head
  std::vector<std::string> unread;    // the lines set aside, without the line that says when
  std::vector<std::string> backup;
  std::string freshBytes;
};

ReadBack Run(const std::string& oldLog) {
  SimMachine sim;
  WriteFile(sim, "Q1ABC.log", oldLog);
  // For the notices of lines not read back and of bands none of the eight: keys typed while the
  // log is read are thrown away, so the keys come later.
  sim.PressAt(1000000, keys::kEnter);
  sim.PressAt(1000001, keys::kEnter);
  Program program(sim);
  ProgramState& s = program.state;
  s.setup.ownCall = "Q1ABC";
  s.log.logExists = true;
  try {
    ReadBackLog(program);
  } catch (const ProgramExit& exit) {
    Check(false, "the read-back ends the program", exit.message);
  }
  ReadBack result;
  std::vector<std::string> fresh = Lines(sim, "Q1ABC.log");
  std::size_t head = 0;
  while (head < fresh.size() && fresh[head] != "<START-OF-LOG>") ++head;
  Check(head < fresh.size(), "the fresh log has its head");
  result.relogged.assign(fresh.begin() + static_cast<long>(head) + 1, fresh.end());
  result.unread = Lines(sim, "Q1ABC.unread");
  if (!result.unread.empty()) result.unread.erase(result.unread.begin());
  result.backup = Lines(sim, "Q1ABC.bak");
  for (const std::string& line : fresh) result.freshBytes += line + "\r\n";
  return result;
}

}  // namespace
}  // namespace cwlog::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace cwlog;
  using namespace cwlog::fuzz;
  if (size > 20000) return 0;
  std::string oldLog = AsText(data, size);
  ReadBack first = Run(oldLog);
  // The old log's QSO lines and the stray lines among them, as the reader takes them (the
  // backup is the old log).
  std::vector<std::string> qsoLines, keptLines;
  LogLineSorter sorter;
  for (const std::string& line : first.backup) {
    LogLineKind kind = sorter.Next(line.substr(0, 78));
    if (kind == LogLineKind::kQso) qsoLines.push_back(line);
    if (kind != LogLineKind::kOther) keptLines.push_back(line);
  }
  Check(first.relogged.size() + first.unread.size() == keptLines.size(),
        "every QSO line and every stray line is re-logged or set aside");
  std::size_t next = 0;
  for (const std::string& line : first.unread) {
    while (next < keptLines.size() && keptLines[next] != line) ++next;
    Check(next < keptLines.size(), "a line set aside is an old line as it stood", line);
    ++next;
  }
  for (const std::string& line : first.relogged) {
    Check(line.size() == 64 && IsQsoLine(line), "a re-logged line is a QSO line", line);
  }
  ExportedLog exported = ReadExportedLog(first.backup);
  std::size_t namedQsoLines = 0;
  for (const LeftOutLine& left : exported.leftOut) {
    Check(!left.reason.empty(), "a line left out of the export says why");
    if (IsQsoLine(left.text.substr(0, 78))) ++namedQsoLines;
  }
  Check(exported.qsos.size() + namedQsoLines == qsoLines.size(),
        "every QSO line is exported or left out with its reason");
  ReadBack second = Run(first.freshBytes);
  Check(second.unread.empty(), "the fresh log is read back whole");
  Check(second.relogged == first.relogged, "the fresh log reads back as itself");
  return 0;
}
