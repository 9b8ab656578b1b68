// The keyer of the real binary, measured through its keying trace: cwlog runs on a pseudo-terminal
// of its own (as in an operator's terminal), with COM1 traced (no device needed) at 48 WpM.
//   AUTO-CQ: F10 for 60 s while a key (Up, which the message sender reads and drops, and which in
//            the pause redraws the speed display) is typed every 20..60 ms. Every register write
//            of the run is compared with the ideal schedule computed from the unit lengths, the
//            PTT delay and the pause: the whole run is one chain of edges from the first PTT
//            write, so the error of the last write is the drift over the minute. (An edge the
//            machine holds up by more than 5 ms starts a new chain, in the keyer as here; such
//            stalls are counted apart.)
//   typing:  F1 queued again and again for 20 s while '/' and Backspace are typed into the call
//            field: the time from writing '/' to the terminal until cwlog's output carries it is
//            the latency of a typed letter reaching the screen while a message is keyed; the
//            edges of those messages are compared with the ideal schedule of each message.
//   answers: in TRAINING, F1 and, while the callers answer, '/' and Backspace typed for 30 s: the
//            same latency while the single caller sends, and while a pile-up of activity 9 calls
//            (its stations mixed with noise, QSB and static on cwlog's own audio thread).
// All run at normal priority (the default) and at the real-time priority cwlog asks for while it
// keys with --realtime (granted to root or with an RLIMIT_RTPRIO). With "pileup" a pile-up of nine
// stations with noise, QSB and static plays all the while (PileUpLoad: an audio thread of the same
// kind and priority as cwlog's mixes it), to compare the figures with those of a run without it.
// Figures are printed; nothing is asserted. Usage: keyer_bench [CWLOG [SECONDS [DIRECTORY
// [pileup]]]] (default: the cwlog next to this program, 60 s of AUTO-CQ, the stations and their
// traces in /tmp, no pile-up).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "keying_writes.h"
#include "pileup_load.h"
#include "pty_program.h"

