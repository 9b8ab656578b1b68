// What reading the radio costs the operator: the real binary on a pseudo-terminal of its own, at 48
// WpM with COM1 traced (no device needed), run three times: without a radio, with Hamlib's dummy
// radio behind a real rigctld, and with that rigctld behind a proxy that holds every answer back
// for 400 ms (a slow radio on a slow link). Each run measures
//   idle:   the time from writing '/' to the terminal until cwlog's output carries it, for typed
//           letters while nothing is keyed;
//   keying: the same while F1 is queued again and again, and the keying edges of those messages:
//           every interval between two register writes within a message should be a whole number
//           of units (the unit taken from the trace), and the error is what it is off by.
// The radio is read in a thread of its own, so the three runs should not differ. The answers the
// proxy held back are counted, to show that the radio was being read all along. Figures are
// printed; nothing is asserted.
// Usage: rig_bench [CWLOG [SECONDS]] (default: the cwlog next to this program, 15 s of keying).
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "keying_writes.h"
#include "pty_program.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using cwlog::bench::Figures;
using cwlog::bench::NowNs;
using cwlog::bench::PtyProgram;
using cwlog::bench::Quit;
using cwlog::bench::ReadWrites;
using cwlog::bench::SleepMs;
using cwlog::bench::Summarise;
using cwlog::bench::TimeTypedSlash;
using cwlog::bench::WaitForIdleKeying;
using cwlog::bench::Write;
using cwlog::bench::WriteLines;

constexpr const char* kOwnCall = "K1Z";
constexpr int kSlowAnswerMs = 400;

int Listen(int* port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  listen(fd, 4);
  *port = ntohs(address.sin_port);
  return fd;
}

int FreePort() {
  int port = 0;
  close(Listen(&port));
  return port;
}

