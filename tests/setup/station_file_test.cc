#include "setup/station_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "core/program.h"
#include "keyer/morse.h"
#include "log/summary.h"
#include "screen/text_window.h"
#include "sim/sim_program.h"

namespace cwlog {
namespace {

// These lines equal what WriteStationFile gives for the default settings. Reading them back
// therefore shows little about the single values; the count of settings found and
// timingFactorStored are what tell a file that was read from one that was not.
const std::vector<std::string> kCompleteFile = {"Q1ABC", "7111005", "000001", "T191440", "100"};

// The names come back as a set because directory_iterator gives no fixed order. Hidden files are
// included and subdirectories are not entered, so comparing the whole set also reveals a stray
// file.
std::set<std::string> DirectoryNames(const SimMachine& sim) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(sim.directory())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

struct ReadCase {
  const char* what;
  std::vector<std::string> lines;
  // Counts accepted settings, not lines; a full file gives 6. The cases show that the call, the
  // dupes period, the exchange and the timing factor count one each, and that the keyer line
  // counts nothing: a file of two lines still gives 4, having lost just the exchange and the
  // timing factor.
  int settingsFound;
  std::function<void(const ProgramState&)> check;
};

// GoogleTest finds this overload by the argument's type, so it must stay in the namespace of
// ReadCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

// The class serves both TEST_P and TEST_F below. GetParam has a value in the TEST_P test alone, so
// the TEST_F tests must not call it.
class ReadStationFileTest : public SimProgramTest,
                            public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadStationFileTest, ReadsEachSettingOrKeepsItsDefault) {
  const ReadCase& c = GetParam();
  ASSERT_TRUE(sim.files().RewriteFile("Q1ABC.INI", c.lines).ok());
  // The call must be set before the read because it names the file. The read then replaces it with
  // the file's first line, which is why some cases expect a call other than Q1ABC.
  program.state.setup.ownCall = "Q1ABC";
  ReadStationFile(program);
  EXPECT_EQ(program.state.setup.settingsFound, c.settingsFound);
  c.check(program.state);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ReadStationFileTest,
    ::testing::Values(
        ReadCase{"complete", kCompleteFile, 6,
                 [](const ProgramState& s) {
                   EXPECT_EQ(s.setup.ownCall.str(), "Q1ABC");
                   EXPECT_EQ(s.setup.band, 7);
                   EXPECT_EQ(s.setup.dupesPeriod, 5);
                   EXPECT_EQ(s.setup.sentExchange.str(), "000001");
                   EXPECT_EQ(s.setup.cwSpeedIndex, 14);
                   EXPECT_EQ(s.setup.pttDelayUnits, 40);
                   EXPECT_EQ(s.setup.timingFactor, 100);
                   EXPECT_TRUE(s.setup.timingFactorStored);
                   // A file of the five lines only: the delay and the pause as by default.
                   EXPECT_EQ(s.setup.pttDelayMs, 40);
                   EXPECT_EQ(s.setup.autoCqPauseSeconds, 2);
                 }},
        ReadCase{"the PTT delay and the AUTO-CQ pause as set",
                 {"Q1ABC", "7111005", "000001", "T191440", "100", "100", "5"},
                 6,
                 [](const ProgramState& s) {
                   EXPECT_EQ(s.setup.pttDelayMs, 100);
                   EXPECT_EQ(s.setup.autoCqPauseSeconds, 5);
                   EXPECT_EQ(s.setup.pttDelayUnits, 40);  // line 4 as it reads
                 }},
        ReadCase{"a PTT delay above 500 and a pause of 0, written by hand",
                 {"Q1ABC", "7111005", "000001", "T191440", "100", "900", "0"},
                 6,
                 [](const ProgramState& s) {
                   EXPECT_EQ(s.setup.pttDelayMs, 500);
                   EXPECT_EQ(s.setup.autoCqPauseSeconds, 2);
                 }},
        ReadCase{"every value set",
                 {"Q1ABC/P", "3237120", "123456", "0AN0955", "250"},
                 6,
                 [](const ProgramState& s) {
                   EXPECT_EQ(s.setup.ownCall.str(), "Q1ABC/P");
                   EXPECT_EQ(s.setup.band, 3);
                   EXPECT_EQ(s.setup.mode, 2);
                   EXPECT_EQ(s.setup.runMode, RunMode::kTraining);
                   EXPECT_EQ(s.setup.keyingPort, 7);
                   EXPECT_EQ(s.setup.dupesPeriod, 120);
                   EXPECT_EQ(s.setup.sentExchange.str(), "123456");
                   EXPECT_EQ(s.setup.cutZero, '0');
                   EXPECT_EQ(s.setup.cutOne, 'A');
                   EXPECT_EQ(s.setup.cutNine, 'N');
                   EXPECT_EQ(s.setup.cwSpeedIndex, 9);
                   EXPECT_EQ(s.setup.pttDelayUnits, 55);
                   EXPECT_EQ(s.setup.timingFactor, 250);
                 }},
        ReadCase{"a call written by hand in lower case",
                 {"q1abc/p", "7111005", "000001", "T191440", "100"},
                 6,
                 [](const ProgramState& s) { EXPECT_EQ(s.setup.ownCall.str(), "Q1ABC/P"); }},
        ReadCase{"dupes above 180",
                 {"Q1ABC", "7111500", "000001", "T191440", "100"},
                 6,
                 [](const ProgramState& s) { EXPECT_EQ(s.setup.dupesPeriod, 180); }},
        ReadCase{"dupes 000 counts and becomes 5",
                 {"Q1ABC", "7111000", "000001", "T191440", "100"},
                 6,
                 [](const ProgramState& s) { EXPECT_EQ(s.setup.dupesPeriod, 5); }},
        ReadCase{"dupes cut short",
                 {"Q1ABC", "71115", "000001", "T191440", "100"},
                 5,
                 [](const ProgramState& s) { EXPECT_EQ(s.setup.dupesPeriod, 5); }},
        ReadCase{"unknown band, run mode and port",
                 {"Q1ABC", "9408005", "000001", "T191440", "100"},
                 4,
                 [](const ProgramState& s) {
                   EXPECT_EQ(s.setup.band, 7);
                   EXPECT_EQ(s.setup.mode, 1);
                   EXPECT_EQ(s.setup.runMode, RunMode::kOperating);
                   EXPECT_EQ(s.setup.keyingPort, 1);
                 }},
        ReadCase{"exchange with trailing text",
                 {"Q1ABC", "7111005", "001002xyz", "T191440", "100"},
                 6,
                 [](const ProgramState& s) { EXPECT_EQ(s.setup.sentExchange.str(), "001002"); }},
        // The six characters taken end where the last digit among them does, so that the file
        // written at the quit reads back as the same exchange.
        ReadCase{"exchange whose digits lie beyond its six characters",
                 {"Q1ABC", "7111005", "xxxxxxxx2:", "T191440", "100"},
                 5,
                 [](const ProgramState& s) { EXPECT_EQ(s.setup.sentExchange.str(), ""); }},
        ReadCase{"exchange with letters among its six characters",
                 {"Q1ABC", "7111005", "ab12cd345", "T191440", "100"},
                 6,
                 [](const ProgramState& s) { EXPECT_EQ(s.setup.sentExchange.str(), "ab12"); }},
        ReadCase{"exchange without digits",
                 {"Q1ABC", "7111005", "xyz", "T191440", "100"},
                 5,
                 [](const ProgramState& s) { EXPECT_EQ(s.setup.sentExchange.str(), ""); }},
        ReadCase{"keyer line with blanks",
                 {"Q1ABC", "7111005", "000001", "O N 230", "100"},
                 6,
                 [](const ProgramState& s) {
                   EXPECT_EQ(s.setup.cutZero, 'O');
                   EXPECT_EQ(s.setup.cutOne, '1');
                   EXPECT_EQ(s.setup.cutNine, 'N');
                   EXPECT_EQ(s.setup.cwSpeedIndex, 14);
                   EXPECT_EQ(s.setup.pttDelayUnits, 30);
                 }},
        ReadCase{"speed step 00 is out of range",
                 {"Q1ABC", "7111005", "000001", "T19004", "100"},
                 6,
                 [](const ProgramState& s) {
                   EXPECT_EQ(s.setup.cwSpeedIndex, 14);
                   EXPECT_EQ(s.setup.pttDelayUnits, 40);
                 }},
        ReadCase{"timing factor below 10",
                 {"Q1ABC", "7111005", "000001", "T191440", "005"},
                 5,
                 [](const ProgramState& s) {
                   EXPECT_EQ(s.setup.timingFactor, 100);
                   EXPECT_FALSE(s.setup.timingFactorStored);
                 }},
        ReadCase{"timing factor 120",
                 {"Q1ABC", "7111005", "000001", "T191440", "120"},
                 6,
                 [](const ProgramState& s) {
                   EXPECT_EQ(s.setup.timingFactor, 120);
                   EXPECT_TRUE(s.setup.timingFactorStored);
                 }},
        ReadCase{"first line begins with a blank",
                 {" Q1ABC", "7111005", "000001", "T191440", "100"},
                 0,
                 [](const ProgramState& s) { EXPECT_EQ(s.setup.ownCall.str(), ""); }},
        ReadCase{"call of two characters",
                 {"Q1", "7111005", "000001", "T191440", "100"},
                 5,
                 [](const ProgramState& s) { EXPECT_EQ(s.setup.ownCall.str(), "Q1"); }},
        ReadCase{"long lines keep 10 characters",
                 {"Q1ABCDEFGHIJ", "7111005", "0000012345678", "T191440", "100"},
                 6,
                 [](const ProgramState& s) {
                   EXPECT_EQ(s.setup.ownCall.str(), "Q1ABCDEFGH");
                   EXPECT_EQ(s.setup.sentExchange.str(), "000001");
                 }},
        ReadCase{"two lines only",
                 {"Q1ABC", "7111005"},
                 4,
                 [](const ProgramState& s) { EXPECT_EQ(s.setup.sentExchange.str(), "000001"); }},
        ReadCase{"lines after the fifth are ignored",
                 {"Q1ABC", "7111005", "000001", "T191440", "100", "Q9ZZZ", "3333333"},
                 6,
                 [](const ProgramState& s) { EXPECT_EQ(s.setup.ownCall.str(), "Q1ABC"); }}),
    [](const auto& param_info) {
      std::string name = param_info.param.what;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// A control character in the call would give file names no one can type: the whole file is
// refused, visibly, rather than read with the call cut short at it.
TEST_F(ReadStationFileTest, ACallWithAControlCharacterRefusesTheFile) {
  // The first call is built with an explicit length, since a plain literal would end at the zero
  // byte and the case would test an ordinary Q1.
  for (std::string call :
       {std::string("Q1\0BC", 5), std::string("Q1ABC\x1a"), std::string("\x1bQ1")}) {
    // Each call is tried on two fresh machines: this one scripts no key, so that the message is
    // still on the screen when the wait ends in an exception; the second answers it and shows what
    // state is left.
    SimProgram run;
    ASSERT_TRUE(run.sim.files()
                    .RewriteFile("Q1ABC.INI", {call, "3111005", "000017", "T191440", "100"})
                    .ok());
    run.s.setup.ownCall = "Q1ABC";
    run.sim.SetIdleLimit(0);
    EXPECT_THROW(ReadStationFile(run.program), SimScriptEnded) << "waits for a key";
    EXPECT_EQ(run.Row(22, 4, 67),
              "Q1ABC.INI: the call in its first line holds a control character.");
    EXPECT_EQ(run.Row(24, 4, 22), "Any key to continue");

    SimProgram acknowledged;
    ASSERT_TRUE(acknowledged.sim.files()
                    .RewriteFile("Q1ABC.INI", {call, "3111005", "000017", "T191440", "100"})
                    .ok());
    acknowledged.s.setup.ownCall = "Q1ABC";
    acknowledged.sim.Type(" ");
    ReadStationFile(acknowledged.program);
    // The call set before the read is kept, so the refused first line has not overwritten it. Band
    // 3 and exchange 000017 in the file differ from the defaults so that taking either would show.
    EXPECT_EQ(acknowledged.s.setup.ownCall.str(), "Q1ABC");
    EXPECT_EQ(acknowledged.s.setup.settingsFound, 0);
    EXPECT_EQ(acknowledged.s.setup.band, 7) << "nothing of the file is taken";
    EXPECT_EQ(acknowledged.s.setup.sentExchange.str(), "000001");
    // Columns 4 to 77 are 74 characters: the key press must clear the message's row, not just end
    // the wait.
    EXPECT_EQ(acknowledged.Row(22, 4, 77), std::string(74, ' '));
  }
}

TEST_F(ReadStationFileTest, MissingFileReadsNothing) {
  program.state.setup.ownCall = "Q1NEW";
  ReadStationFile(program);
  EXPECT_EQ(program.state.setup.settingsFound, 0);
  EXPECT_EQ(program.state.setup.ownCall.str(), "Q1NEW");
}

// A file that is absent is a normal new station, as the test above shows, but one that opens and
// then fails to read ends the program with a non-zero code. The failure is set on the name with
// the lower-case suffix, which is also the one expected in the message, though the file was
// written with .INI.
TEST_F(ReadStationFileTest, AReadFailureAfterOpeningEndsTheProgram) {
  sim.files().RewriteFile("Q1ABC.INI", kCompleteFile);
  sim.FailFileOperations(FileOp::kRead, "Q1ABC.ini", EIO);
  program.state.setup.ownCall = "Q1ABC";
  try {
    ReadStationFile(program);
    FAIL() << "went on";
  } catch (const ProgramExit& exit) {
    EXPECT_NE(exit.code, 0);
    EXPECT_NE(exit.message.find("Q1ABC.ini"), std::string::npos);
  }
}

TEST_F(ReadStationFileTest, ClearsTheReadOnlyAttribute) {
  sim.files().RewriteFile("Q1ABC.INI", kCompleteFile);
  std::filesystem::path path = std::filesystem::path(sim.directory()) / "Q1ABC.INI";
  // Leaves the owner read permission alone, so the write bit found after the read can only have
  // come from ReadStationFile.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  program.state.setup.ownCall = "Q1ABC";
  ReadStationFile(program);
  EXPECT_NE(std::filesystem::status(path).permissions() & std::filesystem::perms::owner_write,
            std::filesystem::perms::none);
}

using WriteStationFileTest = SimProgramTest;

// The five lines an older reader knows, then the PTT delay and the AUTO-CQ pause as set.
TEST_F(WriteStationFileTest, DefaultsGiveTheFiveLinesAndTheTwoAfterThem) {
  program.state.setup.ownCall = "Q1ABC";
  WriteStationFile(program);
  std::vector<std::string> lines;
  ASSERT_TRUE(sim.files().ReadLines("Q1ABC.INI", &lines).ok());
  std::vector<std::string> expected = kCompleteFile;
  expected.insert(expected.end(), {"040", "2"});
  EXPECT_EQ(lines, expected);
  EXPECT_TRUE(DirectoryNames(sim).count("Q1ABC.INI"));
}

TEST_F(WriteStationFileTest, WidthsAreKeptColumnForColumn) {
  s.setup.ownCall = "Q1ABC/QRP";
  s.setup.dupesPeriod = 30;
  s.setup.cwSpeedIndex = 9;
  s.setup.pttDelayUnits = 150;  // more than two digits hold: the most they do
  s.setup.timingFactor = 1234;
  s.setup.band = kUnknownBand;
  s.setup.pttDelayMs = 500;
  s.setup.autoCqPauseSeconds = 9;
  WriteStationFile(program);
  std::vector<std::string> lines;
  ASSERT_TRUE(sim.files().ReadLines("Q1ABC-QR.INI", &lines).ok());
  EXPECT_EQ(lines, (std::vector<std::string>{"Q1ABC/QRP", "9111030", "000001", "T190999", "123",
                                             "500", "9"}));
}

TEST_F(WriteStationFileTest, WhatIsWrittenIsReadBack) {
  s.setup.ownCall = "Q1ABC";
  s.setup.band = 8;
  s.setup.mode = 3;
  s.setup.runMode = RunMode::kWriteLog;
  s.setup.keyingPort = 5;
  s.setup.dupesPeriod = 200;
  s.setup.sentExchange = "012345";
  s.setup.cutZero = 'O';
  s.setup.cutOne = 'A';
  s.setup.cutNine = 'N';
  s.setup.cwSpeedIndex = 9;
  s.setup.pttDelayUnits = 7;
  s.setup.timingFactor = 87;
  s.setup.pttDelayMs = 100;
  s.setup.autoCqPauseSeconds = 5;
  WriteStationFile(program);

  Program second(sim);
  second.state.setup.ownCall = "Q1ABC";
  ReadStationFile(second);
  ProgramState& r = second.state;
  EXPECT_EQ(r.setup.settingsFound, 6);
  EXPECT_EQ(r.setup.dupesPeriod, 180);  // the one value the reader limits
  r.setup.dupesPeriod = 200;
  EXPECT_EQ(StationFileLines(r.setup), StationFileLines(s.setup));
  // The next start keys with the delay and pauses for the time the operator set.
  CalibrateTiming(second);
  EXPECT_EQ(r.setup.pttDelayUnits, 100 * 87 / 100);
  EXPECT_EQ(r.keyer.autoCqTickUnits, 5 * 87 / 10);
}

// The radio and an outside keyer are kept after the seven lines, which stay as an older reader
// takes them: with an outside keyer, line 2 names NONE as its port.
TEST_F(WriteStationFileTest, TheDevicesFollowTheSevenLinesAndReadBack) {
  s.setup.ownCall = "Q1ABC";
  s.setup.devices = {.rig = "3073",
                     .rigDevice = "/dev/ttyUSB1",
                     .rigSpeed = "19200",
                     .rigFollowOnly = true,
                     .winkey = "/dev/ttyUSB0",
                     .cwdaemon = "shack:6789"};
  s.setup.keyingPort = kPortCwdaemon;
  WriteStationFile(program);
  std::vector<std::string> lines;
  ASSERT_TRUE(sim.files().ReadLines("Q1ABC.INI", &lines).ok());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Q1ABC",
                       "7117005",
                       "000001",
                       "T191440",
                       "100",
                       "040",
                       "2",
                       "Rig             : 3073",
                       "Rig device      : /dev/ttyUSB1",
                       "Rig speed       : 19200",
                       "Rig follow only : yes",
                       "WinKeyer        : /dev/ttyUSB0",
                       "cwdaemon        : shack:6789",
                       "Keying port     : CWDAEMON",
                   }));
  Program second(sim);
  second.state.setup.ownCall = "Q1ABC";
  ReadStationFile(second);
  EXPECT_EQ(second.state.setup.settingsFound, 6);
  EXPECT_EQ(second.state.setup.devices, s.setup.devices);
  EXPECT_EQ(second.state.setup.keyingPort, kPortCwdaemon);

