/*
 * Calls the entry line's key handlers directly, without DispatchKey, and checks the fields, the
 * cursor and the drawn screen. Field 1 is the call and 2 the exchange; cursorColumn counts from 1,
 * and one past the last character is the place to append. ShowPartialMatches works out the dupe
 * mark and the completion from the index of calls, and Ins acts on those results, so tests run it
 * after setting an entry. Queue keys only leave a number in pendingCommand here, as nothing
 * carries it out.
 */
#include "main_screen/entry_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "core/entry_fields.h"
#include "main_screen/main_screen_fixture.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

using EntryLineTest = MainScreenTest;

// One key and the entry before and after it. The cursor goes up to 11 in the call, which holds ten
// characters, and up to 7 in the exchange, which holds six.
struct HandlerCase {
  const char* name;
  const char* call;
  const char* exchange;
  int field;
  int cursor;
  uint8_t key;
  const char* wantCall;
  const char* wantExchange;
  int wantField;
  int wantCursor;
  bool wantCallChanged;
};

TEST_F(EntryLineTest, KeyHandlersEditTheFields) {
  // A full field refuses a character only at its end. Inside, the rest moves right and the last
  // one drops off: X at column 3 turns ABCDEFGHIJ into ABXCDEFGHI with the cursor on 4. Keys 8 and
  // 9 are backspace and Tab.
  const HandlerCase cases[] = {
      {"letter into empty call", "", "", 1, 1, 'D', "D", "", 1, 2, true},
      {"slash into call", "DL1", "", 1, 4, '/', "DL1/", "", 1, 5, true},
      {"middle of a full call keeps ten", "ABCDEFGHIJ", "", 1, 3, 'X', "ABXCDEFGHI", "", 1, 4,
       true},
      {"eleventh character refused", "ABCDEFGHIJ", "", 1, 11, 'K', "ABCDEFGHIJ", "", 1, 11, false},
      {"letter in exchange refused", "DL1ABC", "12", 2, 3, 'A', "DL1ABC", "12", 2, 3, false},
      {"digit into exchange", "DL1ABC", "12", 2, 3, '3', "DL1ABC", "123", 2, 4, false},
      {"question mark into exchange", "DL1ABC", "12", 2, 1, '?', "DL1ABC", "?12", 2, 2, false},
      {"question mark into call", "DL", "", 1, 3, '?', "DL?", "", 1, 4, true},
      {"seventh exchange digit refused", "DL1ABC", "123456", 2, 7, '7', "DL1ABC", "123456", 2, 7,
       false},
      {"middle of a full exchange keeps six", "K1", "123456", 2, 1, '9', "K1", "912345", 2, 2,
       false},
      {"backspace in call", "DL1", "", 1, 4, 8, "DL", "", 1, 3, true},
      {"backspace at call start does nothing", "DL1", "", 1, 1, 8, "DL1", "", 1, 1, false},
      {"backspace in exchange", "DL1", "123", 2, 3, 8, "DL1", "13", 2, 2, false},
      {"backspace at exchange start goes to call end", "DL1", "123", 2, 1, 8, "DL1", "123", 1, 4,
       false},
      {"space from call", "DL1", "12", 1, 2, ' ', "DL1", "12", 2, 3, false},
      {"space from exchange", "DL1", "12", 2, 1, ' ', "DL1", "12", 1, 4, false},
      {"tab from exchange", "DL1", "12", 2, 1, 9, "DL1", "12", 1, 4, false},
      {"ignored punctuation", "DL1", "", 1, 4, ':', "DL1", "", 1, 4, false},
      {"ignored high code", "DL1", "", 1, 4, 200, "DL1", "", 1, 4, false},
  };
  for (const HandlerCase& c : cases) {
    SCOPED_TRACE(c.name);
    s.entry.callEntry = c.call;
    s.entry.exchangeEntry = c.exchange;
    s.entry.activeField = static_cast<uint8_t>(c.field);
    s.entry.cursorColumn = static_cast<uint8_t>(c.cursor);
    // Cleared for each case, so true can only come from the handler. Moves, refused keys and edits
    // of the exchange must leave it false.
    s.entry.callChanged = false;
    RunKeyHandler(program, c.key);
    EXPECT_EQ(s.entry.callEntry.str(), c.wantCall);
    EXPECT_EQ(s.entry.exchangeEntry.str(), c.wantExchange);
    EXPECT_EQ(s.entry.activeField, c.wantField);
    EXPECT_EQ(s.entry.cursorColumn, c.wantCursor);
    EXPECT_EQ(s.entry.callChanged, c.wantCallChanged);
  }
}

