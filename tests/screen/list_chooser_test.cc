#include "screen/list_chooser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/text_window.h"
#include "sim/sim_machine.h"

namespace cwlog {
namespace {

// Three choices on rows 5..7, columns 32..37; the last fills its window.
ChoiceList Choices(bool asField) {
  return {.left = 32,
          .right = 37,
          .top = 5,
          .texts = {" ONE", " TWO", " THREE"},
          .ctrlJumps = asField,
          .tabLeaves = asField};
}

// The list of a dialog field (Ctrl jumps, Tab and Shift+Tab leave) and the list of a screen of
// its own (neither) from the second choice: the keys, the choice taken, the key that took it and
// the keys handed on.
TEST(ChooseFromListTest, TheKeysMoveWrapAndTakeTheChoice) {
  using namespace keys;
  const struct {
    const char* what;
    bool asField;
    std::vector<PcKey> keys;
    int chosen;
    PcKey left;
    std::vector<PcKey> handedOn;
  } kCases[] = {
      {"Enter keeps the choice", true, {kEnter}, 2, kEnter, {}},
      {"Up wraps from the first", true, {kUp, kUp, kCtrlEnter}, 3, kCtrlEnter, {}},
      {"Down wraps from the last", true, {kDown, kDown, kEnter}, 1, kEnter, {}},
      {"Home and End", true, {kEnd, kHome, kTab}, 1, kTab, {}},
      {"PgDn and PgUp", false, {kPgDn, kPgUp, kPgDn, kEnter}, 3, kEnter, {}},
      {"Ctrl jumps in a field",
       true,
       {kCtrlPgDn, kCtrlHome, kCtrlEnd, kShiftTab},
       3,
       kShiftTab,
       {}},
      {"Ctrl jumps elsewhere are handed on",
       false,
       {kCtrlHome, kCtrlPgUp, kCtrlEnd, kCtrlPgDn, kEnter},
       2,
       kEnter,
       {kCtrlHome, kCtrlPgUp, kCtrlEnd, kCtrlPgDn}},
      {"Tab and Shift+Tab elsewhere are handed on",
       false,
       {kTab, kShiftTab, kDown, kCtrlEnter},
       3,
       kCtrlEnter,
       {kTab, kShiftTab}},
      {"Other keys are handed on",
       true,
       {Char('x'), kCtrlS, kAltX, kEnter},
       2,
       kEnter,
       {Char('x'), kCtrlS, kAltX}},
  };
  for (const auto& c : kCases) {
    SimMachine sim;
    for (PcKey key : c.keys) sim.Press(key);
    int chosen = 2;
    std::vector<PcKey> handedOn;
    PcKey left = ChooseFromList(sim, Choices(c.asField), chosen,
                                [&](PcKey key) { handedOn.push_back(key); });
    EXPECT_EQ(chosen, c.chosen) << c.what;
    EXPECT_EQ(left, c.left) << c.what;
    EXPECT_EQ(handedOn, c.handedOn) << c.what;
    EXPECT_TRUE(sim.ScriptEmpty()) << c.what;
  }
}

// While the operator chooses: the bar on the choice, the others white on green, a text that fills
// its window on its own row, and the cursor in the green cell left of the first choice, also
// after a key handed on drew elsewhere.
TEST(ChooseFromListTest, TheBarFollowsTheChoiceAndTheCursorStaysParked) {
  SimMachine sim;
  ResetScreen(sim);
  sim.Press(keys::kDown);
  sim.Press(keys::kF1);
  sim.SetIdleLimit(0);
  int chosen = 2;
  EXPECT_THROW(ChooseFromList(sim, Choices(true), chosen,
                              [&](keys::PcKey) { TextWindow(sim, 1, 1, 5, 1, kRed, kWhite); }),
               SimScriptEnded);
  EXPECT_EQ(chosen, 3);
  EXPECT_EQ(sim.Row(5, 32, 37), " ONE  ");
  EXPECT_EQ(sim.Row(6, 32, 37), " TWO  ");
  EXPECT_EQ(sim.Row(7, 32, 37), " THREE");
  EXPECT_EQ(sim.Row(8, 32, 37), std::string(6, ' '));
  for (int row : {5, 6}) {
    EXPECT_EQ(sim.Background(32, row), kGreen) << row;
    EXPECT_EQ(sim.Foreground(33, row), kWhite) << row;
  }
  EXPECT_EQ(sim.Background(37, 7), kLightGrey);
  EXPECT_EQ(sim.Foreground(34, 7), kBlack);
  EXPECT_EQ(sim.Background(31, 5), kGreen);
  EXPECT_EQ(sim.console().cursorColumn(), 31);
  EXPECT_EQ(sim.console().cursorRow(), 5);
}

}  // namespace
}  // namespace cwlog
