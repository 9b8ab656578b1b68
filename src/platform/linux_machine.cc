#include "platform/linux_machine.h"

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <utility>

namespace cwlog {
namespace {

// The handler's pipe to the main thread, and the ending signal it noted.
int gSignalPipe[2] = {-1, -1};
volatile sig_atomic_t gEndingSignal = 0;
// The idle value the last-resort release writes to the keying trace; -1 when the trace records
// no register writes.
volatile sig_atomic_t gTracedIdleValue = -1;

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP};
// SIGPIPE too: a keying trace written to a FIFO whose reader has gone must not end the program
// in the middle of a message; the write reports EPIPE instead, and the keying goes on.
constexpr int kIgnoredSignals[] = {SIGINT, SIGQUIT, SIGTSTP, SIGPIPE};

void OnSignal(int signal) {
  int savedErrno = errno;
  if (signal != SIGWINCH) {
    if (gEndingSignal != 0) {
      // The main thread has not come back to a wait since the first one: the transmitter is
      // released from here.
      KeyingDevice::ReleaseFromSignalHandler();
      KeyerLink::ReleaseFromSignalHandler();
      if (int fd = KeyingTrace::SignalHandlerFd(); fd >= 0 && gTracedIdleValue >= 0) {
        KeyingTrace::RegisterLineFromSignalHandler(fd, DeadlineClock::NowNs(),
                                                   static_cast<uint8_t>(gTracedIdleValue));
      }
      TerminalScreen::RestoreFromSignalHandler();
      _exit(128 + signal);
    }
    gEndingSignal = signal;
  }
  char byte = static_cast<char>(signal);
  // A full pipe already wakes the main thread; the byte may then be lost.
  [[maybe_unused]] ssize_t written = write(gSignalPipe[1], &byte, 1);
  errno = savedErrno;
}

void SetHandler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

// Installed before the terminal is taken over, so that ncurses, which puts handlers of its own on
// signals that still have their default action, leaves them to us.
void InstallSignalHandlers() {
  if (pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw ProgramExit{1, "cwlog: cannot create a pipe for signals"};
  }
  gEndingSignal = 0;
  for (int signal : kEndingSignals) SetHandler(signal, OnSignal);
  SetHandler(SIGWINCH, OnSignal);
  for (int signal : kIgnoredSignals) SetHandler(signal, SIG_IGN);
}

void RemoveSignalHandlers() {
  for (int signal : kEndingSignals) SetHandler(signal, SIG_DFL);
  for (int signal : kIgnoredSignals) SetHandler(signal, SIG_DFL);
  SetHandler(SIGWINCH, SIG_DFL);
  close(gSignalPipe[0]);
  close(gSignalPipe[1]);
  gSignalPipe[0] = gSignalPipe[1] = -1;
}

// The Linux console and terminals of the rxvt family send Shift+F1 and Shift+F2 as F11 and F12.
bool TerminalShiftsF1F2() {
  const char* term = std::getenv("TERM");
  if (term == nullptr) return false;
  std::string_view name(term);
  return name.starts_with("linux") || name.starts_with("rxvt");
}

ProgramExit TerminalGone() { return ProgramExit{1, "cwlog: the terminal has gone away"}; }

// Contest logs are kept in UTC, so the clock is read in UTC whatever time zone (TZ) the system
// or the operator's environment names.
std::tm UtcTime(timespec* now) {
  clock_gettime(CLOCK_REALTIME, now);
  std::tm utc{};
  gmtime_r(&now->tv_sec, &utc);
  return utc;
}

// How long the first look at the notices may wait for the sound device's outcome, from the
// start: a missing device is known within a few milliseconds, long before the program has drawn
// its first screen, so its notice comes with the others; a sound server that takes longer to
// answer does not hold up the start, and what it says is shown by a later look.
constexpr int64_t kSoundNoticeWaitNs = 50 * kNsPerMs;

// NextSecondNs's margin after the turn of the second: more than the time of day can be slewed
// against the monotonic clock within a second (0.5 ms), so TimeOfDay reads the new second.
constexpr int64_t kSecondTurnMarginNs = 2 * kNsPerMs;

constexpr int64_t kNever = INT64_MAX;

// How often the radio is read, and how soon one that does not answer is tried again.
constexpr int64_t kRigReadIntervalNs = 250 * kNsPerMs;
constexpr int64_t kRigRetryIntervalNs = 3 * kNsPerSecond;

int64_t NowMs() { return DeadlineClock::NowNs() / kNsPerMs; }

}  // namespace

