// Logs of the size of a real contest, 2,001 and 10,000 QSOs of as many stations, on the simulated
// machine: read back, shown, paged through in the editor, judged, corrected, deleted and restored
// as a short one is, every line kept in its order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/correction_fixture.h"
#include "log/last_qso.h"
#include "main_screen/status_display.h"
#include "platform/pc_keys.h"

namespace cwlog {
namespace {

// QSO `i` of a long contest (0-based) as the program writes it: a new station R10000 + i every
// QSO, four a minute from 10:00.
std::string LongContestLine(int i) {
  auto digits = [](int value, std::size_t width) {
    std::string text = std::to_string(value);
    return std::string(width - std::min(width, text.size()), '0') + text;
  };
  int minute = 600 + i / 4;
  std::string time =
      digits(minute / 60 % 24, 2) + ":" + digits(minute % 60, 2) + ":" + digits(i % 4 * 15, 2);
  return FormatQsoLine("AUG.02.2002", "144", "CW", time, "R" + std::to_string(10000 + i),
                       digits(i % 1000, 3) + digits((i + 1) % 1000, 3),
                       digits(i * 3 % 1000, 3) + digits((i + 2) % 1000, 3), "1");
}

std::vector<std::string> LongContest(int qsos) {
  std::vector<std::string> lines;
  for (int i = 0; i < qsos; ++i) lines.push_back(LongContestLine(i));
  return lines;
}

// The call of a log line, without its blanks.
std::string CallOf(const std::string& line) { return line.substr(32, line.find(' ', 32) - 32); }

class LongLogTest : public CorrectionTest, public ::testing::WithParamInterface<int> {};

TEST_P(LongLogTest, EveryQsoIsShownEditedDeletedAndRestoredInItsOrder) {
  const int qsos = GetParam();
  const std::vector<std::string> old = LongContest(qsos);
  ReadBack(old);
  ASSERT_EQ(s.log.qsos.qsoCount(), qsos);
  EXPECT_EQ(QsoLines(), old);
  EXPECT_EQ(s.log.qsos.counters().totalPoints, qsos);

  // The log window ends with the newest QSO.
  ShowRecentQsos(program);
  EXPECT_NE(sim.Row(20).find(CallOf(old.back())), std::string::npos) << sim.Row(20);
  EXPECT_NE(sim.Row(4).find(CallOf(old[static_cast<std::size_t>(qsos - 17)])), std::string::npos);

  // The editor pages up to the first QSO, and Ctrl+Home goes there at once.
  std::vector<keys::PcKey> pages(static_cast<std::size_t>(qsos / 17 + 1), keys::kPgUp);
  EXPECT_FALSE(Edit(pages));
  EXPECT_NE(sim.Row(4).find(CallOf(old.front())), std::string::npos) << sim.Row(4);
  EXPECT_FALSE(Edit({keys::kCtrlHome}));
  EXPECT_NE(sim.Row(4).find(CallOf(old.front())), std::string::npos) << sim.Row(4);

  // The first QSO corrected there: the whole log rewritten, every other line as it was.
  std::vector<keys::PcKey> correction = {keys::kCtrlHome, keys::kHome};
  for (int i = 0; i < 16; ++i) correction.push_back(keys::kRight);
  correction.push_back(keys::Char('X'));
  correction.push_back(keys::kEnter);
  ASSERT_TRUE(Edit(correction));
  std::vector<std::string> expected = old;
  expected.front() = FormatQsoLine("AUG.02.2002", "144", "CW", old.front().substr(22, 8), "XR10000",
                                   "000001", "000002", "1");
  EXPECT_EQ(QsoLines(), expected);

  // The last QSO deleted and restored.
  DeleteLastQso(program);
  std::vector<std::string> shorter(expected.begin(), expected.end() - 1);
  EXPECT_EQ(QsoLines(), shorter);
  EXPECT_EQ(s.log.qsos.qsoCount(), qsos - 1);
  ASSERT_TRUE(RestoreLastQso(program));
  EXPECT_EQ(QsoLines(), expected);
  EXPECT_EQ(s.log.qsos.counters().totalPoints, qsos);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LongLogTest, ::testing::Values(2001, 10000));

// Far beyond the first 2,000 stations, a repeat is caught as a dupe on the screen and in the log.
TEST_F(CorrectionTest, TheDupeOfTheTwoThousandFiveHundredthStationIsFound) {
  ReadBack(LongContest(10000));
  const std::string call = "R12499";  // the 2,500th station, worked at 20:24
  s.setup.dupesPeriod = 5;
  s.clock.nowMinuteOfDay = 20 * 60 + 26;
  s.entry.callEntry = call;
  ShowPartialMatches(program);
  EXPECT_TRUE(s.entry.isDupe);
  EXPECT_EQ(sim.Row(21, 46, 51), " DUPE ");
  Log(call, "7", 20, 26);
  EXPECT_EQ(QsoLines().back().back(), '-');
  EXPECT_EQ(s.log.qsos.counters().totalPoints, 10000);
  Log("R12500", "8", 20, 27);  // the next station, worked two minutes ago
  EXPECT_EQ(QsoLines().back().back(), '-');
}

}  // namespace
}  // namespace cwlog
