// The frequency a QSO keeps after its log line's last column: its field written and read, the
// lines that carry one and those that do not, and the frequency through the record, a deletion
// and restoration and a correction in the log editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/contest_log.h"
#include "log/correction_fixture.h"
#include "log/last_qso.h"
#include "log/log_line.h"
#include "log/qso_records.h"

namespace cwlog {
namespace {

TEST(QsoFrequencyTest, TheFieldWrittenAndRead) {
  EXPECT_EQ(QsoFrequencyField(14'025'300), "   14025.3");
  EXPECT_EQ(QsoFrequencyField(14'025'350), "   14025.4");
  EXPECT_EQ(QsoFrequencyField(1'830'049), "    1830.0");
  EXPECT_EQ(QsoFrequencyField(432'100'000), "  432100.0");
  EXPECT_EQ(QsoFrequencyField(0), "");
  const struct {
    const char* text;
    int64_t hz;  // 0: no frequency
  } kTexts[] = {{"14025.3", 14'025'300},
                {"  144050.0 ", 144'050'000},
                {"1830.0", 1'830'000},
                {"14025", 0},
                {"14025.35", 0},
                {"14.025.3", 0},
                {"abc", 0},
                {"0.0", 0},
                {"-1.0", 0},
                {"", 0},
                {"12345678.0", 0}};
  for (const auto& c : kTexts) EXPECT_EQ(ParseQsoFrequency(c.text).value_or(0), c.hz) << c.text;
}

const std::string kLine = "AUG.02.2002  14   CW  14:03:20  Q2AAA      000 042   599 001   1";

TEST(QsoFrequencyTest, OnlyALineAsTheProgramWritesItCarriesAFrequency) {
  const struct {
    std::string line;
    int64_t hz;
  } kLines[] = {
      {kLine + "   14025.3", 14'025'300},
      {kLine + "   14025.3   ", 14'025'300},
      {kLine, 0},                   // a line of every earlier log
      {kLine + "    7012.0", 0},    // a frequency of another band than the line's
      {kLine + "   14025.3 x", 0},  // something after it
      {kLine + " 14025.3", 0},      // not in its columns
      {kLine + "   14025", 0},      // no decimal
      {"AUG.02.2002 14 CW 14:03:20 Q2AAA 000042 599001 1 14025.3", 0},  // written by hand
  };
  for (const auto& c : kLines) {
    EXPECT_EQ(LineFrequencyHz(c.line), c.hz) << c.line;
    QsoLineFields fields = ParseQsoLine(c.line.substr(0, kLogLineLength), "");
    EXPECT_EQ(fields.frequencyHz, c.hz) << c.line;
    EXPECT_EQ(fields.call.view().substr(0, 5), "Q2AAA") << c.line;
    EXPECT_EQ(fields.points.str(), "1") << c.line;
  }
}

TEST(QsoFrequencyTest, TheRecordGivesItsLineBack) {
  for (const std::string& line : {kLine + "   14025.3", kLine}) {
    QsoRecord record = RecordFromLogLine(line);
    EXPECT_EQ(RecordLogLine(record, '1', "2002"), line);
    EXPECT_EQ(RecordFrequencyHz(record), line == kLine ? 0 : 14'025'300);
  }
}

class QsoFrequencyCorrectionTest : public CorrectionTest {
 protected:
  // A QSO logged on 14 MHz with the radio on 14025.3 kHz.
  void LogOnTheRadio(std::string_view call, int minute) {
    s.setup.band = 4;
    s.radio = {.reading = true, .connected = true, .frequencyHz = 14'025'300, .band = 4};
    Log(call, "5", 12, minute);
  }
};

TEST_F(QsoFrequencyCorrectionTest, ADeletedAndRestoredQsoKeepsItsFrequency) {
  LogOnTheRadio("Q2AAA", 0);
  DeleteLastQso(program);
  ASSERT_TRUE(RestoreLastQso(program));
  ASSERT_FALSE(QsoLines().empty());
  EXPECT_TRUE(QsoLines().back().ends_with("   1   14025.3")) << QsoLines().back();
}

TEST_F(QsoFrequencyCorrectionTest, TheEditorKeepsTheFrequencyUnlessTheBandIsChanged) {
  LogOnTheRadio("Q2AAA", 0);
  LogOnTheRadio("Q2BBB", 1);
  // The call of the last QSO corrected; the first one moved to 21 by hand.
  std::vector<keys::PcKey> keys = {keys::kHome};
  for (int i = 0; i < 16; ++i) keys.push_back(keys::kRight);
  keys.push_back(keys::Char('X'));
  keys.push_back(keys::kUp);
  keys.push_back(keys::kHome);
  for (char c : {'2', '1', ' '}) keys.push_back(keys::Char(c));
  keys.push_back(keys::kDel);
  keys.push_back(keys::kDel);
  keys.push_back(keys::kDel);
  keys.push_back(keys::kEnter);
  ASSERT_TRUE(Edit(keys));
  std::vector<std::string> lines = QsoLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "AUG.02.2002  21   CW  12:00:00  Q2AAA      000 042   000 005   1");
  EXPECT_EQ(lines[1], "AUG.02.2002  14   CW  12:01:00  XQ2BBB     005 043   000 005   1   14025.3");
}

}  // namespace
}  // namespace cwlog