LinuxMachine::LinuxMachine(LinuxMachineOptions options)
    : options_(std::move(options)),
      files_("."),
      random_(static_cast<std::mt19937::result_type>(DeadlineClock::NowNs() ^ time(nullptr))),
      decoder_(TerminalShiftsF1F2()),
      soundNoticeWaitNs_(DeadlineClock::NowNs() + kSoundNoticeWaitNs) {
  if (!options_.traceKeyingPath.empty()) {
    std::string error;
    trace_ = KeyingTrace::Open(options_.traceKeyingPath, &error);
    if (!trace_) throw ProgramExit{1, "cwlog: " + error};
  }
  // First, so that the audio thread opens the sound device while the terminal is set up.
  tone_ = options_.sound ? Tone::Open(options_.audioDevice) : Tone::Silent();
  InstallSignalHandlers();
  try {
    screen_ = std::make_unique<TerminalScreen>();
  } catch (...) {
    RemoveSignalHandlers();
    throw;
  }
  // The kernel may let a sleep of a normal-priority thread run up to 50 us long to save
  // wake-ups; every Morse edge is such a sleep, so the keyer asks for none.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  // Tried once now, so that a refusal is told at the start; the priority is taken only while
  // Morse is keyed.
  if (options_.realtimePriority) {
    realtimeAllowed_ = RequestRealtimePriority();
    if (realtimeAllowed_) {
      LeaveRealtimePriority();
    } else {
      AddNotice("Real-time priority was refused; Morse timing may waver on a busy machine");
    }
  }
}

LinuxMachine::~LinuxMachine() {
  // Whatever way the program ends, the transmitter is left unkeyed with PTT off.
  if (keyingPort_ != kPortNone) WriteKeyingRegister(keyingIdleValue_);
  gTracedIdleValue = -1;
  keying_.reset();
  CloseKeyerLink();
  rig_.reset();
  TraceTone(0);
  TraceCallerTone(0);
  for (unsigned station : std::vector<unsigned>(soundingStations_)) TraceStation(station, 0);
  if (tone_) tone_->Off();
  tone_.reset();
  screen_->Restore();
  RemoveSignalHandlers();
}

void LinuxMachine::CollectNotices() {
  if (!keyingPortNotice_.empty()) AddNotice(std::exchange(keyingPortNotice_, {}));
  if (std::string notice = tone_->TakeNotice(soundNoticeWaitNs_); !notice.empty()) {
    AddNotice(std::move(notice));
  }
}

void LinuxMachine::HandleSignals() {
  char bytes[64];
  bool resized = false;
  ssize_t n;
  while ((n = read(gSignalPipe[0], bytes, sizeof bytes)) > 0) {
    for (ssize_t i = 0; i < n; ++i) resized |= bytes[i] == SIGWINCH;
  }
  if (gEndingSignal != 0) {
    int signal = gEndingSignal;
    throw ProgramExit{128 + signal, std::string("cwlog: ended by SIG") + sigabbrev_np(signal)};
  }
  if (resized) screen_->Resize();
}

void LinuxMachine::Show() {
  HandleSignals();
  screen_->Flush(console());
}

int64_t LinuxMachine::DecoderDeadlineNs() const {
  std::optional<int64_t> deadlineMs = decoder_.PendingDeadline();
  return deadlineMs ? *deadlineMs * kNsPerMs : kNever;
}

void LinuxMachine::ReadInput(int64_t untilNs) {
  int64_t wakeNs = std::min(untilNs, DecoderDeadlineNs());
  timespec timeout{};
  if (wakeNs != kNever) {
    int64_t leftNs = std::max<int64_t>(0, wakeNs - DeadlineClock::NowNs());
    timeout.tv_sec = static_cast<time_t>(leftNs / kNsPerSecond);
    timeout.tv_nsec = static_cast<long>(leftNs % kNsPerSecond);
  }
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {gSignalPipe[0], POLLIN, 0}};
  int ready = ppoll(fds, 2, wakeNs == kNever ? nullptr : &timeout, nullptr);
  if (ready < 0 && errno != EINTR) throw TerminalGone();
  if (ready > 0 && (fds[0].revents & POLLIN)) {
    char bytes[512];
    ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) throw TerminalGone();
    if (n > 0) decoder_.Feed(std::string_view(bytes, static_cast<size_t>(n)), NowMs());
  } else if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
    throw TerminalGone();
  }
  decoder_.Expire(NowMs());
  if (ready > 0 && (fds[1].revents & POLLIN)) HandleSignals();
  // While the terminal shows the request to enlarge it, a key would act on a screen nobody
  // sees: only Esc, which stops a message being sent, gets through.
  if (screen_->tooSmall()) decoder_.DropKeysExceptEsc();
}

bool LinuxMachine::KeyPressed() {
  Show();
  ReadInput(0);
  return decoder_.HasKey();
}

