// The text console: an 80x25 buffer of cells (a code page 866 byte and a colour attribute) with a
// current window, colours and cursor. Positions are 1-based; inside the window they are relative
// to its top-left corner. Writing wraps at the window's right edge onto the next window row, and a
// move past the last window row scrolls the window up by one row. The terminal backend only ever
// reads the cells; nothing here knows how they reach a screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace cwlog {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;  // bit 7 blink, bits 6..4 background, bits 3..0 foreground

  bool operator==(const Cell&) const = default;
};

class Console {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  Console();

  // The current window becomes columns x1..x2, rows y1..y2 (screen coordinates, clipped to the
  // screen); the cursor goes to its top-left corner. Nothing is cleared.
  void Window(int x1, int y1, int x2, int y2);
  // Foreground 0..15; a value above 15 also sets blinking and uses its low four bits.
  void TextColor(int colour);
  // Background 0..7; a larger value uses its low three bits.
  void TextBackground(int colour);
  // Fills the window with blanks in the current colours and homes the cursor.
  void ClrScr();
  // Blanks the rest of the cursor's window row in the current colours; the cursor stays.
  void ClrEol();
  // Moves the cursor to a window-relative position; a position outside the window is ignored.
  void GotoXY(int x, int y);
  int WhereX() const { return cursorX_ - x1_ + 1; }
  int WhereY() const { return cursorY_ - y1_ + 1; }

  // Writes bytes as glyphs at the cursor (every byte, control codes included, is a character).
  void Write(std::string_view text);
  void Write(char c) { Write(std::string_view(&c, 1)); }
  // A line break: the cursor goes to column 1 of the next window row, scrolling at the last row.
  void WriteLn();
  void WriteLn(std::string_view text) {
    Write(text);
    WriteLn();
  }

  // Screen contents, by absolute 1-based position.
  const Cell& At(int column, int row) const { return cells_[Index(column, row)]; }
  // The bytes of one row, or of columns from..to of it.
  std::string RowText(int row, int from = 1, int to = kColumns) const;
  uint8_t attr() const { return attr_; }
  int windowLeft() const { return x1_; }
  int windowTop() const { return y1_; }
  int windowRight() const { return x2_; }
  int windowBottom() const { return y2_; }
  // Absolute cursor position, for the terminal.
  int cursorColumn() const { return cursorX_; }
  int cursorRow() const { return cursorY_; }

 private:
  static int Index(int column, int row) { return (row - 1) * kColumns + (column - 1); }
  void PutGlyph(uint8_t ch);
  void NextRow();
  void ScrollUp();

  std::array<Cell, kColumns * kRows> cells_;
  int x1_ = 1, y1_ = 1, x2_ = kColumns, y2_ = kRows;
  int cursorX_ = 1, cursorY_ = 1;
  uint8_t attr_ = 0x07;
};

}  // namespace cwlog
