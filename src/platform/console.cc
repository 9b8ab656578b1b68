/*
 * Keeps the text screen in one array of cells, on which window, colours and cursor act together.
 * Write hands each byte to PutGlyph, which stores it with the current attribute and goes on
 * through NextRow; past the last window row, ScrollUp moves the rows instead. Window bounds and
 * cursor are held as screen positions, so GotoXY adds the window's offset.
 */
#include "platform/console.h"

#include <algorithm>

namespace cwlog {

Console::Console() { cells_.fill(Cell{}); }

void Console::Window(int x1, int y1, int x2, int y2) {
  // Each far edge is clamped from the near one, so at least one cell remains: columns 90..5 become
  // 80..80.
  x1 = std::clamp(x1, 1, kColumns);
  x2 = std::clamp(x2, x1, kColumns);
  y1 = std::clamp(y1, 1, kRows);
  y2 = std::clamp(y2, y1, kRows);
  x1_ = x1;
  y1_ = y1;
  x2_ = x2;
  y2_ = y2;
  cursorX_ = x1_;
  cursorY_ = y1_;
}

void Console::TextColor(int colour) {
  // Colour 20 sets blink and foreground 4.
  uint8_t blink = colour > 15 ? 0x80 : 0;
  attr_ = static_cast<uint8_t>((attr_ & 0x70) | blink | (colour & 0x0F));
}

void Console::TextBackground(int colour) {
  attr_ = static_cast<uint8_t>((attr_ & 0x8F) | ((colour & 0x07) << 4));
}

void Console::ClrScr() {
  for (int row = y1_; row <= y2_; ++row) {
    for (int column = x1_; column <= x2_; ++column) cells_[Index(column, row)] = Cell{' ', attr_};
  }
  cursorX_ = x1_;
  cursorY_ = y1_;
}

void Console::ClrEol() {
  for (int column = cursorX_; column <= x2_; ++column) {
    cells_[Index(column, cursorY_)] = Cell{' ', attr_};
  }
}

void Console::GotoXY(int x, int y) {
  int column = x1_ + x - 1;
  int row = y1_ + y - 1;
  if (x < 1 || y < 1 || column > x2_ || row > y2_) return;
  cursorX_ = column;
  cursorY_ = row;
}

void Console::Write(std::string_view text) {
  for (char c : text) PutGlyph(static_cast<uint8_t>(c));
}

void Console::WriteLn() {
  cursorX_ = x1_;
  NextRow();
}

std::string Console::RowText(int row, int from, int to) const {
  std::string text;
  for (int column = from; column <= to; ++column) {
    text.push_back(static_cast<char>(cells_[Index(column, row)].ch));
  }
  return text;
}

void Console::PutGlyph(uint8_t ch) {
  cells_[Index(cursorX_, cursorY_)] = Cell{ch, attr_};
  // Wrapping follows the last column at once, so filling the bottom right cell already scrolls the
  // window.
  if (cursorX_ < x2_) {
    ++cursorX_;
    return;
  }
  cursorX_ = x1_;
  NextRow();
}

void Console::NextRow() {
  if (cursorY_ < y2_) {
    ++cursorY_;
  } else {
    ScrollUp();
  }
}

void Console::ScrollUp() {
  for (int row = y1_; row < y2_; ++row) {
    for (int column = x1_; column <= x2_; ++column) {
      cells_[Index(column, row)] = cells_[Index(column, row + 1)];
    }
  }
  for (int column = x1_; column <= x2_; ++column) cells_[Index(column, y2_)] = Cell{' ', attr_};
}

}  // namespace cwlog
