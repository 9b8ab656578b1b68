#include "setup/setup_dialog.h"
#include "setup/station_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "core/program.h"
#include "keyer/keying_port.h"
#include "log/contest_log.h"
#include "log/worked_calls.h"
#include "main_screen/main_loop.h"
#include "screen/text_window.h"
#include "sim/sim_program.h"

namespace cwlog {
namespace {

using FieldOperation = void (*)(Program&, SetupDialogState&);

// One field left by a script of keys: the step that follows, or none when the field stays open
// (the script runs out while it waits).
struct FieldCase {
  // Used as the test name too, so it must be unique and hold no blanks.
  const char* what;
  FieldOperation field;
  std::vector<keys::PcKey> keys;
  // Decides what Ctrl+Enter does in the fields that offer the previous setup: with 6 it ends the
  // dialog, with 0 or 5 it only goes on to the next field. EditDupesPeriod, for example, gives
  // kDone with 6 and kOwnCall with 5.
  int settingsFound;
  std::optional<SetupStep> nextStep;
  std::function<void(ProgramState&)> setUp = [](ProgramState&) {};
};

keys::PcKey K(char c) { return keys::Char(c); }

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.what; }

// SimProgramTest is already a test fixture, so only the parameter interface is added;
// TestWithParam would bring in a second testing::Test base.
class FieldOrderTest : public SimProgramTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldOrderTest, TheLeaveKeyDecidesTheNextField) {
  const FieldCase& c = GetParam();
  // These values are long enough for their fields to be left with a plain Enter. The second
  // address line stays empty, which is why two Enters are enough to leave the address.
  program.state.setup.ownCall = "Q1ABC";
  program.state.station.operatorName = "Anna";
  program.state.station.team = "Club";
  program.state.station.addressLines[0] = "Street 1";
  program.state.setup.settingsFound = static_cast<uint8_t>(c.settingsFound);
  c.setUp(program.state);
  for (keys::PcKey key : c.keys) sim.Press(key);
  // A step no field sets: a field that stays open leaves it as it is.
  constexpr auto kUnset = static_cast<SetupStep>(99);
  SetupDialogState dialog;
  dialog.setupStep = kUnset;
  if (!c.nextStep) {
    // The exception proves that the field was still waiting after the last key, and the untouched
    // step that none of the keys had chosen a way out.
    EXPECT_THROW(c.field(program, dialog), SimScriptEnded);
    EXPECT_EQ(dialog.setupStep, kUnset);
    return;
  }
  c.field(program, dialog);
  EXPECT_EQ(dialog.setupStep, *c.nextStep);
  // A key left over would mean that the field was left earlier than the case says.
  EXPECT_TRUE(sim.ScriptEmpty());
}

using keys::kCtrlEnter, keys::kEnter, keys::kEsc, keys::kShiftTab, keys::kTab;
using enum SetupStep;

