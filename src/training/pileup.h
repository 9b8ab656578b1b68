// The pile-up of TRAINING: after each CQ several stations call at once, each with its own call,
// speed, pitch, strength, fading, reply delay, patience and manners; the ones the operator's next
// message addresses answer as the single caller does for the phase of the QSO, the others call
// again or wait; now and then another station sends on the frequency. The logged QSOs are judged
// against what the callers sent and counted in a score.
//
// The model (who calls, what each sends and when) depends only on the run as it stands and on the
// machine's generator, which the run seeds once, so a fixed seed repeats a run. An over (what the
// stations send after one message of the operator) is played on the keyer's clock: the machine is
// handed one station edge at a time and mixes the sound itself, and the keys that come meanwhile
// are handled at once, as while the single caller sends.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/program_state.h"
#include "platform/band_sound.h"

namespace cwlog {

class Machine;
class Program;

// ---- The figures of the model ----

// New callers after each CQ or closing: Poisson with mean activity x this.
inline constexpr double kCallersPerActivity = 0.5;
inline constexpr int kMaxActivity = 9;
// More than this many callers at once do not join: the sound card mixes at most this many.
inline constexpr std::size_t kMaxCallers = 24;
// A caller's speed is the operator's times U(kSlowestSpeedShare, 1), at the nearest speed step.
inline constexpr double kSlowestSpeedShare = 0.5;
// Its pitch: the sidetone's plus Gaussian with this sigma, clipped to +-kPitchLimitHz.
inline constexpr double kPitchSigmaHz = 150;
inline constexpr double kPitchLimitHz = 300;
// Its strength: U(-kStrengthSpreadDb, 0) dB against the strongest.
inline constexpr double kStrengthSpreadDb = 14;
// From the end of the operator's message to its first element: U(min, max) ms.
inline constexpr double kReplyDelayMinMs = 100;
inline constexpr double kReplyDelayMaxMs = 600;
// How many times it calls unanswered before it leaves: Rayleigh with this mean, at least once.
inline constexpr double kMeanPatience = 4;
inline constexpr double kCallsTwiceShare = 0.1;
// Its fading with QSB: bandwidth U(0.1, 0.6) Hz, or a flutter of U(3, 33) Hz for 30 %.
inline constexpr double kSlowFadeMinHz = 0.1;
inline constexpr double kSlowFadeMaxHz = 0.6;
inline constexpr double kFlutterShare = 0.3;
inline constexpr double kFlutterMinHz = 3;
inline constexpr double kFlutterMaxHz = 33;
// With LIDs: a wrong digit in the number, corrected with "EEEEE" and the right number; a call
// sent with a slip or two taken for its own.
inline constexpr double kWrongDigitShare = 0.1;
inline constexpr double kTakesWrongCallShare = 0.05;
// A caller that the operator's message does not address calls again with this chance, or waits.
inline constexpr double kCallsAgainShare = 0.25;
// With QRM: the chance that another station sends "QRL?" or a CQ during an over, at the
// operator's speed times U(kQrmSlowest, kQrmFastest), beginning within kQrmLatestStartMs.
inline constexpr double kQrmChance = 0.15;
inline constexpr double kQrmSlowest = 0.6;
inline constexpr double kQrmFastest = 1.5;
inline constexpr double kQrmLatestStartMs = 1500;
// How far a sent call may be from a caller's: 0 answers with the exchange, up to this many sends
// "DE" and the call corrected, more leaves the caller calling again or waiting.
inline constexpr int kCorrectableDistance = 2;

// Whether the run plays a pile-up: TRAINING with an activity of 1..9.
bool PileUpRuns(const ProgramState& s);

// The model's draws, all from the machine's generator (Machine::Random): whole numbers, and
// uniform, Gaussian, Poisson and Rayleigh values built from them.
class PileUpDraws {
 public:
  explicit PileUpDraws(Machine& machine) : machine_(machine) {}
  Machine& machine() { return machine_; }
  unsigned Below(unsigned n);
  // Uniform in [low, high).
  double Uniform(double low, double high);
  bool Chance(double p) { return Uniform(0, 1) < p; }
  double Gaussian(double sigma);
  unsigned Poisson(double mean);
  double Rayleigh(double mean);

