// cwlog --export from the command line: the exit codes and what is told, and the real binary run
// without a terminal, also in a directory it may not write.
#include "app/export_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "log/contest_log.h"
#include "sim/sim_program.h"

namespace cwlog {
namespace {

std::string QsoLine(const char* band, const char* call) {
  return FormatQsoLine("AUG.02.2002", band, "CW", "12:34:56", call, "000001", "000002", "1");
}

// A directory with the log of Q1ABC holding `qsoLines`.
class ExportCommandTest : public SimProgramTest {
 protected:
  void WriteLog(std::vector<std::string> qsoLines) {
    std::string bytes =
        "<START-OF-HEAD>\r\nStation  : Q1ABC\r\n<END-OF-HEAD>\r\n<START-OF-LOG>\r\n";
    for (const std::string& line : qsoLines) bytes += line + "\r\n";
    WriteBytes("Q1ABC.log", bytes);
  }
  // Runs the built binary in the directory, with no terminal at all, optionally as the user
  // `nobody`; its exit code, its standard output and error.
  int RunBinary(const std::string& arguments, std::string* out, std::string* err,
                bool asNobody = false) {
    std::string dir = sim.directory();
    std::string prefix = asNobody ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    std::string command = "cd '" + dir + "' && " + prefix + "'" + CWLOG_BINARY + "' " + arguments +
                          " </dev/null >'" + dir + "/.out' 2>'" + dir + "/.err'";
    int status = std::system(command.c_str());
    *out = FileBytes(".out");
    *err = FileBytes(".err");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(ExportCommandTest, ExitCodesAndWhatIsTold) {
  WriteLog({QsoLine("144", "Q2AAA"), QsoLine("432", "Q2BBB")});
  ExportCommandResult done = RunExportCommand(ExportFormat::kAdif, "q1abc", sim.directory());
  EXPECT_EQ(done.code, kExportDone);
  EXPECT_EQ(done.out, std::vector<std::string>{"cwlog: 2 QSOs of Q1ABC.log written to Q1ABC.adi."});
  EXPECT_TRUE(done.err.empty());

  WriteLog({QsoLine("144", "Q2AAA"), QsoLine("10 ", "Q2BBB")});
  ExportCommandResult leftOut = RunExportCommand(ExportFormat::kCabrillo, "Q1ABC", sim.directory());
  EXPECT_EQ(leftOut.code, kExportLeftOut);
  EXPECT_EQ(leftOut.out,
            std::vector<std::string>{"cwlog: 1 QSO of Q1ABC.log written to Q1ABC.cbr."});
  ASSERT_EQ(leftOut.err.size(), 2u);
  EXPECT_NE(leftOut.err[1].find("line 6: the band"), std::string::npos) << leftOut.err[1];

  ExportCommandResult missing = RunExportCommand(ExportFormat::kAdif, "Q9ZZZ", sim.directory());
  EXPECT_EQ(missing.code, kExportFailed);
  EXPECT_TRUE(missing.out.empty());
  EXPECT_NE(missing.err[0].find("Q9ZZZ.log is not found"), std::string::npos);

  EXPECT_EQ(RunExportCommand(ExportFormat::kAdif, "", sim.directory()).code, kExportUsage);
}

// A file in the way of the export (here a directory of its name) fails the export, whoever runs
// it; the log is left as it was.
TEST_F(ExportCommandTest, AnExportThatCannotBeWrittenFails) {
  WriteLog({QsoLine("144", "Q2AAA")});
  std::filesystem::create_directory(sim.directory() + "/Q1ABC.cbr");
  ExportCommandResult result = RunExportCommand(ExportFormat::kCabrillo, "Q1ABC", sim.directory());
  EXPECT_EQ(result.code, kExportFailed);
  EXPECT_TRUE(result.out.empty());
  EXPECT_NE(result.err[0].find("cannot write Q1ABC.cbr"), std::string::npos) << result.err[0];
}

TEST_F(ExportCommandTest, TheBinaryExportsWithoutATerminal) {
  WriteLog({QsoLine("144", "Q2AAA")});
  std::string out, err;
  EXPECT_EQ(RunBinary("--export=cabrillo Q1ABC", &out, &err), 0) << err;
  EXPECT_EQ(out, "cwlog: 1 QSO of Q1ABC.log written to Q1ABC.cbr.\n");
  EXPECT_EQ(err, "");
  EXPECT_TRUE(FileBytes("Q1ABC.cbr").starts_with("START-OF-LOG: 3.0\r\n"));
  EXPECT_EQ(RunBinary("--export=adif", &out, &err), kExportUsage);
  EXPECT_NE(err.find("needs the station"), std::string::npos) << err;
  EXPECT_EQ(RunBinary("--export=edi Q1ABC", &out, &err), kExportUsage);
  EXPECT_NE(err.find("cabrillo or adif"), std::string::npos) << err;
}

// In a directory the user may read but not write, nothing is written and the message says why.
TEST_F(ExportCommandTest, AReadOnlyDirectoryIsToldAndLeftAsItWas) {
  if (geteuid() == 0 && std::system("command -v setpriv >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "running as root without setpriv: no user to whom the directory is read-only";
  }
  WriteLog({QsoLine("144", "Q2AAA")});
  ASSERT_EQ(::chmod(sim.directory().c_str(), 0755), 0);
  ASSERT_EQ(::chmod((sim.directory() + "/Q1ABC.log").c_str(), 0644), 0);
  // The output files are made before the directory is closed to writing.
  WriteBytes(".out", "");
  WriteBytes(".err", "");
  ::chmod((sim.directory() + "/.out").c_str(), 0666);
  ::chmod((sim.directory() + "/.err").c_str(), 0666);
  ASSERT_EQ(::chmod(sim.directory().c_str(), 0555), 0);
  std::string out, err;
  int code = RunBinary("--export=adif Q1ABC", &out, &err, geteuid() == 0);
  ::chmod(sim.directory().c_str(), 0700);
  EXPECT_EQ(code, kExportFailed);
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find("cannot write Q1ABC.adi in " + sim.directory() + ": Permission denied"),
            std::string::npos)
      << err;
  EXPECT_FALSE(sim.files().Exists("Q1ABC.adi"));
}

}  // namespace
}  // namespace cwlog
