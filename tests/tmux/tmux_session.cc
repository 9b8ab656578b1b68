/*
 * Drives a program in a private tmux server by composing shell command lines and reading back what
 * they print. The constructor starts the session and the destructor kills its server. In between,
 * the socket name ties the session's tmux calls to the same server. Waiting is done by polling
 * against a steady-clock deadline: the screen text, the exit status file and /proc are read again
 * until they show the wanted state.
 */
#include "tmux/tmux_session.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace cwlog::tmux {
namespace {

// Makes one shell word of the text, even when it is empty. A single quote cannot stand inside
// single quotes, so it closes them, adds an escaped quote and opens them again: it's becomes
// 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Collects standard output only and drops the command's exit status, so an empty result may mean
// that it printed nothing or that no pipe could be opened.
std::string Run(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  std::array<char, 4096> buffer;
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
    output.append(buffer.data(), n);
  }
  ::pclose(pipe);
  return output;
}

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

}  // namespace

bool TmuxSession::Available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

TmuxSession::TmuxSession(std::vector<std::string> arguments, std::string directory, int width,
                         int height, const std::vector<std::string>& environment)
    : socket_("cwlog-test-" + std::to_string(::getpid()) + "-" +
              std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())),
      directory_(std::move(directory)) {
  if (directory_.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "cwlog-tmux-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's in place, so pattern holds the real path
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    directory_ = pattern;
    // Only a directory made here is deleted by the destructor; one passed in stays.
    ownsDirectory_ = true;
  }
  std::string command = Quote(CWLOG_BINARY);
  for (const std::string& argument : arguments) command += " " + Quote(argument);
  // The shell around the program notes its exit status in a file of the session's own, since
  // tmux does not always know the status of a pane that has ended (and two sessions may share a
  // directory).
  exitStatusFile_ = (std::filesystem::temp_directory_path() / (socket_ + ".exit")).string();
  std::remove(exitStatusFile_.c_str());
  // The sleep keeps the pane open after the program ends, so that its last screen can still be
  // captured.
  command += "; echo $? > " + Quote(exitStatusFile_) + "; sleep 60";
  std::string variables = " -e TERM=xterm-256color";
  for (const std::string& variable : environment) variables += " -e " + Quote(variable);
  // The command is quoted a second time here: the outer shell takes off this layer and hands tmux
  // one argument, whose inner quotes are left for the shell in the pane.
  Tmux("-f /dev/null new-session -d -x " + std::to_string(width) + " -y " + std::to_string(height) +
       " -c " + Quote(directory_) + variables + " " + Quote(command));
}

TmuxSession::~TmuxSession() {
  Tmux("kill-server");
  std::remove(exitStatusFile_.c_str());
  if (ownsDirectory_) {
    std::error_code ignored;
    // The error_code overload reports a failed removal instead of throwing it out of the
    // destructor.
    std::filesystem::remove_all(directory_, ignored);
  }
}

std::string TmuxSession::Tmux(const std::string& arguments) {
  return Run("tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
}

void TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  std::string command = "send-keys";
  for (const std::string& key : keys) command += " " + Quote(key);
  Tmux(command);
}

// With -l tmux looks up no key names: "Enter" types five letters here, but presses the key in
// SendKeys.
void TmuxSession::SendLiteral(const std::string& text) { Tmux("send-keys -l " + Quote(text)); }

std::vector<std::string> TmuxSession::Capture() {
  std::vector<std::string> rows;
  std::istringstream lines(CaptureText());
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  return rows;
}

std::string TmuxSession::CaptureText() { return Tmux("capture-pane -p"); }

bool TmuxSession::WaitFor(const std::string& text, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (CaptureText().find(text) != std::string::npos) return true;
    Pause();
  }
  return false;
}

bool TmuxSession::WaitForGone(const std::string& text, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (CaptureText().find(text) == std::string::npos) return true;
    Pause();
  }
  return false;
}

int TmuxSession::WaitForExit(double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    std::ifstream status(exitStatusFile_);
    int code = -1;
    // Reading fails while the file is missing or still empty, as the shell creates it before echo
    // writes, so polling goes on.
    if (status >> code) return code;
    Pause();
  }
  return -1;
}

void TmuxSession::Resize(int width, int height) {
  Tmux("resize-window -x " + std::to_string(width) + " -y " + std::to_string(height));
}

void TmuxSession::CloseTerminal() { Tmux("kill-pane"); }

std::string TmuxSession::PaneValue(const std::string& format) {
  std::string value = Tmux("display-message -p " + Quote(format));
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

bool TmuxSession::TerminalModesRestored() {
  std::string tty = PaneValue("#{pane_tty}");
  if (tty.empty()) return false;
  // The blanks at both ends let the first and last words match as whole words too. stty shows a
  // mode that is off as "-icanon", which " icanon " does not match, nor does " echo " match
  // "echoe".
  std::string modes = " " + Run("stty -a -F " + Quote(tty) + " 2>/dev/null") + " ";
  for (char& c : modes) {
    if (c == '\n' || c == ';') c = ' ';
  }
  return modes.find(" icanon ") != std::string::npos && modes.find(" echo ") != std::string::npos;
}

int TmuxSession::ProgramPid() {
  // The pane runs a shell that starts the program and then notes its exit status: the program is
  // the shell's child named cwlog.
  int shell = std::atoi(Tmux("display-message -p '#{pane_pid}'").c_str());
  if (shell <= 0) return 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::string name = entry.path().filename().string();
    // Only the all-digit names in /proc are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // pid (comm) state ppid ...: the command may hold blanks, so read after its closing ')'.
    std::size_t close = line.rfind(')');
    if (close == std::string::npos ||
        line.substr(line.find('(') + 1, close - line.find('(') - 1) != "cwlog") {
      continue;
    }
    // From "4242 (cwlog) S 4200 ..." this reads state S and parent 4200. The parent tells this
    // session's program from a cwlog running in another.
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    int parent = 0;
    rest >> state >> parent;
    if (parent == shell) return std::atoi(name.c_str());
  }
  return 0;
}

// Returns without waiting for the program to end. The pid must be a real one: 0, which ProgramPid
// gives when it finds nothing, would signal the caller's own process group.
void EndSession(TmuxSession& session, int pid, Ending ending) {
  switch (ending) {
    case Ending::kHangUp:
      ::kill(pid, SIGHUP);
      break;
    case Ending::kTerminate:
      ::kill(pid, SIGTERM);
      break;
    case Ending::kClosedTerminal:
      session.CloseTerminal();
      break;
  }
}

// By shell custom 128 plus the signal number: 129 for kHangUp, 143 for kTerminate.
int StatusAfter(Ending ending) { return 128 + (ending == Ending::kHangUp ? SIGHUP : SIGTERM); }

bool ProcessGone(int pid) {
  // Signal 0 delivers nothing and only tests that the process exists. A zombie still passes, hence
  // the look at its state below.
  if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::size_t close = line.rfind(')');
  return close == std::string::npos || line.substr(close + 2, 1) == "Z";
}

bool WaitForProcessGone(int pid, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The process is checked before the deadline, so one already gone gives true even with zero
  // seconds.
  while (!ProcessGone(pid)) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace cwlog::tmux