 private:
  Machine& machine_;
};

// What the model needs of the run: the operator's call, speed and serial, the sidetone's pitch,
// the activity and the conditions.
struct PileUpSettings {
  std::string ownCall;
  int operatorSpeedIndex = 14;
  uint16_t sidetonePitch = 544;
  uint16_t serialNumber = 1;
  uint8_t activity = 0;
  BandConditions conditions;
};
PileUpSettings SettingsOf(const ProgramState& s);

// The words per minute of speed index 1..22, and the index nearest to `wpm`, within the table.
double SpeedWpm(int speedIndex);
int SpeedIndexNear(double wpm);

// How far the call sent is from `call`: substituting a character whose Morse differs from the
// right one's by one element costs 1, any other substitution, a missing or an extra character 2;
// a '?' in the sent call stands for any run of characters at no cost. Letter case is ignored.
int CallDistance(std::string_view sent, std::string_view call);

// A new caller of the run with `call`: its exchange by the single caller's rules at the current
// serial, and its speed, voice, reply delay, patience and manners by the figures above.
PileUpCaller DrawPileUpCaller(PileUpDraws& draws, const PileUpSettings& settings,
                              std::string_view call, uint16_t station);

// A call for a new caller: a known call of the index never worked and not in the run (a few
// entries drawn at random), else a generated one: one or two letters, a digit, one to three
// letters.
std::string DrawNewCall(PileUpDraws& draws, const WorkedCallIndex& index, const PileUpRun& run);

// Poisson(activity / 2) new callers join, as many as fit under kMaxCallers.
void JoinCallers(PileUpRun& run, const WorkedCallIndex& index, const PileUpSettings& settings,
                 PileUpDraws& draws);

// One station's text in an over: it starts `startMs` after the end of the operator's message.
struct Transmission {
  uint16_t station = 0;
  std::string text;
  unsigned startMs = 0;
  uint8_t speedStep = 14;
  StationVoice voice;
};
struct Over {
  std::vector<Transmission> transmissions;
  uint8_t nextPhase = 0;
};

// What the stations send after the operator's message, by `qsoPhase` (what the message was) and
// `sentCall` (the call in the entry as it went out). After a CQ (1) the callers that have called
// as often as their patience allows leave, new ones join (not after a request to repeat: `repeat`)
// and every caller calls. After a call with the report or the own call (3, 5) the callers nearest
// to the call sent answer: at distance 0 with the answer of the single caller's table for the
// phase, at 1..2 with "DE" and their call (a '?' in the call sent makes every caller it fits
// repeat its call); the others call again now and then. After the closing (7) the caller of the
// QSO confirms or asks again. The phases that wait for the operator give an empty over with
// their phase unchanged. Changes the run: patience spent, callers left, joined or now in the QSO
// (`qsoCaller`).
Over ComposeOver(PileUpRun& run, uint8_t qsoPhase, std::string_view sentCall, bool repeat,
                 const WorkedCallIndex& index, const PileUpSettings& settings, PileUpDraws& draws);

// One edge of a station's tone in an over, in delay counts from the end of the operator's message.
struct StationEdge {
  unsigned at = 0;
  uint16_t station = 0;
  bool on = false;
  StationVoice voice;
  bool operator==(const StationEdge&) const = default;
};
// The edges of every transmission of the over by the element timing of the keyer (each element its
// length in units of the station's speed and one unit after it, two more after a character, two
// for a blank), in time order.
std::vector<StationEdge> ScheduleOver(const Over& over, const KeyerSettings& keyer,
                                      unsigned timingFactor);

// Seeds the generator for the run and starts the sound of the band (noise and static as the
// conditions have them).
void StartPileUp(Program& program);

// The stations' answer to what the operator sent, in the dispatcher's place of the single
// caller's: composed by ComposeOver and played to the end, or until Esc or a key that sends a
// message (which the dispatcher then sends); keys typed meanwhile edit the entry as while the
// single caller sends.
void AnswerPileUp(Program& program);

// The logged QSO (`call` as typed, `exchange` completed to six digits, `dupe` when it did not
// count) against the caller it was made with: the score is counted, a mistakes-list line is
// written for each mistake (wrong call, wrong number, not in the caller's log, dupe), and the
// caller leaves the pile-up, its call worked.
void JudgePileUpQso(Program& program, std::string_view call, std::string_view exchange, bool dupe);

// The score of the run at monotonic time `nowNs`: the conditions, the QSOs, the raw and the
// verified score, the rate per 10 minutes from the first CQ, and the mistakes by kind.
std::vector<std::string> PileUpScoreLines(const ProgramState& s, int64_t nowNs);

}  // namespace cwlog