  // A line 2 changed by hand to a port of the PC wins over the keyer's line.
  lines[1] = "7111005";
  ASSERT_TRUE(sim.files().RewriteFile("Q1ABC.INI", lines).ok());
  Program third(sim);
  third.state.setup.ownCall = "Q1ABC";
  ReadStationFile(third);
  EXPECT_EQ(third.state.setup.keyingPort, kPortCom1);
}

TEST(ApplyDeviceOptionsTest, TheCommandLineOverTheStationFile) {
  const StationSetup kept = [] {
    StationSetup setup;
    setup.devices = {.rig = "3073",
                     .rigDevice = "/dev/ttyUSB1",
                     .rigSpeed = "19200",
                     .rigFollowOnly = true,
                     .winkey = "/dev/ttyUSB0"};
    setup.keyingPort = kPortWinkey;
    return setup;
  }();
  const struct {
    const char* what;
    DeviceOptions options;
    DeviceSettings devices;
    int port;
  } kCases[] = {
      {"nothing given", {}, kept.devices, kPortWinkey},
      {"a radio given anew takes only what comes with it",
       {.rig = "rigctld"},
       {.rig = "rigctld", .winkey = "/dev/ttyUSB0"},
       kPortWinkey},
      {"the device alone changes the radio kept",
       {.rigDevice = "/dev/ttyACM0"},
       {.rig = "3073",
        .rigDevice = "/dev/ttyACM0",
        .rigSpeed = "19200",
        .rigFollowOnly = true,
        .winkey = "/dev/ttyUSB0"},
       kPortWinkey},
      {"none removes the radio", {.rig = "none"}, {.winkey = "/dev/ttyUSB0"}, kPortWinkey},
      {"cwdaemon given becomes the port",
       {.cwdaemon = "localhost", .keyerPort = kPortCwdaemon},
       {.rig = "3073",
        .rigDevice = "/dev/ttyUSB1",
        .rigSpeed = "19200",
        .rigFollowOnly = true,
        .winkey = "/dev/ttyUSB0",
        .cwdaemon = "localhost"},
       kPortCwdaemon},
      {"the keyer in use removed leaves NONE",
       {.winkey = "none", .keyerPort = kPortWinkey},
       {.rig = "3073", .rigDevice = "/dev/ttyUSB1", .rigSpeed = "19200", .rigFollowOnly = true},
       kPortNone},
  };
  for (const auto& c : kCases) {
    StationSetup setup = kept;
    ApplyDeviceOptions(setup, c.options);
    EXPECT_EQ(setup.devices, c.devices) << c.what;
    EXPECT_EQ(setup.keyingPort, c.port) << c.what;
  }
}

