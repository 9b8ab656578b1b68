#include "log/log_editor.h"

#include <algorithm>
#include <cstddef>

#include "core/entry_fields.h"
#include "core/program.h"
#include "log/contest_log.h"
#include "log/qso_records.h"
#include "log/rewrite_log.h"
#include "log/worked_calls.h"
#include "platform/pc_keys.h"
#include "rig/radio.h"
#include "screen/text_window.h"

namespace cwlog {
namespace {

// The list fills the log window: 17 rows from screen row 4, the QSO being edited on row `row`
// (0..16) of it.
constexpr int kListLeft = 4, kListRight = 51, kListTop = 4, kListBottom = 20;
constexpr int kLastRow = 16;
// The edit line shows the first 41 characters of the edit text; its window is one column wider
// than the 42 that the row text leaves before the points, so that the cursor can stand at column
// 43, the last it may reach.
constexpr int kEditLineRight = 46;
constexpr std::size_t kShownEditLength = 41;
constexpr int kStartColumn = 42, kLastColumn = 43;
// Where the characters may be typed: the band, mode, time and call area ends before column 29,
// the exchanges before column 42; the point of "1.8" and "3.5" stands at column 2, the colons of
// the time at 10 and 13.
constexpr int kLetterLimit = 29, kFigureLimit = 42;
constexpr int kBandPointColumn = 2, kFirstColonColumn = 10, kSecondColonColumn = 13;

using EditText = ShortString<50>;

struct Editor {
  int top = 0;  // the QSO on the list's first row; rows whose number is below 1 stay empty
  int row = kLastRow;
  int column = kStartColumn;
  EditText editText;
  bool lineChanged = false;
  bool anythingChanged = false;
  bool movedUp = false;  // the last move was upwards (Up, Ctrl+Home, Ctrl+PgUp)
  bool lastDeleted = false;
  bool leave = false;
};

bool IsFigure(char c) { return (c >= '0' && c <= '9') || c == '?'; }

// A token that can only be an exchange: figures and '?' alone.
bool IsExchangeToken(std::string_view token) {
  return !token.empty() && std::all_of(token.begin(), token.end(), IsFigure);
}

int CountTokens(std::string text) {
  int count = 0;
  while (!NextToken(text).empty()) ++count;
  return count;
}

ShortString<6> ExchangeOf(std::string_view token) {
  ShortString<6> exchange(token);
  if (exchange.empty()) return "000000";
  PadExchange(exchange);
  return exchange;
}

void DrawList(Program& program, int top) {
  const ProgramState& s = program.state;
  Console& console = program.console();
  TextWindow(program.machine, kListLeft, kListTop, kListRight, kListBottom, kLightGrey, kBlack);
  for (int row = 0; row <= kLastRow; ++row) {
    int number = top + row;
    if (number < 1 || number > s.log.qsoCount) continue;
    console.GotoXY(1, row + 1);
    console.Write(QsoRowText(s.log.qsoRecords[static_cast<std::size_t>(number)]));
  }
}

void ShowEditLine(Program& program, const Editor& e) {
  Console& console = program.console();
  int screenRow = kListTop + e.row;
  TextWindow(program.machine, kListLeft, screenRow, kEditLineRight, screenRow, kLightGrey, kBlack);
  console.Write(std::string_view(e.editText).substr(0, kShownEditLength));
  console.GotoXY(e.column, 1);
}

bool MayInsert(char c, int column) {
  if (c == ' ' || c == '/' || IsFigure(c)) return column < kFigureLimit;
  if (c >= 'A' && c <= 'Z') return column < kLetterLimit;
  if (c == '.') return column == kBandPointColumn;
  if (c == ':') return column == kFirstColonColumn || column == kSecondColonColumn;
  return false;
}

// Puts `c` at the cursor, shifting the rest right (the text keeps at most 50 characters). Beyond
// the end of the text, which counts as blanks, the blanks up to the cursor are filled in, so the
// character lands where the cursor stands.
void InsertAtCursor(Editor& e, char c) {
  std::string text = e.editText.str();
  auto at = static_cast<std::size_t>(e.column - 1);
  if (text.size() < at) text.resize(at, ' ');
  text.insert(at, 1, c);
  e.editText = text;
  ++e.column;
  e.lineChanged = true;
}

void DeleteAtCursor(Editor& e) {
  auto at = static_cast<std::size_t>(e.column);
  if (at > e.editText.size()) return;
  e.editText.DeleteAt(at);
  e.lineChanged = true;
}

// End: behind the last character that is not a blank.
int EndColumn(const EditText& text) {
  int column = kLastColumn;
  while (column > 1) {
    auto before = static_cast<std::size_t>(column - 2);
    if (before < text.size() && text[before] != ' ') break;
    --column;
  }
  return column;
}

void CharacterKey(Editor& e, uint8_t code) {
  char c = static_cast<char>(code);
  if (MayInsert(c, e.column)) {
    InsertAtCursor(e, c);
    return;
  }
  switch (code) {
    case keys::kBackspace.code:
      if (!e.editText.empty() && e.column > 1) {
        --e.column;
        DeleteAtCursor(e);
      }
      break;
    case keys::kCtrlY.code:
      e.editText.clear();
      e.lineChanged = true;
      break;
    case keys::kEnter.code:
    case keys::kEsc.code:
      e.leave = true;
      break;
    default:
      break;
  }
}

void ExtendedKey(const LogTotals& log, Editor& e, uint8_t scan) {
  switch (scan) {
    case keys::kAltY.scan:
      e.editText.clear();
      e.lineChanged = true;
      break;
    case keys::kAltE.scan:
    case keys::kAltX.scan:
      e.leave = true;
      break;
    case keys::kHome.scan:
      e.column = 1;
      break;
    case keys::kEnd.scan:
      e.column = EndColumn(e.editText);
      break;
    case keys::kLeft.scan:
      if (e.column > 1) --e.column;
      break;
    case keys::kRight.scan:
      if (e.column < kLastColumn) ++e.column;
      break;
    case keys::kDel.scan:
      DeleteAtCursor(e);
      break;
    case keys::kUp.scan:
      if (e.top + e.row > 1) {
        if (e.row > 0) {
          --e.row;
        } else {
          --e.top;
        }
        e.movedUp = true;
      }
      break;
    case keys::kDown.scan:
      if (e.row < kLastRow) {
        ++e.row;
      } else if (e.top + kLastRow < log.qsoCount) {
        ++e.top;
      } else {
        e.leave = true;  // Down on the last QSO leaves the editor
      }
      break;
    case keys::kPgUp.scan:
      if (log.qsoCount > kLastRow) e.top = std::max(e.top - (kLastRow + 1), 1);
      break;
    case keys::kPgDn.scan:
      e.top = e.top + 2 * kLastRow + 2 < log.qsoCount ? e.top + kLastRow : log.qsoCount - kLastRow;
      break;
    case keys::kCtrlEnd.scan:
    case keys::kCtrlPgDn.scan:
      if (log.qsoCount >= kLastRow) e.top = log.qsoCount - kLastRow;
      e.row = kLastRow;
      break;
    case keys::kCtrlHome.scan:
    case keys::kCtrlPgUp.scan:
      // With 16 QSOs or fewer the list holds them all from its first row on; a top of 1 would
      // put the cursor's last row past the last QSO.
      if (log.qsoCount > kLastRow) {
        e.top = 1;
        e.row = 0;
        e.movedUp = true;
      }
      break;
    default:
      break;
  }
}

// Edits QSO `number` on its row until the cursor leaves the row or the editor is left.
void EditQso(Program& program, Editor& e, int number) {
  const LogTotals& log = program.state.log;
  e.editText = std::string_view(QsoRowText(log.qsoRecords[static_cast<std::size_t>(number)]))
                   .substr(0, kShownEditLength);
  e.lineChanged = false;
  e.movedUp = false;
  const int top = e.top, row = e.row;
  while (e.top == top && e.row == row && !e.leave) {
    ShowEditLine(program, e);
    keys::PcKey key = ReadPcKey(program.machine);
    if (key.code >= 'a' && key.code <= 'z') key.code = static_cast<uint8_t>(key.code - 'a' + 'A');
    if (key.code != 0) {
      CharacterKey(e, key.code);
    } else {
      ExtendedKey(log, e, key.scan);
    }
  }
}

// After a deletion the cursor stays on a QSO of the list: the first one at the least, the last
// one at the most. Nothing is left to edit once the last QSO is gone.
void KeepCursorOnAQso(const LogTotals& log, Editor& e) {
  if (log.qsoCount < 1) {
    e.leave = true;
    return;
  }
  while (e.top + e.row < 1) {
    if (e.row < kLastRow) {
      ++e.row;
    } else {
      ++e.top;
    }
  }
  while (e.top + e.row > log.qsoCount) {
    if (e.row > 0) {
      --e.row;
    } else {
      --e.top;
    }
  }
}

void DeleteQso(LogTotals& log, Editor& e, int number) {
  // The last QSO of the log, not only of memory, moves the serial back.
  if (number == log.qsoCount && log.overflowLines.empty()) e.lastDeleted = true;
  auto from = static_cast<std::ptrdiff_t>(number);
  auto end = static_cast<std::ptrdiff_t>(log.qsoCount) + 1;
  std::move(log.qsoRecords.begin() + from + 1, log.qsoRecords.begin() + end,
            log.qsoRecords.begin() + from);
  std::move(log.qsoTimes.begin() + from + 1, log.qsoTimes.begin() + end,
            log.qsoTimes.begin() + from);
  --log.qsoCount;
  // The rows below move up by one; the cursor stays on the QSO it was moved to.
  --e.top;
  if (e.movedUp) ++e.row;
  KeepCursorOnAQso(log, e);
}

// Takes the changed row of QSO `number` apart and stores it: its date, points, year and frequency
// stay, the rest is as typed.
void StoreEditedQso(LogTotals& log, Editor& e, int number) {
  EditedQso q = TakeApart(e.editText);
  if (q.deletes) {
    DeleteQso(log, e, number);
    return;
  }
  QsoRecord& record = log.qsoRecords[static_cast<std::size_t>(number)];
  // A QSO moved to another band by hand was not made on the frequency it kept.
  bool sameBand = BandOfFrequency(RecordFrequencyHz(record)) == BandIndexOf(q.band);
  std::string_view frequency = sameBand ? RecordPart(record, 46, 8) : std::string_view();
  record = std::string(RecordPart(record, 1, 6)) + q.band + q.mode + q.hour + q.minute + q.second +
           q.call + q.sent.str() + q.received.str() + std::string(RecordPart(record, 40, 1)) +
           std::string(RecordPart(record, 41, 5)) + std::string(frequency);
}

}  // namespace

std::string NextToken(std::string& text) {
  std::size_t start = std::min(text.find_first_not_of(' '), text.size());
  std::size_t end = std::min(text.find(' ', start), text.size());
  std::string token = text.substr(start, end - start);
  text.erase(0, end);
  return token.substr(0, 10);
}

EditedQso TakeApart(std::string_view editText) {
  std::string text = EditText(std::string(editText) + std::string(40, ' ')).str();
  EditedQso q;
  q.band = FitField(NextToken(text), 3);
  q.mode = FitField(NextToken(text), 2);
  std::string time = FitField(NextToken(text), 8);
  q.hour = time.substr(0, 2);
  q.minute = time.substr(3, 2);
  q.second = time.substr(6, 2);
  std::string callToken = NextToken(text);
  q.call = FitField(callToken, 10);
  bool callEmptied = IsExchangeToken(callToken) && CountTokens(text) <= 1;
  q.deletes = q.call < std::string("1") || callEmptied;
  q.sent = ExchangeOf(NextToken(text));
  q.received = ExchangeOf(NextToken(text));
  return q;
}

void EditLog(Program& program) {
  ProgramState& s = program.state;
  Editor e;
  e.top = s.log.qsoCount - kLastRow;
  bool drawList = true;
  while (!e.leave) {
    if (drawList) DrawList(program, e.top);
    const int top = e.top;
    const int number = e.top + e.row;
    EditQso(program, e, number);
    // A stored row is shown as it was stored, and a deletion moves the rows below it: the list
    // is drawn again then, as when it has scrolled.
    drawList = e.lineChanged || e.top != top;
    if (e.lineChanged) {
      StoreEditedQso(s.log, e, number);
      e.anythingChanged = true;
    }
  }
  if (e.anythingChanged) RewriteLog(program);
  StepSerial(program, e.lastDeleted ? -1 : 0, true);
}

}  // namespace cwlog
