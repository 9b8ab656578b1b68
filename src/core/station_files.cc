#include "core/station_files.h"

#include "core/program.h"

namespace cwlog {

std::string FileBaseName(Program& program) {
  ShortString<10>& ownCall = program.state.setup.ownCall;
  std::size_t blank = ownCall.str().find(' ');
  if (blank != std::string::npos) ownCall = ownCall.str().substr(0, blank);
  std::string base = ownCall.str().substr(0, 8);
  for (char& c : base) {
    if (c == '/' || c == '\\') c = '-';
  }
  return base;
}

bool HasPlainFileNames(Program& program) {
  return !FileBaseName(program).empty() && IsPlainFileName(LogFileName(program));
}

std::string LogFileName(Program& program) { return FileBaseName(program) + ".log"; }
std::string BackupFileName(Program& program) { return FileBaseName(program) + ".bak"; }
std::string SummaryFileName(Program& program) { return FileBaseName(program) + ".sum"; }
std::string MistakesListName(Program& program) { return FileBaseName(program) + ".ubn"; }
std::string UnreadFileName(Program& program) { return FileBaseName(program) + ".unread"; }
std::string StationFileName(Program& program) {
  return FileBaseName(program) + std::string(kStationFileSuffix);
}
std::string StationFileReadName(Program& program) { return FileBaseName(program) + ".ini"; }
std::string LockFileName(Program& program) { return "." + FileBaseName(program) + ".lock"; }

std::vector<std::string> RewrittenFileNames(Program& program) {
  return {LogFileName(program),     BackupFileName(program),   UnreadFileName(program),
          SummaryFileName(program), MistakesListName(program), StationFileName(program)};
}

}  // namespace cwlog
