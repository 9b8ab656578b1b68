// A training QSO in the real binary, worked as an operator would by ear: the caller is "heard" in
// the keying trace, its lines decoded into Morse characters, and what they say is typed back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tmux/at_then.h"
#include "tmux/tmux_session.h"

namespace cwlog::tmux {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::vector<std::string> ReadLines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream file(path, std::ios::binary);
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// One line of the keying trace: the time, and either a register value or a sound's source with
// its pitch (0 for off).
struct TraceLine {
  int64_t us = 0;
  std::string source;  // "" for a register write
  unsigned hz = 0;
};

std::vector<TraceLine> ReadTrace(const fs::path& path) {
  std::vector<TraceLine> trace;
  for (const std::string& text : ReadLines(path)) {
    std::istringstream in(text);
    TraceLine line;
    std::string second, third;
    in >> line.us >> second >> third;
    if (!third.empty()) {
      line.source = second;
      line.hz = third == "off" ? 0 : static_cast<unsigned>(std::stoul(third));
    }
    trace.push_back(line);
  }
  return trace;
}

bool IsCaller(const TraceLine& line) { return line.source == "caller"; }

// The characters a caller sends, by their elements: 1 a dot, 3 a dash.
char MorseChar(const std::string& elements) {
  static const char* kTable[] = {
      "A13",    "B3111",  "C3131",  "D311",   "E1",     "F1131",  "G331",   "H1111",  "I11",
      "J1333",  "K313",   "L1311",  "M33",    "N31",    "O333",   "P1331",  "Q3313",  "R131",
      "S111",   "T3",     "U113",   "V1113",  "W133",   "X3113",  "Y3133",  "Z3311",  "033333",
      "113333", "211333", "311133", "411113", "511111", "631111", "733111", "833311", "933331",
      "?113311"};
  for (const char* entry : kTable) {
    if (elements == entry + 1) return entry[0];
  }
  return '#';
}

// The caller's answers in the trace from line `from` on, as text: an element shorter than two of
// the shortest is a dot, a gap of two units or more ends a character, of four or more a word. A
// pause of more than a second between tones separates two answers.
std::vector<std::string> DecodeAnswers(const std::vector<TraceLine>& trace, std::size_t from) {
  struct Tone {
    int64_t on, off;
  };
  std::vector<std::vector<Tone>> answers;
  int64_t onAt = -1;
  for (std::size_t i = from; i < trace.size(); ++i) {
    const TraceLine& line = trace[i];
    if (!IsCaller(line)) continue;
    if (line.hz != 0) {
      onAt = line.us;
    } else if (onAt >= 0) {
      if (answers.empty() || onAt - answers.back().back().off > 1'000'000) answers.emplace_back();
      answers.back().push_back({onAt, line.us});
      onAt = -1;
    }
  }
  std::vector<std::string> texts;
  for (const std::vector<Tone>& tones : answers) {
    int64_t unit = INT64_MAX;
    for (const Tone& t : tones) unit = std::min(unit, t.off - t.on);
    std::string text, elements;
    for (std::size_t i = 0; i < tones.size(); ++i) {
      elements += tones[i].off - tones[i].on < 2 * unit ? '1' : '3';
      int64_t gap = i + 1 < tones.size() ? tones[i + 1].on - tones[i].off : INT64_MAX;
      if (gap >= 2 * unit) {
        text += MorseChar(elements);
        elements.clear();
      }
      if (gap >= 4 * unit && i + 1 < tones.size()) text += ' ';
    }
    texts.push_back(text);
  }
  return texts;
}

class TrainingTmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    char pattern[] = "/tmp/cwlog-training-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    directory_ = pattern;
    std::ofstream(directory_ / "Texts.lst", std::ios::binary) << "F1: TEST $\r\nF2: #\r\n";
  }
  void TearDown() override {
    std::error_code ignored;
    if (!directory_.empty()) fs::remove_all(directory_, ignored);
  }

  std::vector<TraceLine> Trace() const { return ReadTrace(directory_ / "trace"); }

  // Presses `keys` and waits for the caller's answer to them: its first tone, then a second of
  // quiet. The text heard, or "" when nobody answered within `seconds`.
  std::string Listen(TmuxSession& session, const std::vector<std::string>& keys,
                     double seconds = 20) {
    std::size_t from = Trace().size();
    session.SendKeys(keys);
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    std::size_t seen = from;
    Clock::time_point lastChange = Clock::now();
    bool heard = false;
    while (Clock::now() < deadline) {
      std::vector<TraceLine> trace = Trace();
      if (trace.size() != seen) {
        for (std::size_t i = seen; i < trace.size(); ++i) heard |= IsCaller(trace[i]);
        seen = trace.size();
        lastChange = Clock::now();
      } else if (heard && Clock::now() - lastChange > std::chrono::milliseconds(1000)) {
        std::vector<std::string> answers = DecodeAnswers(trace, from);
        return answers.empty() ? "" : answers.back();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
  }

  fs::path directory_;
};

// F1 until someone calls, its call typed back and F2 until it sends its exchange, the exchange
// typed with its last digit wrong and '-': the caller confirms, the QSO is logged as typed, and
// the mistakes list shows the exchange it really sent. In the trace the caller's tone never
// overlaps the sidetone or a write to the keying port.
TEST_F(TrainingTmuxTest, AQsoWorkedByEarFromTheTrace) {
  TmuxSession session({"--trace-keying=" + (directory_ / "trace").string(), "--audio-device=null",
                       "--com1=" + (directory_ / "no-such-port").string()},
                      directory_.string());
  ASSERT_TRUE(AtThen(session, "Dupes period :", {"Enter"}));
  ASSERT_TRUE(AtThen(session, "Own CallSign :", {"q9xyz", "Enter"}));
  ASSERT_TRUE(AtThen(session, "Q9XYZ.log is not found. OK?", {"Enter"}));
  ASSERT_TRUE(AtThen(session, "Name   :", {"Ann", "Enter"}));
  ASSERT_TRUE(AtThen(session, "Team   :", {"QRP", "Enter"}));
  ASSERT_TRUE(AtThen(session, "Address:", {"Town", "Enter", "Enter"}));
  ASSERT_TRUE(AtThen(session, "E-Mail :", {"Enter"}));
  ASSERT_TRUE(AtThen(session, "Sent number :", {"Enter"}));
  ASSERT_TRUE(AtThen(session, "Logging style", {"End", "Enter"}));
  ASSERT_TRUE(AtThen(session, "CW port", {"Enter"}));
  ASSERT_TRUE(AtThen(session, "OK? (Y/N)", {"y"}));
  // The keying port has no device behind it: its notice, then the training main screen.
  ASSERT_TRUE(AtThen(session, "Any key to continue", {"Home"}));
  ASSERT_TRUE(session.WaitFor("(CW training)")) << session.CaptureText();

  // Nobody answers a CQ one time in 15.
  std::smatch match;
  std::string call;
  for (int attempt = 0; attempt < 8 && call.empty(); ++attempt) {
    std::string heard = Listen(session, {"F1"});
    if (heard.empty()) continue;
    ASSERT_TRUE(std::regex_match(heard, match, std::regex("(DE )?(R3Z[A-Z][A-Z])"))) << heard;
    call = match[2];
  }
  ASSERT_FALSE(call.empty()) << "nobody answered eight CQs";

  // A CQ left unanswered within the wait may still be answered late on a loaded machine, by a
  // caller other than the one worked: the worked caller's own lines are those from its call on.
  std::size_t callerFrom = Trace().size();

  // The caller may ask for the report again ("?", "NR ?").
  session.SendLiteral(call);
  std::string exchange;
  for (int attempt = 0; attempt < 8 && exchange.empty(); ++attempt) {
    std::string heard = Listen(session, {"F2"});
    ASSERT_FALSE(heard.empty()) << "no answer to the report";
    if (std::regex_match(heard, match, std::regex("((NR|UR|TU|CFM) )?([0-9TO]{6})"))) {
      exchange = match[3];
    } else {
      ASSERT_TRUE(heard == "?" || heard == "NR ?") << heard;
    }
  }
  ASSERT_FALSE(exchange.empty()) << "the caller never sent its exchange";
  std::string sent = std::regex_replace(exchange, std::regex("[TO]"), "0");
  std::string typed = sent.substr(0, 5) + (sent[5] == '9' ? '8' : static_cast<char>(sent[5] + 1));

  std::string closing = Listen(session, {"Space", typed, "-"});
  EXPECT_TRUE(std::regex_match(
      closing, std::regex("\\?|NR \\?|TU|CFM|QSL|CFM TU|QSL TU|(TU|QSL|TU 73|73) TEST " + call +
                          "|CFM( TU| 73| GL)? " + call + " TEST|QSL TU " + call + " TEST")))
      << closing;
  ASSERT_TRUE(session.WaitFor(call + "      000001  " + typed + "   1")) << session.CaptureText();

  std::vector<std::string> mistakes = ReadLines(directory_ / "Q9XYZ.ubn");
  ASSERT_EQ(mistakes.size(), 6u);
  EXPECT_EQ(mistakes[1], "         Q9XYZ mistakes list");
  EXPECT_TRUE(std::regex_match(mistakes[5], std::regex("144 CW [0-2][0-9]:[0-5][0-9] " + call +
                                                       " 000001 " + typed + "   " + call +
                                                       " sent " + sent)))
      << mistakes[5];

  // Every caller's lines: a pitch of 300..699 Hz, and nothing else between its tone on and off;
  // the caller worked keeps its pitch all through the QSO.
  std::vector<TraceLine> trace = Trace();
  unsigned pitch = 0;
  bool on = false;
  for (std::size_t i = 0; i < trace.size(); ++i) {
    const TraceLine& line = trace[i];
    if (IsCaller(line)) {
      if (line.hz != 0) {
        EXPECT_GE(line.hz, 300u);
        EXPECT_LE(line.hz, 699u);
        if (i >= callerFrom) {
          if (pitch == 0) pitch = line.hz;
          EXPECT_EQ(line.hz, pitch);
        }
      }
      on = line.hz != 0;
    } else {
      EXPECT_FALSE(on) << "a " << (line.source.empty() ? "register write" : line.source)
                       << " while the caller sends, at " << line.us;
    }
  }
  session.SendKeys({"M-x"});
  ASSERT_TRUE(AtThen(session, "Do you really want to quit?  (Y/N)", {"y"}));
  EXPECT_EQ(session.WaitForExit(), 0);
}

}  // namespace
}  // namespace cwlog::tmux
