#include "keyer/message_sender.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyer/cw_settings.h"
#include "keyer/keyer_fixture.h"

namespace cwlog {
namespace {

constexpr int kU8 = 35, kU6 = 31, kU1 = 25, kU13 = 50, kU22 = 200;  // units of other indices

struct TextCase {
  const char* name;
  const char* text;
  int speedIndex;
  bool halfBaud;
  const char* callEntry;
  std::string (*ideal)();
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class SendTextTest : public KeyerTest, public ::testing::WithParamInterface<TextCase> {};

// Every register write of a message at its time, equal to the unit counts of the element timing
// rule, the word gaps, the pauses, the speed marks and half-baud sending.
TEST_P(SendTextTest, KeysTheTimelineOfTheUnitCounts) {
  const TextCase& c = GetParam();
  s.setup.cwSpeedIndex = static_cast<uint8_t>(c.speedIndex);
  s.loop.halfBaud = c.halfBaud;
  s.entry.callEntry = c.callEntry;
  s.setup.sentExchange = "001012";
  s.log.lastLoggedCall = "OK1XYZ";
  SendMessage(program, c.text);
  EXPECT_EQ(Writes(), c.ideal());
  EXPECT_FALSE(s.loop.sendingAborted);
  EXPECT_EQ(s.setup.cwSpeedIndex, c.speedIndex);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SendTextTest,
    ::testing::Values(
        TextCase{"E", "E", 14, false, "", [] { return IdealKeying().Ptt().Char("1").Off().str(); }},
        TextCase{"Zero", "0", 14, false, "",
                 [] { return IdealKeying().Ptt().Char("33333").Off().str(); }},
        TextCase{"EmptyPattern", ",", 14, false, "",
                 [] { return IdealKeying().Ptt().Char("").Off().str(); }},
        TextCase{"Space", " ", 14, false, "",
                 [] { return IdealKeying().Ptt().Wait(2 * kU14).Off().str(); }},
        TextCase{"WordGap", "E E", 14, false, "",
                 [] { return IdealKeying().Ptt().Char("1").Wait(2 * kU14).Char("1").Off().str(); }},
        TextCase{"Pause", "E%E", 14, false, "",
                 [] { return IdealKeying().Ptt().Char("1").Wait(3 * kU14).Char("1").Off().str(); }},
        TextCase{
            "PlusForTheWord", "+E E", 14, false, "",
            [] { return IdealKeying().Ptt().Char("1", kU8).Wait(2 * kU14).Char("1").Off().str(); }},
        TextCase{
            "PlusAfterASpaceFromTheNormalSpeed", "E +E", 14, false, "",
            [] { return IdealKeying().Ptt().Char("1").Wait(2 * kU14).Char("1", kU8).Off().str(); }},
        TextCase{"PlusStopsAtIndex1", "+E", 3, false, "",
                 [] { return IdealKeying().Ptt().Char("1", kU1).Off().str(); }},
        TextCase{"MinusStopsAtIndex22", "-E", 20, false, "",
                 [] { return IdealKeying().Ptt().Char("1", kU22).Off().str(); }},
        TextCase{"HalfBaud", "CQ TEST $", 14, true, "",
                 [] {
                   IdealKeying k;
                   k.Ptt().Char("3131").Char("3313").Wait(2 * kU14);
                   k.Char("3", kU8).Char("1", kU8).Char("111", kU8).Char("3", kU8);
                   k.Wait(2 * kU14);
                   for (const char* p : {"311", "1311", "13333", "13", "3111", "3131"}) k.Char(p);
                   return k.Off().str();
                 }},
        TextCase{"HalfBaudChangesNothingAtIndex6", "CQ TEST", 6, true, "",
                 [] {
                   IdealKeying k;
                   k.Ptt().Char("3131", kU6).Char("3313", kU6).Wait(2 * kU6);
                   k.Char("3", kU6).Char("1", kU6).Char("111", kU6).Char("3", kU6);
                   return k.Off().str();
                 }},
        TextCase{"CutDigitsAndThePauseInTheExchange", "TU #", 14, false, "DL1ABC",
                 [] {
                   IdealKeying k;
                   k.Ptt().Char("3").Char("113").Wait(2 * kU14);
                   k.Char("3").Char("3").Char("13333").Wait(3 * kU14);
                   k.Char("3").Char("13333").Char("11333");
                   return k.Off().str();
                 }},
        TextCase{"LastSentExchangeWithAnEmptyEntry", "#", 14, false, "",
                 [] {
                   IdealKeying k;
                   k.Ptt().Char("3").Char("3").Char("3").Wait(3 * kU14);
                   k.Char("3").Char("3").Char("13333");
                   return k.Off().str();
                 }},
        TextCase{"OtherCallFromTheCallField", "@", 14, false, "K1",
                 [] { return IdealKeying().Ptt().Char("313").Char("13333").Off().str(); }},
        TextCase{"LastLoggedCallWhenTheFieldIsEmpty", "@", 14, false, "",
                 [] {
                   IdealKeying k;
                   k.Ptt();
                   for (const char* p : {"333", "313", "13333", "3113", "3133", "3311"}) k.Char(p);
                   return k.Off().str();
                 }},
        TextCase{"LowerCaseLatinKeysNothing", "tu", 14, false, "",
                 [] { return IdealKeying().Ptt().Off().str(); }},
        TextCase{"LowerCaseCyrillicAsUpperCase", "\xA0\xE0", 14, false, "",
                 [] { return IdealKeying().Ptt().Char("13").Char("131").Off().str(); }}));

using SendMessageTest = KeyerTest;

TEST_F(SendMessageTest, NothingOutsideCwInWriteLogOrForAnEmptyText) {
  s.loop.pendingCommand = 5;
  s.setup.mode = 2;
  SendMessage(program, "E");
  s.setup.mode = 1;
  s.setup.runMode = RunMode::kWriteLog;
  SendMessage(program, "E");
  s.setup.runMode = RunMode::kOperating;
  SendMessage(program, "");
  EXPECT_EQ(Writes(), "");
  EXPECT_EQ(sim.nowMs(), 0);
  EXPECT_EQ(s.loop.pendingCommand, 5);
}

// The sidetone follows the key; with the sidetone off only the register is keyed. NONE times and
// sounds a message exactly as a port does, and writes nothing.
TEST_F(SendMessageTest, SidetoneFollowsTheKeyAndNoneKeysTheSidetoneAlone) {
  SendMessage(program, "A");
  EXPECT_EQ(Tones(), "on@40 off@94 on@148 off@310");
  sim.ClearEvents();
  s.keyer.sidetoneOn = false;
  SendMessage(program, "A");
  EXPECT_EQ(Tones(), "");
  EXPECT_NE(Writes(), "");

  s.keyer.sidetoneOn = true;
  s.setup.keyingPort = kPortNone;
  PrepareKeyingPort(program);
  sim.ClearEvents();
  int64_t start = sim.nowMs();
  SendMessage(program, "A");
  EXPECT_EQ(Writes(), "");
  EXPECT_EQ(Tones(), "on@" + std::to_string(start + 40) + " off@" + std::to_string(start + 94) +
                         " on@" + std::to_string(start + 148) + " off@" +
                         std::to_string(start + 310));
}

// Esc during a dash: the dash is completed, the key goes up, one unit passes and the message ends
// with PTT off; the rest of the text is not keyed.
TEST_F(SendMessageTest, EscDuringADashEndsAfterTheDashAndOneUnit) {
  sim.PressAt(kPttMs + 60, keys::kEsc);
  SendMessage(program, "TT");
  EXPECT_EQ(Writes(), "02@0 03@40 02@202 00@256");
  EXPECT_TRUE(s.loop.sendingAborted);
  EXPECT_EQ(Tones(), "on@40 off@202");
}

// An Esc during the PTT delay or a word gap stops the message before its next character.
TEST_F(SendMessageTest, EscDuringThePttDelayOrAWordGapKeysNothingMore) {
  sim.PressAt(10, keys::kEsc);
  SendMessage(program, "E");
  EXPECT_EQ(Writes(), "02@0 00@40");
  sim.ClearEvents();
  int64_t start = sim.nowMs();
  sim.PressAt(start + kPttMs + 4 * kU14 + 10, keys::kEsc);  // 10 ms into the word gap
  SendMessage(program, "E E");
  EXPECT_EQ(Writes(), IdealKeying(start).Ptt().Char("1").Wait(2 * kU14).Off().str());
}

// Letters typed in the middle of a unit are in the call field at once, the partial matches follow
// at the end of the character, and no edge moves.
TEST_F(SendMessageTest, KeysTypedMidUnitShowAtOnceAndTheEdgesStayOnTime) {
  AddIndexCall("DL1ABC", kNeverWorked);
  std::vector<std::pair<int64_t, std::string>> shown;
  sim.SetShowHook([&] {
    std::string field = sim.Row(21, 20, 30);
    if (shown.empty() || shown.back().second != field) shown.push_back({sim.nowMs(), field});
  });
  sim.TypeAt(kPttMs + 60, "d");   // in the middle of the first dash
  sim.TypeAt(kPttMs + 171, "l");  // in the gap after it
  SendMessage(program, "TEST");
  sim.SetShowHook(nullptr);
  IdealKeying ideal;
  ideal.Ptt().Char("3").Char("1").Char("111").Char("3").Off();
  EXPECT_EQ(Writes(), ideal.str());
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[1], (std::pair<int64_t, std::string>{100, "D          "}));
  EXPECT_EQ(shown[2], (std::pair<int64_t, std::string>{211, "DL         "}));
  EXPECT_EQ(sim.Row(2, 53, 58), "DL1ABC");
}

// A speed key of the operator takes effect at the next unit and holds for the rest of the message
// and after it, the space included; a speed mark keeps its rule at the new speed.
TEST_F(SendMessageTest, SpeedKeysActAtTheNextUnitAndStay) {
  constexpr int kU15 = 60, kU9 = 37;  // 20 WpM, and 32 WpM for a '+' word at index 15
  const struct {
    const char* name;
    keys::PcKey key;
    const char* text;
    int wantIndex;
    std::string (*ideal)(int64_t start);
  } kCases[] = {
      {"faster", keys::kAltF10, "EE E", 13,
       [](int64_t start) {
         IdealKeying k(start);
         // The dot under way keeps its edge; the three units after it are at index 13.
         k.Ptt().Char("1").Wait(3 * (kU13 - kU14)).Char("1", kU13).Wait(2 * kU13);
         return k.Char("1", kU13).Off().str();
       }},
      {"slower, with a mark after it", keys::kAltF9, "E +E", 15,
       [](int64_t start) {
         IdealKeying k(start);
         k.Ptt().Char("1").Wait(3 * (kU15 - kU14)).Wait(2 * kU15);
         return k.Char("1", kU9).Off().str();
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    s.setup.cwSpeedIndex = 14;
    sim.Delay(10000);
    sim.ClearEvents();
    int64_t start = sim.nowMs();
    sim.PressAt(start + kPttMs + 10, c.key);
    SendMessage(program, c.text);
    EXPECT_EQ(Writes(), c.ideal(start));
    EXPECT_EQ(s.setup.cwSpeedIndex, c.wantIndex);
  }
  EXPECT_EQ(sim.Row(22, 71, 78), "20 WpM  ");
}

struct KeyCase {
  const char* name;
  keys::PcKey key;
  int field;
  int cursor;
  const char* call;  // after the key
  const char* exchange;
  int wantField;
  int wantCursor;
  int wantPending;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyWhileSendingTest : public KeyerTest, public ::testing::WithParamInterface<KeyCase> {};

// Each key typed during a message, with the entry "DL1AB" / "59" before it.
TEST_P(KeyWhileSendingTest, EditsTheEntryOrQueuesACommand) {
  const KeyCase& c = GetParam();
  s.entry.callEntry = "DL1AB";
  s.entry.exchangeEntry = "59";
  s.entry.activeField = static_cast<uint8_t>(c.field);
  s.entry.cursorColumn = static_cast<uint8_t>(c.cursor);
  DrawCallField(program);
  sim.PressAt(kPttMs + 10, c.key);
  SendMessage(program, "E");
  EXPECT_EQ(s.entry.callEntry.str(), c.call);
  EXPECT_EQ(s.entry.exchangeEntry.str(), c.exchange);
  EXPECT_EQ(s.entry.activeField, c.wantField);
  EXPECT_EQ(s.entry.cursorColumn, c.wantCursor);
  EXPECT_EQ(s.loop.pendingCommand, c.wantPending);
  EXPECT_FALSE(s.loop.sendingAborted);
  EXPECT_EQ(sim.Row(21, 20, 30), std::string(c.call) + std::string(11 - strlen(c.call), ' '));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyWhileSendingTest,
    ::testing::Values(KeyCase{"Letter", keys::Char('c'), 1, 6, "DL1ABC", "59", 1, 7, 0},
                      KeyCase{"Backspace", keys::kBackspace, 1, 6, "DL1A", "59", 1, 5, 0},
                      KeyCase{"SpaceToTheExchange", keys::kSpace, 1, 6, "DL1AB", "59", 2, 3, 0},
                      KeyCase{"AltW", keys::kAltW, 2, 3, "", "", 1, 1, 0},
                      KeyCase{"F5", keys::kF5, 1, 6, "DL1AB", "59", 1, 6, 5},
                      KeyCase{"F10", keys::kF10, 1, 6, "DL1AB", "59", 1, 6, 10},
                      KeyCase{"Home", keys::kHome, 1, 6, "DL1AB", "59", 1, 1, 0},
                      KeyCase{"Left", keys::kLeft, 1, 6, "DL1AB", "59", 1, 5, 0},
                      KeyCase{"LeftAtTheStart", keys::kLeft, 1, 1, "DL1AB", "59", 1, 1, 0},
                      KeyCase{"RightAtTheEnd", keys::kRight, 1, 6, "DL1AB", "59", 1, 6, 0},
                      KeyCase{"Right", keys::kRight, 2, 1, "DL1AB", "59", 2, 2, 0},
                      KeyCase{"End", keys::kEnd, 2, 1, "DL1AB", "59", 2, 3, 0},
                      KeyCase{"Down", keys::kDown, 1, 6, "DL1AB", "59", 1, 6, 15},
                      KeyCase{"Ins", keys::kIns, 1, 6, "DL1AB", "59", 1, 6, 15},
                      KeyCase{"DelInTheCall", keys::kDel, 1, 1, "L1AB", "59", 1, 1, 0},
                      KeyCase{"DelInTheExchange", keys::kDel, 2, 2, "DL1AB", "5", 2, 2, 0},
                      KeyCase{"Enter", keys::kEnter, 1, 6, "DL1AB", "59", 1, 6, 20},
                      KeyCase{"Equals", keys::Char('='), 1, 6, "DL1AB", "59", 1, 6, 11},
                      KeyCase{"Underscore", keys::Char('_'), 1, 6, "DL1AB", "59", 1, 6, 12},
                      KeyCase{"Backslash", keys::Char('\\'), 1, 6, "DL1AB", "59", 1, 6, 13},
                      KeyCase{"Comma", keys::Char(','), 1, 6, "DL1AB", "59", 1, 6, 14},
                      KeyCase{"OtherExtendedKey", keys::kAltE, 1, 6, "DL1AB", "59", 1, 6, 0}));

// The call field is read afresh before each character of '@', so a correction typed while the
// call goes out is keyed too.
TEST_F(SendMessageTest, TheCallIsReadAfreshBeforeEachCharacter) {
  s.entry.callEntry = "K1";
  s.entry.cursorColumn = 3;
  sim.TypeAt(kPttMs + 10, "2");
  SendMessage(program, "@");
  EXPECT_EQ(Writes(), IdealKeying().Ptt().Char("313").Char("13333").Char("11333").Off().str());
}

TEST_F(SendMessageTest, WhileAutoCqRunsACharacterStopsTheMessage) {
  s.loop.autoCqRunning = true;
  sim.TypeAt(kPttMs + 10, "r");
  SendMessage(program, "EE");
  EXPECT_TRUE(s.loop.sendingAborted);
  EXPECT_EQ(s.entry.callEntry.str(), "R");
  EXPECT_EQ(Writes(), "02@0 03@40 02@94 00@148");
}

// The sender tells CQ from an answer by the text before its macros: "TEST" or "WSEM" is a CQ and
// starts the count of exchange messages afresh, "DE" answers one station.
TEST_F(SendMessageTest, TheTextSetsCqOrSearch) {
  const struct {
    const char* text;
    bool cq;
    int messagesSent;
  } kCases[] = {{"CQ TEST DE $", true, 0}, {"WSEM", true, 0}, {"DE $", false, 1}, {"TU", false, 7}};
  s.loop.loggingStyle = LoggingStyle::kKola;
  for (const auto& c : kCases) {
    s.qso.messagesSent = 7;
    SendMessage(program, c.text);
    EXPECT_EQ(s.loop.cqMode, c.cq) << c.text;
    EXPECT_EQ(s.qso.messagesSent, c.messagesSent) << c.text;
    EXPECT_EQ(sim.Row(24, 68, 73), c.cq ? "  CQ  " : "Search") << c.text;
  }
}

TEST(FillMacrosTest, OwnCallExchangeAndCutDigits) {
  SimMachine sim;
  Program program(sim);
  ProgramState& s = program.state;
  s.setup.ownCall = "DL1ABC";
  s.setup.sentExchange = "019190";
  s.log.lastSentExchange = "000001";
  s.setup.cutZero = 'O';
  s.setup.cutOne = 'A';
  s.setup.cutNine = 'N';
  EXPECT_EQ(FillMacros(program, "CQ $ $"), "CQ $DL1ABC $DL1ABC");
  EXPECT_EQ(FillMacros(program, "5NN #"), "5NN #OOO%OOA") << "nothing typed: the last exchange";
  s.entry.exchangeEntry = "5";
  EXPECT_EQ(FillMacros(program, "5NN #"), "5NN #OAN%ANO");
  std::string longText(250, 'E');
  EXPECT_EQ(FillMacros(program, longText + "$"), longText + "$DL1A");
}

// A keying device pulled out while it keys: the message ends with the sidetone off, PTT off as far
// as the device allows, the notice shown until a key, and the command queued meanwhile dropped.
// The next message keys the sidetone alone.
TEST_F(SendMessageTest, ADeviceThatFailsEndsTheMessageWithOneNotice) {
  sim.FailKeyingWrite(3);  // the key up after the first dot
  sim.PressAt(kPttMs + 10, keys::kF2);
  sim.PressAt(1000, keys::kEnter);  // acknowledges the notice
  SendMessage(program, "EE");
  EXPECT_EQ(Writes(), "02@0 03@40");
  EXPECT_EQ(Tones(), "on@40 off@94");
  EXPECT_TRUE(s.loop.sendingAborted);
  EXPECT_EQ(s.loop.pendingCommand, 0);
  EXPECT_FALSE(s.keyer.pttHeld);
  EXPECT_EQ(sim.nowMs(), 1000);
  EXPECT_EQ(sim.Row(20, 4, 51), std::string(48, ' ')) << "the log window is back";
  sim.ClearEvents();
  SendMessage(program, "E");
  EXPECT_EQ(Writes(), "");
  EXPECT_EQ(Tones(), "on@1040 off@1094");
}

TEST_F(SendMessageTest, TheFailureNoticeStandsInTheLogWindowUntilAKey) {
  sim.FailKeyingWrite(2);
  EXPECT_THROW(SendMessage(program, "E"), SimScriptEnded);
  EXPECT_EQ(sim.Row(16, 4, 51).substr(0, 12), "Keying port:");
  EXPECT_EQ(sim.Row(18, 4, 22), "Any key to continue");
  EXPECT_EQ(sim.Foreground(4, 16), kYellow);
  EXPECT_EQ(sim.Background(4, 16), kRed);
}

}  // namespace
}  // namespace cwlog
