// The exports from inside the program: the export key on the main screen and the quit.
#include "main_screen/log_exports.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "log/contest_log.h"
#include "main_screen/main_screen_fixture.h"
#include "main_screen/quit.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

class ExportKeyTest : public MainScreenTest {
 protected:
  ExportKeyTest() {
    s.setup.ownCall = "Q1ABC";
    std::vector<std::string> log = {"<START-OF-HEAD>", "Station  : Q1ABC", "<END-OF-HEAD>",
                                    "<START-OF-LOG>"};
    for (const char* call : {"Q2AAA", "Q2BBB", "Q2CCC"}) {
      log.push_back(
          FormatQsoLine("AUG.02.2002", "144", "CW", "12:00:00", call, "000001", "000002", "1"));
    }
    sim.files().RewriteFile("Q1ABC.log", log);
  }
  // The partial-match window's rows, without the blanks at their ends.
  std::vector<std::string> Window() {
    std::vector<std::string> rows;
    for (int row = 2; row <= 20; ++row) {
      std::string text = sim.Row(row, 54, 80);
      rows.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
    }
    return rows;
  }
};

TEST_F(ExportKeyTest, AltRWritesBothFilesAndTellsSoInThePartialMatchWindow) {
  sim.Press(keys::kAltR);
  EXPECT_THROW(DispatchAll(), SimScriptEnded);  // the report waits for a key
  std::vector<std::string> window = Window();
  EXPECT_EQ(window[0], "Log exported:");
  EXPECT_EQ(window[1], "3 QSOs written to");
  EXPECT_EQ(window[2], "  Q1ABC.cbr");
  EXPECT_EQ(window[3], "  Q1ABC.adi");
  EXPECT_EQ(window[18], "Any key: back");
  EXPECT_EQ(sim.Background(60, 10), kBlue);
  EXPECT_TRUE(sim.files().Exists("Q1ABC.cbr"));
  EXPECT_TRUE(sim.files().Exists("Q1ABC.adi"));
}

// The key that closes the report does nothing else; the window is the partial-match window again
// and the main screen goes on.
TEST_F(ExportKeyTest, TheNextKeyBringsTheWindowBackAndDoesNothingElse) {
  sim.Press(keys::kAltR);
  sim.Type("QZ");
  DispatchAll();
  EXPECT_EQ(s.entry.callEntry.str(), "Z");
  EXPECT_EQ(s.loop.loopRequest, kKeepReading);
  EXPECT_EQ(sim.Row(10, 53, 80), std::string(28, ' '));
  EXPECT_EQ(sim.Background(60, 10), kLightGrey);
}

TEST_F(ExportKeyTest, LeftOutLinesAndFailuresAreShown) {
  std::vector<std::string> log;
  sim.files().ReadLines("Q1ABC.log", &log);
  log.push_back(FormatQsoLine("AUG.02.2002", "?", "CW", "12:01:00", "Q2DDD", "000003", "4", "1"));
  sim.files().RewriteFile("Q1ABC.log", log);
  sim.FailFileOperations(FileOp::kRewrite, "Q1ABC.adi", ENOSPC);
  sim.Press(keys::kAltR);
  EXPECT_THROW(DispatchAll(), SimScriptEnded);
  std::vector<std::string> window = Window();
  EXPECT_EQ(window[1], "3 QSOs written to");
  EXPECT_EQ(window[2], "  Q1ABC.cbr");
  EXPECT_EQ(window[3], "Cannot write Q1ABC.adi:");
  EXPECT_EQ(window[4], "  No space left on device");
  EXPECT_EQ(window[5], "1 log line left out:");
  EXPECT_EQ(window[6], "  8");
}

TEST_F(ExportKeyTest, AMissingLogIsToldAndNothingWritten) {
  sim.files().Delete("Q1ABC.log");
  sim.Press(keys::kAltR);
  EXPECT_THROW(DispatchAll(), SimScriptEnded);
  EXPECT_EQ(Window()[0], "Q1ABC.log is not found:");
  EXPECT_FALSE(sim.files().Exists("Q1ABC.cbr"));
}

// At the quit, after the summary: both files of the closed log, and what was written for the
// terminal; a file that cannot be written does not stop the quit.
TEST_F(ExportKeyTest, TheQuitExportsTheClosedLogAndSaysWhatItWrote) {
  for (int error : {0, EROFS}) {
    sim.FailFileOperations(FileOp::kRewrite, "Q1ABC.cbr", error);
    sim.files().Delete("Q1ABC.cbr");
    sim.Press(keys::Char('Y'));
    ProgramExit exit;
    try {
      ConfirmQuit(program);
      ADD_FAILURE() << "the quit returned";
    } catch (const ProgramExit& ended) {
      exit = ended;
    }
    EXPECT_EQ(exit.code, 0);
    std::string directory = sim.files().AbsoluteDirectory();
    if (error == 0) {
      EXPECT_EQ(exit.message, "cwlog: 3 QSOs of Q1ABC.log written to Q1ABC.cbr and Q1ABC.adi.");
      std::vector<std::string> cabrillo;
      ASSERT_TRUE(sim.files().ReadLines("Q1ABC.cbr", &cabrillo).ok());
      EXPECT_EQ(cabrillo.size(), 6u + 3u + 1u);  // the header, the QSOs, END-OF-LOG
    } else {
      EXPECT_EQ(exit.message,
                "cwlog: 3 QSOs of Q1ABC.log written to Q1ABC.adi.\ncwlog: cannot write "
                "Q1ABC.cbr in " +
                    directory + ": Read-only file system; Q1ABC.log is unchanged.");
      EXPECT_FALSE(sim.files().Exists("Q1ABC.cbr"));
    }
  }
}

}  // namespace
}  // namespace cwlog
