/*
 * Draws through the screen helpers on a simulated machine, then reads back the characters, colours
 * and tone events they leave. TextWindow leaves its window in force on the console, so later
 * Write, WriteLn and WhereX calls work relative to it, while the Row, Background and Foreground
 * checks use absolute screen positions counted from 1. Row takes the row first, the colour checks
 * take the column first. Checks just outside a window or frame need blank black cells around it,
 * so those tests call ResetScreen before they draw.
 */
#include "screen/text_window.h"

#include <gtest/gtest.h>

#include <string>

#include "sim/sim_machine.h"

namespace cwlog {
namespace {

// The codes are ints because values such as 201 do not fit a signed char, and a braced list of
// char would refuse them as narrowing.
std::string Glyphs(std::initializer_list<int> codes) {
  std::string text;
  for (int code : codes) text.push_back(static_cast<char>(code));
  return text;
}

// Parentheses pick the count-and-fill constructor; braces would make a string of two characters.
std::string Repeat(int code, int count) { return std::string(count, static_cast<char>(code)); }

class TextWindowTest : public ::testing::Test {
 protected:
  SimMachine sim;
  // Bound to the machine above it, so it has to stay declared after sim.
  Console& console = sim.console();
};

TEST_F(TextWindowTest, OneCellWindowIsClearedToItsBackground) {
  ResetScreen(sim);
  TextWindow(sim, 10, 5, 10, 5, kRed, kYellow);
  EXPECT_EQ(sim.Background(10, 5), kRed);
  EXPECT_EQ(sim.Background(11, 5), kBlack);
  EXPECT_EQ(sim.Background(9, 5), kBlack);
  EXPECT_EQ(sim.Background(10, 4), kBlack);
  // Writing two characters into it wraps onto itself and scrolls: the cell holds the last one.
  console.Write("AB");
  // The cell reads blank after both writes: filling the only column of the only row scrolls at
  // once, so B has gone as well.
  EXPECT_EQ(sim.Row(5, 10, 10), " ");
  EXPECT_EQ(sim.Row(5, 9, 11), "   ");
}

TEST_F(TextWindowTest, WritingWrapsAtTheRightEdgeAndScrollsOnALineBreakAtTheLastRow) {
  ResetScreen(sim);
  TextWindow(sim, 5, 3, 8, 4, kBlue, kWhite);
  // The window is four columns by two rows. ABCD fills the first row and EF starts the second,
  // which leaves the cursor at column 3, row 2 of the window.
  console.Write("ABCDEF");
  EXPECT_EQ(sim.Row(3, 5, 8), "ABCD");
  EXPECT_EQ(sim.Row(4, 5, 8), "EF  ");
  EXPECT_EQ(console.WhereX(), 3);
  EXPECT_EQ(console.WhereY(), 2);
  console.WriteLn();
  EXPECT_EQ(sim.Row(3, 5, 8), "EF  ");
  EXPECT_EQ(sim.Row(4, 5, 8), "    ");
  EXPECT_EQ(sim.Row(3, 4, 9), " EF   ") << "nothing outside the window moves";
}

TEST_F(TextWindowTest, ForegroundAboveFifteenBlinksAndBackgroundUsesItsLowBits) {
  TextWindow(sim, 1, 1, 80, 25, 9, 14 + 16);
  // 14 + 16 is 30: being above 15 it sets the blink bit, and its low four bits keep colour 14.
  // Background 9 keeps its low three bits, 1, so the attribute is 0x9E.
  EXPECT_EQ(console.attr(), 0x80 | (1 << 4) | 14);
}

struct FrameCase {
  // Also the suffix of the generated test name, so it must be unique and made of characters
  // allowed in an identifier.
  const char* name;
  int x1, y1, x2, y2;
  std::vector<std::string> rows;  // window rows y1..y2 from column x1 to x2
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FrameCase.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class DrawFrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(DrawFrameTest, DrawsDoubleTopAndLeftSingleRightAndBottom) {
  const FrameCase& c = GetParam();
  SimMachine sim;
  ResetScreen(sim);
  DrawFrame(sim, c.x1, c.y1, c.x2, c.y2, kLightGreen);
  for (int row = c.y1; row <= c.y2; ++row) {
    // Rows start at y1, so the difference is the index; a case needs y2 - y1 + 1 strings.
    EXPECT_EQ(sim.Row(row, c.x1, c.x2), c.rows[static_cast<std::size_t>(row - c.y1)])
        << "row " << row;
  }
  EXPECT_EQ(sim.Foreground(c.x1, c.y1), kLightGreen);
}

// The last two cases are the smallest frames in one direction: two columns leave no room between
// the corners, two rows leave none for the sides.
INSTANTIATE_TEST_SUITE_P(
    Frames, DrawFrameTest,
    ::testing::Values(
        FrameCase{"Small",
                  3,
                  3,
                  6,
                  5,
                  {Glyphs({201, 205, 205, 184}), Glyphs({186, ' ', ' ', 179}),
                   Glyphs({211, 196, 196, 217})}},
        FrameCase{"NoHorizontalLines",
                  3,
                  3,
                  4,
                  5,
                  {Glyphs({201, 184}), Glyphs({186, 179}), Glyphs({211, 217})}},
        FrameCase{
            "NoSides", 3, 3, 6, 4, {Glyphs({201, 205, 205, 184}), Glyphs({211, 196, 196, 217})}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(TextWindowTest, FullScreenFrameEndsAtColumn79OfRow25WithoutScrolling) {
  ResetScreen(sim);
  DrawFrame(sim, 2, 2, 79, 25, kLightGreen);
  EXPECT_EQ(sim.Row(2, 2, 2), Glyphs({201}));
  EXPECT_EQ(sim.Row(25, 79, 79), Glyphs({217}));
  EXPECT_EQ(sim.Row(25, 2, 3), Glyphs({211, 196}));
  // A scroll would have carried the top line from row 2 to row 1 and the bottom corner from row 25
  // to row 24.
  EXPECT_EQ(sim.Row(1), std::string(80, ' ')) << "the screen did not scroll";
  EXPECT_EQ(sim.Row(24, 79, 79), Glyphs({179}));
}

TEST_F(TextWindowTest, KeyCapOfFourIsSixColumnsByThreeRows) {
  ResetScreen(sim);
  TextWindow(sim, 10, 10, 20, 14, kBlue, kLightGrey);
  DrawKeyCap(sim, 4);
  // Four inner columns and two sides fill columns 10 to 15; column 16 is read too, to show that
  // the cap ends there.
  EXPECT_EQ(sim.Row(10, 10, 16), Glyphs({213}) + Repeat(205, 4) + Glyphs({184, ' '}));
  EXPECT_EQ(sim.Row(11, 10, 16), Glyphs({179, ' ', ' ', ' ', ' ', 179, ' '}));
  EXPECT_EQ(sim.Row(12, 10, 16), Glyphs({192}) + Repeat(196, 4) + Glyphs({217, ' '}));
  EXPECT_EQ(sim.Row(13, 10, 20), std::string(11, ' '));
}

TEST_F(TextWindowTest, FunctionKeyBarHasEscCapAndThreeGroups) {
  ResetScreen(sim);
  DrawFunctionKeyBar(sim);
  // The Esc cap at columns 2..7 with its label.
  EXPECT_EQ(sim.Row(23, 2, 7), Glyphs({213}) + "Esc" + Glyphs({205, 184}));
  EXPECT_EQ(sim.Row(24, 2, 7), Glyphs({179}) + "STOP" + Glyphs({179}));
  EXPECT_EQ(sim.Row(25, 2, 7), Glyphs({192}) + Repeat(196, 4) + Glyphs({217}));
  // F1..F4 touch each other (the later cap's corner overwrites the earlier one's), then a gap.
  EXPECT_EQ(sim.Row(23, 9, 30), Glyphs({213}) + "F1" + Glyphs({205, 205, 213}) + "F2" +
                                    Glyphs({205, 205, 213}) + "F3" + Glyphs({205, 205, 213}) +
                                    "F4" + Glyphs({205, 205, 184}) + " ");
  EXPECT_EQ(sim.Row(24, 9, 30), Glyphs({179}) + "TEST" + Glyphs({179}) + " NR " + Glyphs({179}) +
                                    " TU " + Glyphs({179}) + " DE " + Glyphs({179}) + " ");
  // The second group spans columns 31 to 51: four caps in steps of five columns and the closing
  // edge.
  EXPECT_EQ(sim.Row(23, 30, 31), Glyphs({' ', 213}));
  EXPECT_EQ(sim.Row(23, 51, 53), Glyphs({184, ' ', 213})) << "F8 ends, F9 starts a new group";
  EXPECT_EQ(sim.Row(24, 53, 64),
            Glyphs({179}) + "TEST" + Glyphs({179}) + "AUTO" + Glyphs({179}) + " ");
  EXPECT_EQ(sim.Row(23, 58, 61), Glyphs({213}) + "F10");
  EXPECT_EQ(sim.Background(80, 25), kBlue);
}

// A notice alone runs on to the second row at a blank, so the end of a long device message shows;
// two notices keep a row each.
TEST_F(TextWindowTest, ALongNoticeAloneRunsOnToTheSecondRow) {
  const std::string keying =
      "COM1 (/dev/ttyUSB0): cannot open: No such file or directory; keying with the sidetone only";
  ShowNotice(sim, {keying}, false);
  const std::string first = "COM1 (/dev/ttyUSB0): cannot open: No such file or directory; keying with";
  // A row holds 74 characters. The text up to "with" takes 72 and the next word would bring it to
  // 76, so the line breaks there and the blank is dropped.
  EXPECT_EQ(sim.Row(22, 4, 77), first + std::string(74 - first.size(), ' '));
  EXPECT_EQ(sim.Row(23, 4, 77), "the sidetone only" + std::string(57, ' '));

  ShowNotice(sim, {keying, "No sound card: the sidetone is silent"}, false);
  // With a second notice there is no row to run on to, so the long one is cut at 74 characters,
  // even inside a word.
  EXPECT_EQ(sim.Row(22, 4, 77), keying.substr(0, 74));
  EXPECT_EQ(sim.Row(23, 4, 77), "No sound card: the sidetone is silent" + std::string(37, ' '));
}

TEST_F(TextWindowTest, BeepIs444HzFor200Ms) {
  Beep(sim);
  std::vector<SimEvent> expected = {{0, SimEvent::kToneOn, 444}, {200, SimEvent::kToneOff, 0}};
  EXPECT_EQ(sim.events(), expected);
}

TEST_F(TextWindowTest, StripesAndSmallFlagFillTheCornerWithoutScrolling) {
  ResetScreen(sim);
  DrawStripes(sim);
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(sim.Row(row, 1, 13), Repeat(219, 12) + " ");
  EXPECT_EQ(sim.Foreground(1, 1), kWhite);
  EXPECT_EQ(sim.Foreground(1, 2), kLightBlue);
  EXPECT_EQ(sim.Foreground(12, 3), kLightRed);
  EXPECT_EQ(sim.Row(4, 1, 12), std::string(12, ' '));

  ResetScreen(sim);
  DrawSmallFlag(sim);
  // Glyph 223 is the upper half block: the foreground colours the top half of the cell and the
  // background the bottom half, so two rows show four stripes.
  EXPECT_EQ(sim.Row(1, 1, 7), Repeat(223, 6) + " ");
  EXPECT_EQ(sim.Row(2, 1, 7), Repeat(223, 6) + " ");
  EXPECT_EQ(sim.Foreground(1, 1), kWhite);
  EXPECT_EQ(sim.Background(1, 1), kBlue);
  EXPECT_EQ(sim.Foreground(6, 2), kRed);
  EXPECT_EQ(sim.Background(6, 2), kLightGrey);
}

TEST_F(TextWindowTest, BannerShowsTitleGreetingAndStripesInsideTheFrame) {
  ShowBanner(sim);
  EXPECT_EQ(sim.Row(1, 17, 35), "RF VHF CHAMPIONSHIP");
  EXPECT_EQ(sim.Row(4, 16, 41), " GOOD LUCK IN THE CONTEST!");
  EXPECT_EQ(sim.Background(16, 4), kGreen);
  // The stripes cover the frame's top-left corner.
  EXPECT_EQ(sim.Row(1, 1, 12), Repeat(219, 12));
  EXPECT_EQ(sim.Row(2, 12, 14), Glyphs({219, 205, 205}));
  EXPECT_EQ(sim.Row(25, 79, 79), Glyphs({217}));
  EXPECT_EQ(sim.events().front(), (SimEvent{0, SimEvent::kToneOff, 0}));
}

}  // namespace
}  // namespace cwlog