// The own call field compares values, not keystrokes. Backspace and D turn Q1ABC into Q1ABD, so
// Ctrl+Enter acts as Enter and leads to the sent number; Backspace and C restore Q1ABC, so
// Ctrl+Enter still ends the dialog. Cases without a next step end in a refused key or value: a
// dupes period of 0, a call of two characters, a name of one. Down in the run mode field selects
// the log writing mode, which needs no keying port, so Enter goes straight to the question.
INSTANTIATE_TEST_SUITE_P(
    Fields, FieldOrderTest,
    ::testing::Values(
        FieldCase{"DupesEnter", EditDupesPeriod, {kEnter}, 0, kOwnCall},
        FieldCase{"DupesTab", EditDupesPeriod, {kTab}, 6, kOwnCall},
        FieldCase{"DupesPreviousSetup", EditDupesPeriod, {kCtrlEnter}, 6, kDone},
        FieldCase{"DupesCtrlEnterIncomplete", EditDupesPeriod, {kCtrlEnter}, 5, kOwnCall},
        FieldCase{"DupesShiftTabStays", EditDupesPeriod, {kShiftTab}, 6, std::nullopt},
        FieldCase{"DupesZeroCannotLeave",
                  EditDupesPeriod,
                  {kEsc, K('0'), kEnter, kCtrlEnter},
                  6,
                  std::nullopt},
        FieldCase{"DupesEmptyCannotLeave", EditDupesPeriod, {kEsc, kEnter}, 6, std::nullopt},
        FieldCase{"CallEnter", EditOwnCall, {kEnter}, 6, kSentNumber},
        FieldCase{"CallPreviousSetup", EditOwnCall, {kCtrlEnter}, 6, kDone},
        FieldCase{"CallCtrlEnterIncomplete", EditOwnCall, {kCtrlEnter}, 5, kSentNumber},
        FieldCase{"CallEditedCtrlEnterIsEnter",
                  EditOwnCall,
                  {keys::kBackspace, K('D'), kCtrlEnter},
                  6,
                  kSentNumber},
        FieldCase{"CallRetypedSameCtrlEnter",
                  EditOwnCall,
                  {keys::kBackspace, K('C'), kCtrlEnter},
                  6,
                  kDone},
        FieldCase{"CallShiftTabNotHandled", EditOwnCall, {kShiftTab}, 6, std::nullopt},
        FieldCase{"CallTwoCharactersCannotLeave",
                  EditOwnCall,
                  {kEsc, K('Q'), K('1'), kEnter, kTab},
                  6,
                  std::nullopt},
        FieldCase{"NameEnter", EditOperatorName, {kEnter}, 6, kTeam},
        FieldCase{"NameCtrlEnter", EditOperatorName, {kCtrlEnter}, 6, kTeam},
        FieldCase{"NameShiftTab", EditOperatorName, {kShiftTab}, 6, kOwnCall},
        FieldCase{"NameEmptyShiftTab", EditOperatorName, {kEsc, kShiftTab}, 6, kOwnCall},
        FieldCase{"NameOneCharacterCannotLeave",
                  EditOperatorName,
                  {kEsc, K('A'), kEnter},
                  6,
                  std::nullopt},
        FieldCase{"TeamEnter", EditTeam, {kTab}, 6, kAddress},
        FieldCase{"TeamShiftTab", EditTeam, {kShiftTab}, 6, kOperatorName},
        FieldCase{"AddressEnterThroughTheLines", EditAddress, {kEnter, kEnter}, 6, kEMail},
        FieldCase{"AddressCtrlEnter", EditAddress, {kCtrlEnter, kCtrlEnter}, 6, kEMail},
        FieldCase{"AddressShiftTabNoEffect", EditAddress, {kShiftTab}, 6, std::nullopt},
        FieldCase{"AddressEmptyFirstLineCannotLeave",
                  EditAddress,
                  {kEsc, kEnter, kEnter},
                  6,
                  std::nullopt},
        FieldCase{"EMailEmptyEnter", EditEMail, {kEnter}, 0, kSentNumber},
        FieldCase{"EMailPreviousSetup", EditEMail, {kCtrlEnter}, 6, kDone},
        FieldCase{"EMailShiftTab", EditEMail, {kShiftTab}, 6, kAddress},
        FieldCase{"SentNumberEnter", EditSentNumber, {kEnter}, 6, kRunMode},
        FieldCase{"SentNumberPreviousSetup", EditSentNumber, {kCtrlEnter}, 6, kDone},
        FieldCase{"SentNumberCtrlEnterIncomplete", EditSentNumber, {kCtrlEnter}, 0, kRunMode},
        FieldCase{"SentNumberShiftTab", EditSentNumber, {kShiftTab}, 6, kOwnCall},
        FieldCase{
            "SentNumberEmptyCannotLeave", EditSentNumber, {kEsc, kEnter, kTab}, 6, std::nullopt},
        FieldCase{"RunModeEnter", ChooseRunMode, {kEnter}, 6, kKeyingPort},
        FieldCase{"RunModeTab", ChooseRunMode, {kTab}, 6, kKeyingPort},
        FieldCase{"RunModePreviousSetup", ChooseRunMode, {kCtrlEnter}, 6, kDone},
        FieldCase{"RunModeCtrlEnterIncomplete", ChooseRunMode, {kCtrlEnter}, 5, kKeyingPort},
        FieldCase{"RunModeShiftTab", ChooseRunMode, {kShiftTab}, 6, kSentNumber},
        FieldCase{"WriteLogSkipsThePort", ChooseRunMode, {keys::kDown, kEnter}, 6, kConfirm},
        FieldCase{
            "WriteLogCtrlEnterIncomplete", ChooseRunMode, {keys::kDown, kCtrlEnter}, 0, kConfirm},
        FieldCase{"WriteLogPreviousSetup", ChooseRunMode, {keys::kDown, kCtrlEnter}, 6, kDone},
        FieldCase{"WriteLogShiftTab", ChooseRunMode, {keys::kDown, kShiftTab}, 6, kSentNumber},
        FieldCase{"PortEnter", EditKeyingPort, {kEnter}, 6, kConfirm},
        FieldCase{"PortPreviousSetup", EditKeyingPort, {kCtrlEnter}, 6, kDone},
        FieldCase{"PortCtrlEnterIncomplete", EditKeyingPort, {kCtrlEnter}, 5, kConfirm},
        FieldCase{"PortShiftTab", EditKeyingPort, {kShiftTab}, 6, kRunMode},
        FieldCase{"ConfirmYes", ConfirmSetup, {K('x'), keys::kF1, kEnter, K('y')}, 6, kDone},
        FieldCase{"ConfirmNo", ConfirmSetup, {K('n')}, 6, kDupesPeriod}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

// ---- What the fields keep ----

class FieldTest : public SimProgramTest {
 protected:
  // Appends the text to the script and runs the field once. Keys pressed before the call are read
  // first, so a test can place the cursor and then type. The text has to end with a key that
  // leaves the field, or SimScriptEnded comes out of the call.
  void Run(FieldOperation field, std::string_view typed) {
    sim.Type(typed);
    field(program, dialog);
  }
  // Shared by all Run calls of one test, so what one field notes here is still there for the next.
  SetupDialogState dialog;
};

TEST_F(FieldTest, DupesPeriodTakesThreeDigitsAndShowsMinutes) {
  // Escape empties the field first. The literal is split after it because a hex escape takes every
  // hex digit that follows, and the digits of the number would become part of it. The fourth digit
  // finds the field full, so 1204 is kept as 120.
  Run(EditDupesPeriod,
      "\x1b"
      "1204\r");
  EXPECT_EQ(program.state.setup.dupesPeriod, 120);
  EXPECT_EQ(sim.Row(8, 17, 40), "Dupes period :  120 min ");
}

TEST_F(FieldTest, DupesPeriodStaysShownAsTyped) {
  Run(EditDupesPeriod,
      "\x1b"
      "005\r");
  // The number is 5, but the screen keeps the leading zeros instead of being redrawn from the
  // value.
  EXPECT_EQ(program.state.setup.dupesPeriod, 5);
  EXPECT_EQ(sim.Row(8, 17, 40), "Dupes period :  005 min ");
}

TEST_F(FieldTest, OwnCallIsUpperCaseAndRefusesOtherCharacters) {
  // Letters are raised to upper case, the hyphen and the blanks are refused and the slash is kept,
  // so these keys leave Q1ABC/P.
  Run(EditOwnCall, "q1- a b c/p\r");
  EXPECT_EQ(program.state.setup.ownCall.str(), "Q1ABC/P");
  EXPECT_EQ(sim.Row(9, 17, 40), "Own CallSign :  Q1ABC/P ");
}

TEST_F(FieldTest, OwnCallInsertingIntoAFullCallDropsItsLast) {
  program.state.setup.ownCall = "Q1ABCDEFGH";
  // Queued before the X, so the insertion happens at the front of a call that already has its full
  // ten characters: the others move right and the final H drops out.
  sim.Press(keys::kHome);
  Run(EditOwnCall, "X\r");
  EXPECT_EQ(program.state.setup.ownCall.str(), "XQ1ABCDEFG");
}

TEST_F(FieldTest, EditingKeysMoveAndDelete) {
  program.state.setup.ownCall = "Q1ABC";
  // Del at the second position removes the 1 and leaves QABC, and Backspace at the end removes the
  // C and leaves QAB. Five Lefts over three characters show that the cursor stops at the first
  // one, where Z is then inserted.
  for (keys::PcKey key : {keys::kHome, keys::kRight, keys::kDel, keys::kEnd, keys::kBackspace,
                          keys::kLeft, keys::kLeft, keys::kLeft, keys::kLeft, keys::kLeft})
    sim.Press(key);
  Run(EditOwnCall, "Z\r");
  EXPECT_EQ(program.state.setup.ownCall.str(), "ZQAB");
}

struct SentNumberCase {
  std::string typed;
  std::string exchange;
  int serial;
};

// The field takes six digits, and the last three are the serial. Shorter input is completed in two
// parts of three digits: 1234 splits into 12 and 34 and becomes 012034, 12 becomes 001002, and a
// single 7 goes to the second part. A seventh digit is refused. Without Escape the first case
// overtypes the leading 0 of 000001 and gets 500001.
TEST_F(FieldTest, SentNumberTypingAndCompletion) {
  const SentNumberCase cases[] = {
      {"5\r", "500001", 1},  // the cursor starts on the first digit
      {"\x1b"
       "12\r",
       "001002", 2},  // completed to six digits
      {"\x1b"
       "7\r",
       "000007", 7},
      {"\x1b"
       "1234\r",
       "012034", 34},
      {"\x1b"
       "1234567\r",
       "123456", 456},
      {"\x1b"
       "123000\r",
       "123000", 1},  // a serial of 0 counts as 1
  };
  for (const SentNumberCase& c : cases) {
    // Set again for each case, because the overtyping case needs a known value and Run would
    // otherwise start from the previous result.
    program.state.setup.sentExchange = "000001";
    Run(EditSentNumber, c.typed);
    EXPECT_EQ(program.state.setup.sentExchange.str(), c.exchange) << c.typed;
    EXPECT_EQ(program.state.setup.serialNumber, c.serial) << c.typed;
  }
  EXPECT_EQ(sim.Row(10, 18, 40), "Sent number :  123000  ");
}

TEST_F(FieldTest, SentNumberIsCutAtABlank) {
  program.state.setup.sentExchange = "12 34";
  // Enter alone is enough to cut and complete the value: what stands before the blank is 12, which
  // becomes 001002 as if it had been typed.
  Run(EditSentNumber, "\r");
  EXPECT_EQ(program.state.setup.sentExchange.str(), "001002");
}

TEST_F(FieldTest, AddressMovesBetweenLinesAndLeavesOnAnEmptyLine) {
  sim.Type("Street 1\r");
  sim.Press(keys::kDown);  // to line 3
  sim.Type("Town");
  sim.Press(keys::kUp);  // back to line 2, still empty
  // The cursor is back on the empty second line, so Enter leaves the address although the third
  // line is filled. The gap is kept: Town stays in the third line and does not move up.
  Run(EditAddress, "\r");
  EXPECT_EQ(dialog.setupStep, SetupStep::kEMail);
  EXPECT_EQ(program.state.station.addressLines[0].str(), "Street 1");
  EXPECT_EQ(program.state.station.addressLines[1].str(), "");
  EXPECT_EQ(program.state.station.addressLines[2].str(), "Town");
  EXPECT_EQ(sim.Row(14, 14, 20), " Town  ");
}

TEST_F(FieldTest, EMailLeftWithEnterClearsTheStationData) {
  program.state.station.operatorName = "Anna";
  // Draws the name field first, so that there is something on these rows to clear; without it the
  // blank rows would prove nothing.
  Run(EditOperatorName, "\r");
  Run(EditEMail, "a b@c\r");
  EXPECT_EQ(program.state.station.email.str(), "ab@c");
  for (int row = 10; row <= 15; ++row) EXPECT_EQ(sim.Row(row, 5, 75), std::string(71, ' '));
}

// The list runs operating, log writing, training, and wraps at both ends: Up from the first gives
// training, and Down after End gives operating again. In this field the Ctrl forms of the paging
// keys jump to the ends as well.
TEST_F(FieldTest, RunModeKeys) {
  struct {
    std::vector<keys::PcKey> keys;
    RunMode mode;
  } cases[] = {
      {{keys::kUp}, RunMode::kTraining},
      {{keys::kDown}, RunMode::kWriteLog},
      {{keys::kEnd}, RunMode::kTraining},
      {{keys::kCtrlPgDn}, RunMode::kTraining},
      {{keys::kEnd, keys::kDown}, RunMode::kOperating},
      {{keys::kPgDn, keys::kCtrlHome}, RunMode::kOperating},
  };
  for (const auto& c : cases) {
    // Each case starts from the first choice; otherwise the previous result would shift where Up
    // and Down lead.
    program.state.setup.runMode = RunMode::kOperating;
    for (keys::PcKey key : c.keys) sim.Press(key);
    Run(ChooseRunMode, "\t");
    EXPECT_EQ(program.state.setup.runMode, c.mode);
  }
  // Once left, the field shows only the choice taken, and the row below, where the open list had
  // its second entry, is blank again. The bytes 0x18 and 0x19 are the up and down arrows of the PC
  // character set.
  EXPECT_EQ(sim.Row(11, 13, 42), "Logging style \x18\x19 :  OPERATING ");
  EXPECT_EQ(sim.Row(12, 32, 42), std::string(11, ' '));
}

TEST_F(FieldTest, KeyingPortWrapsAndCollapsesToTheChoice) {
  // Up from COM1, the first entry, wraps to NONE at the end of the list.
  sim.Press(keys::kUp);
  Run(EditKeyingPort, "\r");
  EXPECT_EQ(program.state.setup.keyingPort, kPortNone);
  EXPECT_TRUE(dialog.portFieldLeft);
  EXPECT_EQ(sim.Row(12, 19, 37), "CW port \x18\x19 :  NONE ");
  EXPECT_EQ(sim.Row(13, 32, 37), std::string(6, ' '));
  // The second visit opens on NONE, the port kept from the first, so Down wraps round to COM1.
  sim.Press(keys::kDown);
  Run(EditKeyingPort, "\r");
  EXPECT_EQ(program.state.setup.keyingPort, kPortCom1);
}

// The keyers outside the program are offered once their device is known, after the seven ports;
// with both the list reaches the legend's row, which moves down one.
TEST_F(FieldTest, TheOutsideKeyersFollowTheSevenPortsOnceTheirDeviceIsKnown) {
  program.state.setup.devices.cwdaemon = "localhost";
  sim.Press(keys::kEnd);
  Run(EditKeyingPort, "\r");
  EXPECT_EQ(program.state.setup.keyingPort, kPortCwdaemon);
  EXPECT_EQ(sim.Row(12, 19, 42), "CW port \x18\x19 :  CWDAEMON  ");
  EXPECT_EQ(sim.Row(20, 29, 41), "  Ctrl+S =   ");

  SimProgram both;
  both.s.setup.devices = {.winkey = "/dev/ttyUSB0", .cwdaemon = "localhost"};
  std::vector<std::string> rows;
  both.sim.SetShowHook([&] {
    if (!rows.empty()) return;
    for (int row = 12; row <= 20; ++row) rows.push_back(both.sim.Row(row, 32, 41));
    for (int row = 21; row <= 22; ++row) rows.push_back(both.sim.Row(row, 29, 41));
  });
  both.sim.Press(keys::kEnd);
  both.sim.Press(keys::kUp);
  both.sim.Press(keys::kEnter);
  SetupDialogState state;
  EditKeyingPort(both.program, state);
  EXPECT_EQ(both.s.setup.keyingPort, kPortWinkey);
  EXPECT_EQ(rows, (std::vector<std::string>{" COM1     ", " COM2     ", " COM3     ", " COM4     ",
                                            " LPT1     ", " LPT2     ", " NONE     ", " WINKEY   ",
                                            " CWDAEMON ", "  Ctrl+S =   ", "Sound On/Off "}));
  EXPECT_EQ(OfferedKeyingPorts(StationSetup{}), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}))
      << "a station without them is offered the seven";
}

