// Long runs of random keys through the whole program, as a careless or unlucky operator might type
// them: the program must neither crash nor lose a logged QSO. Every QSO it stored in memory is in
// the log file, in order, as a 64-character line.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/program.h"
#include "main_screen/main_loop.h"
#include "sim/sim_program.h"

// More seeds can be given at build time (-DCWLOG_RANDOM_KEY_SEEDS=1000) for a longer hunt.
#ifndef CWLOG_RANDOM_KEY_SEEDS
#define CWLOG_RANDOM_KEY_SEEDS 9u
#endif

namespace cwlog {
namespace {

// The extended keys the program gives a meaning to somewhere, plus a few it does not (Alt+Esc,
// and a scan code that no key has).
constexpr keys::PcKey kExtendedKeys[] = {
    keys::kShiftTab, keys::kAltW,     keys::kAltE,     keys::kAltT,   keys::kAltY,
    keys::kAltU,     keys::kAltA,     keys::kAltS,     keys::kAltD,   keys::kAltH,
    keys::kAltJ,     keys::kAltK,     keys::kAltL,     keys::kAltX,   keys::kAltC,
    keys::kAltV,     keys::kAltB,     keys::kAltN,     keys::kAltM,   keys::kF1,
    keys::kF2,       keys::kF3,       keys::kF4,       keys::kF5,     keys::kF6,
    keys::kF7,       keys::kF8,       keys::kF9,       keys::kF10,    keys::kHome,
    keys::kUp,       keys::kPgUp,     keys::kLeft,     keys::kRight,  keys::kEnd,
    keys::kDown,     keys::kPgDn,     keys::kIns,      keys::kDel,    keys::kShiftF1,
    keys::kShiftF5,  keys::kShiftF10, keys::kCtrlF1,   keys::kCtrlF2, keys::kCtrlF9,
    keys::kCtrlF10,  keys::kAltF1,    keys::kAltF2,    keys::kAltF9,  keys::kAltF10,
    keys::kCtrlEnd,  keys::kCtrlPgDn, keys::kCtrlHome, keys::kAlt1,   keys::kAlt9,
    keys::kAlt0,     keys::kCtrlPgUp, keys::kF11,      keys::kAltEsc, keys::Extended(200)};

// Mostly the keys of a QSO (letters, digits, '/', Enter, Ctrl+Enter, '+', Tab, Esc), with every
// other character code and extended key mixed in.
keys::PcKey RandomKey(std::mt19937& random) {
  static const std::string kQsoKeys = "Q1ABCDEFGKLMNOPRSTUVWXYZ0123456789/?\r\n\t+=-\x1b\x08 ";
  switch (std::uniform_int_distribution<int>(0, 9)(random)) {
    case 0:
      return keys::Char(static_cast<char>(std::uniform_int_distribution<int>(1, 255)(random)));
    case 1:
    case 2:
      return kExtendedKeys[std::uniform_int_distribution<std::size_t>(
          0, std::size(kExtendedKeys) - 1)(random)];
    default:
      return keys::Char(
          kQsoKeys[std::uniform_int_distribution<std::size_t>(0, kQsoKeys.size() - 1)(random)]);
  }
}

std::vector<std::string> QsoLines(SimMachine& sim) {
  std::vector<std::string> lines, qsos;
  sim.files().ReadLines("Q1ABC.log", &lines);
  bool inLog = false;
  for (const std::string& line : lines) {
    if (line == "<START-OF-LOG>") {
      inLog = true;
    } else if (line.rfind("<END-OF-LOG>", 0) == 0) {
      inLog = false;
    } else if (inLog) {
      qsos.push_back(line);
    }
  }
  return qsos;
}

class RandomKeysTest : public SimProgramTest, public ::testing::WithParamInterface<unsigned> {};

// The station's run mode comes from its station file: OPERATING, WRITELOG or TRAINING, by seed.
TEST_P(RandomKeysTest, NoCrashAndEveryStoredQsoIsInTheLog) {
  sim.SetStationArgument("Q1ABC");
  const std::string runMode = std::to_string(1 + GetParam() % 3);
  sim.files().RewriteFile("Q1ABC.INI",
                          {"Q1ABC", "711" + runMode + "005", "000001", "T191440", "100"});
  sim.files().RewriteFile(
      "Q1ABC.log", {"<START-OF-HEAD>", "Contest  : TEST", "Station  : Q1ABC", "Name     : Anna",
                    "Team     : Club", "Address  : Street 1", "<END-OF-HEAD>", "<START-OF-LOG>"});
  sim.Type(" ");                // Texts.lst is not found
  sim.Press(keys::kCtrlEnter);  // previous setup
  std::mt19937 random(GetParam());
  // A key every 300 ms of virtual time, so the clock, the rate and the dupe periods move on.
  for (int i = 0; i < 20000; ++i) sim.PressAt(1000 + 300LL * i, RandomKey(random));
  try {
    RunProgram(program);
  } catch (const SimScriptEnded&) {
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 0) << exit.message;  // the quit confirmation answered Y
  }
  std::vector<std::string> qsos = QsoLines(sim);
  ASSERT_GE(qsos.size(), static_cast<std::size_t>(s.log.qsos.qsoCount()));
  for (int i = 1; i <= s.log.qsos.qsoCount(); ++i) {
    const std::string& line = qsos[static_cast<std::size_t>(i - 1)];
    EXPECT_EQ(line.size(), 64u) << line;
    const std::string record = s.log.qsos.record(static_cast<std::size_t>(i)).str();
    // The record's time, call and points stand in the line at their columns. The time is the
    // clock's or the one typed; the log editor stores whatever is typed over it, so only its
    // colons are sure.
    const std::string time = line.substr(22, 8);
    EXPECT_EQ(time, record.substr(11, 2) + ":" + record.substr(13, 2) + ":" + record.substr(15, 2))
        << line;
    EXPECT_EQ(line.substr(32, 10), record.substr(17, 10)) << line;
    EXPECT_EQ(line.back(), record[39]) << line;
  }
}

// From an empty directory: the station list, the setup dialog and whatever follows take random
// keys too.
TEST_P(RandomKeysTest, FromAnEmptyDirectoryNoCrashAndTheLogIsWellFormed) {
  std::mt19937 random(GetParam());
  for (int i = 0; i < 20000; ++i) sim.PressAt(300LL * i, RandomKey(random));
  try {
    RunProgram(program);
  } catch (const SimScriptEnded&) {
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 0) << exit.message;
  }
  for (const std::string& name : sim.files().FindBySuffix(".log")) {
    std::vector<std::string> lines;
    ASSERT_TRUE(sim.files().ReadLines(name, &lines).ok());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "<START-OF-HEAD>") << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomKeysTest, ::testing::Range(1u, CWLOG_RANDOM_KEY_SEEDS));

}  // namespace
}  // namespace cwlog