int Connect(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// rigctld with Hamlib's dummy radio, ended by its process ID.
class Rigctld {
 public:
  explicit Rigctld(int port) : port_(port) {
    std::string portText = std::to_string(port);
    const char* argv[] = {"rigctld", "-m", "1", "-T", "127.0.0.1", "-t", portText.c_str(), nullptr};
    if (posix_spawnp(&pid_, "rigctld", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      pid_ = -1;
    }
    for (int i = 0; i < 100; ++i) {
      int fd = Connect(port);
      if (fd >= 0) {
        close(fd);
        break;
      }
      SleepMs(20);
    }
  }
  ~Rigctld() {
    if (pid_ > 0) kill(pid_, SIGTERM), waitpid(pid_, nullptr, 0);
  }
  bool ok() const { return pid_ > 0; }
  int port() const { return port_; }
  // Turns the dummy radio as its knobs would.
  void Tune(const char* hz, const char* mode) {
    std::string command =
        "rigctl -m 2 -r 127.0.0.1:" + std::to_string(port_) + " F " + hz + " M " + mode + " 0";
    if (std::system(command.c_str()) != 0) std::printf("  %s failed\n", command.c_str());
  }

 private:
  int port_;
  pid_t pid_ = -1;
};

// A TCP proxy in front of rigctld that holds every answer back before passing it on.
class SlowProxy {
 public:
  SlowProxy(int upstreamPort, int delayMs) : upstream_(upstreamPort), delayMs_(delayMs) {
    listener_ = Listen(&port_);
    acceptor_ = std::thread([this] { Accept(); });
  }
  ~SlowProxy() {
    stop_ = true;
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    acceptor_.join();
    for (std::thread& t : pipes_) t.join();
  }
  int port() const { return port_; }
  int answers() const { return answers_; }

 private:
  void Accept() {
    while (!stop_) {
      int client = accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      int server = Connect(upstream_);
      if (server < 0) {
        close(client);
        continue;
      }
      pipes_.emplace_back([this, client, server] { Pipe(client, server, 0, false); });
      pipes_.emplace_back([this, client, server] { Pipe(server, client, delayMs_, true); });
    }
  }
  void Pipe(int from, int to, int delayMs, bool counts) {
    char bytes[4096];
    for (;;) {
      pollfd fd{from, POLLIN, 0};
      if (stop_) break;
      if (poll(&fd, 1, 100) <= 0) continue;
      ssize_t n = read(from, bytes, sizeof bytes);
      if (n <= 0) break;
      if (delayMs > 0) SleepMs(delayMs);
      if (counts) ++answers_;
      if (write(to, bytes, static_cast<size_t>(n)) != n) break;
    }
    shutdown(to, SHUT_WR);
  }

  int upstream_, delayMs_, port_ = 0, listener_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<int> answers_{0};
  std::thread acceptor_;
  std::vector<std::thread> pipes_;
};

// The unit of the keying, from its dots: the down-to-up intervals near the shortest.
double UnitUs(const std::vector<Write>& writes) {
  std::vector<double> downs;
  for (std::size_t i = 1; i < writes.size(); ++i) {
    if (writes[i - 1].value == 3 && writes[i].value == 2)
      downs.push_back(static_cast<double>(writes[i].us - writes[i - 1].us));
  }
  if (downs.empty()) return 0;
  double shortest = *std::min_element(downs.begin(), downs.end());
  std::vector<double> dots;
  for (double d : downs) {
    if (d < 1.5 * shortest) dots.push_back(d);
  }
  std::sort(dots.begin(), dots.end());
  return dots[dots.size() / 2];
}

// The error of every interval between two edges within a message, in ms, against the nearest
// whole number of units; the PTT lead and the gaps between messages (idle or PTT held) are
// passed over. A PTT-on write shows as a second 02 after a key-up (PTT held for a queued
// message) or as 02 after the idle 00; the interval after it holds the PTT delay.
std::vector<double> EdgeErrors(const std::vector<Write>& writes) {
  double unit = UnitUs(writes);
  std::vector<double> errors;
  if (unit <= 0) return errors;
  for (std::size_t i = 2; i < writes.size(); ++i) {
    int before = writes[i - 1].value, now = writes[i].value;
    bool afterPttOn = before == 2 && writes[i - 2].value != 3;
    bool elementEdge = !afterPttOn && ((before == 3 && now == 2) || (before == 2 && now == 3));
    double interval = static_cast<double>(writes[i].us - writes[i - 1].us);
    // A gap longer than a word gap is the PTT lead after a message or the time between two.
    if (!elementEdge || interval > 8 * unit) continue;
    errors.push_back((interval - std::round(interval / unit) * unit) / 1000.0);
  }
  return errors;
}

struct Run {
  const char* what;
  std::vector<double> idle, keying, edges;
  int missed = 0;
};

// Types '/' and takes it back with Backspace, `letters` times; the latencies in ms.
void TypeSlashes(PtyProgram& terminal, int letters, std::vector<double>* latencies, int* missed,
                 bool keying) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> pause(30, 120);
  int64_t nextF1Ns = 0;
  for (int i = 0; i < letters; ++i) {
    if (keying && NowNs() >= nextF1Ns) {
      terminal.Type("\x1bOP");  // F1, queued again while its message goes out
      nextF1Ns = NowNs() + 1'500'000'000LL;
      SleepMs(pause(random));
    }
    TimeTypedSlash(terminal, random, pause, latencies, missed);
  }
}

Run Measure(const std::string& binary, const char* what, int rigctldPort, int seconds) {
  Run run{what};
  char pattern[] = "/tmp/cwlog-rig-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::exit(1);
  fs::path directory = pattern, trace = directory / "trace.txt";
  // COM1, speed index 01 (48 WpM), timing factor 100.
  WriteLines(directory / "K1Z.INI", {"K1Z", "4111005", "000001", "T190140", "100"});
  WriteLines(directory / "K1Z.log",
             {"<START-OF-HEAD>", "Contest  : TEST", "Station  : K1Z", "Name     : Anna",
              "Team     : Club", "Address  : Street 1", "<END-OF-HEAD>", "<START-OF-LOG>"});
  WriteLines(directory / "Texts.lst", {"F1:  CQ TEST $ $ $ TEST"});
  std::vector<std::string> arguments = {binary, "--com1=" + (directory / "none").string(),
                                        "--trace-keying=" + trace.string(), "--audio-device=null",
                                        "--no-realtime"};
  if (rigctldPort > 0) {
    arguments.push_back("--rig=rigctld:127.0.0.1:" + std::to_string(rigctldPort));
    arguments.push_back("--rig-follow-only");
  }
  arguments.push_back(kOwnCall);
  {
    PtyProgram terminal(arguments, directory);
    if (!terminal.ok() || !terminal.WaitFor("previous setup")) {
      std::printf("  cwlog did not start\n");
      return run;
    }
    terminal.Type("\n");  // Ctrl+J: the previous setup
    if (!terminal.WaitFor("Any key to continue")) return run;
    terminal.Type(" ");
    if (!terminal.WaitFor("K1Z log")) return run;
    SleepMs(1000);
    TypeSlashes(terminal, 100, &run.idle, &run.missed, false);
    std::size_t before = ReadWrites(trace).size();
    int letters = seconds * 1000 / 250;
    TypeSlashes(terminal, letters, &run.keying, &run.missed, true);
    // The message under way and the one queued during it go out first (up to twice 5.7 s).
    WaitForIdleKeying(trace, 15);
    std::vector<Write> writes = ReadWrites(trace);
    writes.erase(writes.begin(), writes.begin() + static_cast<std::ptrdiff_t>(before));
    run.edges = EdgeErrors(writes);
    Quit(terminal);
  }
  fs::remove_all(directory);
  return run;
}

void Print(const Run& run, const char* extra) {
  Figures idle = Summarise(run.idle), keying = Summarise(run.keying);
  Figures edges = Summarise(run.edges);
  std::vector<double> absolute;
  for (double e : run.edges) absolute.push_back(std::fabs(e));
  Figures off = Summarise(absolute);
  std::printf(
      "| %-38s | %5.2f / %5.2f / %5.2f | %5.2f / %5.2f / %5.2f | %5zu | %6.3f / %6.3f / %6.3f "
      "|%s\n",
      run.what, idle.median, idle.p99, idle.max, keying.median, keying.p99, keying.max,
      run.edges.size(), edges.median, off.p99, off.max, extra);
  if (run.missed > 0) std::printf("  (%d letters not seen within 50 ms)\n", run.missed);
}

}  // namespace

