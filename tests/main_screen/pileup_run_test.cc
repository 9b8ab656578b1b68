// A whole pile-up run on the simulated machine with a fixed seed, worked by an operator who only
// listens: what the stations send is decoded from their recorded tones, and the operator answers
// with the logger's own keys (F1, Ins, '+', Space, Esc) until the quit. The first call is sent
// with a slip, one exchange is copied wrongly and one QSO is logged with nobody, so the score and
// the mistakes list have something to count; whatever the seed, they count what the operator
// knows of each QSO.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "keyer/keying_port.h"
#include "keyer/morse.h"
#include "log/summary.h"
#include "log/worked_calls.h"
#include "main_screen/command_keys.h"
#include "main_screen/loop_fixture.h"
#include "sim/station_decoder.h"
#include "training/mistakes_list.h"
#include "training/pileup.h"

namespace cwlog {
namespace {

// A seed whose run has every path: the slip corrected, a careless caller's correction.
constexpr unsigned kSeed = 4;
constexpr int kQsosWorked = 4;
// The operator acts once the band has been quiet this long: the over has ended (the latest a
// station begins is 1.5 s after the operator's message).
constexpr int64_t kQuietMs = 1600;

// A QSO as the operator logged it, and what the station had sent.
struct Logged {
  std::string call, exchange;
  std::string sentCall, sentExchange;  // empty when no station sent its exchange
};

// The listening operator. It is called at every point where the real machine would show the
// screen, and acts when nothing has sounded for kQuietMs and it has no keys left to press.
class ListeningOperator {
 public:
  explicit ListeningOperator(SimMachine& sim) : sim_(sim) {}

  void OnShow() {
    Absorb();
    if (!sim_.ScriptEmpty() || sim_.nowMs() - lastSoundMs_ < kQuietMs || actions_ > 200) return;
    ++actions_;
    lastSoundMs_ = sim_.nowMs();  // what it does now is heard before it acts again
    switch (step_) {
      case Step::kStart:
        Cq();
        break;
      case Step::kCalled:
        PickACaller();
        break;
      case Step::kCallSent:
        TakeTheAnswer();
        break;
      case Step::kNobody:
        LogWithNobody();
        break;
      case Step::kQuit:
        sim_.Press(keys::kAltX);
        sim_.Type("Y");
        step_ = Step::kDone;
        break;
      case Step::kDone:
        break;
    }
  }

  std::vector<Logged> logged;
  bool heardCorrection = false;     // "DE" and the right call after the slip
  bool heardNextCallers = false;    // the callers called again after a '+'
  bool heardLidCorrection = false;  // a wrong digit, "EEEEE" and the right number
  std::set<unsigned> stationsHeard;

 private:
  enum class Step { kStart, kCalled, kCallSent, kNobody, kQuit, kDone };

  // The machine's new events: the stations' tones for the decoder, and when anything sounded.
  void Absorb() {
    const std::vector<SimEvent>& events = sim_.events();
    for (; seen_ < events.size(); ++seen_) {
      const SimEvent& e = events[seen_];
      lastSoundMs_ = e.ms;
      if (e.kind == SimEvent::kStationToneOn) {
        heard_.On(e.station, e.ms);
        stationsHeard.insert(e.station);
      }
      if (e.kind == SimEvent::kStationToneOff) heard_.Off(e.station, e.ms);
    }
  }

  void Listen() { listenFromMs_ = sim_.nowMs(); }

  void Cq() {
    sim_.Press(keys::kF1);
    Listen();
    step_ = Step::kCalled;
  }

