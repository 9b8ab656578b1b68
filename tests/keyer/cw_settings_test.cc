#include "keyer/cw_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyer/keyer_fixture.h"

namespace cwlog {
namespace {

using keys::PcKey;

class CwSettingsTest : public KeyerTest {
 protected:
  // Queues the keys without running anything; the editor called next reads them in this order.
  void Keys(const std::vector<PcKey>& keys) {
    for (PcKey key : keys) sim.Press(key);
  }
};

PcKey C(char c) { return keys::Char(c); }

// The index runs against the speed, WpM = 50 - 2 * index: 14 is 22 WpM, 1 is 48 and 22 is 6. Steps
// beyond either end stay there, and direction 0 only shows the label.
TEST_F(CwSettingsTest, ChangeSpeedStaysWithin1To22AndShowsTheLabel) {
  const struct {
    int from, direction, want;
    const char* shown;
  } kCases[] = {{14, kFaster, 13, "24 WpM  "}, {14, kSlower, 15, "20 WpM  "},
                {1, kFaster, 1, "48 WpM  "},   {22, kSlower, 22, "6 WpM   "},
                {20, kSlower, 21, "8 WpM   "}, {9, 0, 9, "32 WpM  "}};
  for (const auto& c : kCases) {
    s.setup.cwSpeedIndex = static_cast<uint8_t>(c.from);
    ChangeSpeed(program, c.direction);
    EXPECT_EQ(s.setup.cwSpeedIndex, c.want) << c.from << " " << c.direction;
    EXPECT_EQ(sim.Row(22, 71, 78), c.shown) << c.from << " " << c.direction;
  }
}

TEST_F(CwSettingsTest, EditSpeedKeys) {
  const struct {
    const char* name;
    std::vector<PcKey> keys;
    int want;
  } kCases[] = {
      {"3 and 1 make 31, an odd value goes down", {C('3'), C('1'), keys::kEnter}, 10},
      {"the first digit replaces the speed shown", {C('8'), keys::kEnter}, 21},
      {"also after a key that edits nothing", {C('a'), C('8'), keys::kEnter}, 21},
      {"after an arrow a digit is put in", {keys::kHome, C('4'), keys::kEnter}, 4},
      {"5 gives 6", {keys::kDel, keys::kDel, C('5'), keys::kEnter}, 22},
      {"99 gives 48", {C('9'), C('9'), keys::kAltS}, 1},
      {"an empty text changes nothing", {keys::kDel, keys::kDel, keys::kEnter}, 14},
      {"Esc on an empty text changes nothing", {keys::kDel, keys::kDel, keys::kEsc}, 14},
      {"Esc applies an edited text", {C('3'), C('0'), keys::kEsc}, 10},
      {"Backspace only after the second character",
       {C('1'), keys::kBackspace, C('8'), keys::kBackspace, C('6'), keys::kEnter},
       17},
      {"End goes to the second column", {keys::kEnd, C('0'), keys::kEnter}, 15},
      {"Left goes back to the first", {keys::kEnd, keys::kLeft, C('4'), keys::kEnter}, 4},
      {"letters are ignored", {C('a'), keys::kEnter}, 14},
  };
  for (const auto& c : kCases) {
    s.setup.cwSpeedIndex = 14;
    Keys(c.keys);
    EditSpeed(program);
    EXPECT_EQ(s.setup.cwSpeedIndex, c.want) << c.name;
    EXPECT_EQ(sim.Row(22, 71, 78),
              std::string(SpeedLabel(c.want)) + " WpM" + (c.want > 20 ? "   " : "  "))
        << c.name;
  }
}

TEST_F(CwSettingsTest, EditCutCharacterTakesOnlyItsCharacters) {
  // The half-baud text shares its columns with the prompt, so the row check below shows that
  // closing the prompt puts it back.
  s.loop.halfBaud = true;
  const struct {
    char digit;
    std::vector<PcKey> keys;
    char cutZero, cutOne, cutNine;
  } kCases[] = {
      {'0', {C('o'), keys::kEnter}, 'O', '1', '9'},
      {'1', {C('t'), C('x'), keys::kEsc}, 'O', '1', '9'},
      {'1', {C('a'), keys::kEnter}, 'O', 'A', '9'},
      {'9', {C('n'), C('9'), C('n'), keys::kEnter}, 'O', 'A', 'N'},
      {'0', {C('0'), C('t'), keys::kEsc}, 'T', 'A', 'N'},
  };
  // The choices are not reset between rows: the O of the first row is still expected in the next
  // three.
  for (const auto& c : kCases) {
    Keys(c.keys);
    EditCutCharacter(program, c.digit);
    EXPECT_EQ(s.setup.cutZero, c.cutZero) << c.digit;
    EXPECT_EQ(s.setup.cutOne, c.cutOne) << c.digit;
    EXPECT_EQ(s.setup.cutNine, c.cutNine) << c.digit;
    EXPECT_EQ(sim.Row(21, 54, 77), "Half-baud sending       ") << c.digit;
  }
}

TEST_F(CwSettingsTest, TheCutCharacterPromptShowsTheChoice) {
  sim.Press(C('o'));
  // No closing key follows, so the prompt stays on the screen for the check.
  EXPECT_THROW(EditCutCharacter(program, '0'), SimScriptEnded);
  EXPECT_EQ(sim.Row(21, 54, 76), " Send \"0\" as \"O\" (+Esc)");
}

TEST_F(CwSettingsTest, EditPttDelayKeys) {
  const struct {
    const char* name;
    std::vector<PcKey> keys;
    int factor;
    int wantMs, wantUnits;
  } kCases[] = {
      {"700 overwritten and appended, at most 500",
       {C('7'), C('0'), C('0'), keys::kEnter},
       100,
       500,
       500},
      {"scaled by the timing factor", {keys::kEnter}, 50, 40, 20},
      {"an empty text changes nothing", {keys::kDel, keys::kDel, keys::kAltL}, 100, 40, 40},
      {"a fourth digit is not taken", {keys::kEnd, C('5'), C('5'), keys::kEsc}, 100, 405, 405},
      {"Backspace and Home",
       {keys::kEnd, keys::kBackspace, keys::kHome, C('1'), keys::kEnter},
       100,
       1,
       1},
      {"Right stops after the last digit",
       {keys::kRight, keys::kRight, keys::kRight, C('7'), keys::kEnter},
       100,
       407,
       407},
      {"Left", {keys::kEnd, keys::kLeft, C('9'), keys::kEnter}, 200, 49, 98},
  };
  for (const auto& c : kCases) {
    s.setup.pttDelayMs = 40;
    s.setup.timingFactor = static_cast<uint16_t>(c.factor);
    Keys(c.keys);
    EditPttDelay(program);
    EXPECT_EQ(s.setup.pttDelayMs, c.wantMs) << c.name;
    EXPECT_EQ(s.setup.pttDelayUnits, c.wantUnits) << c.name;
    EXPECT_EQ(sim.Row(21, 54, 78), std::string(25, ' ')) << c.name;
  }
  sim.Press(C('5'));
  EXPECT_THROW(EditPttDelay(program), SimScriptEnded);
  EXPECT_EQ(sim.Row(21, 54, 78), "   PTT delay = 59  Ms    ");
}

TEST_F(CwSettingsTest, EditAutoCqPauseTakesOneToNine) {
  const struct {
    std::vector<PcKey> keys;
    int wantSeconds, wantTicks;
  } kCases[] = {{{C('0'), keys::kEnter}, 2, 20},
                {{C('9'), keys::kAltX}, 9, 90},
                {{C('3'), C('x'), keys::kAltA}, 3, 30},
                {{C('1'), keys::kEsc}, 1, 10}};
  for (const auto& c : kCases) {
    Keys(c.keys);
    EditAutoCqPause(program);
    EXPECT_EQ(s.setup.autoCqPauseSeconds, c.wantSeconds);
    EXPECT_EQ(s.keyer.autoCqTickUnits, c.wantTicks);
  }
  sim.Press(C('4'));
  EXPECT_THROW(EditAutoCqPause(program), SimScriptEnded);
  EXPECT_EQ(sim.Row(21, 54, 74), "AUTO-CQ pause = 4 Sec");
}

// The first group gets half of the digits, rounded down, and the second the rest, both filled with
// zeros on the left: "123" splits into 1 and 23, giving "001023".
TEST(CompleteExchangeTest, SplitsIntoTwoGroupsOfThree) {
  const struct {
    const char* digits;
    const char* six;
  } kCases[] = {{"12", "001002"},
                {"123", "001023"},
                {"1234", "012034"},
                {"12345", "012345"},
                {"123456", "123456"}};
  for (const auto& c : kCases) EXPECT_EQ(CompleteExchange(c.digits), c.six) << c.digits;
}

TEST_F(CwSettingsTest, EditSentExchangeKeys) {
  const struct {
    const char* name;
    std::vector<PcKey> keys;
    const char* want;
    int serial;
  } kCases[] = {
      {"two digits",
       {keys::kDel, keys::kDel, keys::kDel, keys::kDel, C('1'), C('2'), keys::kEnter},
       "001002",
       2},
      {"one digit does not close",
       {keys::kEnd, keys::kBackspace, keys::kBackspace, keys::kBackspace, keys::kBackspace,
        keys::kBackspace, keys::kEnter, C('7'), keys::kIns},
       "000007",
       7},
      {"deleted and Esc keeps the exchange",
       {keys::kDel, keys::kDel, keys::kDel, keys::kDel, keys::kDel, keys::kDel, keys::kEsc},
       "000007",
       7},
      {"overwritten digits",
       {keys::kRight, keys::kRight, keys::kRight, C('1'), keys::kAltX},
       "000107",
       107},
      {"a seventh digit is not taken", {keys::kEnd, C('9'), keys::kAltIns}, "000107", 107},
  };
  // Set once, as the rows build on each other. Four Dels leave "01", which 1 and 2 overwrite to
  // "12". In the next row "0" is too short for Enter to close, and the 7 makes it "07", stored as
  // "000007".
  s.setup.sentExchange = "000001";
  for (const auto& c : kCases) {
    Keys(c.keys);
    EditSentExchange(program);
    EXPECT_EQ(s.setup.sentExchange.str(), c.want) << c.name;
    EXPECT_EQ(s.setup.passOnGroup.str(), std::string(c.want).substr(0, 3)) << c.name;
    // The serial number is the second group read as a number, so "000107" gives 107.
    EXPECT_EQ(s.setup.serialNumber, c.serial) << c.name;
    EXPECT_EQ(sim.Row(21, 31, 36), c.want) << c.name;
    // Foreground takes the column before the row, while Row takes the row first.
    EXPECT_EQ(sim.Foreground(31, 21), kBlack) << c.name;
  }
}

}  // namespace
}  // namespace cwlog
