// Keys pressed while a message is keyed, followed through the dispatcher to the register: what
// is queued goes out after the message as the same key pressed with nothing keyed would send it,
// and Esc stops the message and drops what was queued.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyer/keyer_fixture.h"

namespace cwlog {
namespace {

class QueuedKeyTest : public KeyerTest {
 protected:
  QueuedKeyTest() {
    // One character a slot, so that the keying shows which slot went out; 13, 14 and 15 are
    // there to show that no queued key sends them.
    const char* texts[] = {"E", "I", "T", "D", "@", "N", "S", "H", "", "",
                           "",  "",  "M", "O", "K", "",  "",  "",  "", ""};
    for (int slot = 1; slot <= 20; ++slot) s.keyer.messageTexts[slot] = texts[slot - 1];
    s.keyer.messageTexts[23] = "?";
    s.keyer.messageTexts[25] = "@ I";
  }
};

struct QueuedCase {
  const char* name;
  keys::PcKey key;     // pressed with nothing keyed, at 0
  keys::PcKey queued;  // pressed at 50, in the first element of its message
  int64_t escMs;       // 0: no Esc
  std::string (*ideal)();
};

TEST_F(QueuedKeyTest, Timelines) {
  const QueuedCase kCases[] = {
      {"Esc drops the F8 queued during F1: the dot and one unit, then PTT off", keys::kF1,
       keys::kF8, 60, [] { return IdealKeying().Ptt().Char("1").Wait(-2 * kU14).Off().str(); }},
      {"Esc drops the F2 queued during F7, and PTT goes off", keys::kF7, keys::kF2, 120,
       [] { return IdealKeying().Ptt().Char("1").Wait(-2 * kU14).Off().str(); }},
      {"Ins during F7 sends the call and the exchange after it", keys::kF7, keys::kIns, 0,
       [] {
         IdealKeying k;
         k.Ptt().Char("111").Ptt().Wait(2 * kU14);
         k.Char("313").Char("13333").Char("13").Wait(2 * kU14).Char("11");
         return k.Off().str();
       }},
      {"'\\' during F6 sends the query", keys::kF6, keys::Char('\\'), 0,
       [] {
         return IdealKeying().Ptt().Char("31").Ptt().Wait(2 * kU14).Char("113311").Off().str();
       }},
      {"the quote during F3 sends the quote", keys::kF3, keys::Char('"'), 0,
       [] { return IdealKeying().Ptt().Char("3").Ptt().Wait(2 * kU14).Char("11131").Off().str(); }},
  };
  for (const QueuedCase& c : kCases) {
    SCOPED_TRACE(c.name);
    SetEntry("K1A", "");
    sim.ClearEvents();
    int64_t start = sim.nowMs();
    sim.PressAt(start, c.key);
    sim.PressAt(start + 50, c.queued);
    if (c.escMs > 0) sim.PressAt(start + c.escMs, keys::kEsc);
    DispatchKey(program);
    EXPECT_THROW(DispatchKey(program), SimScriptEnded);  // what was queued, then the idle wait
    std::string writes;
    for (const SimEvent& e : sim.events()) {
      if (e.kind == SimEvent::kKeyingWrite) {
        writes += (writes.empty() ? "" : " ") + WriteToken(e.value, e.ms - start);
      }
    }
    EXPECT_EQ(writes, c.ideal());
    EXPECT_FALSE(s.keyer.pttHeld);
    EXPECT_EQ(s.loop.pendingCommand, 0);
  }
}

// A queued key moves qsoPhase, the training caller's cue, as the key does pressed idle.
TEST_F(QueuedKeyTest, PhaseAsPressedIdle) {
  const struct {
    const char* name;
    int command;
    int phaseBefore;
    const char* exchange;
    int phaseAfter;
    LoopRequest request;
  } kCases[] = {
      {"Ins: the report", 15, 4, "", 3, kKeepReading},
      {"F1: a CQ", 1, 4, "", 1, kKeepReading},
      {"F2 queued: the report while the phase is below 5", 2, 4, "", 3, kKeepReading},
      {"F2 queued: the closing from 5 on", 2, 6, "", 7, kKeepReading},
      {"'\\' after the call", 13, 2, "", 1, kKeepReading},
      {"'\\' after the exchange", 13, 4, "", 3, kKeepReading},
      {"'\\' after the answer to the own call", 13, 6, "", 5, kKeepReading},
      {"'+' that logs", 11, 4, "123", 8, kLogQso},
      {"'-' that does not log", 12, 4, "", 7, kKeepReading},
      {"'-' that logs", 12, 4, "123", 7, kLogQso},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SetEntry("K1A", c.exchange, 1);
    s.loop.loopRequest = kKeepReading;
    s.loop.qsoPhase = static_cast<uint8_t>(c.phaseBefore);
    s.loop.pendingCommand = static_cast<uint8_t>(c.command);
    sim.Delay(10000);
    sim.PressAt(sim.nowMs() + 5000, keys::kHome);
    DispatchKey(program);
    EXPECT_EQ(s.loop.qsoPhase, c.phaseAfter);
    EXPECT_EQ(s.loop.loopRequest, c.request);
  }
}

}  // namespace
}  // namespace cwlog
