#include "platform/terminal_screen.h"

#include <langinfo.h>
#include <ncursesw/curses.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/cp866.h"
#include "platform/machine.h"

namespace cwlog {
namespace {

// xterm's modifyOtherKeys, which tmux takes as its request for extended keys: Ctrl+Enter then
// arrives as CSI 13;5u (tmux) or CSI 27;5;13~ (xterm) instead of a plain CR.
constexpr std::string_view kExtendedKeysOn = "\033[>4;1m";
constexpr std::string_view kExtendedKeysOff = "\033[>4;0m";

// Saved for RestoreFromSignalHandler, which may use nothing but static storage.
struct termios gSavedModes;
bool gHaveSavedModes = false;
char gResetBytes[256];
size_t gResetLength = 0;

void AppendResetBytes(std::string_view bytes) {
  if (gResetLength + bytes.size() > sizeof gResetBytes) return;
  std::memcpy(gResetBytes + gResetLength, bytes.data(), bytes.size());
  gResetLength += bytes.size();
}

void AppendTerminfoString(const char* name) {
  const char* bytes = tigetstr(name);
  if (bytes != nullptr && bytes != reinterpret_cast<const char*>(-1)) AppendResetBytes(bytes);
}

void WriteToTerminal(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

// Box drawing and Cyrillic need a UTF-8 character type; when the environment names none (a bare
// C locale), C.UTF-8 serves. Only LC_CTYPE changes, so number formatting stays that of C.
void UseUtf8Characters() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// PC colour numbers (blue 1, green 2, cyan 3, red 4, ...) to curses' (red 1, green 2, ...).
constexpr short kCursesColours[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                     COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

int Foreground(uint8_t attr) { return attr & 0x0F; }
int Background(uint8_t attr) { return (attr >> 4) & 0x07; }
bool Blinks(uint8_t attr) { return attr & 0x80; }

}  // namespace

TerminalScreen::TerminalScreen() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    throw ProgramExit{1, "cwlog: standard input and output must be a terminal"};
  }
  UseUtf8Characters();
  gHaveSavedModes = tcgetattr(STDIN_FILENO, &gSavedModes) == 0;
  // The Linux console takes CSI > 4;1m for something else; it has no extended keys anyway.
  // Written before ncurses buffers output of its own, so the order of the bytes is kept.
  const char* term = std::getenv("TERM");
  extendedKeys_ = term == nullptr || std::string_view(term).substr(0, 5) != "linux";
  if (extendedKeys_) WriteToTerminal(kExtendedKeysOn);
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    if (extendedKeys_) WriteToTerminal(kExtendedKeysOff);
    throw ProgramExit{
        1, std::string("cwlog: cannot use this terminal (TERM=") + (term ? term : "unset") + ")"};
  }
  raw();
  noecho();
  nonl();
  meta(stdscr, TRUE);  // 8-bit input, for UTF-8
  keypad(stdscr, FALSE);
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  // Without this a refresh stops half-way when a key is waiting, and the screen would stay
  // half-drawn while the program waits for the next key.
  typeahead(-1);
  curs_set(1);
  SetUpColours();

  if (extendedKeys_) AppendResetBytes(kExtendedKeysOff);
  AppendTerminfoString("sgr0");
  AppendTerminfoString("cnorm");
  AppendTerminfoString("rmcup");
  AppendResetBytes("\r\n");
  Resize();
}

TerminalScreen::~TerminalScreen() { Restore(); }

void TerminalScreen::SetUpColours() {
  if (!has_colors() || start_color() != OK) return;
  colours_ = COLORS >= 16 && COLOR_PAIRS >= 128 ? Colours::kSixteen
             : COLOR_PAIRS >= 64                ? Colours::kEight
                                                : Colours::kNone;
  // Pair 0 is set apart from init_pair; it is black on black, the first of the pairs below.
  if (colours_ != Colours::kNone) assume_default_colors(COLOR_BLACK, COLOR_BLACK);
  int foregrounds = colours_ == Colours::kSixteen ? 16 : 8;
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < foregrounds; ++foreground) {
      int pair = background * foregrounds + foreground;
      if (pair == 0 || colours_ == Colours::kNone) continue;
      short curses = kCursesColours[foreground & 7];
      if (foreground >= 8) curses = static_cast<short>(curses + 8);
      init_pair(static_cast<short>(pair), curses, kCursesColours[background]);
    }
  }
}

