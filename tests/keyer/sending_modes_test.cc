#include "keyer/sending_modes.h"

#include <gtest/gtest.h>

#include <string>

#include "main_screen/main_screen_fixture.h"

namespace cwlog {
namespace {

class SendOnEnterTest : public MainScreenTest {
 protected:
  void Enter(LoggingStyle style, bool cq, const char* call, const char* exchange, int field,
             int messagesSent) {
    s.loop.loggingStyle = style;
    s.loop.cqMode = cq;
    SetEntry(call, exchange, field);
    s.qso.messagesSent = static_cast<uint8_t>(messagesSent);
    s.loop.loopRequest = kKeepReading;
    s.loop.qsoPhase = 9;  // no phase of its own: shows whether Enter set one
    SendOnEnter(program);
  }
};

TEST_F(SendOnEnterTest, ByEntryStateAndStyle) {
  struct Case {
    const char* name;
    LoggingStyle style;
    bool cq;
    const char* call;
    const char* exchange;
    int field;
    int sentBefore;
    int wantField;
    int wantCursor;
    int wantSent;
    int wantPhase;
    LoopRequest wantRequest;
  };
  constexpr LoggingStyle kKola = LoggingStyle::kKola, kMira = LoggingStyle::kMira;
  const Case cases[] = {
      {"MIRA call of one character stays", kMira, false, "D", "", 1, 0, 1, 2, 0, 9, kKeepReading},
      {"MIRA call moves to the exchange", kMira, false, "DL", "", 1, 0, 2, 1, 0, 9, kKeepReading},
      {"MIRA call typed from the exchange field", kMira, true, "DL1", "", 2, 0, 1, 4, 0, 9,
       kKeepReading},
      {"MIRA exchange only goes to call start", kMira, false, "", "12", 2, 0, 1, 1, 0, 9,
       kKeepReading},
      {"MIRA complete entry logs", kMira, false, "DL1ABC", "12", 2, 0, 2, 3, 2, 9, kLogQso},
      {"MIRA complete CQ entry logs with phase 8", kMira, true, "DL1ABC", "12", 2, 0, 2, 3, 2, 8,
       kLogQso},
      {"MIRA invalid call does not log", kMira, false, "DLABC", "12", 2, 0, 2, 3, 0, 9,
       kKeepReading},
      {"KOLA search empty", kKola, false, "", "", 1, 3, 1, 1, 0, 9, kKeepReading},
      {"KOLA search call", kKola, false, "DL1ABC", "", 1, 0, 2, 1, 1, 5, kKeepReading},
      {"KOLA search complete, first Enter", kKola, false, "DL1ABC", "12", 2, 0, 2, 3, 1, 5,
       kKeepReading},
      {"KOLA search complete, second Enter", kKola, false, "DL1ABC", "12", 2, 1, 2, 3, 2, 7,
       kLogQso},
      {"KOLA CQ empty", kKola, true, "", "", 1, 3, 1, 1, 0, 1, kKeepReading},
      {"KOLA CQ call", kKola, true, "DL1ABC", "", 1, 0, 2, 1, 1, 3, kKeepReading},
      {"KOLA CQ call, Enter in the exchange field", kKola, true, "DL1", "", 2, 0, 1, 4, 1, 3,
       kKeepReading},
      {"KOLA CQ exchange without call", kKola, true, "", "12", 2, 0, 1, 1, 1, 5, kKeepReading},
      {"KOLA CQ complete, first Enter", kKola, true, "DL1ABC", "12", 2, 0, 2, 3, 1, 9,
       kKeepReading},
      {"KOLA CQ complete, second Enter", kKola, true, "DL1ABC", "12", 2, 1, 2, 3, 2, 8, kLogQso},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Enter(c.style, c.cq, c.call, c.exchange, c.field, c.sentBefore);
    EXPECT_EQ(s.entry.activeField, c.wantField);
    EXPECT_EQ(s.entry.cursorColumn, c.wantCursor);
    EXPECT_EQ(s.qso.messagesSent, c.wantSent);
    EXPECT_EQ(s.loop.qsoPhase, c.wantPhase);
    EXPECT_EQ(s.loop.loopRequest, c.wantRequest);
  }
}

TEST_F(SendOnEnterTest, KolaCqDupeSendsTheWorkedBeforeTextWithoutCountingIt) {
  s.entry.isDupe = true;
  Enter(LoggingStyle::kKola, true, "DL1ABC", "", 1, 0);
  EXPECT_EQ(s.qso.messagesSent, 0);
  EXPECT_EQ(s.loop.qsoPhase, 0);
  EXPECT_EQ(s.entry.activeField, 2);
}

TEST_F(SendOnEnterTest, InvalidCompleteEntryShowsTheWarningAndSendsNothing) {
  Enter(LoggingStyle::kKola, true, "DLABC", "12", 2, 1);
  EXPECT_EQ(sim.Row(21, 46, 51), " CALL ");
  EXPECT_EQ(s.qso.messagesSent, 1);
  EXPECT_EQ(s.loop.loopRequest, kKeepReading);
}

}  // namespace
}  // namespace cwlog
