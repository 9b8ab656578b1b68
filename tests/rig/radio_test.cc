// The radio as the logger follows it: the band and mode tables, the settings that name a radio,
// and, on the simulated machine with a stand-in radio, the entry line that follows it, the radio
// tuned by the band and mode keys, the frequency shown and logged, and a radio that goes away.
#include "rig/radio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/qso_records.h"
#include "log/read_back.h"
#include "main_screen/loop_fixture.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

TEST(RadioTablesTest, BandsByTheirEdges) {
  const struct {
    int64_t hz;
    int band;
  } kCases[] = {
      {1'799'999, 0},   {1'800'000, 1},  {2'000'000, 1},  {2'000'001, 0},   {3'573'000, 2},
      {7'300'000, 3},   {7'300'001, 0},  {10'116'000, 0}, {14'000'000, 4},  {14'350'000, 4},
      {21'025'000, 5},  {29'700'000, 6}, {50'100'000, 0}, {144'050'000, 7}, {432'100'000, 8},
      {440'000'001, 0}, {0, 0},
  };
  for (const auto& c : kCases) EXPECT_EQ(BandOfFrequency(c.hz), c.band) << c.hz;
}

TEST(RadioTablesTest, ModesBothWays) {
  const struct {
    const char* rig;
    int mode;
  } kModes[] = {{"CW", 1}, {"CWR", 1},  {"USB", 2},    {"LSB", 2}, {"FM", 3},
                {"AM", 0}, {"RTTY", 0}, {"PKTUSB", 0}, {"", 0}};
  for (const auto& c : kModes) EXPECT_EQ(ModeOfRigMode(c.rig), c.mode) << c.rig;
  EXPECT_EQ(RigModeFor(1, 14'025'000), "CW");
  EXPECT_EQ(RigModeFor(2, 3'700'000), "LSB");
  EXPECT_EQ(RigModeFor(2, 14'200'000), "USB");
  EXPECT_EQ(RigModeFor(2, 144'300'000), "USB");
  EXPECT_EQ(RigModeFor(3, 145'500'000), "FM");
}

TEST(RadioTablesTest, TheSettingsNameTheConnection) {
  const struct {
    const char* rig;
    const char* device;
    const char* speed;
    int model;
    const char* pathname;
    int baud;
  } kCases[] = {
      {"rigctld", "", "", kRigctldModel, "localhost:4532", 0},
      {"rigctld:shack", "", "", kRigctldModel, "shack:4532", 0},
      {"rigctld:shack:4600", "", "", kRigctldModel, "shack:4600", 0},
      {"rigctld::4600", "", "", kRigctldModel, "localhost:4600", 0},
      {"3073", "/dev/ttyUSB1", "38400", 3073, "/dev/ttyUSB1", 38400},
      {"1", "", "", 1, "", 0},
  };
  for (const auto& c : kCases) {
    DeviceSettings devices{.rig = c.rig, .rigDevice = c.device, .rigSpeed = c.speed};
    std::string error;
    std::optional<RigConnection> connection = RigConnectionOf(devices, &error);
    ASSERT_TRUE(connection) << c.rig << ": " << error;
    EXPECT_EQ(connection->model, c.model) << c.rig;
    EXPECT_EQ(connection->pathname, c.pathname) << c.rig;
    EXPECT_EQ(connection->serialSpeed, c.baud) << c.rig;
  }
  for (DeviceSettings wrong :
       {DeviceSettings{.rig = "ic7300"}, DeviceSettings{.rig = "rigctld:h:x"},
        DeviceSettings{.rig = "3073", .rigSpeed = "fast"}}) {
    std::string error;
    EXPECT_FALSE(RigConnectionOf(wrong, &error)) << wrong.rig;
    EXPECT_FALSE(error.empty()) << wrong.rig;
  }
}

TEST(RadioTablesTest, FrequenciesShownInKilohertz) {
  EXPECT_EQ(FrequencyDisplayText(14'025'349), "14025.3 kHz");
  EXPECT_EQ(FrequencyDisplayText(14'025'350), "14025.4 kHz");
  EXPECT_EQ(FrequencyDisplayText(432'100'000), "432100.0 kHz");
}

RigReading Radio(int64_t hz, const char* mode) { return RigReading{true, hz, mode, {}}; }
RigReading Gone(const char* problem) { return RigReading{false, 0, {}, problem}; }

// A station with a radio behind rigctld, on the main loop as the setup leaves it.
class RadioLoopTest : public MainLoopTest {
 protected:
  RadioLoopTest() {
    sim.SetStart({2002, 8, 2}, {14, 3, 20, 0});
    sim.SetIdleLimit(0);
  }
  void Start(RigReading first) {
    s.setup.devices.rig = "rigctld";
    sim.SetRig(std::move(first));
    ConnectRadio(program);
    StartMainLoop();
  }
  // The band and the mode of the entry line.
  std::string BandAndMode() { return sim.Row(21, 4, 9); }
  std::string Frequency() { return sim.Row(2, 23, 35); }
  std::string FrameLine() { return sim.Row(22, 4, 51); }
};