int main(int argc, char** argv) {
  std::string binary =
      argc > 1 ? argv[1] : (fs::read_symlink("/proc/self/exe").parent_path() / "cwlog").string();
  int seconds = argc > 2 ? std::atoi(argv[2]) : 15;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  binary = fs::absolute(binary).string();
  if (!fs::exists(binary)) {
    std::printf("no cwlog at %s\n", binary.c_str());
    return 1;
  }
  std::printf(
      "cwlog at 48 WpM, keying trace of COM1, normal priority, through a pseudo-terminal\n");
  std::printf("typed letter to the screen, ms (median / p99 / max); keying edges: their count,\n");
  std::printf("the error against whole units, ms (median / p99 of |error| / max of |error|)\n\n");
  std::printf("| %-38s | %-21s | %-21s | %-5s | %-26s |\n", "radio", "idle", "while keying",
              "edges", "edge error");
  std::printf("|%s|%s|%s|%s|%s|\n", std::string(40, '-').c_str(), std::string(23, '-').c_str(),
              std::string(23, '-').c_str(), std::string(7, '-').c_str(),
              std::string(28, '-').c_str());
  Print(Measure(binary, "none", 0, seconds), "");
  Rigctld rigctld(FreePort());
  if (!rigctld.ok()) {
    std::printf("rigctld cannot be started\n");
    return 1;
  }
  // The station's band, in CW, so that F1 keys.
  rigctld.Tune("14025000", "CW");
  Print(Measure(binary, "rigctld (dummy radio)", rigctld.port(), seconds), "");
  SlowProxy slow(rigctld.port(), kSlowAnswerMs);
  Run slowRun = Measure(binary, "rigctld answering 400 ms late", slow.port(), seconds);
  char extra[64];
  std::snprintf(extra, sizeof extra, " %d answers held back", slow.answers());
  Print(slowRun, extra);
  return 0;
}
