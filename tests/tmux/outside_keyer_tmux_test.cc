// The real binary in a real terminal keying through a keyer outside it: the WinKeyer emulator on
// a pseudo-terminal (as a WinKeyer behind its USB serial port), and the real cwdaemon started on
// a free port, whose debug output shows what it got. Every message of docs/Texts.lst goes out,
// Esc stops what is being sent, and the keying trace records what went to the keyer and when.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "keyer/winkey_emulator.h"
#include "platform/daemon_process.h"
#include "tmux/at_then.h"
#include "tmux/contest_files.h"
#include "tmux/tmux_session.h"

namespace cwlog::tmux {
namespace {

namespace fs = std::filesystem;

// The messages of docs/Texts.lst with the own call Q1ABC, the call Q2AAA typed and the exchange
// 000001 (cut zeros 'T'); the tmux names of their keys.
struct Message {
  const char* key;
  const char* text;
};
constexpr Message kMessages[] = {
    {"F1", "CQ TEST Q1ABC Q1ABC TEST"},
    {"F2", "TTT TT1"},
    {"F3", "TU Q1ABC TEST"},
    {"F4", "DE Q1ABC"},
    {"F5", "Q2AAA"},
    {"F6", "CL?"},
    {"F7", "NR?"},
    {"F8", "QSO B4 TU"},
    {"F9", "CQ TEST Q1ABC"},
    {"S-F1", "CQ CQ TEST Q1ABC Q1ABC Q1ABC"},
    {"S-F2", "TTT TT1 TTT TT1"},
    {"S-F3", "AGN?"},
    {"S-F4", "Q1ABC Q1ABC"},
    {"S-F5", "Q2AAA Q2AAA"},
    {"S-F6", "QRL?"},
    {"S-F7", "?"},
    {"S-F8", "QRS PSE"},
    {"S-F9", "TNX"},
    {"S-F10", "73 GL"},
};

class OutsideKeyerTmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    char pattern[] = "/tmp/cwlog-outside-keyer-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    directory_ = pattern;
    WriteContest(directory_, 0);
    fs::copy_file(fs::path(CWLOG_SOURCE_DIR) / "docs" / "Texts.lst", directory_ / "Texts.lst",
                  fs::copy_options::overwrite_existing);
  }
  void TearDown() override {
    std::error_code ignored;
    if (!directory_.empty()) fs::remove_all(directory_, ignored);
  }

  std::unique_ptr<TmuxSession> Start(const std::string& keyerOption) {
    auto session = std::make_unique<TmuxSession>(
        std::vector<std::string>{keyerOption, "--trace-keying=" + trace().string(),
                                 "--audio-device=null", "Q1ABC"},
        directory_.string());
    EXPECT_TRUE(AtThen(*session, "CTRL+ENTER for previous setup", {"C-j"}));
    EXPECT_TRUE(session->WaitFor("QSOs/hour")) << session->CaptureText();
    session->SendKeys({"q2aaa"});
    EXPECT_TRUE(session->WaitFor("Q2AAA")) << session->CaptureText();
    return session;
  }
  void Quit(TmuxSession& session) {
    session.SendKeys({"M-x"});
    ASSERT_TRUE(AtThen(session, "(Y/N)", {"y"}));
    ASSERT_EQ(session.WaitForExit(20), 0) << session.CaptureText();
  }
  fs::path trace() const { return directory_ / "trace.txt"; }
  std::string TraceText() { return ReadFileBytes(trace()); }
  // Whether the last request the program sent the keyer turned PTT off. What the keyer answers
  // may still follow it: cwdaemon replies to the characters it had before an abort.
  static bool EndsPttOff(const std::string& text) {
    std::size_t last = text.rfind(" keyer-out ");
    return last != std::string::npos &&
           text.compare(last, text.find('\n', last) - last, " keyer-out 1b 61 30") == 0;
  }

  fs::path directory_;
};

