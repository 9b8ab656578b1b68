// A pseudo-terminal that stands in for the operator's terminal while a LinuxMachine runs inside
// this process (a test or a benchmark): its slave side becomes standard input and output, of a
// chosen size, with TERM=xterm; all three are put back when it goes. The master side is the
// operator's end: bytes typed into it arrive as keys, and what the program draws is read off it
// and thrown away by a thread of its own, so that drawing never blocks. Whatever this process
// writes to standard output meanwhile (a test's failure messages too) goes the same way, so a test
// collects its observations while the machine runs and asserts on them afterwards.
#pragma once

#include <string_view>
#include <thread>

namespace cwlog {

class StandInTerminal {
 public:
  explicit StandInTerminal(int columns = 80, int rows = 25);
  ~StandInTerminal();
  StandInTerminal(const StandInTerminal&) = delete;
  StandInTerminal& operator=(const StandInTerminal&) = delete;

  // False when no pseudo-terminal could be had (nothing was changed then).
  bool ok() const { return master_ >= 0; }
  // Bytes as the operator's terminal sends them for keys.
  void Type(std::string_view bytes);
  // A new size, with the SIGWINCH that a terminal sends its program.
  void Resize(int columns, int rows);
  // The operator's terminal goes away: the master side is closed, so the program's next read of
  // its terminal fails.
  void Close();

 private:
  void Drain();
  void StopDrain();

  int master_ = -1;
  int slave_ = -1;
  int savedInput_ = -1;
  int savedOutput_ = -1;
  int stopPipe_[2] = {-1, -1};
  bool hadTerm_ = false;
  std::string savedTerm_;
  std::thread drain_;
};

}  // namespace cwlog
