// A main screen on the simulated machine, entered as start-up enters it (key handlers, screen,
// mode panels, date), with helpers to fill the index and the in-memory log and to run the
// dispatcher over a key script.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/entry_fields.h"
#include "core/program.h"
#include "log/worked_calls.h"
#include "main_screen/command_keys.h"
#include "main_screen/entry_keys.h"
#include "main_screen/main_loop.h"
#include "main_screen/status_display.h"
#include "sim/sim_program.h"

namespace cwlog {

class MainScreenTest : public SimProgramTest {
 protected:
  MainScreenTest() {
    // 12:00:00 on the simulated clock, minute of day 720.
    BuildKeyHandlers(program);
    EnterMainScreen(program);
    // The dispatcher is driven directly, not through an iteration.
    s.loop.loopRequest = kKeepReading;
    s.clock.nowMinuteOfDay = 720;
  }

  // Puts a call into the index at its place, with the minute of its last QSO or kNeverWorked.
  void AddIndexCall(std::string_view call, uint16_t minuteOfDay) {
    ASSERT_TRUE(s.workedCalls.InsertIndexEntry(PadCall(call), minuteOfDay)) << call;
  }

  // Appends a QSO record (band and mode as their names) with its minute of day.
  void AddQso(std::string_view band, std::string_view mode, int hour, int minute,
              std::string_view call, std::string_view sent, std::string_view received,
              char points = '1') {
    auto two = [](int v) { return std::string(v < 10 ? "0" : "") + std::to_string(v); };
    std::string paddedCall(call);
    paddedCall.resize(10, ' ');
    s.log.qsos.AddQso(
        QsoRecord("AUG.02" + std::string(band) + std::string(mode) + two(hour) + two(minute) +
                  "00" + paddedCall + std::string(sent) + std::string(received) + points),
        static_cast<uint16_t>(hour * 60 + minute));
  }

  // Sets the entry as if typed: the field and the cursor at its end.
  void SetEntry(std::string_view call, std::string_view exchange, int field = 1) {
    s.entry.callEntry = call;
    s.entry.exchangeEntry = exchange;
    s.entry.activeField = static_cast<uint8_t>(field);
    s.entry.cursorColumn = static_cast<uint8_t>((field == 1 ? call.size() : exchange.size()) + 1);
  }

  // Runs the dispatcher until the script is used up or an action leaves a loop request.
  void DispatchAll() {
    while (!sim.ScriptEmpty() && s.loop.loopRequest == kKeepReading) DispatchKey(program);
  }
};

}  // namespace cwlog