TEST_F(OutsideKeyerTmuxTest, AWinkeyerSendsEveryMessageAndStopsOnEsc) {
  test::WinkeyOnPty keyer(5'000'000);
  ASSERT_FALSE(keyer.path().empty());
  auto session = Start("--winkey=" + keyer.path());
  auto keyed = [&] { return keyer.With([](test::WinkeyEmulator& k) { return k.keyed(); }); };
  ASSERT_TRUE(keyer.With([](test::WinkeyEmulator& k) { return k.hostOpen(); }));
  for (const Message& message : kMessages) {
    keyer.With([](test::WinkeyEmulator& k) {
      k.ClearKeyed();
      return 0;
    });
    session->SendKeys({message.key});
    EXPECT_TRUE(test::WaitUntil([&] { return keyed() == message.text; }, 5))
        << message.key << ": " << keyed();
    // The program sees the keyer idle at its next look at the status; a key before that would be
    // one pressed while the message goes out.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  // Esc while the CQ goes out: the keyer's buffer is cleared and the rest never keyed.
  keyer.With([](test::WinkeyEmulator& k) {
    k.ClearKeyed();
    k.ClearCommands();
    return 0;
  });
  session->SendKeys({"F1"});
  ASSERT_TRUE(test::WaitUntil([&] { return !keyed().empty(); }, 5));
  session->SendKeys({"Escape"});
  std::vector<std::string> commands;
  ASSERT_TRUE(test::WaitUntil(
      [&] {
        commands = keyer.With([](test::WinkeyEmulator& k) { return k.commands(); });
        return std::find(commands.begin(), commands.end(), "clear") != commands.end();
      },
      5));
  EXPECT_EQ(commands.front(), "text CQ TEST Q1ABC Q1ABC TEST");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_LT(keyed().size(), std::string_view(kMessages[0].text).size()) << keyed();
  Quit(*session);
  // The trace has the bytes of the port, out and in; the quit closed the host.
  std::string text = TraceText();
  EXPECT_NE(text.find(" keyer-out 00 02\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" keyer-in 17\n"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with(" keyer-out 0a 00 03\n")) << text;
  EXPECT_FALSE(keyer.With([](test::WinkeyEmulator& k) { return k.hostOpen(); }));
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; ++at) ++n;
  return n;
}

// The trace line of bytes written to the keyer.
std::string KeyerOut(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string line = " keyer-out";
  for (unsigned char c : bytes) line += {' ', kHex[c >> 4], kHex[c & 0x0F]};
  return line + "\n";
}

// cwdaemon's debug output: the requests it got, in order, as it names them.
std::vector<std::string> Requests(const fs::path& debug) {
  std::vector<std::string> requests;
  std::ifstream file(debug);
  for (std::string line; std::getline(file, line);) {
    for (std::string mark : {"cwdaemon:II: request: \"", "cwdaemon:II: escaped request: \""}) {
      if (!line.starts_with(mark)) continue;
      std::string request = line.substr(mark.size());
      requests.push_back(request.substr(0, request.rfind('"')));
    }
  }
  return requests;
}

TEST_F(OutsideKeyerTmuxTest, CwdaemonGetsEveryMessageItsSpeedAndPttAndTheAbortOnEsc) {
  int port = test::FreePort(SOCK_DGRAM);
  fs::path debug = directory_ / "cwdaemon.txt";
  test::DaemonProcess cwdaemon({"cwdaemon", "-n", "-d", "null", "-x", "n", "-y", "i", "-p",
                                std::to_string(port), "-f", debug.string()});
  ASSERT_TRUE(cwdaemon.running());
  // The daemon listens once its debug output has begun.
  ASSERT_TRUE(test::WaitUntil([&] { return fs::exists(debug) && fs::file_size(debug) > 0; }, 5));
  auto session = Start("--cwdaemon=127.0.0.1:" + std::to_string(port));

  // A message has ended, with PTT off, once the trace ends with PTT off after `count` aborts or
  // replies in all.
  auto endedAfter = [&](const std::string& what, std::size_t count) {
    return test::WaitUntil(
        [&] {
          std::string text = TraceText();
          return Count(text, what) >= count && EndsPttOff(text);
        },
        10);
  };
  // One message to its end: the program goes on when cwdaemon replies that it has been sent.
  const std::string kSecondReply = " keyer-in 68 63 77 6c 6f 67 32 0d 0a";  // "hcwlog2"
  session->SendKeys({"F6"});
  ASSERT_TRUE(endedAfter(kSecondReply, 1)) << TraceText();
  std::string text = TraceText();
  EXPECT_LT(text.find(kSecondReply), text.rfind(" keyer-out 1b 61 30\n"))
      << "PTT off only once the reply came";

  // Every message, each stopped by Esc once its text has gone out whole (an Esc during the PTT
  // lead would stop the message before it).
  const std::string kAbort = KeyerOut(std::string("\x1b") + "4");
  std::size_t aborts = 0;
  for (const Message& message : kMessages) {
    const std::string sent = KeyerOut(message.text);
    std::size_t before = Count(TraceText(), sent);
    session->SendKeys({message.key});
    EXPECT_TRUE(test::WaitUntil([&] { return Count(TraceText(), sent) > before; }, 10))
        << message.key;
    session->SendKeys({"Escape"});
    EXPECT_TRUE(endedAfter(kAbort, ++aborts)) << message.key;
  }
  // A speed key: the next message is preceded by the new speed.
  session->SendKeys({"M-F10"});
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  session->SendKeys({"F7"});
  ASSERT_TRUE(endedAfter(KeyerOut("NR?"), 1)) << TraceText();
  // The keyboard sender: each letter as it is typed, PTT off once cwdaemon has sent the last.
  session->SendKeys({"M-k"});
  ASSERT_TRUE(session->WaitFor("KeyBoard sender")) << session->CaptureText();
  session->SendLiteral("tu");
  ASSERT_TRUE(test::WaitUntil([&] { return Count(TraceText(), KeyerOut("U")) > 0; }, 10));
  session->SendKeys({"M-k"});
  ASSERT_TRUE(endedAfter(KeyerOut("U"), 1)) << TraceText();
  // Esc in the keyboard sender: the abort, and the sender is left at once.
  std::size_t abortsBefore = Count(TraceText(), kAbort);
  session->SendKeys({"M-k"});
  ASSERT_TRUE(session->WaitFor("KeyBoard sender")) << session->CaptureText();
  session->SendLiteral("paris");
  ASSERT_TRUE(test::WaitUntil([&] { return Count(TraceText(), KeyerOut("S")) > 0; }, 10));
  session->SendKeys({"Escape"});
  ASSERT_TRUE(session->WaitFor("FuncKeys sender", 3)) << session->CaptureText();
  EXPECT_EQ(Count(TraceText(), kAbort), abortsBefore + 1);
  EXPECT_TRUE(EndsPttOff(TraceText())) << TraceText();
  Quit(*session);

  // The quit's abort and PTT off are the last requests; cwdaemon may take a moment for them.
  std::vector<std::string> requests;
  test::WaitUntil(
      [&] {
        requests = Requests(debug);
        return requests.size() >= 2 && requests[requests.size() - 2] == "<ESC>4" &&
               requests.back() == "<ESC>a0";
      },
      5);
  auto position = [&](std::size_t from, const std::string& request) {
    return std::find(requests.begin() + static_cast<std::ptrdiff_t>(from), requests.end(),
                     request) -
           requests.begin();
  };
  // The opening: PTT left to the requests, PTT off, the blank whose reply tells cwdaemon is there.
  std::size_t at = 0;
  for (const char* request : {"<ESC>d0", "<ESC>a0", "<ESC>hcwlog1", " ", "<ESC>a1", "<ESC>222",
                              "<ESC>hcwlog2", "CL?", "<ESC>a0"}) {
    std::size_t found = static_cast<std::size_t>(position(at, request));
    EXPECT_LT(found, requests.size()) << request << " after request " << at;
    at = found + 1;
  }
  for (const Message& message : kMessages) {
    std::size_t found = static_cast<std::size_t>(position(at, message.text));
    ASSERT_LT(found, requests.size()) << message.key << " " << message.text;
    EXPECT_EQ(requests[found - 2], "<ESC>a1") << message.key;  // PTT on, then the reply asked for
    EXPECT_EQ(requests[found + 1], "<ESC>4") << message.key << ": the abort on Esc";
    at = found + 1;
  }
  std::size_t faster = static_cast<std::size_t>(position(at, "<ESC>224"));
  EXPECT_LT(faster, static_cast<std::size_t>(position(at, "NR?")));
  at = static_cast<std::size_t>(position(at, "NR?"));
  for (const char* request : {"<ESC>a1", "T", "U", "<ESC>a0"}) {
    std::size_t found = static_cast<std::size_t>(position(at, request));
    EXPECT_LT(found, requests.size()) << request << " of the keyboard sender";
    at = found + 1;
  }
  // The quit: abort and PTT off, whatever was under way.
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(requests[requests.size() - 2], "<ESC>4");
  EXPECT_EQ(requests.back(), "<ESC>a0");

  // The PTT lead: the text request goes the PTT delay after PTT on, as with the program's own
  // keying.
  std::istringstream lines(TraceText());
  int64_t pttOnUs = -1;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    int64_t us = 0;
    std::string kind, first;
    fields >> us >> kind >> first;
    if (kind != "keyer-out") continue;
    if (line.ends_with(" 1b 61 31")) pttOnUs = us;
    // The first request after PTT on that is no escaped request is the message's text.
    if (pttOnUs >= 0 && first != "1b") {
      EXPECT_GE(us - pttOnUs, 40'000) << line;
      pttOnUs = -1;
    }
  }
}

}  // namespace
}  // namespace cwlog::tmux
