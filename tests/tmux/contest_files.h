// A contest directory for runs of the real binary: a complete station file, a texts file and a
// log of as many QSOs as asked, closed by a quit; and reading back what the run left.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace cwlog::tmux {

inline std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void WriteCrLfLines(const std::filesystem::path& path,
                           const std::vector<std::string>& lines) {
  std::ofstream file(path, std::ios::binary);
  for (const std::string& line : lines) file << line << "\r\n";
}

// QSO `i` of the old contest, as the logger writes it; every call a station of its own.
inline std::string OldContestQso(int i) {
  char line[160];
  std::snprintf(line, sizeof line,
                "AUG.02.2002  144  CW  %02d:%02d:%02d  Q%04dAB    %03d %03d   %03d %03d   1",
                10 + i / 3600, i / 60 % 60, i % 60, i, i % 1000, i % 999 + 1, (i * 7) % 1000,
                (i * 13) % 1000);
  return line;
}

// Station Q1ABC in `directory`: "previous setup" is offered (station file and log head complete),
// no keying port, and a log of `qsos` QSOs closed by a quit.
inline void WriteContest(const std::filesystem::path& directory, int qsos) {
  WriteCrLfLines(directory / "Q1ABC.INI", {"Q1ABC", "7117005", "000001", "T191440", "100"});
  WriteCrLfLines(directory / "Texts.lst", {"F1: CQ TEST $", "F2: #", "F4: $", "F5: !"});
  std::vector<std::string> log = {"<START-OF-HEAD>", "Contest  : TEST", "Station  : Q1ABC",
                                  "Name     : Anna", "Team     : Club", "Address  : Street 1",
                                  "<END-OF-HEAD>",   "<START-OF-LOG>"};
  for (int i = 0; i < qsos; ++i) log.push_back(OldContestQso(i));
  log.insert(log.end(), {"<END-OF-LOG>", "FINAL SCORE:   1", "<END-OF-FILE>"});
  WriteCrLfLines(directory / "Q1ABC.log", log);
}

// The lines after "<START-OF-LOG>" up to the closing block: the QSO lines of a log.
inline std::vector<std::string> LogQsoLines(const std::filesystem::path& path) {
  std::istringstream text(ReadFileBytes(path));
  std::vector<std::string> qsos;
  bool inLog = false;
  for (std::string line; std::getline(text, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "<END-OF-LOG>") break;
    if (inLog) qsos.push_back(line);
    if (line == "<START-OF-LOG>") inLog = true;
  }
  return qsos;
}

// The names in `directory` that begin with '.': a lock or temporaries left behind.
inline std::vector<std::string> HiddenFileNames(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::string name = entry.path().filename().string();
    if (name[0] == '.') names.push_back(name);
  }
  return names;
}

// Clock ticks of CPU time the process has used (user and system), -1 when it is gone.
inline long CpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return -1;
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string field;
  long user = 0, system = 0;
  // After the command: state, then fields 4..13, then utime (14) and stime (15).
  for (int i = 3; i <= 13; ++i) rest >> field;
  rest >> user >> system;
  return user + system;
}

}  // namespace cwlog::tmux