namespace {

namespace fs = std::filesystem;
using cwlog::bench::Figures;
using cwlog::bench::NowNs;
using cwlog::bench::Quit;
using cwlog::bench::ReadWrites;
using cwlog::bench::SleepMs;
using cwlog::bench::Summarise;
using cwlog::bench::TimeTypedSlash;
using cwlog::bench::WaitForIdleKeying;
using cwlog::bench::Write;
using cwlog::bench::WriteLines;
using Terminal = cwlog::bench::PtyProgram;

// The setting of the run: 48 WpM (speed index 1) with the timing factor 100 stored, so that a
// unit is 25 ms (1200 / 48), the PTT delay 40 ms and a tick of the 2 s AUTO-CQ pause 20 ms.
constexpr int kUnitUs = 25'000;
constexpr int kPttUs = 40'000;
constexpr int kPauseUs = 2'000'000;
constexpr const char* kOwnCall = "K1Z";
constexpr const char* kCqText = "CQ TEST $ $";
constexpr const char* kTypingText = "CQ TEST $ $ $ TEST";

const std::map<char, std::string> kPatterns = {{'C', "3131"},  {'Q', "3313"}, {'T', "3"},
                                               {'E', "1"},     {'S', "111"},  {'K', "313"},
                                               {'1', "13333"}, {'Z', "3311"}};

// The register writes of one message from its PTT write at 0, with the macros filled in, and the
// time of its last edge; the idle value at that edge when `ends`.
struct IdealWrites {
  std::vector<Write> writes;
  int64_t endUs;
};

IdealWrites IdealMessage(const std::string& text, bool ends) {
  std::string filled;
  for (char c : text) filled += c == '$' ? std::string(kOwnCall) : std::string(1, c);
  IdealWrites ideal{{{0, 2}}, 0};
  int64_t t = kPttUs;
  for (char c : filled) {
    if (c == ' ') {
      t += 2 * kUnitUs;
      continue;
    }
    for (char element : kPatterns.at(c)) {
      ideal.writes.push_back({t, 3});
      t += (element - '0') * kUnitUs;
      ideal.writes.push_back({t, 2});
      t += kUnitUs;
    }
    t += 2 * kUnitUs;
  }
  if (ends) ideal.writes.push_back({t, 0});
  ideal.endUs = t;
  return ideal;
}

// The chain of edges as the keyer keeps it: an edge it reaches more than 5 ms late (the machine
// stalled it) starts a new chain from there, so that no element is cut short to catch up; the
// ideal schedule follows it, and the stalls and the time they added are counted apart.
constexpr int64_t kStaleEdgeUs = 5'000;
struct Chain {
  int64_t shiftUs = 0;
  int stalls = 0;
};

// Compares the trace with the ideal writes in order; the errors in ms (late positive). False
// when the values do not follow the ideal sequence.
bool Compare(const std::vector<Write>& actual, const std::vector<Write>& ideal, int64_t startUs,
             Chain* chain, std::vector<double>* errors, std::size_t* first) {
  for (std::size_t i = 0; i < ideal.size(); ++i) {
    const Write& a = actual[*first + i];
    if (a.value != ideal[i].value) {
      std::printf("  the write %zu is %02x where %02x was due\n", *first + i, a.value,
                  ideal[i].value);
      return false;
    }
    int64_t errorUs = a.us - startUs - chain->shiftUs - ideal[i].us;
    errors->push_back(errorUs / 1000.0);
    if (errorUs > kStaleEdgeUs) {
      chain->shiftUs += errorUs;
      ++chain->stalls;
    }
  }
  *first += ideal.size();
  return true;
}

struct Station {
  fs::path directory;
  fs::path trace;
};

// Where the stations and their traces live: a directory on the disk by default; one on a tmpfs
// (/dev/shm) keeps the trace's writes off a disk that other work keeps busy.
fs::path gStationsDirectory = "/tmp";

// OPERATING, or with `trainingActivity` 0 TRAINING with the single caller and 1..9 a pile-up of
// that activity with every band condition.
Station MakeStation(int trainingActivity = -1) {
  std::string pattern = (gStationsDirectory / "cwlog-keyer-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::exit(1);
  Station station{pattern, fs::path(pattern) / "trace.txt"};
  // COM1, speed index 01, PTT units 40, timing factor 100; a PTT delay of 40 ms and a pause of 2 s.
  std::vector<std::string> settings = {
      "K1Z", trainingActivity < 0 ? "7111005" : "7131005", "000001", "T190140", "100", "040", "2"};
  if (trainingActivity > 0) {
    settings.push_back("Pile-up : " + std::to_string(trainingActivity) +
                       " NOISE 3 QSB QRN QRM LIDS");
  }
  WriteLines(station.directory / "K1Z.INI", settings);
  WriteLines(station.directory / "K1Z.log",
             {"<START-OF-HEAD>", "Contest  : TEST", "Station  : K1Z", "Name     : Anna",
              "Team     : Club", "Address  : Street 1", "<END-OF-HEAD>", "<START-OF-LOG>"});
  WriteLines(station.directory / "Texts.lst",
             {std::string("F1:  ") + kTypingText, std::string("F10:  ") + kCqText});
  return station;
}

// Starts cwlog for the station and brings it to the main screen; null when it does not get there.
std::unique_ptr<Terminal> Start(const std::string& binary, const Station& station, bool realtime) {
  std::vector<std::string> arguments = {binary, "--com1=" + (station.directory / "none").string(),
                                        "--trace-keying=" + station.trace.string(),
                                        "--audio-device=null"};
  arguments.push_back(realtime ? "--realtime" : "--no-realtime");
  arguments.push_back(kOwnCall);
  auto terminal = std::make_unique<Terminal>(arguments, station.directory);
  if (!terminal->ok() || !terminal->WaitFor("previous setup")) {
    std::printf("%s\n", terminal->Output().c_str());
    return nullptr;
  }
  if (realtime && terminal->Saw("Real-time priority was refused")) {
    std::printf("  real-time priority was refused to cwlog\n");
  }
  terminal->Type("\n");  // Ctrl+J: the previous setup
  if (!terminal->WaitFor("Any key to continue")) return nullptr;
  terminal->Type(" ");
  if (!terminal->WaitFor("K1Z log")) return nullptr;
  SleepMs(300);
  return terminal;
}

void PrintEdges(const char* what, const std::vector<double>& errors, const Chain& chain,
                const char* extra) {
  Figures f = Summarise(errors);
  std::printf(
      "  %s: %zu edges, error median %.3f ms, p99 %.3f ms, max %.3f ms, min %.3f ms; drift at the "
      "end %.3f ms%s\n",
      what, errors.size(), f.median, f.p99, f.max, f.min, errors.empty() ? 0.0 : errors.back(),
      extra);
  if (chain.stalls > 0) {
    std::printf("    %d stalls over 5 ms each began a new chain, %.3f ms in all\n", chain.stalls,
                chain.shiftUs / 1000.0);
  }
}

void AutoCq(const std::string& binary, bool realtime, int seconds) {
  Station station = MakeStation();
  auto terminal = Start(binary, station, realtime);
  if (!terminal) {
    std::printf("  cwlog did not reach the main screen\n");
    return;
  }
  // The idle value written when the port was prepared is not part of the run.
  std::size_t before = ReadWrites(station.trace).size();
  terminal->Type("\x1b[21~");  // F10
  int keys = 0;
  std::mt19937 random(11);
  std::uniform_int_distribution<int> gap(20, 60);
  int64_t endNs = NowNs() + seconds * 1'000'000'000LL;
  while (NowNs() < endNs) {
    SleepMs(gap(random));
    terminal->Type("\x1b[A");  // Up
    ++keys;
  }
  // Wait for the message under way to end, then stop AUTO-CQ in the pause with a letter.
  WaitForIdleKeying(station.trace, 4);
  terminal->Type("q");
  SleepMs(200);
  Quit(*terminal);
  std::vector<Write> writes = ReadWrites(station.trace);
  writes.erase(writes.begin(), writes.begin() + static_cast<std::ptrdiff_t>(before));
  // The writes of the run: messages and pauses on one chain from the first PTT write, up to the
  // idle value that ended the last message (the quit writes one more).
  std::vector<double> errors;
  std::size_t first = 0;
  int64_t startUs = writes.empty() ? 0 : writes[0].us;
  int messages = 0;
  Chain chain;
  IdealWrites ideal = IdealMessage(kCqText, true);
  int64_t messageUs = ideal.endUs + kPauseUs;
  while (first + ideal.writes.size() <= writes.size() && writes[first].value == 2) {
    if (!Compare(writes, ideal.writes, startUs + messages * messageUs, &chain, &errors, &first)) {
      break;
    }
    ++messages;
  }
  char extra[64];
  std::snprintf(extra, sizeof extra, " (%d CQs, %d keys typed)", messages, keys);
  PrintEdges("AUTO-CQ", errors, chain, extra);
  fs::remove_all(station.directory);
}

void Typing(const std::string& binary, bool realtime) {
  Station station = MakeStation();
  auto terminal = Start(binary, station, realtime);
  if (!terminal) {
    std::printf("  cwlog did not reach the main screen\n");
    return;
  }
  std::size_t before = ReadWrites(station.trace).size();
  std::vector<double> latencies;
  int missed = 0;
  std::mt19937 random(5);
  std::uniform_int_distribution<int> pause(30, 120);
  int64_t endNs = NowNs() + 20'000'000'000LL;
  int64_t nextF1Ns = 0;
  while (NowNs() < endNs) {
    if (NowNs() >= nextF1Ns) {
      terminal->Type("\x1bOP");  // F1, queued again while its message goes out
      nextF1Ns = NowNs() + 1'500'000'000LL;
      SleepMs(pause(random));
    }
    TimeTypedSlash(*terminal, random, pause, &latencies, &missed);
  }
  // The message under way and the one queued during it go out first (up to twice 5.7 s); the
  // quit key is not taken while Morse is keyed.
  WaitForIdleKeying(station.trace, 15);
  Quit(*terminal);
  std::vector<Write> writes = ReadWrites(station.trace);
  writes.erase(writes.begin(), writes.begin() + static_cast<std::ptrdiff_t>(before));
  // A message queued while another went out begins with a word gap and follows on the chain of
  // edges with PTT still on: its PTT write is due at the last edge of the one before. A message
  // after the idle value begins a chain of its own at its PTT write.
  std::vector<double> errors;
  std::size_t first = 0;
  bool queued = false;
  int64_t startUs = 0;
  Chain chain;
  while (first < writes.size() && writes[first].value == 2) {
    IdealWrites ideal = IdealMessage(queued ? std::string(" ") + kTypingText : kTypingText, false);
    if (first + ideal.writes.size() > writes.size()) break;
    if (!queued) {
      startUs = writes[first].us;
      chain.shiftUs = 0;
    }
    if (!Compare(writes, ideal.writes, startUs, &chain, &errors, &first)) break;
    startUs += ideal.endUs;
    queued = first < writes.size() && writes[first].value == 2;
    if (!queued && first < writes.size() && writes[first].value == 0) {
      errors.push_back((writes[first].us - startUs - chain.shiftUs) / 1000.0);
      ++first;
    }
  }
  PrintEdges("F1 queued again and again while typing", errors, chain, "");
  Figures l = Summarise(latencies);
  std::printf(
      "  typed letter to the screen while keying: %zu letters, median %.3f ms, p99 %.3f ms, max "
      "%.3f ms%s\n",
      latencies.size(), l.median, l.p99, l.max,
      missed > 0 ? (" (" + std::to_string(missed) + " not seen within 50 ms)").c_str() : "");
  fs::remove_all(station.directory);
}

// How many lines of the trace are a training caller's or a pile-up station's.
std::size_t AnswerLines(const fs::path& trace) {
  std::size_t lines = 0;
  std::ifstream file(trace);
  for (std::string line; std::getline(file, line);) {
    lines +=
        line.find(" caller ") != std::string::npos || line.find(" station ") != std::string::npos;
  }
  return lines;
}

// In TRAINING, F1 again and again, and while the callers answer it '/' and Backspace typed into
// the call field: the time from writing '/' until cwlog's output carries it, while the single
// caller sends (`activity` 0) or a pile-up of that activity calls.
void AnswerTyping(const std::string& binary, bool realtime, int activity) {
  Station station = MakeStation(activity);
  auto terminal = Start(binary, station, realtime);
  if (!terminal) {
    std::printf("  cwlog did not reach the main screen\n");
    return;
  }
  std::vector<double> latencies;
  int missed = 0, overs = 0;
  std::mt19937 random(3);
  std::uniform_int_distribution<int> pause(30, 120);
  int64_t endNs = NowNs() + 30'000'000'000LL;
  while (NowNs() < endNs) {
    std::size_t before = AnswerLines(station.trace);
    terminal->Type("\x1bOP");  // F1
    // Until the first answer, then while the answer goes on (a line in the last half second).
    int64_t giveUpNs = NowNs() + 15'000'000'000LL;
    while (AnswerLines(station.trace) == before && NowNs() < giveUpNs) SleepMs(10);
    if (AnswerLines(station.trace) == before) continue;  // nobody answered
    ++overs;
    std::size_t seen = AnswerLines(station.trace);
    int64_t lastLineNs = NowNs();
    while (NowNs() - lastLineNs < 500'000'000LL && NowNs() < endNs) {
      TimeTypedSlash(*terminal, random, pause, &latencies, &missed);
      if (std::size_t now = AnswerLines(station.trace); now != seen) {
        seen = now;
        lastLineNs = NowNs();
      }
    }
  }
  // Esc stops what the callers still send; the quit question comes once they are quiet.
  terminal->Type("\x1b");
  for (std::size_t lines = 0; lines != AnswerLines(station.trace);) {
    lines = AnswerLines(station.trace);
    SleepMs(1500);
  }
  Quit(*terminal);
  Figures l = Summarise(latencies);
  std::printf(
      "  typed letter to the screen while %s: %zu letters in %d answers, median %.3f ms, p99 "
      "%.3f ms, max %.3f ms%s\n",
      activity == 0 ? "the single caller sends"
                    : ("a pile-up of activity " + std::to_string(activity) + " calls").c_str(),
      latencies.size(), overs, l.median, l.p99, l.max,
      missed > 0 ? (" (" + std::to_string(missed) + " not seen within 50 ms)").c_str() : "");
  fs::remove_all(station.directory);
}

}  // namespace

int main(int argc, char** argv) {
  std::string binary =
      argc > 1 ? argv[1] : (fs::read_symlink("/proc/self/exe").parent_path() / "cwlog").string();
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int seconds = argc > 2 ? std::atoi(argv[2]) : 60;
  if (argc > 3) gStationsDirectory = argv[3];
  std::unique_ptr<cwlog::bench::PileUpLoad> pileUp;
  if (argc > 4 && std::string(argv[4]) == "pileup") {
    pileUp = std::make_unique<cwlog::bench::PileUpLoad>("null", 9);
    std::printf("a pile-up of 9 stations with noise, QSB and static plays all the while\n");
  }
  binary = fs::absolute(binary).string();
  if (!fs::exists(binary)) {
    std::printf("no cwlog at %s\n", binary.c_str());
    return 1;
  }
  std::printf(
      "cwlog at 48 WpM (unit 25 ms), keying trace of COM1 in %s, through a pseudo-terminal\n",
      gStationsDirectory.c_str());
  std::printf(
      "the sidetone: no sound device is used (--audio-device=null), so its onset after the "
      "key edge is not measured\n");
  for (bool realtime : {false, true}) {
    std::printf("%s priority:\n", realtime ? "real-time while keying (--realtime)" : "normal");
    AutoCq(binary, realtime, seconds);
    Typing(binary, realtime);
    AnswerTyping(binary, realtime, 0);
    AnswerTyping(binary, realtime, 9);
  }
  return 0;
}