TEST_F(FieldTest, CtrlSInThePortFieldSwitchesTheSidetoneAndItsLegend) {
  sim.Press(keys::kCtrlS);
  // The script ends while the field is still open, which lets the test see the sidetone already
  // off and its legend erased before the field is left.
  EXPECT_THROW(EditKeyingPort(program, dialog), SimScriptEnded);
  EXPECT_FALSE(program.state.keyer.sidetoneOn);
  EXPECT_EQ(sim.Row(20, 29, 41), std::string(13, ' '));
  // The switch lives in the program state and outlasts the first call, so a second press turns the
  // sound on again and brings the legend back.
  sim.Press(keys::kCtrlS);
  sim.Press(keys::kEnter);
  EditKeyingPort(program, dialog);
  EXPECT_TRUE(program.state.keyer.sidetoneOn);
  EXPECT_EQ(sim.Row(20, 29, 41), "  Ctrl+S =   ");
  EXPECT_EQ(sim.Row(21, 29, 41), "Sound On/Off ");
}

TEST_F(FieldTest, AltXEndsTheProgramInEveryField) {
  for (FieldOperation field :
       {EditDupesPeriod, EditOwnCall, EditOperatorName, EditTeam, EditAddress, EditEMail,
        EditSentNumber, ChooseRunMode, EditKeyingPort, ConfirmSetup}) {
    sim.Press(keys::kAltX);
    // Alt+X leaves through a ProgramExit exception, not by returning, so reaching the line after
    // the call is a failure. Any other exception escapes this handler and fails the test too.
    try {
      field(program, dialog);
      ADD_FAILURE() << "the field went on";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.code, 0);
    }
  }
  EXPECT_FALSE(sim.files().Exists("Q1ABC.INI"));
}