  // The first station to call, its call typed (the first time with its last character wrong)
  // and Ins: the call and the report.
  void PickACaller() {
    static const std::regex kCall("(DE )?([A-Z0-9/]+)( \\2)?");
    int64_t first = INT64_MAX;
    station_ = 0;
    for (const auto& [station, text] : heard_.TextsFrom(listenFromMs_)) {
      std::smatch m;
      if (!std::regex_match(text, m, kCall)) continue;  // QRM, or a call cut short
      int64_t at = heard_.FirstToneFrom(station, listenFromMs_);
      if (at < first) {
        first = at;
        station_ = station;
        call_ = m[2];
      }
    }
    if (station_ == 0) return Cq();
    if (!logged.empty()) heardNextCallers = true;
    typed_ = call_;
    if (logged.empty()) typed_.back() = typed_.back() == 'Z' ? 'Y' : typed_.back() + 1;
    sim_.Type(typed_);
    sim_.Press(keys::kIns);
    Listen();
    step_ = Step::kCallSent;
  }

  void TakeTheAnswer() {
    static const std::regex kCorrection("DE ([A-Z0-9/]+)( \\1)?");
    static const std::regex kExchange("((NR|UR|TU|CFM) )?([0-9TO]{6})( EEEEE ([0-9TO]{3}))?");
    std::string text = heard_.TextsFrom(listenFromMs_)[station_];
    std::smatch m;
    if (std::regex_match(text, m, kCorrection) && m[1] == call_ && typed_ != call_) {
      heardCorrection = true;
      typed_ = call_;
      sim_.Press(keys::kSpace);  // back to the call field
      sim_.Press(keys::kEsc);    // emptied
      sim_.Type(typed_);
      sim_.Press(keys::kIns);
      Listen();
      return;
    }
    if (!std::regex_match(text, m, kExchange)) {  // "?", "NR ?" or nothing: the report again
      sim_.Press(keys::kIns);
      Listen();
      return;
    }
    std::string sent = Digits(m[3]);
    if (m[5].matched) {  // the careless one's correction
      sent = sent.substr(0, 3) + Digits(m[5]);
      heardLidCorrection = true;
    }
    std::string copied = sent;
    if (logged.size() == 1) copied.back() = copied.back() == '9' ? '8' : copied.back() + 1;
    sim_.Type(copied + "+");
    logged.push_back({typed_, copied, call_, sent});
    Listen();
    step_ = static_cast<int>(logged.size()) == kQsosWorked ? Step::kNobody : Step::kCalled;
  }

  // The first QSO's call logged again with an exchange nobody sent.
  void LogWithNobody() {
    sim_.Type(logged.front().call);
    sim_.Press(keys::kSpace);
    sim_.Type("001001+");
    logged.push_back({logged.front().call, "001001", "", ""});
    step_ = Step::kQuit;
  }

  static std::string Digits(std::string keyed) {
    for (char& c : keyed) {
      if (c == 'T' || c == 'O') c = '0';
    }
    return keyed;
  }

