// The names of a station's files in the current directory, every one built from the own call in
// this one place: the log, its backup, the summary, the training's mistakes list, the QSO lines a
// start could not read back, the exports of the log, the station file and the lock of a running
// station. The temporary files through which a rewrite replaces one of them are named by Files
// (TemporaryPattern).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cwlog {

struct StationSetup;

// The base of every per-station file name: `ownCall` cut before its first blank (the setup field
// itself is cut, and stays so), its first 8 characters, each '/' and '\' turned into '-'.
// Q1ABC/QRP gives Q1ABC-QR.
std::string FileBaseName(StationSetup& setup);
// False when the base gives no name of a file in the directory (it is empty, or holds a control
// character): the station's files cannot be kept under it.
bool HasPlainFileNames(StationSetup& setup);

// FileBaseName + ".log", the contest log, and + ".bak", the log as the last start found it.
std::string LogFileName(StationSetup& setup);
std::string BackupFileName(StationSetup& setup);
// FileBaseName + ".sum": the summary with the score table.
std::string SummaryFileName(StationSetup& setup);
// FileBaseName + ".ubn": the training's mistakes list.
std::string MistakesListName(StationSetup& setup);
// FileBaseName + ".unread": the QSO lines that a start could not read back, kept for good.
std::string UnreadFileName(StationSetup& setup);
// FileBaseName + ".cbr" and + ".adi": the log exported as Cabrillo and as ADIF.
std::string CabrilloFileName(StationSetup& setup);
std::string AdifFileName(StationSetup& setup);
// FileBaseName + ".INI": the station file, written under this name. It is read as
// FileBaseName + ".ini" (StationFileReadName); names match without regard to letter case, so both
// are the one file, and a read that fails is reported under the name it asked for.
std::string StationFileName(StationSetup& setup);
std::string StationFileReadName(StationSetup& setup);
// What the names of station files end with, for finding the stations of the directory.
inline constexpr std::string_view kStationFileSuffix = ".INI";
// "." + FileBaseName + ".lock": the hidden file whose lock says a run of the station is going on.
std::string LockFileName(StationSetup& setup);

// The station's files that a run rewrites or appends to through a temporary file: those whose
// stale temporaries a start clears once it holds the station's lock.
std::vector<std::string> RewrittenFileNames(StationSetup& setup);

}  // namespace cwlog