// ---- The whole dialog ----

const std::vector<std::string> kStationFile = {"Q1ABC", "7111030", "005017", "T191440", "120"};

class SetupDialogTest : public SimProgramTest {
 protected:
  SetupDialogTest() {
    sim.SetStationArgument("Q1ABC");
    ShowBanner(sim);
  }
  void WriteLog(std::vector<std::string> qsoLines) {
    std::vector<std::string> lines = {
        "<START-OF-HEAD>", "Contest  : OLD TEST", "Station  : Q1ABC", "Name     : Anna",
        "Team     : Club", "Address  : Street 1", "<END-OF-HEAD>",    "<START-OF-LOG>"};
    lines.insert(lines.end(), qsoLines.begin(), qsoLines.end());
    sim.files().RewriteFile("Q1ABC.log", lines);
  }
  std::vector<std::string> Lines(const std::string& name) {
    std::vector<std::string> lines;
    sim.files().ReadLines(name, &lines);
    return lines;
  }
};

TEST_F(SetupDialogTest, PreviousSetupWithALogHeadEndsAtOnce) {
  sim.files().RewriteFile("Q1ABC.INI", kStationFile);
  WriteLog({"AUG.02.2002  144  CW  12:34:56  Q2AAA      005 017   059 012   1"});
  sim.Press(keys::kCtrlEnter);
  SetUpRun(program);
  EXPECT_TRUE(sim.ScriptEmpty());
  EXPECT_EQ(s.setup.dupesPeriod, 30);
  EXPECT_EQ(s.setup.timingFactor, 120);
  EXPECT_EQ(s.station.contestName.str(), "OLD TEST");
  EXPECT_EQ(s.station.operatorName.str(), "Anna");
  EXPECT_EQ(s.log.qsos.qsoCount(), 1);
  // One below the serial after the last QSO read back.
  EXPECT_EQ(s.setup.serialNumber, 17);
  EXPECT_NE(s.keyer.keyingPortAddress, 0) << "the keying port was prepared";
  EXPECT_EQ(Lines("Q1ABC.sum")[0], "Contest  : OLD TEST");
  EXPECT_EQ(Lines("Q1ABC.log")[0], "<START-OF-HEAD>");
}