TEST_F(RadioLoopTest, TheEntryLineFollowsTheRadiosBandAndMode) {
  Start(Radio(14'025'300, "CW"));
  sim.SetRigAt(1000, Radio(7'012'000, "LSB"));
  sim.TypeAt(1500, "Q");
  sim.SetRigAt(2000, Radio(144'300'000, "FM"));
  sim.TypeAt(2500, "2");
  // Outside the eight bands the band stays, in red; a mode of no band of the program stays too.
  sim.SetRigAt(3000, Radio(10'116'000, "AM"));
  sim.TypeAt(3500, "A");
  std::vector<std::string> seen;
  sim.SetShowHook([&] {
    std::string now = BandAndMode() + "|" + Frequency();
    if (seen.empty() || seen.back() != now) seen.push_back(now);
  });
  RunUntilScriptEnds();
  EXPECT_EQ(seen, (std::vector<std::string>{"14  CW| 14025.3 kHz ", "7   SB|  7012.0 kHz ",
                                            "144 FM|144300.0 kHz ", "144 FM| 10116.0 kHz "}));
  EXPECT_EQ(sim.Foreground(26, 2), kRed);
  EXPECT_EQ(s.entry.callEntry.str(), "Q2A") << "the call typed meanwhile stays";
}

TEST_F(RadioLoopTest, BandAndModeKeysTuneTheRadio) {
  Start(Radio(14'025'300, "CW"));
  sim.Press(keys::kAltB);  // the next band: 21, where the radio has not been
  sim.Press(keys::kAltV);  // back to 14: the frequency it was on
  sim.Press(keys::kAltM);  // SB: upper sideband on 14
  sim.Press(keys::kAltV);  // 7 in SB: lower sideband on its CW segment
  RunUntilScriptEnds();
  EXPECT_EQ(sim.rigTunings(),
            (std::vector<RigTuning>{
                {21'030'000, "CW"}, {14'025'300, "CW"}, {0, "USB"}, {7'030'000, "LSB"}}));
  EXPECT_EQ(BandAndMode(), "7   SB");
  EXPECT_EQ(Frequency(), "  7030.0 kHz ");
}

TEST_F(RadioLoopTest, AFollowOnlyRadioIsNeverTuned) {
  s.setup.devices.rigFollowOnly = true;
  Start(Radio(14'025'300, "CW"));
  sim.Press(keys::kAltB);
  sim.Press(keys::kAltM);
  RunUntilScriptEnds();
  EXPECT_TRUE(sim.rigTunings().empty());
  EXPECT_EQ(BandAndMode(), "21  SB");
}

TEST_F(RadioLoopTest, EachQsoKeepsTheFrequencyItWasMadeOnThroughARestart) {
  Start(Radio(14'025'300, "CW"));
  sim.TypeAt(500, "Q2AAA 599001\r");
  // Out of the bands, and then with the radio gone: the band stays and the QSO has no frequency.
  sim.SetRigAt(1000, Radio(10'116'000, "CW"));
  sim.TypeAt(1500, "Q2BBB 599002\r");
  sim.SetRigAt(2000, Gone("cannot connect to localhost:4532"));
  sim.TypeAt(2500, "Q2CCC 599003\r");
  RunUntilScriptEnds();
  std::vector<std::string> lines = LogLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3],
            "AUG.02.2002  14   CW  14:03:20  Q2AAA      000 042   599 001   1   14025.3");
  EXPECT_EQ(lines[lines.size() - 2],
            "AUG.02.2002  14   CW  14:03:21  Q2BBB      001 043   599 002   1");
  EXPECT_EQ(lines.back(), "AUG.02.2002  14   CW  14:03:22  Q2CCC      002 044   599 003   1");
  EXPECT_EQ(RecordFrequencyHz(s.log.qsos.record(1)), 14'025'300);

  // The next start reads the log back: every line as it was, the frequency with it.
  SimProgram next;
  next.WriteBytes("OK1XYZ.log", LogBytes());
  next.s.setup.ownCall = "OK1XYZ";
  next.s.log.logExists = true;
  ReadBackLog(next.program);
  std::vector<std::string> again = next.LogLines();
  ASSERT_GE(again.size(), 3u);
  EXPECT_TRUE(std::equal(lines.end() - 3, lines.end(), again.end() - 3));
  EXPECT_EQ(RecordFrequencyHz(next.s.log.qsos.record(1)), 14'025'300);
}

TEST_F(RadioLoopTest, ARadioThatGoesAwayGivesOneNoticeUntilItAnswersAgain) {
  Start(Radio(14'025'300, "CW"));
  sim.SetRigAt(1000, Gone("cannot connect to localhost:4532"));
  sim.TypeAt(1500, "Q");
  sim.SetRigAt(2000, Gone("cannot connect to localhost:4532"));  // the next try fails alike
  sim.TypeAt(2500, "2");
  sim.SetRigAt(3000, Radio(14'026'000, "CW"));
  sim.TypeAt(3500, "A");
  std::vector<std::string> notices;
  sim.SetShowHook([&] {
    std::string now = FrameLine();
    if (notices.empty() || notices.back() != now) notices.push_back(now);
  });
  RunUntilScriptEnds();
  const std::string line(48, static_cast<char>(glyph::kSingleHorizontal));
  std::string notice = " Radio: cannot connect to localhost:4532 ";
  notice += line.substr(notice.size());
  EXPECT_EQ(notices, (std::vector<std::string>{line, notice, line}));
  EXPECT_EQ(Frequency(), " 14026.0 kHz ");
  EXPECT_EQ(BandAndMode(), "14  CW") << "the band and mode stayed while the radio was away";
}

}  // namespace
}  // namespace cwlog
