#include "log/log_editor.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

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

// The row above the list, where a row that cannot be stored says why until the next key.
constexpr int kRefusalRow = 3;

struct Editor {
  int top = 0;  // the QSO on the list's first row; rows whose number is below 1 stay empty
  int row = kLastRow;
  int column = kStartColumn;
  EditText editText;
  bool lineChanged = false;
  bool anythingChanged = false;
  bool movedUp = false;   // the last move was upwards (Up, PgUp, Ctrl+Home, Ctrl+PgUp)
  int lastDeletions = 0;  // how often the QSO deleted was the last one of the log
  bool refusalShown = false;
  bool leave = false;
};

bool IsFigure(char c) { return (c >= '0' && c <= '9') || c == '?'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }

// Figures and '?' alone: what an exchange is made of.
bool IsFigures(std::string_view token) {
  return !token.empty() && std::all_of(token.begin(), token.end(), IsFigure);
}

bool IsBandName(std::string_view token) {
  return token.size() <= 3 && BandIndexOf(FitField(token, 3)) != kUnknownBand;
}

bool IsModeName(std::string_view token) { return token == "CW" || token == "SB" || token == "FM"; }

// hh:mm:ss of a time of the day.
bool IsTimeOfDay(std::string_view token) {
  if (token.size() != 8 || token[2] != ':' || token[5] != ':') return false;
  for (std::size_t i : {0, 1, 3, 4, 6, 7}) {
    if (!IsDigit(token[i])) return false;
  }
  auto two = [&](std::size_t at) { return (token[at] - '0') * 10 + (token[at + 1] - '0'); };
  return two(0) < 24 && two(3) < 60 && two(6) < 60;
}

// As the entry line takes a call: a letter and a figure ('?' counts) at the least.
bool IsCallSign(std::string_view token) {
  return std::any_of(token.begin(), token.end(), IsLetter) &&
         std::any_of(token.begin(), token.end(), IsFigure);
}

// The blank-separated tokens of `text`, whole.
std::vector<std::string> Tokens(std::string_view text) {
  std::vector<std::string> tokens;
  std::size_t at = text.find_first_not_of(' ');
  while (at != std::string_view::npos) {
    std::size_t end = std::min(text.find(' ', at), text.size());
    tokens.emplace_back(text.substr(at, end - at));
    at = text.find_first_not_of(' ', end);
  }
  return tokens;
}

std::string Trimmed(std::string_view text) {
  std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

// The fields of a QSO's row as it was shown (QsoRowText), without their filling blanks.
struct RowFields {
  std::string band, mode, time, call, sent, received;
};
RowFields RowFieldsOf(std::string_view row) {
  auto field = [row](std::size_t at, std::size_t width) {
    return Trimmed(at < row.size() ? row.substr(at, width) : std::string_view());
  };
  return {field(0, 3), field(4, 2), field(7, 8), field(16, 10), field(27, 6), field(35, 6)};
}

EditedQso Refused(std::string reason) {
  EditedQso q;
  q.refusal = std::move(reason);
  return q;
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
    if (number < 1 || number > s.log.qsos.qsoCount()) continue;
    console.GotoXY(1, row + 1);
    console.Write(QsoRowText(s.log.qsos.record(number)));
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

void ExtendedKey(const QsoLog& log, Editor& e, uint8_t scan) {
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
      } else if (e.top + kLastRow < log.qsoCount()) {
        ++e.top;
      } else {
        e.leave = true;  // Down on the last QSO leaves the editor
      }
      break;
    case keys::kPgUp.scan:
      if (log.qsoCount() > kLastRow) {
        e.top = std::max(e.top - (kLastRow + 1), 1);
        e.movedUp = true;
      }
      break;
    case keys::kPgDn.scan:
      e.top =
          e.top + 2 * kLastRow + 2 < log.qsoCount() ? e.top + kLastRow : log.qsoCount() - kLastRow;
      break;
    case keys::kCtrlEnd.scan:
    case keys::kCtrlPgDn.scan:
      if (log.qsoCount() >= kLastRow) e.top = log.qsoCount() - kLastRow;
      e.row = kLastRow;
      break;
    case keys::kCtrlHome.scan:
    case keys::kCtrlPgUp.scan:
      // With exactly 16 QSOs the list already holds them all, the first on its second row: the
      // cursor goes there, as a top of 1 would leave the list's last row past the last QSO.
      if (log.qsoCount() > kLastRow) {
        e.top = 1;
        e.row = 0;
        e.movedUp = true;
      } else if (log.qsoCount() == kLastRow) {
        e.row = 1 - e.top;
        e.movedUp = true;
      }
      break;
    default:
      break;
  }
}