TEST_F(SetupDialogTest, PreviousSetupWithoutQsosSendsTheStationFilesSerial) {
  // Each case: the sent number line of the station file, what it becomes and the serial of the
  // first QSO, as the sent number field would have made them.
  const struct {
    const char* line;
    const char* exchange;
    const char* firstSent;
  } kCases[] = {
      {"005017", "005017", "000017"}, {"123999", "123999", "000999"},
      {"005000", "005000", "000001"},  // a serial of 0 counts as 1
      {"12", "001002", "000002"},      // completed to six digits
      {"5 17", "000005", "000005"},    // cut at the blank
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    SimProgram run;
    run.sim.SetStationArgument("Q1ABC");
    run.sim.files().RewriteFile("Q1ABC.INI", {"Q1ABC", "7111030", c.line, "T191440", "120"});
    run.sim.files().RewriteFile(
        "Q1ABC.log", {"<START-OF-HEAD>", "Station  : Q1ABC", "Name     : Anna", "Team     : Club",
                      "Address  : Street 1", "<END-OF-HEAD>", "<START-OF-LOG>"});
    run.sim.Press(keys::kCtrlEnter);  // the first field: previous setup ends the dialog
    SetUpRun(run.program);
    ASSERT_TRUE(run.sim.ScriptEmpty());
    EXPECT_EQ(run.s.log.qsos.qsoCount(), 0);
    EXPECT_EQ(run.s.setup.sentExchange.str(), c.exchange);
    // The first iteration raises the serial that the dialog left one below.
    BeginIteration(run.program, kLogQso);
    EXPECT_EQ(run.s.setup.sentExchange.str(), c.firstSent);
  }
}

