// The names of a station's files in the current directory, every one built from the own call in
// this one place: the log, its backup, the summary, the training's mistakes list, the QSO lines a
// start could not read back, the station file and the lock of a running station. The temporary
// files through which a rewrite replaces one of them are named by Files (TemporaryPattern).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cwlog {

class Program;

// The base of every per-station file name: `ownCall` cut before its first blank (the setup field
// itself is cut, and stays so), its first 8 characters, each '/' and '\' turned into '-'.
// Q1ABC/QRP gives Q1ABC-QR.
std::string FileBaseName(Program& program);
// False when the base gives no name of a file in the directory (it is empty, or holds a control
// character): the station's files cannot be kept under it.
bool HasPlainFileNames(Program& program);

// FileBaseName + ".log", the contest log, and + ".bak", the log as the last start found it.
std::string LogFileName(Program& program);
std::string BackupFileName(Program& program);
// FileBaseName + ".sum": the summary with the score table.
std::string SummaryFileName(Program& program);
// FileBaseName + ".ubn": the training's mistakes list.
std::string MistakesListName(Program& program);
// FileBaseName + ".unread": the QSO lines that a start could not read back, kept for good.
std::string UnreadFileName(Program& program);
// FileBaseName + ".INI": the station file, written under this name. It is read as
// FileBaseName + ".ini" (StationFileReadName); names match without regard to letter case, so both
// are the one file, and a read that fails is reported under the name it asked for.
std::string StationFileName(Program& program);
std::string StationFileReadName(Program& program);
// What the names of station files end with, for finding the stations of the directory.
inline constexpr std::string_view kStationFileSuffix = ".INI";
// "." + FileBaseName + ".lock": the hidden file whose lock says a run of the station is going on.
std::string LockFileName(Program& program);

// The station's files that a run rewrites or appends to through a temporary file: those whose
// stale temporaries a start clears once it holds the station's lock.
std::vector<std::string> RewrittenFileNames(Program& program);

}  // namespace cwlog
