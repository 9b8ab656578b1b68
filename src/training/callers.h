// The simulated stations of TRAINING: the calls generated at start-up, and the caller that
// answers the operator in Morse with its own call, pitch and speed.
//
// The caller plays on the sound card (the machine's caller tone), never on the keying port. Its
// waits are the keyer's: absolute edges of one chain that follows on from the operator's message
// (KeyingWait), and a key that comes during a wait is handled at once (KeyDuringAnswer), so the
// operator types the call while it is sent and no element is stretched.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cwlog {

class Machine;
class Program;
struct TrainingStation;

// The generated calls: "R3Z" and two letters.
inline constexpr int kTrainingCalls = 30;
// The longest answer; a longer composition is cut.
inline constexpr std::size_t kMaxAnswerLength = 18;

// Seeds the generator and replaces the worked-call index with 30 calls "R3Z" + two letters drawn
// from 'A'..'Z', sorted (the same call may come twice), never worked.
void GenerateTrainingCalls(Program& program);

// Seeds the generator and draws the caller: the typed call when it has at least 3 characters,
// otherwise a call of the index (a generated one when the index holds none); its number around
// serialNumber, at or above it when the call's 4th character has an even code (also for a call
// without a 4th character), at or below when odd; its group 1..serialNumber + 100; the character
// it keys for zero ('T', 'O' or '0' as 3:1:2); its pitch 300..699 Hz and its speed step
// trainingSpeedIndex - 0..9.
void NewCaller(Program& program);

// A caller's exchange by the rules above, drawn in their order (the number's offset, the group,
// the character for zero): in digits, and as keyed with the cut character for zero.
struct CallerExchange {
  std::string exchange, keyed;
  char cutZero = '0';
};
CallerExchange DrawCallerExchange(Machine& machine, std::string_view call, unsigned serialNumber);

// What the caller sends to `qsoPhase` for the draw `r` (0..15), and the phase afterwards; empty
// text for a phase that waits for the operator (0, 2, 4, 6, 8), which stays as it is.
struct CallerAnswer {
  std::string text;  // at most kMaxAnswerLength characters
  uint8_t nextPhase = 0;
  bool callerLeaves = false;
};
CallerAnswer ComposeAnswer(uint8_t qsoPhase, unsigned r, const TrainingStation& caller,
                           std::string_view ownCall);
// The row of that table: its text with '@' for the caller's call, '#' for its exchange as keyed
// and '$' for the operator's call, not yet filled in; none for a phase that waits.
struct AnswerPattern {
  std::string_view text;
  uint8_t nextPhase = 0;
  bool callerLeaves = false;
};
std::optional<AnswerPattern> FindAnswerPattern(uint8_t qsoPhase, unsigned r);

// The caller's answer to what the operator sent (qsoPhase), played to the end or until Esc. In the
// phases that wait for the operator (2, 4, 6, 8) nothing happens. With no caller, nobody answers
// a closing (phase 7) at all, and any other phase one time in 15 (the next call tries again);
// otherwise NewCaller draws one. A command queued before the answer is dropped; keys typed during
// it edit the entry or queue the command that the dispatcher carries out afterwards.
void AnswerOperator(Program& program);

// Plays one character of the answer at the caller's pitch and speed: each element its length in
// units with one unit after it, then two more units; then the partial matches when the call was
// edited meanwhile. Characters outside '"'..'Z' are not played. Returns once Esc has stopped the
// answer, the tone already off.
void PlayCallerChar(Program& program, char c);

// One key typed while the caller sends: a character runs its entry-line handler (Esc stops the
// answer and its tone at once); F1..F10, Ins and Down queue their command; Alt+W clears the entry;
// Home, Left, Right, End and Del edit the active field; Alt+F9 and Alt+F10 change the operator's
// own speed. Other extended keys are ignored.
void KeyDuringAnswer(Program& program);

}  // namespace cwlog
