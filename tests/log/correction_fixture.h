// A station with QSOs logged as the main loop logs them, for the tests of the corrections: the
// log editor, deleting and restoring the last QSO, and the rewrite behind them. The station is
// OK1XYZ (OK1XYZ.log) on the main screen as start-up leaves it, its first serial is 42; each QSO
// is logged at the time a test gives it, on the date in the clock (AUG.02.2002 unless set).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/entry_fields.h"
#include "log/contest_log.h"
#include "log/log_editor.h"
#include "log/read_back.h"
#include "main_screen/entry_keys.h"
#include "main_screen/main_loop.h"
#include "sim/sim_program.h"

namespace cwlog {

class Station : public SimProgram {
 public:
  Station() {
    sim.SetIdleLimit(0);
    s.setup.ownCall = "OK1XYZ";
    s.setup.serialNumber = 42;
    BuildKeyHandlers(program);
    WriteLogHead(program);
    EnterMainScreen(program);
    StepSerial(program, 0, false);
    s.loop.loopRequest = kKeepReading;
  }

  // Logs a QSO at hour:minute:00, as the end of an iteration does, and raises the serial as the
  // next one does.
  void Log(std::string_view call, std::string_view exchange, int hour, int minute) {
    auto two = [](int v) { return std::string(v < 10 ? "0" : "") + std::to_string(v); };
    s.clock.hourText = two(hour);
    s.clock.minuteText = two(minute);
    s.clock.secondText = "00";
    s.clock.nowMinuteOfDay = static_cast<uint16_t>(hour * 60 + minute);
    s.entry.callEntry = call;
    s.entry.exchangeEntry = exchange;
    LogEnteredQso(program);
    StepSerial(program, +1, false);
  }
  void SetDate(std::string_view day, std::string_view year) {
    s.clock.dateText = day;
    s.clock.yearText = year;
  }

  // Runs the log editor over `keys`: true when it was left, false when it still waited for a key.
  bool Edit(const std::vector<keys::PcKey>& keys) {
    for (keys::PcKey key : keys) sim.Press(key);
    try {
      EditLog(program);
    } catch (const SimScriptEnded&) {
      return false;
    }
    return true;
  }

  // The station's log as `qsoLines` under an old head, read back as a start does.
  void ReadBack(const std::vector<std::string>& qsoLines) {
    std::string bytes =
        CrLf({"<START-OF-HEAD>", "Station  : OK1XYZ", "<END-OF-HEAD>", "<START-OF-LOG>"});
    for (const std::string& line : qsoLines) bytes += line + "\r\n";
    WriteBytes("OK1XYZ.log", bytes);
    s.log.logExists = true;
    ReadBackLog(program);
  }

  // The lines of a file after "<START-OF-LOG>".
  std::vector<std::string> QsoLinesOf(const std::string& name) {
    std::vector<std::string> lines;
    sim.files().ReadLines(name, &lines);
    auto start = std::find(lines.begin(), lines.end(), "<START-OF-LOG>");
    return start == lines.end() ? std::vector<std::string>{}
                                : std::vector<std::string>(start + 1, lines.end());
  }
  std::vector<std::string> QsoLines() { return QsoLinesOf("OK1XYZ.log"); }
  // The head of the log as the current setup writes it, ending with "<START-OF-LOG>".
  std::string Head() {
    std::string bytes;
    for (const std::string& line : LogHeadLines(program)) bytes += line + "\r\n";
    return bytes;
  }
  std::string Record(int n) const { return s.log.qsos.record(static_cast<std::size_t>(n)).str(); }
};

class CorrectionTest : public ::testing::Test, public Station {};

}  // namespace cwlog
