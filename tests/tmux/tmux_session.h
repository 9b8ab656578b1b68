// Runs the built cwlog binary in a real terminal: a detached tmux session of its own (a private
// server socket), 80x25 unless asked otherwise, in a fresh directory. Keys go in with send-keys,
// the screen comes back with capture-pane.
#pragma once

#include <string>
#include <vector>

namespace cwlog::tmux {

class TmuxSession {
 public:
  // Starts `cwlog` with `arguments` in `directory` (a fresh temporary one when empty), with the
  // variables of `environment` ("NAME=value") set for it.
  explicit TmuxSession(std::vector<std::string> arguments = {}, std::string directory = {},
                       int width = 80, int height = 25,
                       const std::vector<std::string>& environment = {});
  ~TmuxSession();

  static bool Available();

  // tmux send-keys arguments, e.g. {"DL1ABC", "Enter"} or {"M-x"}; literal text with -l.
  void SendKeys(const std::vector<std::string>& keys);
  void SendLiteral(const std::string& text);
  // The visible screen, one string per row (UTF-8).
  std::vector<std::string> Capture();
  std::string CaptureText();
  // Polls the screen until `text` appears (true) or about `seconds` have passed (false).
  bool WaitFor(const std::string& text, double seconds = 10);
  // Polls until `text` is no longer on the screen (true) or about `seconds` have passed (false):
  // how a test sees that a key which leaves no text of its own (Esc) has been taken.
  bool WaitForGone(const std::string& text, double seconds = 10);
  // Polls until the program has ended; its exit status, or -1 when it is still running.
  int WaitForExit(double seconds = 10);
  void Resize(int width, int height);
  // Closes the terminal the program runs in, as closing its window does: the pane goes away and
  // the program's terminal hangs up.
  void CloseTerminal();
  // What tmux knows of the pane: a format such as "#{alternate_on}" or "#{pane_tty}".
  std::string PaneValue(const std::string& format);
  // Whether the terminal is back in the modes a shell expects (line editing and echo on), as the
  // program found it: read with stty from the pane's terminal.
  bool TerminalModesRestored();
  // The process ID of the program while it runs in the pane; 0 when it is not running.
  int ProgramPid();
  const std::string& directory() const { return directory_; }

 private:
  std::string Tmux(const std::string& arguments);

  std::string socket_;
  std::string directory_;
  std::string exitStatusFile_;
  bool ownsDirectory_ = false;
};

// The ways a terminal session ends under a running program.
enum class Ending { kHangUp, kTerminate, kClosedTerminal };
// Ends the program `pid` running in `session` that way: SIGHUP, SIGTERM, or the terminal closed.
void EndSession(TmuxSession& session, int pid, Ending ending);
// The exit status a shell reports for a program ended by the signal of `ending`.
int StatusAfter(Ending ending);

// Whether the process has ended: it is gone, or a zombie that its new parent has not reaped yet
// (the shell around it ends with the terminal too).
bool ProcessGone(int pid);
// Polls up to `seconds` for the process to be gone.
bool WaitForProcessGone(int pid, double seconds);

}  // namespace cwlog::tmux