// The pile-up's line follows the settings once the pile-up has been set, and reads back as
// itself; written by hand it may stand among other lines, its value in either case.
TEST_F(WriteStationFileTest, ThePileUpLineFollowsTheSettingsAndReadsBack) {
  s.setup.ownCall = "Q1ABC";
  s.setup.pileUpActivity = 7;
  s.setup.bandConditions = {.noiseLevel = 2, .qsb = false, .qrn = true, .qrm = false, .lids = true};
  WriteStationFile(program);
  std::vector<std::string> lines;
  ASSERT_TRUE(sim.files().ReadLines("Q1ABC.INI", &lines).ok());
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[7], "Pile-up         : 7 NOISE 2 QRN LIDS");
  Program second(sim);
  second.state.setup.ownCall = "Q1ABC";
  ReadStationFile(second);
  EXPECT_EQ(second.state.setup.pileUpActivity, 7);
  EXPECT_EQ(second.state.setup.bandConditions, s.setup.bandConditions);
  EXPECT_EQ(second.state.setup.settingsFound, 6);

  struct Case {
    std::vector<std::string> after;  // the lines after the seven
    int activity;
    BandConditions conditions;
  };
  const Case cases[] = {
      {{}, 0, BandConditions{}},
      {{"Rig : 1", "Pile-up : 4 qsb noise 9"}, 4, {9, true, false, false, false}},
      // A value that is no digit leaves the setting as it was; the conditions not named are off.
      {{"Pile-up : X NOISE 12 QRM"}, 0, {3, false, false, true, false}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> file = kCompleteFile;
    file.insert(file.end(), {"040", "2"});
    file.insert(file.end(), c.after.begin(), c.after.end());
    sim.files().RewriteFile("Q1ABC.INI", file);
    Program reader(sim);
    reader.state.setup.ownCall = "Q1ABC";
    ReadStationFile(reader);
    SCOPED_TRACE(c.after.empty() ? "" : c.after.back());
    EXPECT_EQ(reader.state.setup.pileUpActivity, c.activity);
    EXPECT_EQ(reader.state.setup.bandConditions, c.conditions);
    EXPECT_EQ(reader.state.setup.settingsFound, 6);
  }
}