bool LinuxMachine::WaitForKeyUntil(int64_t deadlineNs) {
  bool keyWaiting = KeyPressed();
  while (!keyWaiting && DeadlineClock::NowNs() < deadlineNs) {
    ReadInput(deadlineNs);
    Show();  // a resize that came in is drawn at once
    keyWaiting = decoder_.HasKey();
  }
  return keyWaiting;
}

void LinuxMachine::WaitUntil(int64_t deadlineNs) {
  Show();
  while (DeadlineClock::NowNs() < deadlineNs) {
    ReadInput(deadlineNs);
    Show();
  }
}

uint8_t LinuxMachine::ReadKey() {
  if (!KeyPressed()) {
    WaitForKeyUntil(kNever);
    // The wait for the operator broke any chain of delay deadlines.
    clock_.Restart();
  }
  return *decoder_.Next();
}

std::vector<KeyDecoder::Piece> LinuxMachine::WaitForInputPieces() {
  decoder_.TracePieces(true);
  Show();
  std::vector<KeyDecoder::Piece> pieces = decoder_.TakePieces();
  while (pieces.empty()) {
    ReadInput(kNever);
    Show();
    pieces = decoder_.TakePieces();
  }
  while (decoder_.Next()) {
  }
  return pieces;
}

void LinuxMachine::Delay(unsigned counts) { WaitUntil(clock_.NextDeadlineNs(counts)); }

