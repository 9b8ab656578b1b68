// A pile-up in the real binary, worked by ear from the keying trace: the stations' lines are
// decoded into what each sent, the first caller's call is typed back with Ins, its exchange with
// '+', and the log then holds exactly the calls and exchanges the stations sent; the score is
// printed once the terminal is back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sim/station_decoder.h"
#include "tmux/at_then.h"
#include "tmux/contest_files.h"
#include "tmux/tmux_session.h"

namespace cwlog::tmux {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kQsos = 2;
// An over has ended once the trace has had no line for this long (the latest a station begins
// is 1.5 s after the operator's message).
constexpr auto kQuiet = std::chrono::milliseconds(1800);

// Thirty known calls, enough that no caller of the run needs a generated one.
std::vector<std::string> KnownCalls() {
  std::vector<std::string> calls;
  for (const char* prefix : {"DL", "OK", "G", "F", "I", "SP", "HA", "YU", "LZ", "OM"}) {
    for (char suffix : {'A', 'K', 'X'}) {
      calls.push_back(prefix + std::to_string(calls.size() % 9 + 1) + suffix + "BC");
    }
  }
  return calls;
}
const std::vector<std::string> kKnownCalls = KnownCalls();

class PileUpTmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    char pattern[] = "/tmp/cwlog-pileup-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    directory_ = pattern;
    // A complete station at 34 WpM (the callers at 17..34) whose pile-up line the command line
    // overrides in its activity; a log head, so that "previous setup" ends the dialog at once.
    WriteCrLfLines(directory_ / "Q9XYZ.INI", {"Q9XYZ", "7131005", "000001", "T190840", "100", "040",
                                              "2", "Pile-up : 2 NOISE 5 QSB QRN QRM LIDS"});
    WriteCrLfLines(directory_ / "Q9XYZ.log",
                   {"<START-OF-HEAD>", "Contest  : TEST", "Station  : Q9XYZ", "Name     : Anna",
                    "Team     : Club", "Address  : Street 1", "<END-OF-HEAD>", "<START-OF-LOG>"});
    WriteCrLfLines(directory_ / "Texts.lst", {"F1: TEST $", "F2: #", "F5: @"});
    WriteCrLfLines(directory_ / "Stns.lst", kKnownCalls);
  }
  void TearDown() override {
    std::error_code ignored;
    if (!directory_.empty()) fs::remove_all(directory_, ignored);
  }

  std::vector<std::string> TraceLines() const {
    std::vector<std::string> lines;
    std::ifstream file(directory_ / "trace");
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }

  // Presses `keys` and listens until a station has been heard and the trace has been quiet for
  // kQuiet, or `seconds` have passed: what each station sent since the keys, by station.
  std::map<unsigned, std::string> Listen(TmuxSession& session, const std::vector<std::string>& keys,
                                         double seconds = 30) {
    std::size_t from = TraceLines().size();
    session.SendKeys(keys);
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    std::size_t seen = from;
    Clock::time_point lastLine = Clock::now();
    bool heard = false;
    while (Clock::now() < deadline) {
      std::vector<std::string> trace = TraceLines();
      if (trace.size() != seen) {
        for (std::size_t i = seen; i < trace.size(); ++i) {
          heard |= trace[i].find(" station ") != std::string::npos;
        }
        seen = trace.size();
        lastLine = Clock::now();
      } else if (heard && Clock::now() - lastLine > kQuiet) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return Decode(from);
  }

  // The stations' lines of the whole trace into the decoder (each station's unit from all its
  // tones), and what they sent from line `from` on.
  std::map<unsigned, std::string> Decode(std::size_t from) {
    StationDecoder decoder;
    std::vector<std::string> trace = TraceLines();
    int64_t fromUs = INT64_MAX;
    for (std::size_t i = 0; i < trace.size(); ++i) {
      std::istringstream in(trace[i]);
      int64_t us = 0;
      std::string source, value;
      unsigned station = 0;
      in >> us >> source;
      if (i >= from) fromUs = std::min(fromUs, us);
      if (source != "station" || !(in >> station >> value)) continue;
      if (value == "off") {
        decoder.Off(station, us);
      } else {
        decoder.On(station, us);
      }
    }
    firstTone_ = [decoder](unsigned station, int64_t at) {
      return decoder.FirstToneFrom(station, at);
    };
    fromUs_ = fromUs;
    return fromUs == INT64_MAX ? std::map<unsigned, std::string>{} : decoder.TextsFrom(fromUs);
  }

  // The station that called first among `heard`, with its call; 0 when none called.
  std::pair<unsigned, std::string> FirstCaller(const std::map<unsigned, std::string>& heard) {
    static const std::regex kCall("(DE )?([A-Z0-9/]+)( \\2)?");
    std::pair<unsigned, std::string> first{0, ""};
    int64_t earliest = INT64_MAX;
    for (const auto& [station, text] : heard) {
      std::smatch m;
      if (!std::regex_match(text, m, kCall)) continue;
      if (int64_t at = firstTone_(station, fromUs_); at < earliest) {
        earliest = at;
        first = {station, m[2]};
      }
    }
    return first;
  }

  fs::path directory_;
  std::function<int64_t(unsigned, int64_t)> firstTone_;
  int64_t fromUs_ = 0;
};

