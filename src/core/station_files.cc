/*
 * Builds each file name of a station as the base made from the own call plus a suffix. Every name
 * goes through FileBaseName, which may shorten the call in the setup, so asking for a name can
 * change the setup.
 */
#include "core/station_files.h"

#include "core/program_state.h"
#include "platform/files.h"

namespace cwlog {

std::string FileBaseName(StationSetup& setup) {
  ShortString<10>& ownCall = setup.ownCall;
  std::size_t blank = ownCall.str().find(' ');
  // "Q1ABC TEST" becomes "Q1ABC" in the setup itself; a call that begins with a blank becomes
  // empty.
  if (blank != std::string::npos) ownCall = ownCall.str().substr(0, blank);
  std::string base = ownCall.str().substr(0, 8);
  for (char& c : base) {
    if (c == '/' || c == '\\') c = '-';
  }
  return base;
}

bool HasPlainFileNames(StationSetup& setup) {
  // The empty base is tested by itself, because with its suffix it would still give the name
  // ".log".
  return !FileBaseName(setup).empty() && IsPlainFileName(LogFileName(setup));
}

std::string LogFileName(StationSetup& setup) { return FileBaseName(setup) + ".log"; }
std::string BackupFileName(StationSetup& setup) { return FileBaseName(setup) + ".bak"; }
std::string SummaryFileName(StationSetup& setup) { return FileBaseName(setup) + ".sum"; }
std::string MistakesListName(StationSetup& setup) { return FileBaseName(setup) + ".ubn"; }
std::string UnreadFileName(StationSetup& setup) { return FileBaseName(setup) + ".unread"; }
std::string CabrilloFileName(StationSetup& setup) { return FileBaseName(setup) + ".cbr"; }
std::string AdifFileName(StationSetup& setup) { return FileBaseName(setup) + ".adi"; }
std::string StationFileName(StationSetup& setup) {
  return FileBaseName(setup) + std::string(kStationFileSuffix);
}
std::string StationFileReadName(StationSetup& setup) { return FileBaseName(setup) + ".ini"; }
std::string LockFileName(StationSetup& setup) { return "." + FileBaseName(setup) + ".lock"; }

std::vector<std::string> RewrittenFileNames(StationSetup& setup) {
  // The lock is not in the list, nor is the ".ini" read name, which means the station file already
  // listed.
  return {LogFileName(setup),     BackupFileName(setup),    UnreadFileName(setup),
          SummaryFileName(setup), MistakesListName(setup),  StationFileName(setup),
          CabrilloFileName(setup), AdifFileName(setup)};
}

}  // namespace cwlog
