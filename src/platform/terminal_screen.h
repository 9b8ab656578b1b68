// The terminal that shows the console: ncursesw on standard input and output. It owns the
// terminal modes while it lives: raw input (no signals from Ctrl+C, no flow control, so Ctrl+S
// and Ctrl+Q arrive as keys), no echo, CR kept apart from LF, and the extended-keys mode of
// xterm and tmux so that Ctrl+Enter has a sequence of its own. It only draws; the key bytes are
// read from standard input by the caller and decoded by KeyDecoder.
//
// The 80x25 cells go to the top-left corner of a larger terminal. While the terminal is smaller
// it shows a one-line request to enlarge it instead (saying that keys other than Esc are ignored
// meanwhile, which LinuxMachine sees to), draws nothing else, and redraws everything once it is
// large enough again.
#pragma once

#include <array>

#include "platform/console.h"

struct screen;

namespace cwlog {

class TerminalScreen {
 public:
  // Takes over the terminal. Throws ProgramExit (code 1) when standard input or output is no
  // terminal, or one that ncurses cannot drive.
  TerminalScreen();
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // Shows the cells that changed since the last call, and the cursor.
  void Flush(const Console& console);
  // Takes the terminal's new size after a SIGWINCH: shows the request to enlarge it, or makes the
  // next Flush redraw every cell.
  void Resize();
  bool tooSmall() const { return tooSmall_; }

  // Gives the terminal back as it was found. Safe to call more than once.
  void Restore();
  // The same from a signal handler, for when the program cannot get back to its own restore:
  // only write() of the saved reset bytes and tcsetattr() of the saved modes, both safe there.
  static void RestoreFromSignalHandler();

 private:
  void SetUpColours();
  void DrawCell(int column, int row, const Cell& cell);
  void ShowEnlargeRequest();

  ::screen* screen_ = nullptr;
  bool extendedKeys_ = false;
  // Colour pairs: 16 foregrounds x 8 backgrounds, or 8 x 8 with bold for the bright
  // foregrounds on a terminal of 8 colours; none on a monochrome one.
  enum class Colours { kNone, kEight, kSixteen } colours_ = Colours::kNone;
  bool tooSmall_ = false;
  // What the terminal shows, to draw only what changed; invalid after a resize.
  std::array<Cell, Console::kColumns * Console::kRows> shown_;
  bool shownValid_ = false;
  int cursorColumn_ = 0, cursorRow_ = 0;
};

}  // namespace cwlog