TEST_F(SetupDialogTest, PreviousSetupFromTheEMailFieldKeepsTheStationFilesSerial) {
  sim.files().RewriteFile("Q1ABC.INI", kStationFile);
  sim.Press(keys::kCtrlEnter);  // previous setup
  sim.Press(keys::kEnter);      // Q1ABC.log is not found. OK?
  sim.Press(keys::kCtrlEnter);  // own call
  sim.Press(keys::kEnter);      // not found. OK?
  // The last Enter falls on the empty second address line and moves on to the e-mail field.
  sim.Type("Anna\rClub\rStreet 1\r\r");
  sim.Press(keys::kCtrlEnter);  // e-mail: previous setup
  SetUpRun(program);
  EXPECT_TRUE(sim.ScriptEmpty());
  // The sent number field was never visited, so the serial has to come from the station file:
  // 005017 gives 17, less the one that the first iteration adds.
  EXPECT_EQ(program.state.setup.serialNumber, 16);
}

TEST_F(SetupDialogTest, ALogHeadThatNamesNoFileKeepsTheCall) {
  sim.files().RewriteFile("Q1ABC.INI", kStationFile);
  for (const char* station : {"Station  :  Q1ABC", "Station  : Q1\tABC"}) {
    sim.files().RewriteFile("Q1ABC.log",
                            {"<START-OF-HEAD>", station, "Name     : Anna", "Team     : Club",
                             "Address  : Street 1", "<END-OF-HEAD>"});
    Program run(sim);
    sim.Press(keys::kCtrlEnter);
    SetUpRun(run);
    EXPECT_EQ(run.state.setup.ownCall.str(), "Q1ABC") << station;
    EXPECT_TRUE(sim.files().Exists("Q1ABC.sum")) << station;
    EXPECT_FALSE(sim.files().Exists(".sum")) << station;
  }
}

TEST_F(SetupDialogTest, PreviousSetupWithoutALogAsksForTheStationData) {
  sim.files().RewriteFile("Q1ABC.INI", kStationFile);
  sim.Press(keys::kCtrlEnter);  // dupes period: previous setup
  EXPECT_THROW(SetUpRun(program), SimScriptEnded);
  EXPECT_EQ(sim.Row(10, 16, 42), "Q1ABC.log is not found. OK?");

  Program again(sim);
  sim.Press(keys::kCtrlEnter);  // dupes period: previous setup
  sim.Press(keys::kEnter);      // not found. OK?
  sim.Press(keys::kCtrlEnter);  // own call unchanged: previous setup, but the check finds nothing
  sim.Press(keys::kEnter);      // not found. OK?
  EXPECT_THROW(SetUpRun(again), SimScriptEnded);
  EXPECT_EQ(sim.Row(10, 5, 14), "Name   :  ");
  EXPECT_EQ(sim.Background(15, 10), kLightGrey);
}

TEST_F(SetupDialogTest, ANewStationGoesThroughEveryField) {
  sim.Type("\r\r\r");  // dupes, own call, not found. OK?
  sim.Type("Anna\rClub\rStreet 1\r\r\r");
  sim.Type(
      "\x1b"
      "000042\r");        // sent number
  sim.Press(keys::kEnd);  // TRAINING
  sim.Type("\r");
  sim.Press(keys::kDown);  // COM2
  sim.Type("\rY");
  SetUpRun(program);
  EXPECT_TRUE(sim.ScriptEmpty());
  EXPECT_EQ(s.setup.runMode, RunMode::kTraining);
  EXPECT_EQ(s.setup.keyingPort, 2);
  EXPECT_EQ(s.setup.sentExchange.str(), "000042");
  EXPECT_EQ(s.setup.serialNumber, 41);
  EXPECT_EQ(Lines("Q1ABC.sum")[2], "Name     : Anna");
  EXPECT_EQ(Lines("Q1ABC.log")[3], "Name     : Anna");
  EXPECT_TRUE(sim.files().Exists("Q1ABC.ubn")) << "the mistakes list of the training";
  // The setup as confirmed is in the station file before any quit: a run that ends here keeps it.
  Program next(sim);
  next.state.setup.ownCall = "Q1ABC";
  ReadStationFile(next);
  EXPECT_EQ(next.state.setup.settingsFound, 6);
  EXPECT_EQ(next.state.setup.runMode, RunMode::kTraining);
  EXPECT_EQ(next.state.setup.keyingPort, 2);
  EXPECT_EQ(next.state.setup.sentExchange.str(), "000042");
}

