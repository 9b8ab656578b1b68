// The help panel: its lines, and the pages that PgUp and PgDn reach from the main screen and from
// the WRITELOG time entry.
#include "main_screen/help.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "log/contest_log.h"
#include "main_screen/main_screen_fixture.h"
#include "main_screen/time_entry.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

using keys::PcKey;

TEST(HelpLinesTest, TheKeyListFitsThePanel) {
  for (int n = 1; n <= kHelpLineCount; ++n) EXPECT_LE(HelpLine(n).size(), 25u) << n;
  EXPECT_EQ(HelpLine(1), "Alt+A   Set AUTO-CQ delay");
  EXPECT_EQ(HelpLine(2), "Alt+B/V Bands \x18\x19");
  EXPECT_EQ(HelpLine(17), "Alt+0   Edit sending \"0\"");
  EXPECT_EQ(HelpLine(28), "  \x18     Edit Log");
  EXPECT_EQ(HelpLine(29), "Shift+Tab  KOLA/MIRA stil");
  EXPECT_EQ(HelpLine(29).size(), 25u);
  EXPECT_EQ(HelpLine(37), "Alt+R   Export CBR+ADIF");
  EXPECT_EQ(HelpLine(43), "  \x19    Send STN + NR");
  EXPECT_EQ(HelpLine(48), "  \\    Send \"?\"");
  EXPECT_EQ(HelpLine(50), " Esc   STOP Sending");
  EXPECT_EQ(HelpLine(0), "");
  EXPECT_EQ(HelpLine(51), "");
}

struct PageCase {
  const char* name;
  bool timeEntry;  // the keys go to the WRITELOG time entry, else to the main screen
  std::vector<PcKey> keys;
  int firstLine;
};
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class HelpPagesTest : public MainScreenTest, public ::testing::WithParamInterface<PageCase> {};

// The 17 rows of columns 53..80 from row 2 show the page, each line after a blank, black on light
// grey, and the cursor goes back to the entry.
TEST_P(HelpPagesTest, ShowTheirLines) {
  const PageCase& c = GetParam();
  for (PcKey key : c.keys) sim.Press(key);
  if (c.timeEntry) {
    s.setup.runMode = RunMode::kWriteLog;
    s.clock.lastQsoHourText = "14";
    EXPECT_THROW(EnterQsoTime(program), SimScriptEnded);
  } else {
    while (!sim.ScriptEmpty()) DispatchKey(program);
  }
  for (int row = 1; row <= kHelpRows; ++row) {
    EXPECT_EQ(sim.Row(row + 1, 53, 80),
              FitField(" " + std::string(HelpLine(c.firstLine + row - 1)), 28))
        << "row " << row + 1;
  }
  EXPECT_EQ(sim.Foreground(54, 2), kBlack);
  EXPECT_EQ(sim.Background(80, 18), kLightGrey);
  EXPECT_LT(sim.console().cursorColumn(), 53);
}

const PcKey kAltH = keys::kAltH, kPgUp = keys::kPgUp, kPgDn = keys::kPgDn;

INSTANTIATE_TEST_SUITE_P(
    Pages, HelpPagesTest,
    ::testing::Values(
        PageCase{"MainScreenFirstPage", false, {kAltH}, 1},
        PageCase{"MainScreenPgDn", false, {kAltH, kPgDn}, 17},
        PageCase{"MainScreenLastPageHasTheExportLine", false, {kAltH, kPgDn, kPgDn}, 34},
        PageCase{"MainScreenPgDnOnTheLastPageStays", false, {kAltH, kPgDn, kPgDn, kPgDn}, 34},
        PageCase{"MainScreenPgUp", false, {kAltH, kPgDn, kPgDn, kPgUp}, 17},
        PageCase{"MainScreenPgUpToTheFirstPage", false, {kAltH, kPgDn, kPgUp, kPgUp}, 1},
        PageCase{"TimeEntryFirstPage", true, {kAltH}, 1},
        PageCase{"TimeEntryPgDnMovesBy15", true, {kAltH, kPgDn}, 16},
        PageCase{"TimeEntrySecondPgDn", true, {kAltH, kPgDn, kPgDn}, 31},
        PageCase{"TimeEntryPgDnStopsAt31", true, {kAltH, kPgDn, kPgDn, kPgDn}, 31},
        PageCase{"TimeEntryPgUp", true, {kAltH, kPgDn, kPgDn, kPgUp}, 16},
        PageCase{"TimeEntryPgUpToTheFirstPage", true, {kAltH, kPgDn, kPgUp, kPgUp}, 1}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace cwlog