TEST_F(WriteStationFileTest, AFailureIsIgnoredAndTheOldFileStays) {
  sim.files().RewriteFile("Q1ABC.INI", kCompleteFile);
  sim.FailFileOperations(FileOp::kRewrite, "Q1ABC.INI", ENOSPC);
  program.state.setup.ownCall = "Q1ABC";
  // Makes the new content differ from the old file; with the defaults both would be equal and the
  // test could not tell whether the write had happened.
  program.state.setup.dupesPeriod = 99;
  WriteStationFile(program);
  std::vector<std::string> lines;
  sim.files().ReadLines("Q1ABC.INI", &lines);
  EXPECT_EQ(lines, kCompleteFile);
}

// ---- Choosing the station ----

void AddStationFiles(SimMachine& sim, std::vector<std::string> names) {
  for (const std::string& name : names) {
    sim.files().RewriteFile(name + ".INI", {name, "7111005", "000001", "T191440", "100"});
  }
}

using ChooseStationTest = SimProgramTest;

// Two files are present, so without the argument a list would open and wait for a key; none is
// scripted, and that wait would throw. The argument is turned to upper case and its suffix dropped
// before it serves as the call.
TEST_F(ChooseStationTest, ArgumentChoosesWithoutAList) {
  AddStationFiles(sim, {"Q1ABC", "Q2ABC"});
  sim.SetStationArgument("q1abc.ini");
  ChooseStation(program);  // no key is read
  EXPECT_EQ(program.state.setup.ownCall.str(), "Q1ABC");
  EXPECT_EQ(program.state.setup.settingsFound, 6);
  EXPECT_EQ(sim.Row(9, 22, 42), std::string(21, ' '));
}

