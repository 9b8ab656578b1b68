/*
 * Checks the call test with its on-screen warning, and the number that tells which entry fields
 * are filled. Both run tables of cases against a simulated program.
 */
#include "core/entry_fields.h"

#include <gtest/gtest.h>

#include <utility>

#include "core/program.h"
#include "screen/text_window.h"
#include "sim/sim_program.h"

namespace cwlog {
namespace {

using IsCallValidTest = SimProgramTest;

// A question mark can stand for the missing digit, as in "DL?ABC", but question marks alone fail.
TEST_F(IsCallValidTest, NeedsALetterAndADigitAndWarnsOtherwise) {
  const std::pair<const char*, bool> cases[] = {{"DL1ABC", true}, {"DL?ABC", true}, {"?A", true},
                                                {"9A", true},     {"DLABC", false}, {"123", false},
                                                {"/", false},     {"???", false}};
  for (auto [call, valid] : cases) {
    // A new program for each case keeps an earlier warning off the row being checked.
    SimProgram run;
    run.s.entry.callEntry = call;
    EXPECT_EQ(IsCallValid(run.program), valid) << call;
    EXPECT_EQ(run.Row(21, 46, 51), valid ? "      " : " CALL ") << call;
    if (!valid) {
      EXPECT_EQ(run.sim.Background(46, 21), kBrown);
    }
  }
  // With no call typed by this test, the answer is false but no warning appears.
  EXPECT_FALSE(IsCallValid(program));
  EXPECT_EQ(sim.Row(21, 46, 51), "      ");
}

using EntryStateTest = SimProgramTest;

TEST_F(EntryStateTest, AddsCallExchangeAndCq) {
  struct Case {
    const char* call;
    const char* exchange;
    bool cq;
    int state;
  };
  // The state is a sum: call 1, exchange 2, CQ mode 4, so all three give 7.
  const Case cases[] = {{"", "", false, 0},    {"K1", "", false, 1}, {"", "1", false, 2},
                        {"K1", "1", false, 3}, {"", "", true, 4},    {"K1", "", true, 5},
                        {"", "1", true, 6},    {"K1", "1", true, 7}};
  for (const Case& c : cases) {
    program.state.entry.callEntry = c.call;
    program.state.entry.exchangeEntry = c.exchange;
    program.state.loop.cqMode = c.cq;
    EXPECT_EQ(EntryState(program), c.state);
  }
}

}  // namespace
}  // namespace cwlog