// The raw monotonic clock: the hardware's rate, which a time service neither steps nor slews.
int64_t LinuxMachine::ReferenceNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_RAW, &now);
  return static_cast<int64_t>(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

int64_t LinuxMachine::NextSecondNs() {
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  return DeadlineClock::NowNs() + (kNsPerSecond - wall.tv_nsec) + kSecondTurnMarginNs;
}

ClockTime LinuxMachine::TimeOfDay() {
  timespec now;
  std::tm utc = UtcTime(&now);
  // A leap second (60) stays within the clock's range.
  return {utc.tm_hour, utc.tm_min, std::min(utc.tm_sec, 59),
          static_cast<int>(now.tv_nsec / 10'000'000)};
}

CalendarDate LinuxMachine::Today() {
  timespec now;
  std::tm utc = UtcTime(&now);
  return {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday};
}

void LinuxMachine::PrepareTone() { tone_->Prepare(); }

void LinuxMachine::ToneOn(unsigned hz) {
  TraceTone(hz);
  tone_->On(hz);
}

void LinuxMachine::ToneOff() {
  TraceTone(0);
  tone_->Off();
}

void LinuxMachine::TraceTone(unsigned hz) {
  if (!trace_ || hz == tracedToneHz_) return;
  tracedToneHz_ = hz;
  trace_->Sound(DeadlineClock::NowNs(), "tone", hz);
}

// The caller sounds through the sidetone's own tone generator, so it has the same envelope.
void LinuxMachine::CallerToneOn(unsigned hz) {
  TraceCallerTone(hz);
  tone_->On(hz);
}

void LinuxMachine::CallerToneOff() {
  TraceCallerTone(0);
  tone_->Off();
}

void LinuxMachine::TraceCallerTone(unsigned hz) {
  if (!trace_ || hz == tracedCallerHz_) return;
  tracedCallerHz_ = hz;
  trace_->Sound(DeadlineClock::NowNs(), "caller", hz);
}

void LinuxMachine::StationToneOn(unsigned station, const StationVoice& voice) {
  TraceStation(station, voice.hz);
  tone_->StationOn(station, voice);
}

void LinuxMachine::StationToneOff(unsigned station) {
  TraceStation(station, 0);
  tone_->StationOff(station);
}

void LinuxMachine::SetBandSound(const BandSound& band) { tone_->SetBand(band); }

void LinuxMachine::TraceStation(unsigned station, unsigned hz) {
  auto sounding = std::find(soundingStations_.begin(), soundingStations_.end(), station);
  if (hz == 0) {
    if (sounding == soundingStations_.end()) return;
    soundingStations_.erase(sounding);
  } else if (sounding == soundingStations_.end()) {
    soundingStations_.push_back(station);
  }
  if (trace_) trace_->Sound(DeadlineClock::NowNs(), "station " + std::to_string(station), hz);
}

bool LinuxMachine::SelectKeyingPort(int port) {
  if (port == keyingPort_ && keying_) return true;
  keying_.reset();
  keyingPort_ = port;
  gTracedIdleValue = -1;
  keyingPortNotice_.clear();
  if (port < 1 || port >= kPortNone) return false;
  keying_ = KeyingDevice::Open(port, options_.keyingDevicePaths, &keyingPortNotice_);
  if (keying_) keyingPortNotice_.clear();
  return keying_ != nullptr;
}

uint8_t LinuxMachine::ReadKeyingRegister() {
  if (!keying_) return 0;
  uint8_t value = keying_->Read();
  return PassOnKeyingNotice() ? 0 : value;
}

bool LinuxMachine::WriteKeyingRegister(uint8_t value) {
  // The time of the write as the program asked for it, before the device takes its time.
  if (TracesRegister()) trace_->Register(DeadlineClock::NowNs(), value);
  if (!keying_) return true;
  keying_->Write(value);
  return !PassOnKeyingNotice();
}

void LinuxMachine::SetKeyingIdleValue(uint8_t value) {
  keyingIdleValue_ = value;
  if (keying_) keying_->SetIdleValue(value);
  if (TracesRegister()) gTracedIdleValue = value;
}

void LinuxMachine::CloseKeyerLink() {
  if (!keyerLink_) return;
  for (const std::string& bytes : keyerClosing_) SendToKeyer(bytes);
  keyerLink_->SetClosing({});
  keyerClosing_.clear();
  keyerLink_.reset();
}

bool LinuxMachine::OpenKeyerLink(KeyerLinkKind kind, const std::string& address) {
  CloseKeyerLink();
  std::string notice;
  keyerLink_ = KeyerLink::Open(kind, address, &notice);
  if (!keyerLink_) AddNotice(std::move(notice));
  return keyerLink_ != nullptr;
}

bool LinuxMachine::SendToKeyer(std::string_view bytes) {
  if (!keyerLink_) return false;
  // The time the program wrote them, before the line takes its time to carry them.
  if (trace_) trace_->Keyer(DeadlineClock::NowNs(), true, bytes);
  bool sent = keyerLink_->Send(bytes);
  PassOnKeyerNotice();
  return sent;
}

std::string LinuxMachine::ReceiveFromKeyer() {
  if (!keyerLink_) return {};
  std::string bytes = keyerLink_->Receive();
  if (trace_ && !bytes.empty()) trace_->Keyer(DeadlineClock::NowNs(), false, bytes);
  PassOnKeyerNotice();
  return bytes;
}

void LinuxMachine::SetKeyerClosing(std::vector<std::string> writes) {
  if (!keyerLink_) return;
  keyerLink_->SetClosing(writes);
  keyerClosing_ = std::move(writes);
}

void LinuxMachine::PassOnKeyerNotice() {
  if (std::string notice = keyerLink_->TakeNotice(); !notice.empty()) AddNotice(std::move(notice));
}

void LinuxMachine::ConnectRig(const RigConnection& connection) {
  rig_.reset();
  rig_ = std::make_unique<RigLink>(connection, kRigReadIntervalNs, kRigRetryIntervalNs);
}

std::optional<RigReading> LinuxMachine::TakeRigReading() {
  return rig_ ? rig_->Take() : std::nullopt;
}

void LinuxMachine::TuneRig(const RigTuning& tuning) {
  if (rig_) rig_->Tune(tuning);
}

void LinuxMachine::SetKeyingInProgress(bool keying) {
  if (!realtimeAllowed_ || keying == realtimeNow_) return;
  realtimeNow_ = keying;
  if (keying) {
    RequestRealtimePriority();
  } else {
    LeaveRealtimePriority();
  }
}

bool LinuxMachine::PassOnKeyingNotice() {
  std::string notice = keying_->TakeNotice();
  if (notice.empty()) return false;
  AddNotice(std::move(notice));
  // A device that failed once is not trusted again: closing it drops the lines where it still
  // can, and the keying goes on with the sidetone alone.
  keying_.reset();
  return true;
}

std::size_t LinuxMachine::FreeMemory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  while (std::getline(meminfo, line)) {
    std::istringstream fields(line);
    std::string name;
    std::size_t kilobytes = 0;
    if (fields >> name >> kilobytes && name == "MemAvailable:") return kilobytes * 1024;
  }
  long pages = sysconf(_SC_AVPHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  return pages > 0 && pageSize > 0 ? static_cast<std::size_t>(pages) * pageSize : 0;
}

// The lines of a read-back are many small blocks freed together below blocks that stay, which the
// allocator keeps for reuse; malloc_trim returns the whole free pages among them.
void LinuxMachine::ReleaseFreedMemory() { malloc_trim(0); }

unsigned LinuxMachine::Random(unsigned n) {
  if (n == 0) return 0;
  return std::uniform_int_distribution<unsigned>(0, n - 1)(random_);
}

void LinuxMachine::SeedRandom() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  std::seed_seq seed{static_cast<uint32_t>(now.tv_sec), static_cast<uint32_t>(now.tv_nsec)};
  random_.seed(seed);
}

}  // namespace cwlog
