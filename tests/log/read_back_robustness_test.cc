// Random and mutated log lines through the line reader and through whole read-backs: whatever a
// log file holds, the read-back neither throws nor runs past a line's end (the sanitizer build
// checks the latter), and every line it writes has the 64 columns of a QSO line.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/program.h"
#include "log/contest_log.h"
#include "log/qso_records.h"
#include "log/read_back.h"
#include "sim/sim_program.h"

namespace cwlog {
namespace {

const char* const kBands[] = {"1.8", "3.5", "7  ", "14 ", "21 ", "28 ", "144", "432", "?  ", "10 "};
const char* const kModes[] = {"CW", "SB", "FM", "XX"};

class LineMaker {
 public:
  explicit LineMaker(unsigned seed) : random_(seed) {}

  // A line as the logger writes it, with exchanges of digits and '?'.
  std::string Logged() {
    auto pick = [&](const std::string& from, std::size_t n) {
      std::string text;
      for (std::size_t i = 0; i < n; ++i) text += from[Below(from.size())];
      return text;
    };
    std::string date = std::string("JFMAMJJASOND").substr(Below(12), 1) + pick("AEUPC", 2) + "." +
                       pick("0123", 1) + pick("0123456789", 1) + ".20" + pick("0123456789", 2);
    std::string time = pick("012", 1) + pick("0123456789", 1) + ":" + pick("012345", 1) +
                       pick("0123456789", 1) + ":" + pick("012345", 1) + pick("0123456789", 1);
    return FormatQsoLine(date, kBands[Below(std::size(kBands))], kModes[Below(std::size(kModes))],
                         time, pick("ABCDQZ0123456789/?", 3 + Below(8)),
                         pick("0123456789?", Below(7)), pick("0123456789?", Below(7)),
                         Below(2) ? "1" : "-");
  }

  // A logged line changed in a few places: characters replaced, inserted or deleted, blanks
  // doubled or removed, the line cut or lengthened.
  std::string Mutated() {
    std::string line = Logged();
    static const std::string kCharacters = " :?0123456789ABCSZ\t\x01\xFF/.";
    for (int edits = 1 + static_cast<int>(Below(6)); edits > 0; --edits) {
      std::size_t at = Below(line.size() + 1);
      char c =
          Below(4) == 0 ? static_cast<char>(Below(256)) : kCharacters[Below(kCharacters.size())];
      switch (Below(5)) {
        case 0:
          if (at < line.size()) line[at] = c;
          break;
        case 1:
          line.insert(at, 1 + Below(12), c);
          break;
        case 2:
          line.erase(at, Below(12));
          break;
        case 3:
          line.resize(Below(line.size() + 1));
          break;
        default:
          line += std::string(Below(40), Below(2) ? ' ' : c);
          break;
      }
    }
    return line;
  }

  // Bytes of any kind, with a ':' late enough for the line to count as a QSO line.
  std::string Noise() {
    std::string line;
    for (std::size_t n = Below(120); n > 0; --n) line += static_cast<char>(Below(256));
    if (line.size() > 30) line[18 + Below(line.size() - 18)] = ':';
    return line;
  }

  std::string Any() {
    switch (Below(4)) {
      case 0:
        return Logged();
      case 1:
        return Noise();
      default:
        return Mutated();
    }
  }

 private:
  std::size_t Below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }
  std::mt19937 random_;
};

void SetUpStation(Program& program) {
  program.state.setup.ownCall = "Q1ABC";
  program.state.log.logExists = true;
}

using ReadBackRobustnessTest = SimProgramTest;

TEST_F(ReadBackRobustnessTest, TheLineReaderTakesAnyLine) {
  SetUpStation(program);
  LineMaker maker(20020802);
  std::string dateToken = "AUG.02.2002";
  for (int i = 0; i < 20000; ++i) {
    const std::string original = maker.Any();
    std::string line = original.substr(0, 78);
    if (!IsQsoLine(line)) continue;
    bool relogged = false;
    ASSERT_NO_THROW(relogged = ParseLogLine(program, line, dateToken)) << original;
    const QsoLog& qsos = program.state.log.qsos;
    if (relogged) {
      ASSERT_EQ(QsoLogLine(qsos.record(qsos.qsoCount()), program.state.clock.yearText).size(), 64u)
          << original;
    }
  }
}

// Whole logs of such lines: every QSO line is either in the fresh log, as 64 columns, or set
// aside in the ".unread" file, as is every other line that is not blank, and the start goes on.
TEST_F(ReadBackRobustnessTest, AWholeReadBackOfAnyLogKeepsEveryQsoLine) {
  LineMaker maker(7);
  for (int log = 0; log < 40; ++log) {
    SimProgram run;
    SetUpStation(run.program);
    std::vector<std::string> old = {"<START-OF-HEAD>", "<END-OF-HEAD>", "<START-OF-LOG>"};
    std::size_t qsoLines = 0, bodyLines = 0;
    for (int i = 0; i < 100; ++i) {
      std::string line = maker.Any();
      // A line end inside the line would make two lines of it.
      for (char& c : line) {
        if (c == '\r' || c == '\n') c = ' ';
      }
      if (line.rfind("\xEF\xBB\xBF", 0) == 0) line[0] = 'x';
      // A mark would end the QSO lines or begin them again.
      std::string marker = line.substr(0, line.find_last_not_of(' ') + 1);
      if (marker == "<END-OF-LOG>" || marker == "<START-OF-LOG>") line[0] = 'x';
      if (line.find_first_not_of(' ') != std::string::npos) ++bodyLines;
      if (IsQsoLine(line.substr(0, 78))) ++qsoLines;
      old.push_back(line);
    }
    std::string bytes;
    for (const std::string& line : old) bytes += line + "\r\n";
    run.WriteBytes("Q1ABC.log", bytes);
    run.sim.PressAt(1000, keys::kEnter);  // the notice of the lines set aside
    run.sim.PressAt(1001, keys::kEnter);  // and the one of the bands none of the eight
    ASSERT_NO_THROW(ReadBackLog(run.program)) << "log " << log;
    std::vector<std::string> fresh, unread;
    ASSERT_TRUE(run.sim.files().ReadLines("Q1ABC.log", &fresh).ok());
    std::size_t written = 0;
    bool inLog = false;
    for (const std::string& line : fresh) {
      if (inLog) {
        EXPECT_EQ(line.size(), 64u) << line;
        ++written;
      }
      inLog = inLog || line == "<START-OF-LOG>";
    }
    run.sim.files().ReadLines("Q1ABC.unread", &unread);
    std::size_t setAside = unread.empty() ? 0 : unread.size() - 1;
    EXPECT_EQ(written + setAside, bodyLines) << "log " << log;
    EXPECT_LE(written, qsoLines) << "log " << log;
    EXPECT_EQ(written, static_cast<std::size_t>(run.s.log.qsos.qsoCount())) << "log " << log;
    EXPECT_GE(run.s.setup.band, 1);
    EXPECT_LE(run.s.setup.band, 8);
  }
}

}  // namespace
}  // namespace cwlog
