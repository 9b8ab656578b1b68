// The pile-up's model on its own: the draws of the callers against their figures, the arrivals
// after a CQ against the Poisson rule, the distance of a sent call, and the overs that follow the
// operator's messages (who answers, who corrects, who gives up, the careless ones).
#include "training/pileup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "keyer/morse.h"
#include "log/worked_calls.h"
#include "sim/sim_machine.h"

namespace cwlog {
namespace {

// Draws of Uniform() that make a Chance(p) come out true or false for any 0 < p < 1.
constexpr unsigned kYes = 0;
constexpr unsigned kNo = (1u << 30) - 1;

PileUpSettings Settings(uint8_t activity = 5) {
  PileUpSettings settings;
  settings.ownCall = "Q9XYZ";
  settings.activity = activity;
  return settings;
}

PileUpCaller Caller(uint16_t station, const char* call, uint8_t patience = 4) {
  PileUpCaller caller;
  caller.station = station;
  caller.call = call;
  caller.exchange = "045123";
  caller.keyedExchange = "T45123";
  caller.cutZero = 'T';
  caller.speedStep = 14;
  caller.patience = patience;
  caller.replyDelayMs = 200;
  return caller;
}

// The text each station sends in the over, by station.
std::map<uint16_t, std::string> Texts(const Over& over) {
  std::map<uint16_t, std::string> texts;
  for (const Transmission& t : over.transmissions) texts[t.station] = t.text;
  return texts;
}

TEST(CallDistanceTest, SlipsCostLessThanOtherMistakesAndAQuestionMarkStandsForAnyRun) {
  struct Case {
    const char* sent;
    const char* call;
    int distance;
  };
  const Case cases[] = {
      {"Q1ABC", "Q1ABC", 0},
      {"q1abc", "Q1ABC", 0},
      // C (-.-.) heard as D (-..): one element; S (...) as H (....), A (.-) as W (.--).
      {"Q1ABD", "Q1ABC", 1},
      {"Q1AHC", "Q1ASC", 1},
      {"Q1WBD", "Q1ABC", 2},
      // T (-) for C (-.-.), a letter missing or one too many: 2.
      {"Q1ABT", "Q1ABC", 2},
      {"Q1AB", "Q1ABC", 2},
      {"Q1ABCD", "Q1ABC", 2},
      {"Q1XYZ", "Q1ABC", 6},
      {"", "Q1ABC", 10},
      // The wildcard takes any run, also none.
      {"Q1?", "Q1ABC", 0},
      {"?ABC", "Q1ABC", 0},
      {"Q?C", "Q1ABC", 0},
      {"Q1ABC?", "Q1ABC", 0},
      {"?", "Q1ABC", 0},
      {"E?", "Q1ABC", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CallDistance(c.sent, c.call), c.distance) << c.sent << " for " << c.call;
  }
}

// After each CQ Poisson(activity / 2) callers join: the counts of many rounds against the Poisson
// probabilities, by the chi-square test at the 0.1 % level (a fixed seed, so always the same
// verdict), and their mean within three standard errors.
TEST(JoinCallersTest, ArrivalsPerCqFollowThePoissonRule) {
  // The 0.1 % points of chi-square for 1..15 degrees of freedom.
  const double kCritical[] = {0,     10.83, 13.82, 16.27, 18.47, 20.52, 22.46, 24.32,
                              26.12, 27.88, 29.59, 31.26, 32.91, 34.53, 36.12, 37.70};
  constexpr int kRounds = 4000;
  for (uint8_t activity : {1, 4, 9}) {
    SCOPED_TRACE("activity " + std::to_string(activity));
    SimMachine sim;
    sim.SetRandomSeed(22 + activity);
    PileUpDraws draws(sim);
    WorkedCallIndex index;
    PileUpRun run;
    std::map<unsigned, int> counts;
    double sum = 0;
    for (int round = 0; round < kRounds; ++round) {
      run.callers.clear();
      JoinCallers(run, index, Settings(activity), draws);
      ++counts[static_cast<unsigned>(run.callers.size())];
      sum += static_cast<double>(run.callers.size());
    }
    double mean = activity / 2.0;
    EXPECT_NEAR(sum / kRounds, mean, 3 * std::sqrt(mean / kRounds));
    // Bins 0, 1, ... while each expects at least 5, the rest in one tail bin.
    double chi2 = 0, tail = 1;
    int bins = 0;
    unsigned k = 0;
    for (double p = std::exp(-mean); kRounds * p >= 5 && kRounds * (tail - p) >= 5; ++k) {
      double expected = kRounds * p;
      chi2 += std::pow(counts[k] - expected, 2) / expected;
      tail -= p;
      p *= mean / (k + 1);
      ++bins;
    }
    int observedTail = 0;
    for (auto [count, rounds] : counts) observedTail += count >= k ? rounds : 0;
    chi2 += std::pow(observedTail - kRounds * tail, 2) / (kRounds * tail);
    ++bins;
    ASSERT_LT(bins - 1, 16);
    EXPECT_LT(chi2, kCritical[bins - 1]) << bins << " bins";
  }
}

// Many callers drawn: each figure within its range and its distribution where it has one.
TEST(DrawPileUpCallerTest, TheCallersFiguresFollowTheirDistributions) {
  SimMachine sim;
  sim.SetRandomSeed(7);
  PileUpDraws draws(sim);
  PileUpSettings settings = Settings();
  settings.operatorSpeedIndex = 14;  // 22 WpM
  settings.serialNumber = 50;
  constexpr int kCallers = 5000;
  double wpmSum = 0, pitchSum = 0, pitchSquares = 0, patienceSum = 0;
  int twice = 0, flutter = 0, wrongDigit = 0, takesWrongCall = 0;
  for (int i = 0; i < kCallers; ++i) {
    PileUpCaller c = DrawPileUpCaller(draws, settings, "Q1ABC", 1);
    double wpm = SpeedWpm(c.speedStep);
    ASSERT_GE(wpm, 10) << i;  // 11 WpM rounds to the step of 10 or 12
    ASSERT_LE(wpm, 22) << i;
    ASSERT_GE(c.voice.hz, 544u - 300) << i;
    ASSERT_LE(c.voice.hz, 544u + 300) << i;
    ASSERT_GE(c.voice.levelDb, -14) << i;
    ASSERT_LE(c.voice.levelDb, 0) << i;
    ASSERT_GE(c.replyDelayMs, 100) << i;
    ASSERT_LE(c.replyDelayMs, 600) << i;
    ASSERT_GE(c.patience, 1) << i;
    ASSERT_EQ(c.exchange.size(), 6u) << i;
    bool flutters = c.voice.fadeHz >= 3;
    if (flutters) {
      ASSERT_LE(c.voice.fadeHz, 33) << i;
    } else {
      ASSERT_GE(c.voice.fadeHz, 0.1) << i;
      ASSERT_LE(c.voice.fadeHz, 0.6) << i;
    }
    wpmSum += wpm;
    double offset = static_cast<double>(c.voice.hz) - 544;
    pitchSum += offset;
    pitchSquares += offset * offset;
    patienceSum += c.patience;
    twice += c.callsTwice;
    flutter += flutters;
    wrongDigit += c.wrongDigit;
    takesWrongCall += c.takesWrongCall;
  }
  EXPECT_NEAR(wpmSum / kCallers, 22 * 0.75, 0.3);
  EXPECT_NEAR(pitchSum / kCallers, 0, 5);
  // Clipping at 2 sigma trims the spread a little: about 144 Hz.
  EXPECT_NEAR(std::sqrt(pitchSquares / kCallers), 144, 5);
  EXPECT_NEAR(patienceSum / kCallers, 4, 0.15);
  EXPECT_NEAR(twice / double(kCallers), 0.10, 0.015);
  EXPECT_NEAR(flutter / double(kCallers), 0.30, 0.02);
  EXPECT_NEAR(wrongDigit / double(kCallers), 0.10, 0.015);
  EXPECT_NEAR(takesWrongCall / double(kCallers), 0.05, 0.01);

  // Without QSB and LIDs the same draws give steady, careful callers.
  settings.conditions.qsb = settings.conditions.lids = false;
  for (int i = 0; i < 200; ++i) {
    PileUpCaller c = DrawPileUpCaller(draws, settings, "Q1ABC", 1);
    ASSERT_EQ(c.voice.fadeHz, 0);
    ASSERT_FALSE(c.wrongDigit || c.takesWrongCall);
  }
}

// The callers come from the never-worked calls of the index, never twice in a run; without such
// calls they are generated.
TEST(DrawNewCallTest, KnownCallsNotWorkedElseGenerated) {
  SimMachine sim;
  PileUpDraws draws(sim);
  WorkedCallIndex index;
  for (const char* call : {"DL1ABC", "OK1XYZ", "K1AR", "NOCALL", "S5"}) {
    ASSERT_TRUE(index.InsertIndexEntry(PadCall(call), kNeverWorked));
  }
  ASSERT_TRUE(index.InsertIndexEntry(PadCall("G4ZZZ"), 700));  // worked in the log
  PileUpRun run;
  run.workedCalls.push_back("K1AR");
  std::map<std::string, int> drawn;
  for (int i = 0; i < 300; ++i) ++drawn[DrawNewCall(draws, index, run)];
  EXPECT_GT(drawn["DL1ABC"], 50);
  EXPECT_GT(drawn["OK1XYZ"], 50);
  for (const char* never : {"K1AR", "G4ZZZ", "NOCALL", "S5"}) EXPECT_EQ(drawn.count(never), 0u);
  for (const auto& [call, times] : drawn) {
    if (call != "DL1ABC" && call != "OK1XYZ") {
      EXPECT_TRUE(std::regex_match(call, std::regex("[A-Z]{1,2}[0-9][A-Z]{1,3}"))) << call;
    }
  }
  // Both known calls in the pile-up: only generated calls are left.
  run.callers = {Caller(1, "DL1ABC"), Caller(2, "OK1XYZ")};
  for (int i = 0; i < 50; ++i) {
    std::string call = DrawNewCall(draws, index, run);
    EXPECT_TRUE(call != "DL1ABC" && call != "OK1XYZ") << call;
  }
}

class OverTest : public ::testing::Test {
 protected:
  OverTest() { run.lastStation = 2; }
  Over Compose(uint8_t phase, std::string_view sent, std::vector<unsigned> draws) {
    sim.ScriptRandom(std::move(draws));
    PileUpDraws d(sim);
    Over over = ComposeOver(run, phase, sent, false, index, settings, d);
    EXPECT_TRUE(sim.RandomScriptEmpty());
    return over;
  }
  SimMachine sim;
  WorkedCallIndex index;
  PileUpSettings settings = Settings(0);  // nobody new joins
  PileUpRun run;
};

// After a CQ every caller calls, "DE" before its call 3 times in 16, twice for one that calls
// twice; each call spends its patience, and a caller whose patience is spent leaves at the next CQ.
TEST_F(OverTest, CallersCallUntilTheirPatienceIsSpent) {
  settings.conditions.qrm = false;
  run.callers = {Caller(1, "Q1ABC", 2), Caller(2, "K2XY", 1)};
  run.callers[1].callsTwice = true;
  // The Poisson draw of no one new, then each caller's row of the answer table.
  Over first = Compose(1, "", {kNo, 0, 3});
  EXPECT_EQ(first.nextPhase, 2);
  EXPECT_EQ(Texts(first), (std::map<uint16_t, std::string>{{1, "DE Q1ABC"}, {2, "K2XY K2XY"}}));
  EXPECT_EQ(first.transmissions[0].startMs, 200u);
  Over second = Compose(1, "", {kNo, 5});
  EXPECT_EQ(Texts(second), (std::map<uint16_t, std::string>{{1, "Q1ABC"}}));
  Over third = Compose(1, "", {kNo});
  EXPECT_TRUE(third.transmissions.empty());
  EXPECT_TRUE(run.callers.empty());
}

// A call sent with a slip: the caller sends "DE" and its call; the others, not addressed, call
// again (here the second) or wait; the call sent right then brings the exchange, and that caller
// is the QSO's. A '?' makes every caller it fits repeat its call.
TEST_F(OverTest, TheNearestCallersAnswerABustedCallWithTheirCall) {
  settings.conditions.qrm = false;
  run.callers = {Caller(1, "Q1ABC"), Caller(2, "K2XYZ"), Caller(3, "Q1ABR")};
  // Q1ABC at 1 (D for C), Q1ABR at 2 (D for R is no slip), K2XYZ far: it calls again.
  Over busted = Compose(3, "Q1ABD", {kYes, kNo});
  EXPECT_EQ(Texts(busted), (std::map<uint16_t, std::string>{{1, "DE Q1ABC"}, {2, "K2XYZ"}}));
  EXPECT_EQ(busted.nextPhase, 2);
  EXPECT_EQ(run.qsoCaller.station, 0);
  EXPECT_EQ(run.callers[1].patience, 3);

  Over partial = Compose(3, "Q1AB?", {kNo});
  EXPECT_EQ(Texts(partial), (std::map<uint16_t, std::string>{{1, "DE Q1ABC"}, {3, "DE Q1ABR"}}));

  // The right call: the report's row 4 (the exchange alone); K2XYZ waits.
  Over right = Compose(3, "Q1ABC", {4, kNo, kNo});
  EXPECT_EQ(Texts(right), (std::map<uint16_t, std::string>{{1, "T45123"}}));
  EXPECT_EQ(right.nextPhase, 4);
  EXPECT_EQ(run.qsoCaller.call.str(), "Q1ABC");
  EXPECT_TRUE(run.callers[0].inQso);

  // The closing: "TU" (row 2), and the caller leaves; the QSO's caller stays for the judgement.
  Over closing = Compose(7, "Q1ABC", {2});
  EXPECT_EQ(Texts(closing), (std::map<uint16_t, std::string>{{1, "TU"}}));
  EXPECT_EQ(closing.nextPhase, 0);
  EXPECT_EQ(run.callers.size(), 2u);
  EXPECT_EQ(run.workedCalls.back().str(), "Q1ABC");
  EXPECT_EQ(run.qsoCaller.call.str(), "Q1ABC");
  // A second closing finds nobody in a QSO: nothing is sent.
  EXPECT_TRUE(Compose(7, "Q1ABC", {}).transmissions.empty());
}

// A careless caller keys a wrong digit of its number and corrects it; another takes a call sent
// with a slip for its own and sends its exchange.
TEST_F(OverTest, CarelessCallersSlipAndCorrect) {
  settings.conditions.qrm = false;
  run.callers = {Caller(1, "Q1ABC"), Caller(2, "K2XYZ")};
  run.callers[0].wrongDigit = true;
  run.callers[1].takesWrongCall = true;
  // Row 4 (the exchange alone), the digit at 3 + 2 (the 3), wrong by 1 + 4: an 8.
  Over slip = Compose(3, "Q1ABC", {4, 2, 4, kNo});
  EXPECT_EQ(Texts(slip)[1], "T45128 EEEEE 123");
  // A zero that slips in is keyed with the caller's character for it.
  run.callers[0].inQso = false;
  Over zero = Compose(3, "Q1ABC", {4, 0, 8, kNo});
  EXPECT_EQ(Texts(zero)[1], "T45T23 EEEEE 123");

  Over taken = Compose(3, "K2XYT", {kNo, 1});
  EXPECT_EQ(Texts(taken), (std::map<uint16_t, std::string>{{2, "UR T45123"}}));
  EXPECT_EQ(run.qsoCaller.station, 2);
  // The QSO before it, left without a closing, is done for its caller: it has gone.
  ASSERT_EQ(run.callers.size(), 1u);
  EXPECT_EQ(run.callers[0].call.str(), "K2XYZ");
}

// Now and then another station sends on the frequency, with a number of its own.
TEST_F(OverTest, QrmIsAStationOfItsOwn) {
  run.callers = {Caller(1, "Q1ABC")};
  // No one new, row 5 for the caller; then QRM, a QRL? at 1.5 x the speed; its voice; its start.
  sim.ScriptRandom({kNo, 5, kYes, kYes, kNo});
  PileUpDraws draws(sim);
  Over over = ComposeOver(run, 1, "", false, index, settings, draws);
  ASSERT_EQ(over.transmissions.size(), 2u);
  const Transmission& qrm = over.transmissions[1];
  EXPECT_EQ(qrm.station, 3);
  EXPECT_EQ(qrm.text, "QRL?");
  EXPECT_EQ(SpeedWpm(qrm.speedStep), 32);  // 22 x 1.5, the nearest step
  EXPECT_LE(qrm.startMs, 1500u);
}

// The edges of an over by the element timing, two stations interleaved in time order.
TEST(ScheduleOverTest, ElementsAndGapsAtEachStationsSpeed) {
  KeyerSettings keyer;
  BuildMorseTable(keyer);
  Over over;
  StationVoice voice{600, -3, 0};
  over.transmissions = {{1, "E T", 100, 14, voice}, {2, "T", 150, 22, voice}};
  unsigned u = keyer.unitLengths[14], v = keyer.unitLengths[22];
  std::vector<StationEdge> expected = {
      {100, 1, true, voice},
      {100 + u, 1, false, voice},
      {150, 2, true, voice},
      {150 + 3 * v, 2, false, voice},
      {100 + 6 * u, 1, true, voice},  // E, its unit, two more, the
                                      // blank's two
      {100 + 9 * u, 1, false, voice},
  };
  std::sort(expected.begin(), expected.end(),
            [](const StationEdge& a, const StationEdge& b) { return a.at < b.at; });
  EXPECT_EQ(ScheduleOver(over, keyer, 100), expected);
  // The reply delay is in milliseconds, scaled by the timing factor as every delay is.
  EXPECT_EQ(ScheduleOver(over, keyer, 50).front().at, 50u);
}

}  // namespace
}  // namespace cwlog