  SimMachine& sim_;
  StationDecoder heard_;
  std::size_t seen_ = 0;
  int64_t lastSoundMs_ = 0, listenFromMs_ = 0;
  int actions_ = 0;
  Step step_ = Step::kStart;
  unsigned station_ = 0;
  std::string call_, typed_;
};

class PileUpRunTest : public MainLoopTest {
 protected:
  PileUpRunTest() {
    sim.SetRandomSeed(kSeed);
    s.setup.runMode = RunMode::kTraining;
    s.setup.pileUpActivity = 4;
    s.setup.keyingPort = kPortCom1;
    BuildMorseTable(s.keyer);
    s.keyer.messageTexts[1] = "TEST $";
    s.keyer.messageTexts[21] = "TU $";
    s.keyer.messageTexts[25] = "@ #";
    for (const char* call : {"DL1ABC", "OK1XYZ", "G4ZZZ", "F5AB", "I2QRM", "SP9KR", "HA5XY",
                             "YU1AA", "LZ2BE", "OM3TT", "S57DX", "9A2W"}) {
      EXPECT_TRUE(s.workedCalls.InsertIndexEntry(PadCall(call), kNeverWorked));
    }
    ConnectMainScreen(program);
    StartMainLoop();
    PrepareKeyingPort(program);
    OpenMistakesList(program);
    StartPileUp(program);
  }
  PileUpDraws draws_{sim};
};

TEST_F(PileUpRunTest, AWholeRunWorkedByEarEndsInItsScore) {
  ListeningOperator op(sim);
  sim.SetShowHook([&] { op.OnShow(); });
  ProgramExit exit;
  try {
    for (;;) RunMainIteration(program);
  } catch (const ProgramExit& e) {
    exit = e;
  }
  ASSERT_EQ(op.logged.size(), kQsosWorked + 1u);
  EXPECT_TRUE(op.heardCorrection) << "the slip in the first call was answered with DE and the call";
  EXPECT_TRUE(op.heardNextCallers);
  EXPECT_TRUE(op.heardLidCorrection) << "a careless caller corrected its number";
  EXPECT_EQ(*op.stationsHeard.begin(), 1u);

  // What the operator knows of each QSO is what the run judged.
  std::vector<std::string> kinds;
  PileUpScore expected;
  std::set<std::string> calls;
  for (const Logged& q : op.logged) {
    SCOPED_TRACE(q.call);
    std::vector<std::string> mistakes;
    if (q.sentCall.empty()) {
      mistakes.push_back("(not in log)");
    } else {
      if (q.call != q.sentCall) mistakes.push_back("(wrong call)");
      if (q.exchange != q.sentExchange) mistakes.push_back("(wrong number)");
    }
    bool dupe = !calls.insert(q.call).second;
    if (dupe) mistakes.push_back("(dupe)");
    ++expected.qsos;
    expected.rawScore += !dupe;
    expected.verified += mistakes.empty();
    kinds.insert(kinds.end(), mistakes.begin(), mistakes.end());
  }
  const PileUpScore& score = s.qso.pileUp.score;
  EXPECT_EQ(score.qsos, expected.qsos);
  EXPECT_EQ(score.rawScore, expected.rawScore);
  EXPECT_EQ(score.verified, expected.verified);
  EXPECT_EQ(score.wrongNumbers, 1);
  EXPECT_EQ(score.notInLog, 1);
  EXPECT_EQ(score.dupes, 1);

  // The mistakes list: the head, then one line per mistake, ending in its kind.
  std::vector<std::string> list = FileLines("OK1XYZ.ubn");
  ASSERT_EQ(list.size(), 5 + kinds.size());
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    EXPECT_TRUE(list[5 + i].ends_with("   " + kinds[i])) << list[5 + i];
  }
  const Logged& wrong = op.logged[1];
  EXPECT_TRUE(std::regex_match(
      list[5],
      std::regex("144 CW 12:[0-9]{2} " + wrong.call + " [0-9]{6} " + wrong.exchange + "   " +
                 wrong.sentCall + " sent " + wrong.sentExchange + "   \\(wrong number\\)")))
      << list[5];

  // Every QSO in the log as typed; the score at the end of the summary and of the message.
  std::vector<std::string> log = LogLines();
  for (const Logged& q : op.logged) {
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& line) {
      return line.find(PadCall(q.call).str()) != std::string::npos &&
             line.find(q.exchange.substr(0, 3) + " " + q.exchange.substr(3)) != std::string::npos;
    })) << q.call;
  }
  std::string scoreLine = "QSOs 5   raw score " + std::to_string(expected.rawScore) +
                          "   verified score " + std::to_string(expected.verified) + "   rate ";
  std::vector<std::string> summary = FileLines("OK1XYZ.sum");
  ASSERT_GE(summary.size(), 3u);
  EXPECT_EQ(summary[summary.size() - 3],
            "Pile-up training, activity 4: noise 3, QSB, QRN, QRM, LIDs");
  EXPECT_TRUE(summary[summary.size() - 2].starts_with(scoreLine)) << summary[summary.size() - 2];
  EXPECT_EQ(summary.back(), "Mistakes: 0 wrong call, 1 wrong number, 1 not in log, 1 dupe");
  EXPECT_EQ(exit.code, 0);
  EXPECT_TRUE(exit.message.starts_with("Pile-up training, activity 4")) << exit.message;
  EXPECT_NE(exit.message.find(scoreLine), std::string::npos) << exit.message;
  EXPECT_TRUE(sim.bandSound().silent()) << "the band goes quiet at the quit";

  // Nothing is keyed and no sidetone sounds while a station sends.
  std::set<unsigned> sounding;
  for (const SimEvent& e : sim.events()) {
    if (e.kind == SimEvent::kStationToneOn) sounding.insert(e.station);
    if (e.kind == SimEvent::kStationToneOff) sounding.erase(e.station);
    if (e.kind == SimEvent::kKeyingWrite || e.kind == SimEvent::kToneOn) {
      EXPECT_TRUE(sounding.empty()) << "event " << e.kind << " at " << e.ms;
    }
  }
}

