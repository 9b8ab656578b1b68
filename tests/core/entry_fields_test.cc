#include "core/entry_fields.h"

#include <gtest/gtest.h>

#include <utility>

#include "core/program.h"
#include "screen/text_window.h"
#include "sim/sim_machine.h"

namespace cwlog {
namespace {

TEST(IsCallValidTest, NeedsALetterAndADigitAndWarnsOtherwise) {
  const std::pair<const char*, bool> cases[] = {{"DL1ABC", true}, {"DL?ABC", true}, {"?A", true},
                                                {"9A", true},     {"DLABC", false}, {"123", false},
                                                {"/", false},     {"???", false}};
  for (auto [call, valid] : cases) {
    SimMachine sim;
    Program program(sim);
    program.state.entry.callEntry = call;
    EXPECT_EQ(IsCallValid(program), valid) << call;
    EXPECT_EQ(sim.Row(21, 46, 51), valid ? "      " : " CALL ") << call;
    if (!valid) {
      EXPECT_EQ(sim.Background(46, 21), kBrown);
    }
  }
  SimMachine sim;
  Program program(sim);
  EXPECT_FALSE(IsCallValid(program));
  EXPECT_EQ(sim.Row(21, 46, 51), "      ");
}

TEST(EntryStateTest, AddsCallExchangeAndCq) {
  struct Case {
    const char* call;
    const char* exchange;
    bool cq;
    int state;
  };
  const Case cases[] = {{"", "", false, 0},    {"K1", "", false, 1}, {"", "1", false, 2},
                        {"K1", "1", false, 3}, {"", "", true, 4},    {"K1", "", true, 5},
                        {"", "1", true, 6},    {"K1", "1", true, 7}};
  SimMachine sim;
  Program program(sim);
  for (const Case& c : cases) {
    program.state.entry.callEntry = c.call;
    program.state.entry.exchangeEntry = c.exchange;
    program.state.loop.cqMode = c.cq;
    EXPECT_EQ(EntryState(program), c.state);
  }
}

}  // namespace
}  // namespace cwlog