TEST_F(ChooseStationTest, ArgumentForANewStationKeepsTheCall) {
  sim.SetStationArgument("Q7NEW");
  ChooseStation(program);
  EXPECT_EQ(program.state.setup.ownCall.str(), "Q7NEW");
  EXPECT_EQ(program.state.setup.settingsFound, 0);
}

TEST_F(ChooseStationTest, NoStationFileLeavesTheCallEmpty) {
  ChooseStation(program);
  EXPECT_EQ(program.state.setup.ownCall.str(), "");
  EXPECT_EQ(program.state.setup.settingsFound, 0);
}

TEST_F(ChooseStationTest, TheOnlyStationFileIsTakenWithoutAQuestion) {
  AddStationFiles(sim, {"Q1ABC"});
  ChooseStation(program);
  EXPECT_EQ(program.state.setup.ownCall.str(), "Q1ABC");
  EXPECT_EQ(program.state.setup.settingsFound, 6);
}

TEST_F(ChooseStationTest, NineFilesListOnlyTheFirstEightFound) {
  ShowBanner(sim);
  AddStationFiles(sim, {"Q1A", "Q1B", "Q1C", "Q1D", "Q1E", "Q1F", "Q1G", "Q1H", "Q1I"});
  // The list shows the files in the order FindBySuffix returns them, which need not be
  // alphabetical, so the expected rows are taken from the same call.
  std::vector<std::string> found = sim.files().FindBySuffix(".INI");
  EXPECT_THROW(ChooseStation(program), SimScriptEnded);
  EXPECT_EQ(sim.Row(9, 22, 30), "Station :");
  for (int i = 1; i <= 8; ++i) {
    // Entries start in row 9. Columns 32 to 42 hold a leading blank, the three-letter name and
    // seven blanks; row 17, where a ninth entry would stand, must stay empty.
    EXPECT_EQ(sim.Row(8 + i, 32, 42), " " + found[i - 1].substr(0, 3) + std::string(7, ' '));
  }
  EXPECT_EQ(sim.Row(17, 32, 42), std::string(11, ' '));
  // Background and Foreground take the column first and then the row, the reverse of Row. The
  // first entry carries the selection bar, black on light grey, and the next one has the normal
  // colours.
  EXPECT_EQ(sim.Background(33, 9), kLightGrey);
  EXPECT_EQ(sim.Foreground(33, 9), kBlack);
  EXPECT_EQ(sim.Background(33, 10), kGreen);
  EXPECT_EQ(sim.Foreground(33, 10), kWhite);
}