TEST_F(PileUpTmuxTest, TheCallsAndExchangesHeardAreTheOnesLogged) {
  TmuxSession session({"--trace-keying=" + (directory_ / "trace").string(), "--audio-device=null",
                       "--com1=" + (directory_ / "no-such-port").string(), "--pileup=3", "Q9XYZ"},
                      directory_.string());
  ASSERT_TRUE(AtThen(session, "CTRL+ENTER for previous setup", {"C-j"}));
  ASSERT_TRUE(AtThen(session, "Any key to continue", {"Home"}));  // the port has no device
  ASSERT_TRUE(session.WaitFor("(CW pile-up 3)")) << session.CaptureText();

  struct Qso {
    std::string call, exchange;
  };
  std::vector<Qso> heardQsos;
  std::map<unsigned, std::string> heard = Listen(session, {"F1"});
  for (int attempt = 0; attempt < 20 && static_cast<int>(heardQsos.size()) < kQsos; ++attempt) {
    auto [station, call] = FirstCaller(heard);
    if (station == 0) {  // nobody called: CQ again
      heard = Listen(session, {"F1"});
      continue;
    }
    session.SendLiteral(call);
    std::string exchange;
    for (int report = 0; report < 6 && exchange.empty(); ++report) {
      std::string answer = Listen(session, {"IC"})[station];
      std::smatch m;
      static const std::regex kExchange("((NR|UR|TU|CFM) )?([0-9TO]{6})( EEEEE ([0-9TO]{3}))?");
      if (!std::regex_match(answer, m, kExchange)) continue;  // "?", "NR ?": the report again
      exchange = std::regex_replace(m[3].str(), std::regex("[TO]"), "0");
      if (m[5].matched) {
        exchange = exchange.substr(0, 3) + std::regex_replace(m[5].str(), std::regex("[TO]"), "0");
      }
    }
    ASSERT_FALSE(exchange.empty()) << call << " never sent its exchange";
    heardQsos.push_back({call, exchange});
    // '+' logs the QSO and sends TU with the own call: the next callers call.
    heard = Listen(session, {exchange, "+"});
  }
  ASSERT_EQ(static_cast<int>(heardQsos.size()), kQsos);

  session.SendKeys({"M-x"});
  ASSERT_TRUE(AtThen(session, "Do you really want to quit?  (Y/N)", {"y"}));
  EXPECT_EQ(session.WaitForExit(), 0);
  std::vector<std::string> logged = LogQsoLines(directory_ / "Q9XYZ.log");
  ASSERT_EQ(logged.size(), heardQsos.size());
  for (std::size_t i = 0; i < logged.size(); ++i) {
    const Qso& q = heardQsos[i];
    std::string padded = q.call + std::string(10 - q.call.size(), ' ');
    EXPECT_NE(logged[i].find(padded), std::string::npos) << logged[i];
    EXPECT_NE(logged[i].find(q.exchange.substr(0, 3) + " " + q.exchange.substr(3)),
              std::string::npos)
        << logged[i];
    EXPECT_NE(std::find(kKnownCalls.begin(), kKnownCalls.end(), q.call), kKnownCalls.end())
        << q.call << " is a known call";
  }
  // The score, printed on the terminal after the quit; the station file keeps the pile-up.
  EXPECT_TRUE(session.WaitFor("QSOs 2   raw score 2   verified score 2")) << session.CaptureText();
  EXPECT_TRUE(session.WaitFor("Pile-up training, activity 3: noise 5, QSB, QRN, QRM, LIDs"));
  std::string ini = ReadFileBytes(directory_ / "Q9XYZ.INI");
  EXPECT_NE(ini.find("\r\nPile-up         : 3 NOISE 5 QSB QRN QRM LIDS\r\n"), std::string::npos)
      << ini;
}

}  // namespace
}  // namespace cwlog::tmux