// TRAINING chosen, the arrows and a digit set the pile-up's activity beside it; its band
// conditions follow before the CW port, and Shift+Tab from the port goes back to them. The run
// then keeps the known calls for the pile-up and sets the band's sound.
TEST_F(SetupDialogTest, APileUpIsSetBesideTrainingWithItsBandConditions) {
  ASSERT_TRUE(s.workedCalls.InsertIndexEntry(PadCall("DL1ABC"), kNeverWorked));
  sim.Type("\r\r\rAnna\rClub\rStreet 1\r\r\r\r");  // to the run mode
  sim.Press(keys::kEnd);                           // TRAINING
  for (keys::PcKey key : {keys::kRight, keys::kRight, keys::Char('7'), keys::kLeft}) sim.Press(key);
  bool shownBeside = false;
  sim.SetShowHook([&] { shownBeside |= sim.Row(13, 44, 57) == "Pile-up \x1b\x1a : 6"; });
  sim.Type("\r");
  // Noise one up, QSB off, QRM off.
  for (keys::PcKey key :
       {keys::kRight, keys::kDown, keys::kSpace, keys::kDown, keys::kDown, keys::kLeft}) {
    sim.Press(key);
  }
  sim.Type("\r");
  sim.Press(keys::kShiftTab);  // from the CW port back to the band conditions
  sim.Type("\r\rY");
  SetUpRun(program);
  EXPECT_TRUE(sim.ScriptEmpty());
  EXPECT_TRUE(shownBeside);
  EXPECT_EQ(s.setup.runMode, RunMode::kTraining);
  EXPECT_EQ(s.setup.pileUpActivity, 6);
  EXPECT_EQ(
      s.setup.bandConditions,
      (BandConditions{.noiseLevel = 4, .qsb = false, .qrn = true, .qrm = false, .lids = true}));
  EXPECT_EQ(sim.Row(11, 32, 52), " TRAINING   pile-up 6");
  EXPECT_EQ(sim.Row(13, 46, 56), " Noise : 4 ");
  EXPECT_EQ(sim.Row(14, 46, 56), " QSB   : of");
  EXPECT_EQ(sim.bandSound().noiseLevel, 4);
  EXPECT_TRUE(sim.bandSound().qrn);
  EXPECT_EQ(s.workedCalls.FindIndexEntry(PadCall("DL1ABC")), 1) << "no generated calls";
  EXPECT_TRUE(sim.files().Exists("Q1ABC.ubn"));
}

// --pileup with an activity makes the run a pile-up whatever the station file says; 0 plays the
// single caller in the run mode of the file.
TEST_F(SetupDialogTest, ThePileUpOfTheCommandLineIsATrainingRun) {
  for (auto [activity, runMode] : {std::pair{5, RunMode::kTraining}, {0, RunMode::kOperating}}) {
    SimProgram p;
    p.sim.SetStationArgument("Q1ABC");
    p.sim.SetPileUpArgument(static_cast<uint8_t>(activity));
    p.sim.files().RewriteFile("Q1ABC.INI", kStationFile);
    p.sim.files().RewriteFile(
        "Q1ABC.log", {"<START-OF-HEAD>", "Station  : Q1ABC", "Name     : Anna", "Team     : Club",
                      "Address  : Street 1", "<END-OF-HEAD>"});
    p.sim.Press(keys::kCtrlEnter);  // previous setup
    SetupDialog(p.program);
    EXPECT_TRUE(p.sim.ScriptEmpty());
    EXPECT_EQ(p.s.setup.runMode, runMode) << activity;
    EXPECT_EQ(p.s.setup.pileUpActivity, activity);
  }
}

// The station data as the operator types it into a new station's dialog.
struct StationData {
  const char* name;
  std::string ownCall, operatorName, team;
  // Filled lines come first; an empty string stands for a line that is not typed.
  std::array<std::string, 3> addressLines;
  std::string email;
};

void PrintTo(const StationData& d, std::ostream* os) { *os << d.name; }

class StationDataRoundTrip : public SetupDialogTest,
                             public ::testing::WithParamInterface<StationData> {};