void TerminalScreen::DrawCell(int column, int row, const Cell& cell) {
  attr_t attributes = Blinks(cell.attr) ? A_BLINK : A_NORMAL;
  short pair = 0;
  int foreground = Foreground(cell.attr), background = Background(cell.attr);
  switch (colours_) {
    case Colours::kSixteen:
      pair = static_cast<short>(background * 16 + foreground);
      break;
    case Colours::kEight:
      pair = static_cast<short>(background * 8 + (foreground & 7));
      if (foreground >= 8) attributes |= A_BOLD;
      break;
    case Colours::kNone:
      if (background != 0) attributes |= A_REVERSE;
      if (foreground >= 8) attributes |= A_BOLD;
      break;
  }
  wchar_t text[2] = {static_cast<wchar_t>(Cp866ToUnicode(cell.ch)), L'\0'};
  cchar_t glyph;
  setcchar(&glyph, text, attributes, pair, nullptr);
  // Writing the bottom-right cell reports an error (the cursor cannot move past it), but the
  // cell is written.
  mvwadd_wch(stdscr, row - 1, column - 1, &glyph);
}

void TerminalScreen::Flush(const Console& console) {
  if (screen_ == nullptr || tooSmall_) return;
  bool changed = false;
  for (int row = 1; row <= Console::kRows; ++row) {
    for (int column = 1; column <= Console::kColumns; ++column) {
      const Cell& cell = console.At(column, row);
      Cell& shown = shown_[(row - 1) * Console::kColumns + (column - 1)];
      if (shownValid_ && shown == cell) continue;
      DrawCell(column, row, cell);
      shown = cell;
      changed = true;
    }
  }
  shownValid_ = true;
  if (!changed && console.cursorColumn() == cursorColumn_ && console.cursorRow() == cursorRow_) {
    return;
  }
  cursorColumn_ = console.cursorColumn();
  cursorRow_ = console.cursorRow();
  wmove(stdscr, cursorRow_ - 1, cursorColumn_ - 1);
  wrefresh(stdscr);
}

void TerminalScreen::Resize() {
  if (screen_ == nullptr) return;
  struct winsize size;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  tooSmall_ = LINES < Console::kRows || COLS < Console::kColumns;
  shownValid_ = false;
  cursorColumn_ = cursorRow_ = 0;
  werase(stdscr);
  if (tooSmall_) {
    ShowEnlargeRequest();
  } else {
    // The next Flush draws every cell on a cleared terminal.
    clearok(curscr, TRUE);
  }
}

void TerminalScreen::ShowEnlargeRequest() {
  // The machine drops every key but Esc meanwhile (LinuxMachine); the request says so.
  std::string request = "Please enlarge the terminal to 80x25 (now " + std::to_string(COLS) + "x" +
                        std::to_string(LINES) + "); keys except Esc are ignored";
  short lightGreyOnBlack = colours_ == Colours::kNone ? 0 : 7;
  wattr_set(stdscr, A_NORMAL, lightGreyOnBlack, nullptr);
  // Broken at blanks over as many rows as it needs, so that a narrow terminal shows it whole.
  std::string_view rest = request;
  for (int row = 0; row < LINES && !rest.empty(); ++row) {
    std::size_t width = static_cast<std::size_t>(std::max(COLS, 1));
    std::size_t cut = rest.size() <= width ? rest.size() : rest.rfind(' ', width);
    if (cut == std::string_view::npos || cut == 0) cut = std::min(width, rest.size());
    mvwaddnstr(stdscr, row, 0, rest.data(), static_cast<int>(cut));
    rest.remove_prefix(cut);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  wattr_set(stdscr, A_NORMAL, 0, nullptr);
  wrefresh(stdscr);
}

void TerminalScreen::Restore() {
  if (screen_ == nullptr) return;
  endwin();
  delscreen(screen_);
  if (extendedKeys_) WriteToTerminal(kExtendedKeysOff);
  screen_ = nullptr;
  gResetLength = 0;
  gHaveSavedModes = false;
}

void TerminalScreen::RestoreFromSignalHandler() {
  if (gResetLength > 0) {
    [[maybe_unused]] ssize_t written = write(STDOUT_FILENO, gResetBytes, gResetLength);
  }
  if (gHaveSavedModes) tcsetattr(STDIN_FILENO, TCSANOW, &gSavedModes);
}

}  // namespace cwlog