TEST_F(ChooseStationTest, TheBarFollowsTheKeysAndAFullLengthNameStaysVisible) {
  AddStationFiles(sim, {"Q1ABCDEFGH", "Q2ABC"});
  std::vector<std::string> found = sim.files().FindBySuffix(".INI");
  sim.Press(keys::kDown);
  EXPECT_THROW(ChooseStation(program), SimScriptEnded);
  EXPECT_EQ(sim.Background(33, 9), kGreen);
  EXPECT_EQ(sim.Background(33, 10), kLightGrey);
  for (int row = 9; row <= 10; ++row) {
    // The name includes .INI, hence the minus 4 for the name alone and minus 3 with the leading
    // blank. Q1ABCDEFGH has ten characters and so fills the eleven columns exactly.
    std::string name = found[static_cast<std::size_t>(row - 9)];
    EXPECT_EQ(sim.Row(row, 32, 42).substr(0, name.size() - 3),
              " " + name.substr(0, name.size() - 4));
  }
  EXPECT_EQ(sim.console().cursorColumn(), 31);
  EXPECT_EQ(sim.console().cursorRow(), 9);
}

struct ListCase {
  const char* what;
  std::vector<keys::PcKey> keys;
  int chosen;  // 1-based position in the list
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.what; }

class StationListScreenTest : public SimProgramTest,
                              public ::testing::WithParamInterface<ListCase> {};