TEST_F(EntryLineTest, QueueKeysLeaveTheirCommandAndALaterOneReplacesIt) {
  const std::pair<uint8_t, int> cases[] = {{'+', 11}, {'=', 11}, {'-', 12}, {'_', 12}, {'\\', 13},
                                           {'|', 13}, {'"', 14}, {',', 14}, {13, 20}};
  for (auto [key, command] : cases) {
    // No key here queues 99, so finding the key's own number shows that the single slot was
    // overwritten and the older command lost.
    s.loop.pendingCommand = 99;
    RunKeyHandler(program, key);
    EXPECT_EQ(s.loop.pendingCommand, command) << "key " << int{key};
  }
  // Cleared first because it starts set; Esc must be what sets it.
  s.loop.sendingAborted = false;
  RunKeyHandler(program, 27);
  EXPECT_TRUE(s.loop.sendingAborted);
}

TEST_F(EntryLineTest, CtrlSTogglesTheSidetoneOnlyInCw) {
  RunKeyHandler(program, 19);
  EXPECT_FALSE(s.keyer.sidetoneOn);
  // The first press switched the tone off. If this one worked outside CW as well, the tone would
  // be on again.
  s.setup.mode = 2;
  RunKeyHandler(program, 19);
  EXPECT_FALSE(s.keyer.sidetoneOn);
}

TEST_F(EntryLineTest, TypedCharactersAppearInTheFieldsWithTheCursorAfterThem) {
  for (char c : std::string("DL1ABC")) RunKeyHandler(program, static_cast<uint8_t>(c));
  EXPECT_EQ(sim.Row(21, 20, 30), "DL1ABC     ");
  EXPECT_EQ(sim.Foreground(20, 21), kBlack);
  EXPECT_EQ(sim.Background(20, 21), kLightGrey);
  // The call field begins at screen column 20, so after six characters the cursor stands on 26.
  // The exchange begins at 39, which gives 42 after three digits.
  EXPECT_EQ(sim.console().cursorColumn(), 26);
  RunKeyHandler(program, ' ');
  for (char c : std::string("001")) RunKeyHandler(program, static_cast<uint8_t>(c));
  EXPECT_EQ(sim.Row(21, 39, 45), "001    ");
  EXPECT_EQ(sim.console().cursorColumn(), 42);
  EXPECT_EQ(sim.console().cursorRow(), 21);
}

TEST_F(EntryLineTest, TabFillsInTheSingleMatchAndShowsIt) {
  SetEntry("L1A", "");
  // The typed L1A sits inside the match, not at its start, so Tab has to replace the whole text
  // rather than append the rest.
  s.entry.completionCall = "DL1ABC";
  RunKeyHandler(program, 9);
  EXPECT_EQ(s.entry.callEntry.str(), "DL1ABC");
  EXPECT_EQ(s.entry.activeField, 2);
  EXPECT_EQ(sim.Row(21, 20, 30), "DL1ABC     ");
}

TEST_F(EntryLineTest, EscClearsTheCallWithItsMatchesWarningDupeAndCompletion) {
  SetEntry("DL1ABC", "123");
  DrawCallField(program);
  // The simulated clock starts at 12:00, minute 720, so this call was worked two minutes ago and
  // counts as a dupe.
  AddIndexCall("DL1ABC", 718);
  ShowPartialMatches(program);
  ASSERT_TRUE(s.entry.isDupe);
  ClearActiveField(program);
  EXPECT_EQ(s.entry.callEntry.str(), "");
  EXPECT_EQ(s.entry.cursorColumn, 1);
  EXPECT_EQ(s.entry.exchangeEntry.str(), "123");
  EXPECT_FALSE(s.entry.isDupe);
  EXPECT_TRUE(s.entry.completionCall.empty());
  // Blanks up to column 51 take in the call, the exchange area and the warning. The frame line in
  // column 52 must survive the wiping.
  EXPECT_EQ(sim.Row(21, 20, 51), std::string(32, ' '));
  EXPECT_EQ(sim.Row(21, 52, 52), std::string(1, glyph::kSingleVertical));
  EXPECT_EQ(sim.Row(18, 53, 80), std::string(28, ' '));
  EXPECT_EQ(sim.Background(46, 21), kLightGrey);

  // With the exchange active the same function clears only that field and leaves the call.
  SetEntry("K1", "123", 2);
  DrawExchangeField(program);
  ClearActiveField(program);
  EXPECT_EQ(s.entry.exchangeEntry.str(), "");
  EXPECT_EQ(s.entry.callEntry.str(), "K1");
  EXPECT_EQ(sim.Row(21, 39, 45), std::string(7, ' '));
}

TEST_F(EntryLineTest, CursorKeysStayWithinTheField) {
  SetEntry("DL1", "");
  // Starts inside DL1 to try both ends: Left holds at column 1, and Right holds at 4, one past the
  // last character, where End puts it.
  s.entry.cursorColumn = 2;
  HomeKey(program);
  EXPECT_EQ(s.entry.cursorColumn, 1);
  LeftKey(program);
  EXPECT_EQ(s.entry.cursorColumn, 1);
  EndKey(program);
  EXPECT_EQ(s.entry.cursorColumn, 4);
  RightKey(program);
  EXPECT_EQ(s.entry.cursorColumn, 4);
  LeftKey(program);
  EXPECT_EQ(s.entry.cursorColumn, 3);
  EXPECT_EQ(sim.console().cursorColumn(), 22);
}