// Edits QSO `number` on its row until the cursor leaves the row or the editor is left.
void EditQso(Program& program, Editor& e, int number) {
  const QsoLog& log = program.state.log.qsos;
  e.editText = std::string_view(QsoRowText(log.record(number))).substr(0, kShownEditLength);
  e.lineChanged = false;
  e.movedUp = false;
  const int top = e.top, row = e.row;
  while (e.top == top && e.row == row && !e.leave) {
    ShowEditLine(program, e);
    keys::PcKey key = ReadPcKey(program.machine);
    if (e.refusalShown) {
      TextWindow(program.machine, kListLeft, kRefusalRow, kListRight, kRefusalRow, kLightGrey,
                 kBlack);
      e.refusalShown = false;
    }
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
void KeepCursorOnAQso(const QsoLog& log, Editor& e) {
  if (log.qsoCount() < 1) {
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
  while (e.top + e.row > log.qsoCount()) {
    if (e.row > 0) {
      --e.row;
    } else {
      --e.top;
    }
  }
}

void DeleteQso(QsoLog& log, Editor& e, int number) {
  // Deleting the last QSO of the log moves the serial back.
  if (number == log.qsoCount()) ++e.lastDeletions;
  log.DeleteQso(number);
  // The rows below move up by one; the cursor stays on the QSO it was moved to. A move up to the
  // list's last row (PgUp) keeps the list where it is instead.
  --e.top;
  if (e.movedUp) ++e.row;
  if (e.row > kLastRow) {
    e.row = kLastRow;
    ++e.top;
  }
  KeepCursorOnAQso(log, e);
}

// Takes the changed row of QSO `number` apart and stores it: its date, points, year and frequency
// stay, the rest is as typed. Returns why it was refused, or "" when it was stored.
std::string StoreEditedQso(QsoLog& log, Editor& e, int number) {
  const QsoRecord& record = log.record(number);
  EditedQso q = TakeApart(e.editText, QsoRowText(record));
  if (!q.refusal.empty()) return q.refusal;
  if (q.deletes) {
    DeleteQso(log, e, number);
    return {};
  }
  // A QSO moved to another band by hand was not made on the frequency it kept.
  bool sameBand = BandOfFrequency(RecordFrequencyHz(record)) == BandIndexOf(q.band);
  std::string frequency(sameBand ? RecordPart(record, 46, 8) : std::string_view());
  log.ReplaceQso(number, QsoRecord(std::string(RecordPart(record, 1, 6)) + q.band + q.mode +
                                   q.hour + q.minute + q.second + q.call + q.sent.str() +
                                   q.received.str() + std::string(RecordPart(record, 40, 1)) +
                                   std::string(RecordPart(record, 41, 5)) + frequency));
  return {};
}

void ShowRefusal(Program& program, Editor& e, const std::string& reason) {
  TextWindow(program.machine, kListLeft, kRefusalRow, kListRight, kRefusalRow, kLightGrey, kRed);
  program.console().Write("Kept as it was: " + reason);
  e.refusalShown = true;
}

}  // namespace

EditedQso TakeApart(std::string_view editText, std::string_view rowText) {
  std::vector<std::string> tokens = Tokens(editText);
  EditedQso q;
  if (tokens.empty()) {
    q.deletes = true;
    return q;
  }
  const RowFields was = RowFieldsOf(rowText);
  auto fits = [&](std::size_t at, const std::string& before, bool (*valid)(std::string_view)) {
    return at < tokens.size() && (tokens[at] == before || valid(tokens[at]));
  };
  if (!fits(0, was.band, IsBandName)) return Refused("the band is none of the eight");
  if (!fits(1, was.mode, IsModeName)) return Refused("the mode is not CW, SB or FM");
  if (!fits(2, was.time, IsTimeOfDay)) return Refused("the time is not hh:mm:ss");
  std::vector<std::string> rest(tokens.begin() + 3, tokens.end());
  // Only figures where the call and the exchanges stood, no more than the two exchanges: the
  // call was emptied.
  bool callGone = rest.empty() || (rest[0] != was.call && IsFigures(rest[0]) && rest.size() <= 2);
  if (callGone) {
    q.deletes = true;
    return q;
  }
  const std::string& call = rest[0];
  if (call != was.call && call.size() > static_cast<std::size_t>(kMaxCallLength)) {
    return Refused("the call is over 10 characters");
  }
  if (call != was.call && !IsCallSign(call)) return Refused("a call needs letters and figures");
  std::vector<std::string> exchanges(rest.begin() + 1, rest.end());
  if (exchanges.size() > 2) return Refused("one field too many");
  for (const std::string& exchange : exchanges) {
    if (!IsFigures(exchange) || exchange.size() > 6) {
      return Refused("an exchange is not 1-6 figures");
    }
  }
  std::string sent, received;
  if (exchanges.size() == 2) {
    sent = exchanges[0];
    received = exchanges[1];
  } else if (exchanges.size() == 1) {
    // One exchange left: the one that stands as it was is kept, the other was emptied.
    const std::string& left = exchanges[0];
    if (left == was.received && left != was.sent) {
      received = left;
    } else if (left == was.sent) {
      sent = left;
    } else {
      return Refused("type both exchanges");
    }
  }
  q.band = FitField(tokens[0], 3);
  q.mode = FitField(tokens[1], 2);
  std::string time = FitField(tokens[2], 8);
  q.hour = time.substr(0, 2);
  q.minute = time.substr(3, 2);
  q.second = time.substr(6, 2);
  q.call = FitField(call, 10);
  q.sent = ExchangeOf(sent);
  q.received = ExchangeOf(received);
  return q;
}

void EditLog(Program& program) {
  ProgramState& s = program.state;
  Editor e;
  e.top = s.log.qsos.qsoCount() - kLastRow;
  bool drawList = true;
  try {
    while (!e.leave) {
      if (drawList) DrawList(program, e.top);
      const int top = e.top, row = e.row;
      const int number = top + row;
      EditQso(program, e, number);
      // A stored row is shown as it was stored, and a deletion moves the rows below it: the list
      // is drawn again then, as when it has scrolled.
      drawList = e.lineChanged || e.top != top;
      if (!e.lineChanged) continue;
      std::string refusal = StoreEditedQso(s.log.qsos, e, number);
      if (refusal.empty()) {
        e.anythingChanged = true;
        continue;
      }
      // The QSO stays as it was, and the cursor on it, whatever key left its row.
      e.top = top;
      e.row = row;
      e.leave = false;
      ShowRefusal(program, e, refusal);
    }
  } catch (ProgramExit& exit) {
    // Ended from outside while the editor is open: what it stored goes into the log, as
    // leaving it would have put it there.
    if (e.anythingChanged) {
      RejudgeLog(program);
      s.log.rewritePending = true;
      AddToExitMessage(exit, SaveLogOnExit(program));
    }
    throw;
  }
  if (e.anythingChanged) RewriteLog(program);
  for (int i = 0; i < e.lastDeletions; ++i) StepSerial(program, -1, false);
  StepSerial(program, 0, true);
}

}  // namespace cwlog