// Runs the list to its end with three files. The expected call comes from the position in
// FindBySuffix's order, not from the order in which the files were added.
TEST_P(StationListScreenTest, KeysMoveTheSelection) {
  ShowBanner(sim);
  AddStationFiles(sim, {"Q1AA", "Q1BB", "Q1CC"});
  std::vector<std::string> found = sim.files().FindBySuffix(".INI");
  for (keys::PcKey key : GetParam().keys) sim.Press(key);
  ChooseStation(program);
  std::string expected = found[static_cast<std::size_t>(GetParam().chosen - 1)];
  EXPECT_EQ(program.state.setup.ownCall.str(), expected.substr(0, expected.find('.')));
  EXPECT_EQ(program.state.setup.settingsFound, 6);
  // No key may be left over: the choice must end at Enter and not earlier.
  EXPECT_TRUE(sim.ScriptEmpty());
  // After the choice the list is wiped and the bar's cell is green again, so nothing of it remains
  // on the banner.
  EXPECT_EQ(sim.Row(9, 22, 42), std::string(21, ' '));
  EXPECT_EQ(sim.Background(33, 9), kGreen);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, StationListScreenTest,
    ::testing::Values(
        ListCase{"Enter", {keys::kEnter}, 1}, ListCase{"CtrlEnter", {keys::kCtrlEnter}, 1},
        ListCase{"UpFromFirstWraps", {keys::kUp, keys::kEnter}, 3},
        ListCase{"DownFromLastWraps", {keys::kEnd, keys::kDown, keys::kEnter}, 1},
        ListCase{"Down", {keys::kDown, keys::kEnter}, 2},
        ListCase{"PgDnThenHome", {keys::kPgDn, keys::kHome, keys::kEnter}, 1},
        ListCase{"PgUp", {keys::kDown, keys::kPgUp, keys::kEnter}, 1},
        ListCase{"OtherKeysIgnored",
                 {keys::Char('X'), keys::kF1, keys::kEsc, keys::kDown, keys::kTab, keys::kEnter},
                 2}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

// Alt-X at the list is an ordinary end, with code 0 and a blackened screen, unlike a read failure,
// which gives a non-zero code.
TEST_F(ChooseStationTest, AltXOnTheListEndsTheProgram) {
  AddStationFiles(sim, {"Q1AA", "Q1BB"});
  sim.Press(keys::kAltX);
  try {
    ChooseStation(program);
    FAIL() << "went on";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 0);
  }
  EXPECT_EQ(sim.Background(1, 1), kBlack);
}

// What the command line may hold, and where the station's files then go: always into the
// directory, under the name the call gives, or nowhere when the argument names no station (the
// only station file of the directory is then taken, as without an argument).
struct ArgumentCase {
  const char* what;
  std::string argument;
  std::string ownCall;
  // Must end in a four-character suffix, since the test cuts four characters off to build the name
  // of the summary file.
  std::string stationFile;
};

void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.what; }