// Whatever the dialog lets through comes back from the log head that it writes: the next start's
// head check finds every value and counts the four identity fields, so "previous setup" needs
// none of them typed again.
TEST_P(StationDataRoundTrip, TheHeadCheckReadsBackWhatTheDialogTook) {
  const StationData& d = GetParam();
  sim.Type("\r\x1b" + d.ownCall + "\r\r");  // dupes, own call, not found. OK?
  sim.Type(d.operatorName + "\r" + d.team + "\r");
  for (const std::string& line : d.addressLines) {
    // An empty line is not typed here, because Enter on it would already leave the address.
    if (!line.empty()) sim.Type(line + "\r");
  }
  // Enter on a filled third line leaves the address by itself. With fewer lines the cursor rests
  // on an empty one and needs one more Enter; sent after three full lines, that Enter would go to
  // the e-mail field and shift all later keys.
  if (d.addressLines[2].empty()) sim.Type("\r");
  sim.Type(d.email + "\r\r\r\rY");  // e-mail, sent number, run mode, port, OK?
  SetUpRun(program);
  ASSERT_TRUE(sim.ScriptEmpty());
  const ProgramState& typed = program.state;
  ASSERT_EQ(typed.setup.ownCall.str(), d.ownCall);

  // Starts with nothing but the call, so each value compared below must have come out of the log
  // head.
  Program next(sim);
  next.state.setup.ownCall = typed.setup.ownCall;
  CheckLogHead(next);
  const ProgramState& read = next.state;
  EXPECT_EQ(read.setup.ownCall, typed.setup.ownCall);
  EXPECT_EQ(read.station.operatorName.str(), d.operatorName);
  EXPECT_EQ(read.station.team.str(), d.team);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(read.station.addressLines[i].str(), d.addressLines[i]);
  EXPECT_EQ(read.station.email.str(), d.email);
  EXPECT_EQ(read.log.headFieldsFound, kHeadIdentityFields);
}

// The values sit at the limits of the fields. In the longest ones the final character differs from
// the rest, so a comparison shows that the end of the value survived as well as its length.
INSTANTIATE_TEST_SUITE_P(
    Values, StationDataRoundTrip,
    ::testing::Values(
        StationData{"Shortest", "Q1X", "Al", "AB", {"Oslo", "N", ""}, ""},
        StationData{"ShortEMail", "Q1ABC", "Bo", "Q1", {"1", "", ""}, "a@b"},
        // Typed from the start, name, team and e-mail take 59 characters, an address line 60.
        StationData{
            "Longest",
            "Q1ABC/QRPX",
            std::string(58, 'n') + "N",
            std::string(58, 't') + "T",
            {std::string(59, 'a') + "1", std::string(59, 'b') + "2", std::string(59, 'c') + "3"},
            std::string(58, 'e') + "E"}),
    [](const ::testing::TestParamInfo<StationData>& d) { return std::string(d.param.name); });

TEST_F(SetupDialogTest, NoAtTheQuestionStartsAgainWithTheValuesKept) {
  sim.Type(
      "\x1b"
      "9\r\r\r");
  sim.Type("Anna\rClub\rStreet 1\r\r\r\r");
  sim.Press(keys::kDown);  // WRITELOG: no port field
  sim.Type("\r");
  EXPECT_THROW(SetUpRun(program), SimScriptEnded);
  EXPECT_EQ(sim.Row(14, 26, 34), "OK? (Y/N)");
  EXPECT_EQ(sim.Row(12, 19, 30), std::string(12, ' ')) << "no CW port field";

  Program again(sim);
  sim.Type(
      "\x1b"
      "9\r\r\r");
  sim.Type("Anna\rClub\rStreet 1\r\r\r\r");
  sim.Press(keys::kDown);
  sim.Type("\rN");
  EXPECT_THROW(SetUpRun(again), SimScriptEnded);
  EXPECT_EQ(sim.Row(8, 17, 40), "Dupes period :  9    min");
  EXPECT_EQ(again.state.setup.runMode, RunMode::kWriteLog);
}

TEST_F(SetupDialogTest, TheHintStandsBesideTheFieldsWhenTheStationFileIsComplete) {
  sim.files().RewriteFile("Q1ABC.INI", kStationFile);
  // No key is queued, so the dialog stops in its first field with the hint on the screen.
  EXPECT_THROW(SetUpRun(program), SimScriptEnded);
  EXPECT_EQ(sim.Row(8, 48, 76), std::string(kPreviousSetupHint));
  EXPECT_EQ(sim.Row(8, 17, 36), "Dupes period :  30  ");
}

TEST_F(SetupDialogTest, WriteLogAndTrainingReachTheMainLoop) {
  // The lines differ in one digit, which selects the run mode.
  for (const char* runModeLine : {"7121030", "7131030"}) {
    SimProgram run;
    run.sim.SetStationArgument("Q1ABC");
    run.sim.files().RewriteFile("Q1ABC.INI", {"Q1ABC", runModeLine, "005017", "T191440", "120"});
    run.sim.Press(keys::kCtrlEnter);  // previous setup
    run.sim.Press(keys::kEnter);      // Q1ABC.log is not found. OK?
    run.sim.Press(keys::kCtrlEnter);  // own call
    run.sim.Press(keys::kEnter);      // not found. OK?
    run.sim.Type("Anna\rClub\rStreet 1\r\r");
    run.sim.Press(keys::kCtrlEnter);  // e-mail: previous setup
    try {
      // The main loop has no end of its own here: it waits for a key, and the exhausted script
      // ends it with the exception swallowed below.
      RunProgram(run.program);
    } catch (const SimScriptEnded&) {
    }
    EXPECT_TRUE(run.sim.ScriptEmpty());
    // The title begins at column 8 on the main screen but at column 17 on the banner, so this
    // position shows that the setup is over.
    EXPECT_EQ(run.Row(1, 8, 26), "RF VHF CHAMPIONSHIP") << runModeLine;
  }
}

}  // namespace
}  // namespace cwlog
