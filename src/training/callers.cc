#include "training/callers.h"

#include <array>
#include <vector>

#include "core/entry_fields.h"
#include "core/program.h"
#include "keyer/keying_port.h"
#include "keyer/message_sender.h"
#include "keyer/morse.h"
#include "log/worked_calls.h"
#include "training/station_list.h"

namespace cwlog {
namespace {

// ---- Drawing a caller ----

char RandomLetter(Machine& machine) { return static_cast<char>('A' + machine.Random(26)); }

// A number as the exchange writes it: three digits with leading zeros below 100, all of them
// above (a four-digit value is cut where the exchange is put together).
std::string ThreeDigits(unsigned n) {
  std::string digits = std::to_string(n);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return digits;
}

// The call of index entry `entry`: its text up to the first blank.
std::string IndexCall(const WorkedCallIndex& index, int entry) {
  std::string_view text = index.IndexCall(entry);
  return std::string(text.substr(0, text.find(' ')));
}

// The typed call, or a call of the index. An index without a call (every entry removed by a
// rewrite of the log, or a blank one drawn) would give a caller with no call, which sends nothing
// and never counts as a caller; such a draw gets a generated call instead.
std::string DrawCallerCall(Program& program) {
  const ProgramState& s = program.state;
  Machine& machine = program.machine;
  if (s.entry.callEntry.size() >= 3) return s.entry.callEntry.str();
  const WorkedCallIndex& index = s.workedCalls;
  int entry = static_cast<int>(machine.Random(static_cast<unsigned>(index.indexCount()))) + 1;
  std::string call = entry <= index.indexCount() ? IndexCall(index, entry) : std::string();
  if (call.empty()) {
    call = "R3Z";
    call += RandomLetter(machine);
    call += RandomLetter(machine);
  }
  return call;
}

// The caller's number, around the operator's serial: at or above it for a call whose 4th
// character has an even code, at or below for an odd one. A call without a 4th character goes
// above.
unsigned CallerNumber(Machine& machine, std::string_view call, unsigned serial) {
  unsigned offset = machine.Random(serial) / 2;
  bool odd = call.size() >= 4 && static_cast<uint8_t>(call[3]) % 2 == 1;
  return odd ? serial - offset : serial + offset;
}

// Three in six callers key zero as 'T', one as 'O', two as '0'.
char CutZero(Machine& machine) {
  unsigned draw = machine.Random(6);
  if (draw <= 2) return 'T';
  return draw == 3 ? 'O' : '0';
}

// ---- The answer ----

// One row of the answer table: for `phase` and a draw in firstR..lastR the caller sends `text`
// ('@' its call, '#' its exchange as keyed, '$' the operator's call) and the phase goes on to
// `next`.
struct AnswerRow {
  uint8_t phase;
  unsigned firstR, lastR;
  std::string_view text;
  uint8_t next;
  bool leaves = false;
};

constexpr AnswerRow kAnswers[] = {
    // A CQ: the caller calls.
    {1, 0, 2, "DE @", 2},
    {1, 3, 15, "@", 2},
    // The operator's report: the caller's exchange, or a request for it again.
    {3, 0, 0, "NR #", 4},
    {3, 1, 1, "UR #", 4},
    {3, 2, 2, "TU #", 4},
    {3, 3, 3, "CFM #", 4},
    {3, 4, 13, "#", 4},
    {3, 14, 14, "?", 2},
    {3, 15, 15, "NR ?", 2},
    // The operator called the station: it answers with his call and its exchange.
    {5, 0, 0, "QRZ? @", 4},
    {5, 1, 15, "$ #", 6},
    // The operator's closing: the caller confirms and leaves, or asks again.
    {7, 0, 0, "?", 6},
    {7, 1, 1, "NR ?", 6},
    {7, 2, 2, "TU", 0, true},
    {7, 3, 3, "CFM", 0, true},
    {7, 4, 4, "QSL", 0, true},
    {7, 5, 5, "CFM TU", 0, true},
    {7, 6, 6, "QSL TU", 0, true},
    {7, 7, 7, "TU TEST @", 0, true},
    {7, 8, 8, "CFM @ TEST", 0, true},
    {7, 9, 9, "QSL TEST @", 0, true},
    {7, 10, 10, "CFM TU @ TEST", 0, true},
    {7, 11, 11, "QSL TU @ TEST", 0, true},
    {7, 12, 12, "TU 73 TEST @", 0, true},
    {7, 13, 13, "CFM 73 @ TEST", 0, true},
    {7, 14, 14, "73 TEST @", 0, true},
    {7, 15, 15, "CFM GL @ TEST", 0, true},
};

std::string FillAnswer(std::string_view text, const TrainingStation& caller,
                       std::string_view ownCall) {
  std::string filled;
  for (char c : text) {
    if (c == '@') {
      filled += caller.callerCall.view();
    } else if (c == '#') {
      filled += caller.keyedExchange.view();
    } else if (c == '$') {
      filled += ownCall;
    } else {
      filled += c;
    }
  }
  if (filled.size() > kMaxAnswerLength) filled.resize(kMaxAnswerLength);
  return filled;
}

// Phases 2, 4, 6 and 8 wait for the operator: no caller is drawn for them and nothing is sent.
bool PhaseAnswers(uint8_t qsoPhase) {
  return std::any_of(std::begin(kAnswers), std::end(kAnswers),
                     [qsoPhase](const AnswerRow& row) { return row.phase == qsoPhase; });
}

bool Stopped(const Program& program) { return program.state.loop.sendingAborted; }

unsigned CallerUnit(const Program& program) {
  return UnitLength(program, program.state.qso.trainingCaller.speedStep);
}

// One wait on the keyer's chain of edges, with the keys that come meanwhile handled at once.
void CallerWait(Program& program, unsigned counts) {
  KeyingWait(program, counts, [&program] { KeyDuringAnswer(program); });
}

void ShowChangedCall(Program& program) {
  EntryLine& entry = program.state.entry;
  if (!entry.callChanged) return;
  program.mainScreen.showPartialMatches(program);
  entry.callChanged = false;
}

void PlayAnswer(Program& program, std::string_view text) {
  ProgramState& s = program.state;
  Machine& machine = program.machine;
  // Only the keys typed during this answer are carried out after it; the PTT that a message kept
  // on for the command dropped here goes off, since the caller never keys the transmitter.
  s.loop.pendingCommand = 0;
  ReleasePtt(program);
  s.loop.sendingAborted = false;
  s.entry.callChanged = false;
  machine.SetKeyingInProgress(true);
  machine.PrepareTone();
  CallerWait(program, s.setup.pttDelayUnits);
  for (char c : text) {
    if (Stopped(program)) break;
    if (c == ' ') {
      CallerWait(program, 2 * CallerUnit(program));
    } else if (c == '"' || (c >= '/' && c <= 'Z')) {
      PlayCallerChar(program, c);
    }
  }
  machine.CallerToneOff();
  machine.SetKeyingInProgress(false);
  // A call typed in the last character of a stopped answer has its matches shown too.
  ShowChangedCall(program);
}

}  // namespace

void GenerateTrainingCalls(Program& program) {
  Machine& machine = program.machine;
  WorkedCallIndex& index = program.state.workedCalls;
  machine.SeedRandom();
  std::array<char, kTrainingCalls> first, second;
  for (char& letter : first) letter = RandomLetter(machine);
  for (char& letter : second) letter = RandomLetter(machine);
  // The calls read from the station list at start-up are dropped.
  std::vector<ShortString<10>> calls;
  for (std::size_t i = 0; i < kTrainingCalls; ++i) {
    calls.push_back(PadCall(std::string("R3Z") + first[i] + second[i]));
  }
  index.ReplaceCalls(calls);
}

CallerExchange DrawCallerExchange(Machine& machine, std::string_view call, unsigned serialNumber) {
  std::string number = ThreeDigits(CallerNumber(machine, call, serialNumber));
  std::string group = ThreeDigits(machine.Random(serialNumber + 100) + 1).substr(0, 3);
  CallerExchange drawn;
  drawn.exchange = (group + number).substr(0, 6);
  drawn.cutZero = CutZero(machine);
  drawn.keyed = drawn.exchange;
  std::replace(drawn.keyed.begin(), drawn.keyed.end(), '0', drawn.cutZero);
  return drawn;
}

void NewCaller(Program& program) {
  ProgramState& s = program.state;
  Machine& machine = program.machine;
  TrainingStation& caller = s.qso.trainingCaller;
  machine.SeedRandom();
  caller.callerCall = DrawCallerCall(program);
  caller.expectedCall = caller.callerCall;
  CallerExchange drawn = DrawCallerExchange(machine, caller.callerCall, s.setup.serialNumber);
  caller.expectedExchange = drawn.exchange;
  caller.keyedExchange = drawn.keyed;
  caller.toneHz = static_cast<uint16_t>(300 + machine.Random(400));
  caller.speedStep = static_cast<uint8_t>(s.loop.trainingSpeedIndex - machine.Random(10));
}

std::optional<AnswerPattern> FindAnswerPattern(uint8_t qsoPhase, unsigned r) {
  for (const AnswerRow& row : kAnswers) {
    if (row.phase == qsoPhase && r >= row.firstR && r <= row.lastR) {
      return AnswerPattern{row.text, row.next, row.leaves};
    }
  }
  return std::nullopt;
}

CallerAnswer ComposeAnswer(uint8_t qsoPhase, unsigned r, const TrainingStation& caller,
                           std::string_view ownCall) {
  std::optional<AnswerPattern> pattern = FindAnswerPattern(qsoPhase, r);
  if (!pattern) return {"", qsoPhase, false};
  return {FillAnswer(pattern->text, caller, ownCall), pattern->nextPhase, pattern->callerLeaves};
}

void AnswerOperator(Program& program) {
  ProgramState& s = program.state;
  Machine& machine = program.machine;
  TrainingStation& caller = s.qso.trainingCaller;
  if (!PhaseAnswers(s.loop.qsoPhase)) return;
  if (caller.callerCall.empty()) {
    // A closing with no caller to confirm it (the caller has left) is answered by nobody: a new
    // caller would confirm a QSO it never made, and be taken for the station worked.
    if (s.loop.qsoPhase == 7) return;
    // Now and then nobody answers; the dispatcher tries again before it next waits for a key.
    if (machine.Random(15) == 10) return;
    NewCaller(program);
  }
  CallerAnswer answer = ComposeAnswer(s.loop.qsoPhase, machine.Random(16), caller, s.setup.ownCall);
  s.loop.qsoPhase = answer.nextPhase;
  // The expected call and exchange stay for the check of the QSO when it is logged.
  if (answer.callerLeaves) caller.callerCall.clear();
  if (!answer.text.empty()) PlayAnswer(program, answer.text);
}

void PlayCallerChar(Program& program, char c) {
  ProgramState& s = program.state;
  Machine& machine = program.machine;
  auto code = static_cast<uint8_t>(c);
  if (code < '"' || code > 'Z') return;
  const TrainingStation& caller = s.qso.trainingCaller;
  for (char element : s.keyer.morseTable[static_cast<std::size_t>(MorseIndex(code))].view()) {
    machine.CallerToneOn(caller.toneHz);
    for (int unit = 0; unit < element - '0'; ++unit) {
      CallerWait(program, CallerUnit(program));
      if (Stopped(program)) return;
    }
    machine.CallerToneOff();
    CallerWait(program, CallerUnit(program));
    if (Stopped(program)) return;
  }
  program.mainScreen.updateClock(program);
  for (int unit = 0; unit < 2; ++unit) {
    CallerWait(program, CallerUnit(program));
    if (Stopped(program)) return;
  }
  ShowChangedCall(program);
}

void KeyDuringAnswer(Program& program) {
  ProgramState& s = program.state;
  Machine& machine = program.machine;
  uint8_t code = machine.ReadKey();
  if (code >= 'a' && code <= 'z') code = static_cast<uint8_t>(code - 'a' + 'A');
  if (code == 0) {
    s.entry.lastKey = 0;
    ExtendedKeyWhileKeyed(program, machine.ReadKey());
    return;
  }
  RunKeyHandler(program, code);
  // Esc: the tone stops now, not at the end of the element.
  if (s.loop.sendingAborted) machine.CallerToneOff();
}

}  // namespace cwlog