class StationArgumentTest : public SimProgramTest,
                            public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(StationArgumentTest, FilesStayInTheDirectory) {
  const ArgumentCase& c = GetParam();
  AddStationFiles(sim, {"Q9ZZ"});
  sim.SetStationArgument(c.argument);
  ChooseStation(program);
  EXPECT_EQ(program.state.setup.ownCall.str(), c.ownCall);
  WriteStationFile(program);
  WriteSummaryHead(program);
  std::string base = c.stationFile.substr(0, c.stationFile.size() - 4);
  // When the argument names no station, the station file is Q9ZZ.INI itself and the set merges the
  // two equal names, leaving two files. Comparing the whole directory catches a file under a wrong
  // name, and one written elsewhere shows as missing.
  std::set<std::string> expected = {"Q9ZZ.INI", c.stationFile, base + ".sum"};
  EXPECT_EQ(DirectoryNames(sim), expected);
}

// An argument that is empty, begins with a dot or holds a control character falls back to Q9ZZ.
// Slashes and backslashes stay in the call but become '-' in the file name, so /tmp/x gives
// -TMP-X.INI inside the directory. A blank ends the call, and 5000 letters are cut to ten for the
// call and eight for the file name.
INSTANTIATE_TEST_SUITE_P(
    Arguments, StationArgumentTest,
    ::testing::Values(ArgumentCase{"FileName", "q1abc.ini", "Q1ABC", "Q1ABC.INI"},
                      ArgumentCase{"Portable", "q1abc/p", "Q1ABC/P", "Q1ABC-P.INI"},
                      ArgumentCase{"Backslash", "a\\b", "A\\B", "A-B.INI"},
                      ArgumentCase{"AbsolutePath", "/tmp/x", "/TMP/X", "-TMP-X.INI"},
                      ArgumentCase{"ParentDirectory", "../x", "Q9ZZ", "Q9ZZ.INI"},
                      ArgumentCase{"ParentWithBackslash", "..\\x", "Q9ZZ", "Q9ZZ.INI"},
                      ArgumentCase{"Empty", "", "Q9ZZ", "Q9ZZ.INI"},
                      ArgumentCase{"OnlyASuffix", ".INI", "Q9ZZ", "Q9ZZ.INI"},
                      ArgumentCase{"ControlCharacters", "Q1\x1b[2J", "Q9ZZ", "Q9ZZ.INI"},
                      ArgumentCase{"Newline", "Q1\nABC", "Q9ZZ", "Q9ZZ.INI"},
                      ArgumentCase{"VeryLong", std::string(5000, 'q'), std::string(10, 'Q'),
                                   "QQQQQQQQ.INI"},
                      ArgumentCase{"Blank", "Q1 ABC", "Q1", "Q1.INI"},
                      ArgumentCase{"Wildcard", "q1*", "Q1*", "Q1*.INI"}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

}  // namespace
}  // namespace cwlog
