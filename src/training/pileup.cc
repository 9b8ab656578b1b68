#include "training/pileup.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "core/program.h"
#include "keyer/keying_port.h"
#include "keyer/morse.h"
#include "training/callers.h"
#include "training/mistakes_list.h"

namespace cwlog {
namespace {

// The draws of the uniform values: this many steps between 0 and 1.
constexpr unsigned kUniformSteps = 1u << 30;
// The operator's messages that the answer table has a row for; the others wait for him.
constexpr uint8_t kCqPhase = 1, kReportPhase = 3, kOwnCallPhase = 5, kClosingPhase = 7;
// The phase after the callers have called, waiting for the operator's report.
constexpr uint8_t kCalledPhase = 2;
// The command that Enter leaves while Morse is keyed; in the MIRA style it sends nothing.
constexpr uint8_t kEnterCommand = 20;
// How often an over looks whether it has been stopped, in delay counts.
constexpr unsigned kOverStepCounts = 20;
// The share of "QRL?" in the QRM (the rest are CQs).
constexpr double kQrlShare = 0.5;
// The draw of a row of the single caller's answer table, 0..15.
constexpr unsigned kAnswerDraws = 16;

// ---- Calls ----

bool IsCallCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/';
}

// A call a station could send: three characters or more, all of them with Morse, a digit among
// them.
bool IsPlayableCall(std::string_view call) {
  return call.size() >= 3 && std::all_of(call.begin(), call.end(), IsCallCharacter) &&
         std::any_of(call.begin(), call.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool InRun(const PileUpRun& run, std::string_view call) {
  return std::any_of(run.callers.begin(), run.callers.end(),
                     [call](const PileUpCaller& c) { return c.call == call; }) ||
         std::any_of(run.workedCalls.begin(), run.workedCalls.end(),
                     [call](const ShortString<10>& worked) { return worked == call; });
}

char Letter(PileUpDraws& draws) { return static_cast<char>('A' + draws.Below(26)); }

std::string GeneratedCall(PileUpDraws& draws) {
  std::string call(1, Letter(draws));
  if (draws.Chance(0.5)) call += Letter(draws);
  call += static_cast<char>('0' + draws.Below(10));
  unsigned suffix = 1 + draws.Below(3);
  for (unsigned i = 0; i < suffix; ++i) call += Letter(draws);
  return call;
}

// A never-worked entry of the index, drawn this many times before a call is generated instead.
constexpr int kIndexTries = 8;

std::string KnownCall(PileUpDraws& draws, const WorkedCallIndex& index, const PileUpRun& run) {
  if (index.indexCount() <= 0) return {};
  for (int attempt = 0; attempt < kIndexTries; ++attempt) {
    auto entry = static_cast<int>(1 + draws.Below(static_cast<unsigned>(index.indexCount())));
    if (index.IndexTime(entry) != kNeverWorked) continue;
    std::string_view text = index.IndexCall(entry);
    std::string call(text.substr(0, text.find(' ')));
    if (IsPlayableCall(call) && !InRun(run, call)) return call;
  }
  return {};
}

// ---- Distances ----

// The Morse patterns of the program's table, built once.
const KeyerSettings& MorsePatterns() {
  static const KeyerSettings patterns = [] {
    KeyerSettings keyer;
    BuildMorseTable(keyer);
    return keyer;
  }();
  return patterns;
}

std::string_view PatternOf(char c) {
  return MorsePatterns().morseTable[static_cast<std::size_t>(MorseIndex(static_cast<uint8_t>(c)))];
}

// Whether two element patterns differ by one element: one more, one less or one other.
bool OneElementApart(std::string_view a, std::string_view b) {
  if (a.size() == b.size()) {
    int differ = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
    return differ == 1;
  }
  if (a.size() + 1 == b.size()) std::swap(a, b);
  if (a.size() != b.size() + 1) return false;
  for (std::size_t skip = 0; skip < a.size(); ++skip) {
    if (a.substr(0, skip) == b.substr(0, skip) && a.substr(skip + 1) == b.substr(skip)) return true;
  }
  return false;
}

constexpr int kSlipCost = 1;   // a character heard one element wrong
constexpr int kOtherCost = 2;  // any other character wrong, missing or extra

int SubstitutionCost(char sent, char right) {
  if (sent == right) return 0;
  std::string_view a = PatternOf(sent), b = PatternOf(right);
  return !a.empty() && !b.empty() && OneElementApart(a, b) ? kSlipCost : kOtherCost;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// ---- The callers' texts ----

std::string CallText(const PileUpCaller& caller) {
  std::string call = caller.call.str();
  return caller.callsTwice ? call + " " + call : call;
}

// The exchange as the caller keys it; a careless one keys a wrong digit in its number, then
// "EEEEE" and the number again.
std::string ExchangeText(const PileUpCaller& caller, PileUpDraws& draws) {
  std::string keyed = caller.keyedExchange.str();
  if (!caller.wrongDigit || keyed.size() < 6) return keyed;
  std::size_t at = 3 + draws.Below(3);
  char wrong = static_cast<char>('0' + (caller.exchange[at] - '0' + 1 + draws.Below(9)) % 10);
  std::string slipped = keyed;
  slipped[at] = wrong == '0' ? caller.cutZero : wrong;
  return slipped + " EEEEE " + keyed.substr(3);
}

// A row of the single caller's table filled in for a pile-up caller: `call` for '@', its
// exchange as keyed for '#', the operator's call for '$'.
std::string FillRow(std::string_view text, const std::string& call, const PileUpCaller& caller,
                    std::string_view ownCall, PileUpDraws& draws) {
  std::string filled;
  for (char c : text) {
    if (c == '@') {
      filled += call;
    } else if (c == '#') {
      filled += ExchangeText(caller, draws);
    } else if (c == '$') {
      filled += ownCall;
    } else {
      filled += c;
    }
  }
  return filled;
}

void Send(Over& over, const PileUpCaller& caller, std::string text) {
  over.transmissions.push_back(
      {caller.station, std::move(text), caller.replyDelayMs, caller.speedStep, caller.voice});
}

void Retire(PileUpRun& run, uint16_t station) {
  auto gone = std::find_if(run.callers.begin(), run.callers.end(),
                           [station](const PileUpCaller& c) { return c.station == station; });
  if (gone == run.callers.end()) return;
  run.workedCalls.push_back(gone->call);
  run.callers.erase(gone);
}

// ---- The overs ----

// After a CQ: those who have called as often as their patience allows give up, and those whose
// QSO is done go; new callers join (not when the callers were only asked to repeat), and
// everyone calls, "DE" before the call as often as the single caller's table has it.
void CallersCall(Over& over, PileUpRun& run, bool repeat, const WorkedCallIndex& index,
                 const PileUpSettings& settings, PileUpDraws& draws) {
  for (const PileUpCaller& caller : run.callers) {
    if (caller.inQso) run.workedCalls.push_back(caller.call);
  }
  std::erase_if(run.callers, [](const PileUpCaller& c) { return c.patience == 0 || c.inQso; });
  if (!repeat) JoinCallers(run, index, settings, draws);
  for (PileUpCaller& caller : run.callers) {
    std::optional<AnswerPattern> row = FindAnswerPattern(kCqPhase, draws.Below(kAnswerDraws));
    Send(over, caller, FillRow(row->text, CallText(caller), caller, settings.ownCall, draws));
    --caller.patience;
  }
  over.nextPhase = kCalledPhase;
}

// The caller answers the operator's message by the single caller's table. True when it sent its
// exchange.
bool AnswerByTable(Over& over, const PileUpCaller& caller, uint8_t phase,
                   const PileUpSettings& settings, PileUpDraws& draws) {
  std::optional<AnswerPattern> row = FindAnswerPattern(phase, draws.Below(kAnswerDraws));
  Send(over, caller, FillRow(row->text, caller.call.str(), caller, settings.ownCall, draws));
  over.nextPhase = row->nextPhase;
  return row->text.find('#') != std::string_view::npos;
}

// The caller that has sent its exchange is the caller of the QSO; one the operator worked before
// and left without a closing goes, its QSO in its log.
void TakeQsoCaller(PileUpRun& run, uint16_t station) {
  std::vector<uint16_t> earlier;
  for (PileUpCaller& caller : run.callers) {
    if (caller.station == station) {
      caller.inQso = true;
      run.qsoCaller = caller;
    } else if (caller.inQso) {
      earlier.push_back(caller.station);
    }
  }
  for (uint16_t other : earlier) Retire(run, other);
}

// After a call with the report (or the own call): the callers nearest to the call sent answer,
// the rest call again now and then.
void AnswerTheCall(Over& over, PileUpRun& run, uint8_t phase, std::string_view sent,
                   const PileUpSettings& settings, PileUpDraws& draws) {
  over.nextPhase = kCalledPhase;
  bool partial = sent.find('?') != std::string_view::npos;
  std::vector<int> distance;
  int nearest = INT_MAX;
  for (const PileUpCaller& caller : run.callers) {
    distance.push_back(sent.empty() ? INT_MAX : CallDistance(sent, caller.call));
    nearest = std::min(nearest, distance.back());
  }
  uint16_t answering = 0;
  bool exchangeSent = false;
  for (std::size_t i = 0; i < run.callers.size(); ++i) {
    PileUpCaller& caller = run.callers[i];
    bool addressed = nearest <= kCorrectableDistance && distance[i] == nearest;
    bool takesIt = !partial && (nearest == 0 || caller.takesWrongCall);
    if (addressed && takesIt && answering == 0) {
      answering = caller.station;
      exchangeSent = AnswerByTable(over, caller, phase, settings, draws);
    } else if (addressed) {
      Send(over, caller, "DE " + CallText(caller));
    } else if (caller.patience > 0 && draws.Chance(kCallsAgainShare)) {
      Send(over, caller, CallText(caller));
      --caller.patience;
    }
  }
  if (exchangeSent) TakeQsoCaller(run, answering);
}

// After the closing: the caller of the QSO confirms and leaves, or asks again.
void Confirm(Over& over, PileUpRun& run, const PileUpSettings& settings, PileUpDraws& draws) {
  over.nextPhase = 0;
  auto caller = std::find_if(run.callers.begin(), run.callers.end(),
                             [](const PileUpCaller& c) { return c.inQso; });
  if (caller == run.callers.end()) return;
  std::optional<AnswerPattern> row = FindAnswerPattern(kClosingPhase, draws.Below(kAnswerDraws));
  Send(over, *caller, FillRow(row->text, caller->call.str(), *caller, settings.ownCall, draws));
  over.nextPhase = row->nextPhase;
  if (row->callerLeaves) Retire(run, caller->station);
}

StationVoice DrawVoice(PileUpDraws& draws, const PileUpSettings& settings) {
  StationVoice voice;
  double offset = std::clamp(draws.Gaussian(kPitchSigmaHz), -kPitchLimitHz, kPitchLimitHz);
  voice.hz = static_cast<unsigned>(std::lround(settings.sidetonePitch + offset));
  voice.levelDb = static_cast<float>(-draws.Uniform(0, kStrengthSpreadDb));
  bool flutters = draws.Chance(kFlutterShare);
  double fadeHz = flutters ? draws.Uniform(kFlutterMinHz, kFlutterMaxHz)
                           : draws.Uniform(kSlowFadeMinHz, kSlowFadeMaxHz);
  voice.fadeHz = settings.conditions.qsb ? static_cast<float>(fadeHz) : 0.0f;
  return voice;
}

// Now and then another station on the frequency: "QRL?" or a CQ, at a speed of its own.
void MaybeQrm(Over& over, PileUpRun& run, const PileUpSettings& settings, PileUpDraws& draws) {
  if (!settings.conditions.qrm || !draws.Chance(kQrmChance)) return;
  Transmission qrm;
  qrm.station = ++run.lastStation;
  qrm.text = draws.Chance(kQrlShare) ? "QRL?" : "CQ TEST " + GeneratedCall(draws);
  qrm.speedStep = static_cast<uint8_t>(SpeedIndexNear(SpeedWpm(settings.operatorSpeedIndex) *
                                                      draws.Uniform(kQrmSlowest, kQrmFastest)));
  qrm.voice = DrawVoice(draws, settings);
  qrm.startMs = static_cast<unsigned>(std::lround(draws.Uniform(0, kQrmLatestStartMs)));
  over.transmissions.push_back(std::move(qrm));
}

// ---- Playing an over ----

bool OverStopped(const ProgramState& s) {
  uint8_t command = s.loop.pendingCommand;
  bool sends =
      command != 0 && !(command == kEnterCommand && s.loop.loggingStyle == LoggingStyle::kMira);
  return s.loop.sendingAborted || sends;
}

// The stations whose tone is on.
struct Sounding {
  Machine& machine;
  std::vector<uint16_t> stations;
  void On(uint16_t station, const StationVoice& voice) {
    machine.StationToneOn(station, voice);
    stations.push_back(station);
  }
  void Off(uint16_t station) {
    machine.StationToneOff(station);
    std::erase(stations, station);
  }
  void AllOff() {
    for (uint16_t station : stations) machine.StationToneOff(station);
    stations.clear();
  }
};

// Waits `counts` on the keyer's clock in short steps, handling keys at once, until the wait is
// over or the over has been stopped. Esc silences every station the moment it is read.
void OverWait(Program& program, unsigned counts, Sounding& sounding) {
  ProgramState& s = program.state;
  while (counts > 0 && !OverStopped(s)) {
    unsigned step = std::min(counts, kOverStepCounts);
    KeyingWait(program, step, [&] {
      KeyDuringAnswer(program);
      if (s.loop.sendingAborted) sounding.AllOff();
    });
    counts -= step;
  }
}

void ShowChangedCall(Program& program) {
  EntryLine& entry = program.state.entry;
  if (!entry.callChanged) return;
  program.mainScreen.showPartialMatches(program);
  entry.callChanged = false;
}

void PlayOver(Program& program, const Over& over) {
  ProgramState& s = program.state;
  std::vector<StationEdge> edges = ScheduleOver(over, s.keyer, s.setup.timingFactor);
  // As for the single caller: only the keys typed during the over are carried out after it, and
  // the PTT that a message kept on goes off, since no station of the pile-up keys the transmitter.
  s.loop.pendingCommand = 0;
  ReleasePtt(program);
  s.loop.sendingAborted = false;
  s.entry.callChanged = false;
  if (edges.empty()) return;
  program.machine.PrepareTone();
  Sounding sounding{program.machine, {}};
  unsigned now = 0;
  for (std::size_t i = 0; i < edges.size() && !OverStopped(s);) {
    OverWait(program, edges[i].at - now, sounding);
    now = edges[i].at;
    if (OverStopped(s)) break;
    for (; i < edges.size() && edges[i].at == now; ++i) {
      if (edges[i].on) {
        sounding.On(edges[i].station, edges[i].voice);
      } else {
        sounding.Off(edges[i].station);
      }
    }
    program.mainScreen.updateClock(program);
    ShowChangedCall(program);
  }
  sounding.AllOff();
  ShowChangedCall(program);
}

unsigned ScaledCounts(unsigned ms, unsigned timingFactor) {
  return static_cast<unsigned>(static_cast<uint64_t>(ms) * timingFactor / 100);
}

std::string Trimmed(std::string_view call) {
  std::string_view trimmed = call.substr(0, call.find(' '));
  return std::string(trimmed);
}

std::string ConditionsText(const PileUpSettings& settings) {
  const BandConditions& c = settings.conditions;
  std::string text;
  auto add = [&text](std::string_view part) {
    if (!text.empty()) text += ", ";
    text += part;
  };
  if (c.noiseLevel > 0) add("noise " + std::to_string(c.noiseLevel));
  if (c.qsb) add("QSB");
  if (c.qrn) add("QRN");
  if (c.qrm) add("QRM");
  if (c.lids) add("LIDs");
  return text.empty() ? "a clean band" : text;
}

}  // namespace

bool PileUpRuns(const ProgramState& s) {
  return s.setup.runMode == RunMode::kTraining && s.setup.pileUpActivity > 0;
}

unsigned PileUpDraws::Below(unsigned n) { return machine_.Random(n); }

double PileUpDraws::Uniform(double low, double high) {
  double u = (machine_.Random(kUniformSteps) + 0.5) / kUniformSteps;
  return low + (high - low) * u;
}

double PileUpDraws::Gaussian(double sigma) {
  // Box and Muller's transform of two uniform values.
  double u1 = Uniform(0, 1), u2 = Uniform(0, 1);
  return sigma * std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
}

unsigned PileUpDraws::Poisson(double mean) {
  // Knuth's: uniform values multiplied until the product falls below e^-mean.
  double limit = std::exp(-mean), product = Uniform(0, 1);
  unsigned n = 0;
  while (product > limit) {
    ++n;
    product *= Uniform(0, 1);
  }
  return n;
}

double PileUpDraws::Rayleigh(double mean) {
  double sigma = mean / std::sqrt(std::numbers::pi / 2);
  return sigma * std::sqrt(-2 * std::log(Uniform(0, 1)));
}

PileUpSettings SettingsOf(const ProgramState& s) {
  return {s.setup.ownCall.str(), s.setup.cwSpeedIndex,   s.keyer.sidetonePitch,
          s.setup.serialNumber,  s.setup.pileUpActivity, s.setup.bandConditions};
}

double SpeedWpm(int speedIndex) { return 50.0 - 2.0 * std::clamp(speedIndex, 1, kSpeedCount); }

int SpeedIndexNear(double wpm) {
  return std::clamp(static_cast<int>(std::lround((50.0 - wpm) / 2.0)), 1, kSpeedCount);
}

int CallDistance(std::string_view sent, std::string_view call) {
  // row[j]: the distance of the sent call so far from the first j characters of the call.
  std::vector<int> row(call.size() + 1);
  for (std::size_t j = 0; j <= call.size(); ++j) row[j] = static_cast<int>(j) * kOtherCost;
  for (char s : sent) {
    char c = Upper(s);
    std::vector<int> next(call.size() + 1);
    if (c == '?') {
      // The wildcard takes any run of the call: the best of what came before, carried along.
      next[0] = row[0];
      for (std::size_t j = 1; j <= call.size(); ++j) next[j] = std::min(row[j], next[j - 1]);
    } else {
      next[0] = row[0] + kOtherCost;
      for (std::size_t j = 1; j <= call.size(); ++j) {
        next[j] = std::min({row[j] + kOtherCost, next[j - 1] + kOtherCost,
                            row[j - 1] + SubstitutionCost(c, Upper(call[j - 1]))});
      }
    }
    row.swap(next);
  }
  return row.back();
}

PileUpCaller DrawPileUpCaller(PileUpDraws& draws, const PileUpSettings& settings,
                              std::string_view call, uint16_t station) {
  PileUpCaller caller;
  caller.station = station;
  caller.call = call;
  CallerExchange drawn = DrawCallerExchange(draws.machine(), call, settings.serialNumber);
  caller.exchange = drawn.exchange;
  caller.keyedExchange = drawn.keyed;
  caller.cutZero = drawn.cutZero;
  double wpm = SpeedWpm(settings.operatorSpeedIndex) * draws.Uniform(kSlowestSpeedShare, 1);
  caller.speedStep = static_cast<uint8_t>(SpeedIndexNear(wpm));
  caller.voice = DrawVoice(draws, settings);
  caller.replyDelayMs =
      static_cast<uint16_t>(std::lround(draws.Uniform(kReplyDelayMinMs, kReplyDelayMaxMs)));
  caller.patience = static_cast<uint8_t>(
      std::clamp<long>(std::lround(draws.Rayleigh(kMeanPatience)), 1, UINT8_MAX));
  caller.callsTwice = draws.Chance(kCallsTwiceShare);
  // Drawn whatever the conditions, so that switching LIDs off changes nothing else of the run.
  bool wrongDigit = draws.Chance(kWrongDigitShare);
  bool takesWrongCall = draws.Chance(kTakesWrongCallShare);
  caller.wrongDigit = settings.conditions.lids && wrongDigit;
  caller.takesWrongCall = settings.conditions.lids && takesWrongCall;
  return caller;
}

std::string DrawNewCall(PileUpDraws& draws, const WorkedCallIndex& index, const PileUpRun& run) {
  std::string call = KnownCall(draws, index, run);
  while (call.empty() || InRun(run, call)) call = GeneratedCall(draws);
  return call;
}

void JoinCallers(PileUpRun& run, const WorkedCallIndex& index, const PileUpSettings& settings,
                 PileUpDraws& draws) {
  unsigned joining = draws.Poisson(kCallersPerActivity * settings.activity);
  for (unsigned n = 0; n < joining && run.callers.size() < kMaxCallers; ++n) {
    std::string call = DrawNewCall(draws, index, run);
    run.callers.push_back(DrawPileUpCaller(draws, settings, call, ++run.lastStation));
  }
}

Over ComposeOver(PileUpRun& run, uint8_t qsoPhase, std::string_view sentCall, bool repeat,
                 const WorkedCallIndex& index, const PileUpSettings& settings, PileUpDraws& draws) {
  Over over;
  over.nextPhase = qsoPhase;
  switch (qsoPhase) {
    case kCqPhase:
      CallersCall(over, run, repeat, index, settings, draws);
      break;
    case kReportPhase:
    case kOwnCallPhase:
      AnswerTheCall(over, run, qsoPhase, sentCall, settings, draws);
      break;
    case kClosingPhase:
      Confirm(over, run, settings, draws);
      break;
    default:
      return over;
  }
  MaybeQrm(over, run, settings, draws);
  return over;
}

std::vector<StationEdge> ScheduleOver(const Over& over, const KeyerSettings& keyer,
                                      unsigned timingFactor) {
  std::vector<StationEdge> edges;
  for (const Transmission& t : over.transmissions) {
    unsigned unit = keyer.unitLengths[std::clamp<std::size_t>(t.speedStep, 1, kSpeedCount)];
    unsigned at = ScaledCounts(t.startMs, timingFactor);
    for (char c : t.text) {
      if (c == ' ') {
        at += 2 * unit;
        continue;
      }
      if (c != '"' && (c < '/' || c > 'Z')) continue;
      for (char element :
           keyer.morseTable[static_cast<std::size_t>(MorseIndex(static_cast<uint8_t>(c)))].view()) {
        edges.push_back({at, t.station, true, t.voice});
        at += static_cast<unsigned>(element - '0') * unit;
        edges.push_back({at, t.station, false, t.voice});
        at += unit;
      }
      at += 2 * unit;
    }
  }
  std::stable_sort(edges.begin(), edges.end(),
                   [](const StationEdge& a, const StationEdge& b) { return a.at < b.at; });
  return edges;
}

void StartPileUp(Program& program) {
  Machine& machine = program.machine;
  const BandConditions& conditions = program.state.setup.bandConditions;
  machine.SeedRandom();
  BandSound band;
  band.noiseLevel = conditions.noiseLevel;
  band.qrn = conditions.qrn;
  band.seed = 1 + machine.Random(kUniformSteps);
  machine.SetBandSound(band);
}

void AnswerPileUp(Program& program) {
  ProgramState& s = program.state;
  PileUpRun& run = s.qso.pileUp;
  uint8_t phase = s.loop.qsoPhase;
  if (phase != kCqPhase && phase != kReportPhase && phase != kOwnCallPhase &&
      phase != kClosingPhase) {
    return;
  }
  if (phase == kCqPhase && run.score.firstCqNs < 0)
    run.score.firstCqNs = program.machine.MonotonicNs();
  PileUpDraws draws(program.machine);
  Over over = ComposeOver(run, phase, Trimmed(s.entry.callEntry), run.repeatAsked, s.workedCalls,
                          SettingsOf(s), draws);
  run.repeatAsked = false;
  s.loop.qsoPhase = over.nextPhase;
  PlayOver(program, over);
}

void JudgePileUpQso(Program& program, std::string_view call, std::string_view exchange, bool dupe) {
  PileUpRun& run = program.state.qso.pileUp;
  PileUpScore& score = run.score;
  const PileUpCaller& caller = run.qsoCaller;
  ++score.qsos;
  if (!dupe) ++score.rawScore;
  std::vector<PileUpMistake> mistakes;
  if (caller.station == 0) {
    mistakes.push_back(PileUpMistake::kNotInLog);
    ++score.notInLog;
  } else {
    if (caller.call != call) {
      mistakes.push_back(PileUpMistake::kWrongCall);
      ++score.wrongCalls;
    }
    if (caller.exchange != exchange) {
      mistakes.push_back(PileUpMistake::kWrongNumber);
      ++score.wrongNumbers;
    }
  }
  if (dupe) {
    mistakes.push_back(PileUpMistake::kDupe);
    ++score.dupes;
  }
  if (mistakes.empty()) ++score.verified;
  for (PileUpMistake mistake : mistakes) {
    WritePileUpMistakeLine(program, call, exchange, mistake, caller.call, caller.exchange);
  }
  if (caller.station != 0) Retire(run, caller.station);
  run.qsoCaller = {};
}

std::vector<std::string> PileUpScoreLines(const ProgramState& s, int64_t nowNs) {
  const PileUpScore& score = s.qso.pileUp.score;
  double minutes = score.firstCqNs < 0 ? 0 : (nowNs - score.firstCqNs) / 60e9;
  double rate = minutes > 0 ? score.qsos * 10 / minutes : 0;
  char rateText[32];
  std::snprintf(rateText, sizeof rateText, "%.1f", rate);
  return {
      "Pile-up training, activity " + std::to_string(s.setup.pileUpActivity) + ": " +
          ConditionsText(SettingsOf(s)),
      "QSOs " + std::to_string(score.qsos) + "   raw score " + std::to_string(score.rawScore) +
          "   verified score " + std::to_string(score.verified) + "   rate " + rateText +
          " per 10 minutes",
      "Mistakes: " + std::to_string(score.wrongCalls) + " wrong call, " +
          std::to_string(score.wrongNumbers) + " wrong number, " + std::to_string(score.notInLog) +
          " not in log, " + std::to_string(score.dupes) + " dupe",
  };
}

}  // namespace cwlog
