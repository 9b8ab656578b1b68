// The log editor: its keys on the edit line, moving over the QSOs, a changed row taken apart, and
// what leaving it after a change does to the log, the points and the serial.
#include "log/log_editor.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "log/correction_fixture.h"
#include "log/qso_records.h"
#include "log/worked_calls.h"

namespace cwlog {
namespace {

using keys::PcKey;

std::vector<PcKey> operator+(std::vector<PcKey> a, const std::vector<PcKey>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
std::vector<PcKey> Typed(std::string_view text) {
  std::vector<PcKey> typed;
  for (char c : text) typed.push_back(keys::Char(c));
  return typed;
}
std::vector<PcKey> Times(int n, PcKey key) { return std::vector<PcKey>(n, key); }
// The cursor to `column` of the edit line.
std::vector<PcKey> At(int column) {
  return std::vector<PcKey>{keys::kHome} + Times(column - 1, keys::kRight);
}

class LogEditorTest : public CorrectionTest {
 protected:
  // The edit line of screen row `row` and the cursor's column in it.
  std::string EditLine(int row = 20) { return sim.Row(row, 4, 44); }
  int CursorColumn() { return sim.console().cursorColumn() - 3; }
  // `count` QSOs K101A, K102A, ... one a minute from 10:00.
  void LogMany(int count) {
    for (int i = 1; i <= count; ++i) Log(CallOf(i), "5", 10 + i / 60, i % 60);
  }
  static std::string CallOf(int n) { return "K" + std::to_string(100 + n) + "A"; }
};

// ---- The edit line ----

// The QSO edited: Q2AAA at 12:00:00, sent 000042, received 5.
constexpr const char* kShown = "144 CW 12:00:00 Q2AAA      000042  000005";

struct KeyCase {
  const char* name;
  std::vector<PcKey> keys;
  std::string line;  // the edit line afterwards, as shown (41 columns)
  int column;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class EditorKeysTest : public LogEditorTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EditorKeysTest, EditsTheLine) {
  Log("Q2AAA", "5", 12, 0);
  const KeyCase& c = GetParam();
  ASSERT_FALSE(Edit(c.keys));
  EXPECT_EQ(EditLine(), FitField(c.line, 41));
  EXPECT_EQ(CursorColumn(), c.column);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EditorKeysTest,
    ::testing::Values(
        KeyCase{"StartsBehindTheLine", {}, kShown, 42},
        KeyCase{"ALetterInTheCallAreaIsInsertedUpperCased", At(17) + Typed("x"),
                "144 CW 12:00:00 XQ2AAA      000042  00000", 18},
        KeyCase{"ALetterAtColumn28IsTaken", At(28) + Typed("Y"),
                "144 CW 12:00:00 Q2AAA      Y000042  00000", 29},
        KeyCase{"ALetterAtColumn29IsRefused", At(29) + Typed("Y"), kShown, 29},
        KeyCase{"APointAtColumn2IsTaken", At(2) + Typed("."),
                "1.44 CW 12:00:00 Q2AAA      000042  00000", 3},
        KeyCase{"APointAnywhereElseIsRefused", At(3) + Typed(".") + At(16) + Typed("."), kShown,
                16},
        KeyCase{"AColonAtColumn10IsTaken", At(10) + Typed(":"),
                "144 CW 12::00:00 Q2AAA      000042  00000", 11},
        KeyCase{"AColonAtColumn13IsTaken", At(13) + Typed(":"),
                "144 CW 12:00::00 Q2AAA      000042  00000", 14},
        KeyCase{"AColonElsewhereIsRefused", At(11) + Typed(":") + At(9) + Typed(":"), kShown, 9},
        KeyCase{"FiguresStopBeforeColumn42", Typed("7/? "), kShown, 42},
        KeyCase{"AFigureAtColumn41IsTaken", At(41) + Typed("7"),
                "144 CW 12:00:00 Q2AAA      000042  000007", 42},
        KeyCase{"BackspaceDeletesBeforeTheCursor", At(17) + std::vector<PcKey>{keys::kBackspace},
                "144 CW 12:00:00Q2AAA      000042  000005", 16},
        KeyCase{"BackspaceAtColumn1DoesNothing", {keys::kHome, keys::kBackspace}, kShown, 1},
        KeyCase{"DelDeletesAtTheCursor", At(17) + std::vector<PcKey>{keys::kDel},
                "144 CW 12:00:00 2AAA      000042  000005", 17},
        KeyCase{"CtrlYEmptiesTheLine", {keys::kCtrlY}, "", 42},
        KeyCase{"AltYEmptiesTheLine", {keys::kAltY}, "", 42},
        KeyCase{"EndGoesBehindTheLastCharacter", {keys::kHome, keys::kEnd}, kShown, 42},
        KeyCase{"EndOnAnEmptiedLineGoesToColumn1", {keys::kCtrlY, keys::kEnd}, "", 1},
        KeyCase{"RightStopsAtColumn43", Times(3, keys::kRight), kShown, 43},
        KeyCase{"LeftStopsAtColumn1", {keys::kHome, keys::kLeft}, kShown, 1},
        // Typed behind the end of a shortened line, a figure stands where the cursor is.
        KeyCase{"TypingBehindTheEndFillsBlanksUpToTheCursor",
                At(36) + Times(6, keys::kDel) + Times(2, keys::kRight) + Typed("9"),
                "144 CW 12:00:00 Q2AAA      000042    9", 39}),
    [](const auto& param) { return std::string(param.param.name); });

// ---- Taking a changed row apart ----

// The row of the QSO before the edit.
constexpr const char* kRow = "144 CW 12:34:56 Q2XYZ      000017  059012   1";

struct ApartCase {
  const char* name;
  const char* text;
  // "" when the row is stored, "deleted", or the reason it is refused.
  const char* outcome;
  // When stored: the record fields.
  const char* band = "";
  const char* mode = "";
  const char* time = "";  // hour, minute and second joined
  const char* call = "";
  const char* sent = "";
  const char* received = "";
  const char* row = kRow;
};
void PrintTo(const ApartCase& c, std::ostream* os) { *os << c.name; }

class TakeApartTest : public ::testing::TestWithParam<ApartCase> {};

TEST_P(TakeApartTest, StoresDeletesOrRefusesTheRow) {
  const ApartCase& c = GetParam();
  EditedQso q = TakeApart(c.text, c.row);
  std::string outcome = q.deletes ? "deleted" : q.refusal;
  ASSERT_EQ(outcome, c.outcome);
  if (!outcome.empty()) return;
  EXPECT_EQ(q.band, c.band);
  EXPECT_EQ(q.mode, c.mode);
  EXPECT_EQ(q.hour + q.minute + q.second, c.time);
  EXPECT_EQ(q.call, c.call);
  EXPECT_EQ(q.sent.str(), c.sent);
  EXPECT_EQ(q.received.str(), c.received);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TakeApartTest,
    ::testing::Values(
        ApartCase{"AsShown", "144 CW 12:34:56 Q2XYZ      000017  059012", "", "144", "CW", "123456",
                  "Q2XYZ     ", "000017", "059012"},
        ApartCase{"ShortExchangesAreCompleted", "144 CW 12:34:56 Q2XYZ 17 5912", "", "144", "CW",
                  "123456", "Q2XYZ     ", "001007", "059012"},
        ApartCase{"FieldsAreTokensWhereverTheyStand", " 7 SB  23:59:00   Q2ABC 1 22", "", "7  ",
                  "SB", "235900", "Q2ABC     ", "000001", "002002"},
        // Each field removed in turn: only the call's going deletes the QSO; an exchange removed
        // is emptied, the other staying where it was.
        ApartCase{"TheBandRemoved", "CW 12:34:56 Q2XYZ      000017  059012",
                  "the band is none of the eight"},
        ApartCase{"TheModeRemoved", "144 12:34:56 Q2XYZ      000017  059012",
                  "the mode is not CW, SB or FM"},
        ApartCase{"TheTimeRemoved", "144 CW Q2XYZ      000017  059012", "the time is not hh:mm:ss"},
        ApartCase{"TheCallRemoved", "144 CW 12:34:56            000017  059012", "deleted"},
        ApartCase{"TheSentExchangeRemoved", "144 CW 12:34:56 Q2XYZ        059012", "", "144", "CW",
                  "123456", "Q2XYZ     ", "000000", "059012"},
        ApartCase{"TheReceivedExchangeRemoved", "144 CW 12:34:56 Q2XYZ      000017", "", "144",
                  "CW", "123456", "Q2XYZ     ", "000017", "000000"},
        ApartCase{"TheCallAndAnExchangeRemoved", "144 CW 12:34:56  456017", "deleted"},
        ApartCase{"AnEmptiedCallDeletesWhateverFigureTheSentExchangeBeginsWith",
                  "144 CW 12:34:56            456017  059012", "deleted"},
        ApartCase{"AnEmptiedLineDeletes", "", "deleted"},
        // Fields that do not fit their columns.
        ApartCase{"ABandThatIsNoBand", "10 CW 12:34:56 Q2XYZ 000017 059012",
                  "the band is none of the eight"},
        ApartCase{"AModeThatIsNoMode", "144 XY 12:34:56 Q2XYZ 000017 059012",
                  "the mode is not CW, SB or FM"},
        ApartCase{"ATimeWithoutSeconds", "144 CW 1:2 Q2XYZ 000017 059012",
                  "the time is not hh:mm:ss"},
        ApartCase{"ATimeThatIsNoTimeOfDay", "144 CW 24:00:00 Q2XYZ 000017 059012",
                  "the time is not hh:mm:ss"},
        ApartCase{"ACallOfFigures", "144 CW 12:34:56 12345 000017 059012",
                  "a call needs letters and figures"},
        ApartCase{"ACallWithoutAFigure", "144 CW 12:34:56 /P 000017 059012",
                  "a call needs letters and figures"},
        ApartCase{"ACallOfElevenCharacters", "144 CW 12:34:56 Q2XYZABCDEF 000017 059012",
                  "the call is over 10 characters"},
        ApartCase{"ABlankInTheCall", "144 CW 12:34:56 Q2 XYZ 000017 059012", "one field too many"},
        ApartCase{"ALetterInAnExchange", "144 CW 12:34:56 Q2XYZ 0A0017 059012",
                  "an exchange is not 1-6 figures"},
        ApartCase{"OneExchangeChangedAndTheOtherRemoved", "144 CW 12:34:56 Q2XYZ 111111",
                  "type both exchanges"},
        ApartCase{"ACallBeginningWithAQueryStays", "144 CW 12:34:56 ?2XYZ 000017 059012", "", "144",
                  "CW", "123456", "?2XYZ     ", "000017", "059012"},
        // A field read back from a log as it was, though none the editor would take, stays.
        ApartCase{"AFieldAsItWasStays", "50 CW 12:34:56 12345 000017 059013", "", "50 ", "CW",
                  "123456", "12345     ", "000017", "059013",
                  "50  CW 12:34:56 12345      000017  059012   1"}),
    [](const auto& param) { return std::string(param.param.name); });

// ---- Moving over the QSOs ----

struct MoveCase {
  const char* name;
  int qsos;
  std::vector<PcKey> keys;
  int edited;  // the QSO on the edit line afterwards
  int row;     // its screen row
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class EditorMovesTest : public LogEditorTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(EditorMovesTest, EditsTheQsoTheCursorIsOn) {
  const MoveCase& c = GetParam();
  LogMany(c.qsos);
  ASSERT_FALSE(Edit(c.keys));
  EXPECT_EQ(sim.console().cursorRow(), c.row);
  EXPECT_EQ(EditLine(c.row).substr(16, 5), CallOf(c.edited));
}

const std::vector<PcKey> kCtrlHome = {keys::kCtrlHome};

INSTANTIATE_TEST_SUITE_P(
    Moves, EditorMovesTest,
    ::testing::Values(
        MoveCase{"StartsOnTheLastQso", 40, {}, 40, 20},
        MoveCase{"UpMovesTheCursor", 40, Times(3, keys::kUp), 37, 17},
        MoveCase{"UpFromTheTopRowScrolls", 40, Times(17, keys::kUp), 23, 4},
        MoveCase{"UpStopsAtTheFirstQso", 3, Times(4, keys::kUp), 1, 18},
        MoveCase{"PgUpGoesBack17", 40, {keys::kPgUp}, 23, 20},
        MoveCase{"PgUpStopsAtTheFirstQso", 40, {keys::kPgUp, keys::kPgUp}, 17, 20},
        MoveCase{"PgDnOnTheLastPageStays", 40, {keys::kPgDn}, 40, 20},
        MoveCase{"CtrlHomeGoesToTheFirstQso", 40, {keys::kCtrlHome}, 1, 4},
        MoveCase{"CtrlPgUpToo", 40, {keys::kCtrlPgUp}, 1, 4},
        MoveCase{"PgDnGoesOn16", 40, kCtrlHome + std::vector<PcKey>{keys::kPgDn}, 17, 4},
        MoveCase{"PgDnNearTheEndShowsTheLastPage", 40,
                 kCtrlHome + std::vector<PcKey>{keys::kPgDn, keys::kPgDn}, 24, 4},
        MoveCase{"CtrlEndGoesToTheLastQso", 40, kCtrlHome + std::vector<PcKey>{keys::kCtrlEnd}, 40,
                 20},
        MoveCase{"CtrlPgDnToo", 40, kCtrlHome + std::vector<PcKey>{keys::kCtrlPgDn}, 40, 20},
        MoveCase{"DownFromTheBottomRowScrolls", 40, kCtrlHome + Times(17, keys::kDown), 18, 20},
        MoveCase{"CtrlEndWithFewQsosGoesToTheLast", 3,
                 std::vector<PcKey>{keys::kUp, keys::kUp, keys::kCtrlEnd}, 3, 20},
        // With 16 QSOs the list holds them all, the first on its second row.
        MoveCase{"CtrlHomeWith16QsosGoesToTheFirst", 16, {keys::kCtrlHome}, 1, 5},
        MoveCase{"CtrlHomeWith15QsosStays", 15, {keys::kCtrlHome}, 15, 20}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(LogEditorTest, WithThreeQsosTheyStandOnTheLastRows) {
  LogMany(3);
  ASSERT_FALSE(Edit({}));
  for (int row = 4; row <= 17; ++row) EXPECT_EQ(sim.Row(row, 4, 51), std::string(48, ' ')) << row;
  EXPECT_EQ(sim.Row(18, 4, 51), FitField(QsoRowText(s.log.qsos.record(1)), 48));
  EXPECT_EQ(sim.Row(19, 4, 51), FitField(QsoRowText(s.log.qsos.record(2)), 48));
  EXPECT_EQ(EditLine(20), FitField(QsoRowText(s.log.qsos.record(3)), 41));
  EXPECT_EQ(sim.console().cursorRow(), 20);
  EXPECT_EQ(CursorColumn(), 42);
}

struct LeaveCase {
  const char* name;
  PcKey key;
};
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class EditorLeaveTest : public LogEditorTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(EditorLeaveTest, LeavesTheEditor) {
  LogMany(2);
  EXPECT_TRUE(Edit({GetParam().key}));
}

INSTANTIATE_TEST_SUITE_P(Keys, EditorLeaveTest,
                         ::testing::Values(LeaveCase{"Enter", keys::kEnter},
                                           LeaveCase{"Esc", keys::kEsc},
                                           LeaveCase{"AltE", keys::kAltE},
                                           LeaveCase{"AltX", keys::kAltX},
                                           LeaveCase{"DownOnTheLastQso", keys::kDown}),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- Leaving after a change ----

TEST_F(LogEditorTest, LeavingWithoutAChangeLeavesTheFileAlone) {
  LogMany(3);
  const std::string before = LogBytes();
  ASSERT_TRUE(Edit({keys::kUp, keys::kHome, keys::kDown, keys::kEsc}));
  EXPECT_EQ(LogBytes(), before);
  EXPECT_FALSE(sim.files().Exists("OK1XYZ.bak"));
  EXPECT_EQ(s.setup.serialNumber, 45);
}

// The call, the band and the time of a QSO corrected: the log has them, the backup holds the log
// as it was, and the record takes the band by the name the log gives it.
TEST_F(LogEditorTest, ACorrectedCallBandAndTimeLandInTheLog) {
  s.setup.band = 8;
  s.setup.mode = 3;
  Log("Q2AAA", "5912", 12, 0);
  s.setup.band = 7;
  s.setup.mode = 1;
  Log("Q2BSD", "123", 12, 3);
  const std::string before = LogBytes();
  std::vector<PcKey> keys = At(17) + Times(5, keys::kDel) + Typed("q2bcd") + At(11) +
                            Times(2, keys::kDel) + Typed("07") + std::vector<PcKey>{keys::kHome} +
                            Times(3, keys::kDel) + Typed("1.8") + std::vector<PcKey>{keys::kEnter};
  ASSERT_TRUE(Edit(keys));

  EXPECT_EQ(LogBytes(),
            Head() + CrLf({
                         "AUG.02.2002  432  FM  12:00:00  Q2AAA      000 042   059 012   1",
                         "AUG.02.2002  1.8  CW  12:07:00  Q2BCD      012 043   001 023   1",
                     }));
  EXPECT_EQ(FileBytes("OK1XYZ.bak"), before);
  EXPECT_EQ(s.log.qsos.qsoTime(2), 12 * 60 + 7);
  EXPECT_EQ(Record(2), "AUG.021.8CW120700Q2BCD     0120430010231.2002");
  EXPECT_EQ(s.log.qsos.counters().qsoCountByBandMode[7][1], 0);
  EXPECT_EQ(s.log.qsos.counters().qsoCountByBandMode[1][1], 1);
  EXPECT_EQ(s.log.qsos.counters().qsoCountByMode[3], 1);
  EXPECT_EQ(s.log.qsos.counters().totalPoints, 2);
  EXPECT_EQ(s.setup.sentExchange.str(), "023044");
}

// The row the cursor leaves is drawn as it was stored: the exchange typed as 17 shows as 001007.
TEST_F(LogEditorTest, ARowLeftIsShownAsStored) {
  Log("Q2AAA", "5", 12, 0);
  Log("Q2BBB", "6", 12, 1);
  ASSERT_FALSE(Edit(At(36) + Times(6, keys::kDel) + Typed("17") + std::vector<PcKey>{keys::kUp}));
  EXPECT_EQ(sim.Row(20, 4, 48), "144 CW 12:01:00 Q2BBB      005043  001007   1");
}

// Q2BBB at 12:04 was a dupe of Q2BBB at 12:02; the call of that QSO corrected to Q2AAA makes it a
// dupe of Q2AAA at 12:00, and the QSO at 12:04 counts now.
TEST_F(LogEditorTest, DupesAndPointsAreJudgedAgain) {
  Log("Q2AAA", "1", 12, 0);
  Log("Q2BBB", "2", 12, 2);
  Log("Q2BBB", "3", 12, 4);
  ASSERT_EQ(s.log.qsos.counters().totalPoints, 2);
  std::vector<PcKey> keys = std::vector<PcKey>{keys::kUp} + At(17) + Times(5, keys::kDel) +
                            Typed("Q2AAA") + std::vector<PcKey>{keys::kEnter};
  ASSERT_TRUE(Edit(keys));
  std::vector<std::string> lines = QsoLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].back(), '1');
  EXPECT_EQ(lines[1].substr(32, 10) + lines[1].back(), "Q2AAA     -");
  EXPECT_EQ(lines[2].substr(32, 10) + lines[2].back(), "Q2BBB     1");
  EXPECT_EQ(Record(2).substr(39, 1), "-");
  EXPECT_EQ(Record(3).substr(39, 1), "1");
  EXPECT_EQ(s.log.qsos.counters().totalPoints, 2);
  EXPECT_EQ(s.log.qsos.counters().pointsByBand[7], 2);
  EXPECT_EQ(s.log.qsos.counters().qsoCountByBandMode[7][1], 3);
  EXPECT_EQ(s.workedCalls.IndexTime(s.workedCalls.FindIndexEntry(PadCall("Q2AAA"))), 722);
}

// The QSO deleted in the middle of the log: the serial stays, and a later dupe of its call counts.
TEST_F(LogEditorTest, AQsoDeletedInTheMiddleLeavesTheSerial) {
  Log("Q2AAA", "1", 12, 0);
  Log("Q2BBB", "2", 12, 1);
  Log("Q2BBB", "3", 12, 3);
  ASSERT_TRUE(Edit({keys::kUp, keys::kCtrlY, keys::kDown, keys::kEnter}));
  std::vector<std::string> lines = QsoLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "AUG.02.2002  144  CW  12:00:00  Q2AAA      000 042   000 001   1");
  EXPECT_EQ(lines[1], "AUG.02.2002  144  CW  12:03:00  Q2BBB      002 044   000 003   1");
  EXPECT_EQ(s.log.qsos.qsoCount(), 2);
  EXPECT_EQ(s.setup.serialNumber, 45);
  EXPECT_EQ(s.setup.sentExchange.str(), "003045");
}

// The last QSO's call emptied: the QSO goes, the serial goes back by one and the exchange to send
// begins with the group received in the QSO now last, even when the sent exchange that moves into
// the emptied call's place begins with another figure than 0.
TEST_F(LogEditorTest, TheLastQsoDeletedTakesTheSerialBack) {
  Log("Q2AAA", "123456", 12, 0);
  Log("Q2BBB", "7", 12, 1);
  ASSERT_EQ(s.setup.sentExchange.str(), "007044");
  ASSERT_TRUE(Edit(At(17) + Times(5, keys::kDel) + std::vector<PcKey>{keys::kDown}));
  EXPECT_EQ(QsoLines(), std::vector<std::string>{
                            "AUG.02.2002  144  CW  12:00:00  Q2AAA      000 042   123 456   1"});
  EXPECT_EQ(s.log.qsos.qsoCount(), 1);
  EXPECT_EQ(s.setup.serialNumber, 43);
  EXPECT_EQ(s.setup.sentExchange.str(), "456043");
  EXPECT_EQ(sim.Row(21, 31, 36), "456043");
  EXPECT_EQ(s.log.lastLoggedCall.str(), "Q2AAA");
}

// A row whose band went is refused whatever key leaves it: the QSO stays as it was, the cursor on
// it, the reason above the list until the next key; Esc then leaves without a change.
TEST_F(LogEditorTest, ARowThatDoesNotFitIsKeptAndTheCursorStaysOnIt) {
  Log("Q2AAA", "1", 12, 0);
  Log("Q2BBB", "2", 12, 1);
  const std::string before = LogBytes();
  const std::string row = QsoRowText(s.log.qsos.record(2));
  for (PcKey leaving : {keys::kUp, keys::kEnter, keys::kDown}) {
    ASSERT_FALSE(
        Edit(std::vector<PcKey>{keys::kHome} + Times(4, keys::kDel) + std::vector<PcKey>{leaving}));
    EXPECT_EQ(sim.Row(3, 4, 51), FitField("Kept as it was: the band is none of the eight", 48));
    EXPECT_EQ(sim.console().cursorRow(), 20);
    EXPECT_EQ(EditLine(20), row.substr(0, 41));
    EXPECT_EQ(QsoRowText(s.log.qsos.record(2)), row);
  }
  ASSERT_TRUE(Edit(std::vector<PcKey>{keys::kHome} + Times(4, keys::kDel) +
                   std::vector<PcKey>{keys::kUp, keys::kEsc}));
  EXPECT_EQ(sim.Row(3, 4, 51), std::string(48, ' '));
  EXPECT_EQ(LogBytes(), before);
  EXPECT_EQ(s.log.qsos.qsoCount(), 2);
}

// The last two QSOs deleted in one visit take the serial back by two.
TEST_F(LogEditorTest, TheLastTwoQsosDeletedTakeTheSerialBackByTwo) {
  LogMany(3);
  ASSERT_EQ(s.setup.serialNumber, 45);
  ASSERT_TRUE(Edit({keys::kCtrlY, keys::kUp, keys::kCtrlY, keys::kEnter}));
  EXPECT_EQ(s.log.qsos.qsoCount(), 1);
  EXPECT_EQ(s.setup.serialNumber, 43);
}

// PgUp is a move up: a row deleted as PgUp leaves it keeps the cursor on the QSO PgUp went to.
TEST_F(LogEditorTest, ARowDeletedByPgUpKeepsTheCursorWherePgUpWent) {
  LogMany(40);
  ASSERT_FALSE(Edit({keys::kCtrlY, keys::kPgUp}));
  EXPECT_EQ(s.log.qsos.qsoCount(), 39);
  EXPECT_EQ(sim.console().cursorRow(), 20);
  EXPECT_EQ(EditLine(20).substr(16, 5), CallOf(23));
}

// A QSO on the list's first row deleted while PgUp takes the list to its start: the cursor stays
// on a QSO, the first one, not on the empty row before it.
TEST_F(LogEditorTest, AfterADeletionTheCursorStaysOnAQso) {
  LogMany(40);
  ASSERT_FALSE(Edit({keys::kCtrlHome, keys::kPgDn, keys::kCtrlY, keys::kPgUp}));
  EXPECT_EQ(s.log.qsos.qsoCount(), 39);
  EXPECT_EQ(Record(17).substr(17, 5), CallOf(18));
  EXPECT_EQ(sim.console().cursorRow(), 5);
  EXPECT_EQ(EditLine(5).substr(16, 5), CallOf(1));
}

}  // namespace
}  // namespace cwlog