TEST_F(EntryLineTest, DelInTheCallRedrawsTheMatchesAtOnce) {
  AddIndexCall("DL1ABC", kNeverWorked);
  SetEntry("DL1X", "");
  // The cursor is on the X, and Del removes the character under it. The remaining DL1 then matches
  // the listed call, with no further key needed.
  s.entry.cursorColumn = 4;
  DeleteKey(program);
  EXPECT_EQ(s.entry.callEntry.str(), "DL1");
  EXPECT_EQ(s.entry.completionCall.str(), "DL1ABC");
  EXPECT_EQ(sim.Row(2, 53, 62), "DL1ABC    ");
  SetEntry("DL1", "123", 2);
  s.entry.cursorColumn = 2;
  DeleteKey(program);
  EXPECT_EQ(s.entry.exchangeEntry.str(), "13");
}

TEST_F(EntryLineTest, InsCompletesSendsAndMovesOnOnlyWithThreeCharacters) {
  // Two characters are too few to move on: the exchange is still sent and counted, but the call
  // stays active.
  SetEntry("DL", "");
  CompleteAndSendExchange(program);
  EXPECT_EQ(s.entry.activeField, 1);
  EXPECT_EQ(s.qso.messagesSent, 1);
  EXPECT_EQ(s.loop.qsoPhase, 3);

  AddIndexCall("DL1ABC", kNeverWorked);
  SetEntry("1AB", "12");
  // Has to come before Ins, since it finds DL1ABC for the typed 1AB and leaves it as the
  // completion. The cursor then lands on column 3, behind the 12 already in the exchange.
  ShowPartialMatches(program);
  CompleteAndSendExchange(program);
  EXPECT_EQ(s.entry.callEntry.str(), "DL1ABC");
  EXPECT_EQ(sim.Row(21, 20, 30), "DL1ABC     ");
  EXPECT_EQ(s.entry.activeField, 2);
  EXPECT_EQ(s.entry.cursorColumn, 3);
  EXPECT_EQ(s.qso.messagesSent, 2);
}

TEST_F(EntryLineTest, InsOnADupeSendsTheWorkedBeforeTextWithoutCountingIt) {
  AddIndexCall("DL1ABC", 719);
  SetEntry("DL1ABC", "");
  ShowPartialMatches(program);
  CompleteAndSendExchange(program);
  EXPECT_EQ(s.loop.qsoPhase, 8);
  EXPECT_EQ(s.qso.messagesSent, 0);
  // Outside CW nothing is sent and nothing counted, but the move still happens.
  SetEntry("K1XYZ", "");
  s.setup.mode = 2;
  // Put back to 0 so that the 8 from the dupe cannot pass for a result of this second part.
  s.loop.qsoPhase = 0;
  // Judges K1XYZ afresh; it is not in the index, so the dupe result of DL1ABC no longer applies.
  ShowPartialMatches(program);
  CompleteAndSendExchange(program);
  EXPECT_EQ(s.loop.qsoPhase, 0);
  EXPECT_EQ(s.entry.activeField, 2);
}

TEST_F(EntryLineTest, CtrlEnterMovesOrLogsByEntryState) {
  struct Case {
    const char* call;
    const char* exchange;
    int field;
    bool cq;
    int wantField;
    int wantCursor;
    LoopRequest wantRequest;
  };
  // With one field empty the cursor goes there, whichever field was active. With both filled the
  // QSO is logged from either field, in CQ or not, and the cursor stays. An entry with both empty,
  // or a call without a digit, changes neither field nor request.
  const Case cases[] = {
      {"DL1ABC", "", 1, false, 2, 1, kKeepReading}, {"DL1ABC", "", 1, true, 2, 1, kKeepReading},
      {"", "123", 2, false, 1, 1, kKeepReading},    {"DL1ABC", "123", 1, false, 1, 7, kLogQso},
      {"DL1ABC", "123", 2, true, 2, 4, kLogQso},    {"DLABC", "123", 2, false, 2, 4, kKeepReading},
      {"", "", 1, true, 1, 1, kKeepReading},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + "/" + c.exchange);
    SetEntry(c.call, c.exchange, c.field);
    s.loop.cqMode = c.cq;
    // A kLogQso from the case before would otherwise carry over into cases that must not log.
    s.loop.loopRequest = kKeepReading;
    CtrlEnterKey(program);
    EXPECT_EQ(s.entry.activeField, c.wantField);
    EXPECT_EQ(s.entry.cursorColumn, c.wantCursor);
    EXPECT_EQ(s.loop.loopRequest, c.wantRequest);
  }
  // The call without a digit was refused with the warning.
  EXPECT_EQ(sim.Row(21, 46, 51), " CALL ");
}

}  // namespace
}  // namespace cwlog
