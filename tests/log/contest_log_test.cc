#include "log/contest_log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "core/program.h"
#include "sim/sim_program.h"

namespace cwlog {
namespace {

TEST(PadExchangeTest, GivesTheSecondGroupTheLaterHalfOfTheDigits) {
  const struct {
    const char* typed;
    const char* padded;
  } kCases[] = {
      {"", ""},           {"7", "000007"},     {"12", "001002"},     {"123", "001023"},
      {"5912", "059012"}, {"12345", "012345"}, {"123456", "123456"}, {"12?", "00102?"},
  };
  for (const auto& c : kCases) {
    ShortString<6> exchange = c.typed;
    PadExchange(exchange);
    EXPECT_EQ(exchange.str(), c.padded) << "typed " << c.typed;
  }
}

TEST(FormatQsoLineTest, LaysTheFieldsOutInSixtyFourColumns) {
  const struct {
    const char* band;
    const char* sent;
    const char* received;
    const char* points;
    const char* line;
  } kCases[] = {
      {"144", "000017", "059012", "1",
       "AUG.02.2002  144  CW  12:34:56  Q1ABC      000 017   059 012   1"},
      {"7  ", "012018", "00102?", "-",
       "AUG.02.2002  7    CW  12:34:56  Q1ABC      012 018   001 02?   -"},
      // A short or missing exchange still keeps every later column in place.
      {"?  ", "", "12", "1", "AUG.02.2002  ?    CW  12:34:56  Q1ABC                12        1"},
  };
  for (const auto& c : kCases) {
    std::string line = FormatQsoLine("AUG.02.2002", c.band, "CW", "12:34:56", "Q1ABC     ", c.sent,
                                     c.received, c.points);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(line.size(), 64u);
  }
}

using WriteLogHeadTest = SimProgramTest;

TEST_F(WriteLogHeadTest, WritesTheHeadBlockWithOnlyTheFilledAddressLines) {
  s.setup.ownCall = "Q1ABC";
  s.station.operatorName = "Ann Operator";
  s.station.team = "Hilltop";
  s.station.addressLines = {"1 Main St", "", "Hill Town"};
  WriteBytes("Q1ABC.log", "old contents\r\n");
  WriteLogHead(program);
  const std::string dashes(65, '-');
  EXPECT_EQ(FileBytes("Q1ABC.log"),
            CrLf({"<START-OF-HEAD>", "Contest  : RF VHF CHAMPIONSHIP", "Station  : Q1ABC",
                  "Name     : Ann Operator", "Team     : Hilltop", "Address  : 1 Main St",
                  "Address  : Hill Town",
                  "E-mail   : ", "Equipment:", "Antennae :", "Comments :", "<END-OF-HEAD>", dashes,
                  "DATE        BAND MODE  UT       STATION    SENT      RCVD     PTS", dashes,
                  "<START-OF-LOG>"}));
}

// A head of the operator's own: its lines stay in their order, and each of the three labels it
// lacks stands in the head writer's order, with the text the head check found for it elsewhere;
// the lines of the station come from the setup.
TEST_F(WriteLogHeadTest, KeepsTheHeadsOwnLinesAndAddsTheLabelsItLacks) {
  s.setup.ownCall = "Q1ABC";
  s.station.antennae = "4el Yagi";
  const std::vector<std::string> old = {
      "<START-OF-HEAD>",
      "Station  : OLDCALL",
      "Comments : Y",
      "Note: operator two",
      "Equipment: X",
      "Team: an old team",
      "AUG.02.2002  144  CW  12:34:56  Q2AAA      000 017   059 012   1",
      "<END-OF-HEAD>",
      "Equipment: after the head"};
  s.station.keptHeadLines = KeptHeadLines(old);
  EXPECT_EQ(s.station.keptHeadLines,
            (std::vector<std::string>{"Comments : Y", "Note: operator two", "Equipment: X"}));
  std::vector<std::string> head = LogHeadLines(program);
  EXPECT_EQ(std::vector<std::string>(head.begin() + 5, head.begin() + 10),
            (std::vector<std::string>{"E-mail   : ", "Antennae : 4el Yagi", "Comments : Y",
                                      "Note: operator two", "Equipment: X"}));
  EXPECT_EQ(head[10], "<END-OF-HEAD>");
  EXPECT_TRUE(KeptHeadLines({"<START-OF-HEAD>", "Equipment: X"}).empty()) << "no end of head";
}

TEST_F(WriteLogHeadTest, AFailedWriteEndsTheProgramNamingTheFile) {
  s.setup.ownCall = "Q1ABC";
  sim.FailFileOperations(FileOp::kRewrite, "Q1ABC.log", ENOSPC);
  try {
    WriteLogHead(program);
    FAIL() << "the program went on";
  } catch (const ProgramExit& exit) {
    EXPECT_NE(exit.code, 0);
    EXPECT_NE(exit.message.find("Q1ABC.log"), std::string::npos) << exit.message;
    EXPECT_NE(exit.message.find(std::strerror(ENOSPC)), std::string::npos) << exit.message;
  }
}

class CheckLogHeadTest : public SimProgramTest {
 protected:
  CheckLogHeadTest() { s.setup.ownCall = "Q1ABC"; }
};

TEST_F(CheckLogHeadTest, AMissingLogWaitsForEnterOrYAndChangesNothing) {
  for (keys::PcKey accept : {keys::kEnter, keys::Char('Y'), keys::Char('y')}) {
    SimProgram run;
    run.s.setup.ownCall = "Q1ABC";
    run.sim.Type("N ");
    run.sim.Press(keys::kF1);
    run.sim.Press(accept);
    run.sim.Type("Z");  // left for whatever comes next
    run.sim.SetIdleLimit(0);
    CheckLogHead(run.program);
    EXPECT_FALSE(run.s.log.logExists);
    EXPECT_EQ(run.s.log.headFieldsFound, 0);
    EXPECT_FALSE(run.sim.ScriptEmpty());
    EXPECT_EQ(run.Row(10, 16, 60), std::string(45, ' '));
  }
}

TEST_F(CheckLogHeadTest, AMissingLogShowsTheQuestionAndAltXEndsTheProgram) {
  // What a field of the dialog left on the row is cleared first: the question stands alone.
  program.console().GotoXY(16, 10);
  program.console().Write(std::string(45, 'X'));
  sim.SetIdleLimit(0);
  EXPECT_THROW(CheckLogHead(program), SimScriptEnded);
  EXPECT_EQ(sim.Row(10, 16, 60), "Q1ABC.log is not found. OK?" + std::string(18, ' '));

  SimProgram run;
  run.s.setup.ownCall = "Q1ABC";
  run.sim.Press(keys::kAltX);
  try {
    CheckLogHead(run.program);
    FAIL() << "the program went on";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 0);
  }
}

TEST_F(CheckLogHeadTest, ReadsTheHeadFieldsAndCountsTheIdentityEntries) {
  WriteBytes(
      "Q1ABC.log",
      CrLf({"<START-OF-HEAD>", "Contest  : FIELD DAY", "Station  : Q1A", "Name     : First",
            "Name     : Second", "Team     : Valley", "Address  : Line one", "Address  : Line two",
            "Address  : Line three", "Address  : Line four", "E-mail   : a@b.cd",
            "Equipment: 100 W and a preamp", "Antennae :", "Comments : no Team here",
            "Station  : " + std::string(60, 'X'), "<END-OF-HEAD>", "Name     : After the head"}));
  CheckLogHead(program);
  EXPECT_TRUE(s.log.logExists);
  EXPECT_EQ(s.station.contestName.str(), "FIELD DAY");
  // The three-character station is taken; the long one after it wins, cut to ten.
  EXPECT_EQ(s.setup.ownCall.str(), "XXXXXXXXXX");
  EXPECT_EQ(s.station.operatorName.str(), "Second");
  // The word Team inside the comments is no label: the team is the team line's.
  EXPECT_EQ(s.station.team.str(), "Valley");
  EXPECT_EQ(s.station.comments.str(), "no Team here");
  EXPECT_EQ(s.station.addressLines[0].str(), "Line one");
  EXPECT_EQ(s.station.addressLines[2].str(), "Line three");
  EXPECT_EQ(s.station.email.str(), "a@b.cd");
  EXPECT_EQ(s.station.equipment.str(), "100 W and a preamp");
  EXPECT_TRUE(s.station.antennae.empty());
  // Two stations, two names, the team and the first address.
  EXPECT_EQ(s.log.headFieldsFound, 6);
  EXPECT_EQ(sim.Row(10, 16, 60), std::string(45, ' '));
}

// The head ends at the line that is its end mark; a value that holds the mark (a team named so
// in the dialog) ends nothing, so the head the program writes is read back whole.
TEST_F(CheckLogHeadTest, OnlyTheEndMarkAtTheStartOfALineEndsTheHead) {
  WriteBytes("Q1ABC.log",
             CrLf({"<START-OF-HEAD>", "Team     : The <END-OF-HEAD> Club", "Address  : Street 1",
                   "  <END-OF-HEAD>", "Name     : After the head"}));
  CheckLogHead(program);
  EXPECT_EQ(s.station.team.str(), "The <END-OF-HEAD> Club");
  EXPECT_EQ(s.station.addressLines[0].str(), "Street 1");
  EXPECT_TRUE(s.station.operatorName.empty());
}

// One head line read into a fresh setup (own call Q1ABC, the default contest): the field it
// names, or none, with the value taken and whether it counts as an identity field.
enum class HeadField { kNone, kContest, kStation, kName, kTeam, kEMail, kAddress, kComments };

struct HeadLineCase {
  const char* name;
  const char* line;
  HeadField field;
  const char* value;
  int counted;
};

void PrintTo(const HeadLineCase& c, std::ostream* os) { *os << c.name << ": \"" << c.line << '"'; }

std::string FieldText(const ProgramState& s, HeadField field) {
  switch (field) {
    case HeadField::kContest:
      return s.station.contestName.str();
    case HeadField::kStation:
      return s.setup.ownCall.str();
    case HeadField::kName:
      return s.station.operatorName.str();
    case HeadField::kTeam:
      return s.station.team.str();
    case HeadField::kEMail:
      return s.station.email.str();
    case HeadField::kAddress:
      return s.station.addressLines[0].str();
    case HeadField::kComments:
      return s.station.comments.str();
    case HeadField::kNone:
      break;
  }
  return "";
}

class HeadLineTest : public CheckLogHeadTest, public ::testing::WithParamInterface<HeadLineCase> {};

// Only the label at the start of a line names a field: a key word inside a value (an address, a
// team, an e-mail) changes nothing else. Every other field keeps what it had.
TEST_P(HeadLineTest, SetsOnlyTheFieldItsLabelNames) {
  const HeadLineCase& c = GetParam();
  WriteBytes("Q1ABC.log", CrLf({"<START-OF-HEAD>", c.line, "<END-OF-HEAD>"}));
  ProgramState before = program.state;
  CheckLogHead(program);
  for (HeadField field :
       {HeadField::kContest, HeadField::kStation, HeadField::kName, HeadField::kTeam,
        HeadField::kEMail, HeadField::kAddress, HeadField::kComments}) {
    std::string expected = field == c.field ? c.value : FieldText(before, field);
    EXPECT_EQ(FieldText(s, field), expected) << "field " << static_cast<int>(field);
  }
  EXPECT_TRUE(s.station.addressLines[1].empty());
  EXPECT_EQ(s.log.headFieldsFound, c.counted);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HeadLineTest,
    ::testing::Values(
        HeadLineCase{"AddressOnStationRoad", "Address  : 12 Station Road", HeadField::kAddress,
                     "12 Station Road", 1},
        HeadLineCase{"AddressOnNameStreet", "Address  : 4 Name Street", HeadField::kAddress,
                     "4 Name Street", 1},
        HeadLineCase{"TeamNamedAfterAStation", "Team     : Radio Station Q1 Club", HeadField::kTeam,
                     "Radio Station Q1 Club", 1},
        HeadLineCase{"TeamNamedAfterAContest", "Team     : Contest Group North", HeadField::kTeam,
                     "Contest Group North", 1},
        HeadLineCase{"EMailWithKeyWords", "E-mail   : contest.team@station.example",
                     HeadField::kEMail, "contest.team@station.example", 0},
        HeadLineCase{"CommentsWithKeyWords", "Comments : Team Name Station Contest",
                     HeadField::kComments, "Team Name Station Contest", 0},
        HeadLineCase{"NameWithAKeyWord", "Name     : Contest Manager", HeadField::kName,
                     "Contest Manager", 1},
        HeadLineCase{"UpperCaseLabels", "STATION  : Q2XYZ", HeadField::kStation, "Q2XYZ", 1},
        HeadLineCase{"UpperCaseContest", "CONTEST  : FIELD DAY", HeadField::kContest, "FIELD DAY",
                     0},
        HeadLineCase{"KeyWordNotAtTheStart", "Our Station  : Q2XYZ", HeadField::kNone, "", 0},
        // The shortest values the setup dialog lets through are read back ...
        HeadLineCase{"ThreeCharacterCall", "Station  : Q2X", HeadField::kStation, "Q2X", 1},
        HeadLineCase{"TwoCharacterName", "Name     : Al", HeadField::kName, "Al", 1},
        HeadLineCase{"TwoCharacterTeam", "Team     : AB", HeadField::kTeam, "AB", 1},
        HeadLineCase{"ShortAddress", "Address  : Oslo", HeadField::kAddress, "Oslo", 1},
        HeadLineCase{"OneCharacterAddress", "Address  : X", HeadField::kAddress, "X", 1},
        HeadLineCase{"ShortEMail", "E-mail   : a@b", HeadField::kEMail, "a@b", 0},
        // ... and shorter ones, which the dialog refuses, are passed over, as are empty values.
        HeadLineCase{"TwoCharacterCall", "Station  : Q2", HeadField::kNone, "", 0},
        HeadLineCase{"OneCharacterName", "Name     : A", HeadField::kNone, "", 0},
        HeadLineCase{"OneCharacterTeam", "Team     : A", HeadField::kNone, "", 0},
        HeadLineCase{"EmptyAddress", "Address  : ", HeadField::kNone, "", 0},
        HeadLineCase{"EmptyEMail", "E-mail   : ", HeadField::kNone, "", 0},
        // A value of 60 characters, the most the dialog takes, after its 11-character label.
        HeadLineCase{"SixtyCharacterTeam",
                     "Team     : 123456789012345678901234567890123456789012345678901234567890",
                     HeadField::kTeam,
                     "123456789012345678901234567890123456789012345678901234567890", 1}),
    [](const ::testing::TestParamInfo<HeadLineCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace cwlog