// Esc silences every station the moment it is read; a key that sends a message (Ins) stops them
// within a step of the over (20 ms) and its message follows at once.
TEST_F(PileUpRunTest, EscOrAMessageKeyStopsTheStations) {
  s.setup.bandConditions.qrm = false;
  for (auto [key, withinMs] : {std::pair{keys::kEsc, 0}, {keys::kIns, 20}}) {
    SCOPED_TRACE(key.scan);
    PileUpRun& run = s.qso.pileUp;
    run.callers.clear();
    for (unsigned i = 0; i < 3; ++i) {
      std::string call = "K" + std::to_string(i + 1) + "ABC";
      run.callers.push_back(DrawPileUpCaller(draws_, SettingsOf(s), call, ++run.lastStation));
      run.callers.back().replyDelayMs = static_cast<uint16_t>(100 + 50 * i);
    }
    run.repeatAsked = true;  // nobody new
    s.loop.loopRequest = kKeepReading;
    s.loop.qsoPhase = 1;
    sim.ClearEvents();
    int64_t start = sim.nowMs();
    int64_t keyMs = start + 900;
    sim.TypeAt(keyMs, "K1ABC");
    sim.PressAt(keyMs, key);
    sim.PressAt(keyMs + 30000, keys::kHome);  // for the dispatcher to read at the end
    DispatchKey(program);                     // the over, until the key
    // The stations sounding when the key came, and when each went off.
    std::set<unsigned> soundingAtKey;
    std::map<unsigned, int64_t> offAfterKey;
    for (const SimEvent& e : sim.events()) {
      if (e.kind == SimEvent::kStationToneOn) {
        EXPECT_LT(e.ms, keyMs) << "a station keyed after the key";
        soundingAtKey.insert(e.station);
      }
      if (e.kind == SimEvent::kStationToneOff) {
        if (e.ms < keyMs) soundingAtKey.erase(e.station);
        if (e.ms >= keyMs) offAfterKey[e.station] = e.ms;
      }
    }
    if (key == keys::kEsc) {
      EXPECT_FALSE(soundingAtKey.empty()) << "a station was sounding";
    }
    for (unsigned station : soundingAtKey) {
      ASSERT_TRUE(offAfterKey.count(station)) << station;
      EXPECT_LE(offAfterKey[station], keyMs + withinMs) << station;
    }
    if (key == keys::kIns) {
      EXPECT_EQ(s.loop.pendingCommand, 15);
      sim.ClearEvents();
      DispatchKey(program);  // the queued Ins: its message at once, then the caller's answer
      EXPECT_TRUE(sim.ScriptEmpty());
      auto ptt = std::find_if(sim.events().begin(), sim.events().end(),
                              [](const SimEvent& e) { return e.kind == SimEvent::kKeyingWrite; });
      ASSERT_NE(ptt, sim.events().end());
      EXPECT_LE(ptt->ms, keyMs + withinMs);
    }
  }
}

}  // namespace
}  // namespace cwlog
