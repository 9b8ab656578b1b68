// The whole state of one run of the logger, in records: the station setup, the contest and
// station data, the entry line, the clock, loop control, the QSO being made, the log totals with
// the in-memory log, the index of worked calls, the keyer's settings and tables; and the constant
// tables that give indices their names. One Program owns one ProgramState; an operation takes the
// Program by reference, or only the record it works on, so a test can run several programs in one
// process.
//
// Indices are 1-based as the operator sees them (band 1..8, mode 1..3, speed index 1..22); arrays
// indexed that way keep an unused element 0.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/qso_log.h"
#include "core/short_string.h"
#include "core/worked_call_index.h"
#include "platform/band_sound.h"
#include "platform/files.h"

namespace cwlog {

// ---- Constant tables ----

// The band and mode tables are those of the log (core/qso_log.h).

enum class RunMode : uint8_t { kOperating = 1, kWriteLog = 2, kTraining = 3 };
inline constexpr std::array<std::string_view, 4> kRunModeNames = {"", " OPERATING", " WRITELOG",
                                                                  " TRAINING"};

inline constexpr int kKeyingPortCount = 7;
inline constexpr std::array<std::string_view, 10> kKeyingPortNames = {
    "", " COM1", " COM2", " COM3", " COM4", " LPT1", " LPT2", " NONE", " WINKEY", " CWDAEMON"};

inline constexpr int kSpeedCount = 22;
// The words-per-minute label of speed index 1..22 (50 - 2 x index), shown followed by " WpM".
std::string_view SpeedLabel(int speedIndex);

// ---- Loop control ----

enum LoopRequest : uint8_t {
  kKeepReading = 0,   // keep reading keys
  kEndIteration = 1,  // end the iteration and keep the entry
  kClearEntry = 2,    // end the iteration and clear the entry
  kLogQso = 3,        // log the QSO, then start a new one
};

enum class LoggingStyle : uint8_t { kKola, kMira };

// ---- The in-memory log ----

// The QSO records and the counters are the QsoLog (core/qso_log.h), the index of calls the
// WorkedCallIndex (core/worked_call_index.h).

// rateMinuteOfDay before the rate has been shown for the first time.
inline constexpr uint16_t kNoRateMinute = 65535;

// ---- The simulated station of the training mode ----

struct TrainingStation {
  ShortString<10> callerCall;       // the station now calling; empty = no caller
  ShortString<10> expectedCall;     // what the logged call is checked against
  ShortString<6> expectedExchange;  // the caller's exchange in digits
  ShortString<6> keyedExchange;     // as keyed, with the caller's cut character for zero
  uint16_t toneHz = 0;              // 300..699
  uint8_t speedStep = 0;            // 1..22, 1 fastest
};

// ---- The pile-up of the training mode ----

// A station calling the operator in a pile-up. Its voice and manners are drawn when it joins and
// stay for as long as it calls.
struct PileUpCaller {
  uint16_t station = 0;  // its number in the keying trace, counted from 1 in the run
  ShortString<10> call;
  ShortString<6> exchange;       // in digits: what the log should hold
  ShortString<6> keyedExchange;  // as keyed, with its cut character for zero
  char cutZero = '0';
  uint8_t speedStep = 14;
  StationVoice voice;
  uint16_t replyDelayMs = 100;  // from the end of the operator's message to its first element
  uint8_t patience = 1;         // calls it still makes before it gives up
  bool callsTwice = false;
  // The two kinds of careless operator: one keys a wrong digit in its number and corrects it
  // ("EEEEE" and the right number), one takes a call sent with a slip or two for its own.
  bool wrongDigit = false;
  bool takesWrongCall = false;
  // It has sent its exchange to the operator: the QSO is in its log.
  bool inQso = false;
};

// How the run went: what was logged against what the callers sent, from the first CQ.
struct PileUpScore {
  uint16_t qsos = 0;
  uint16_t rawScore = 0;  // the QSOs that count (not dupes)
  uint16_t verified = 0;  // logged with the call and exchange the caller sent, in its log
  uint16_t wrongCalls = 0, wrongNumbers = 0, notInLog = 0, dupes = 0;
  int64_t firstCqNs = -1;  // monotonic time of the run's first CQ; -1 before it
};

// The pile-up as it stands: the callers still waiting (in the order they joined), the calls the
// run has worked, which no caller uses again, the station numbers given out, and the score.
struct PileUpRun {
  std::vector<PileUpCaller> callers;
  std::vector<ShortString<10>> workedCalls;
  uint16_t lastStation = 0;
  // The caller the QSO is being made with (the last to send its exchange), kept after it has
  // confirmed and left until the QSO is logged; station 0 when there is none.
  PileUpCaller qsoCaller;
  // The operator's last message asked the callers to repeat (F6, '\'): nobody new joins.
  bool repeatAsked = false;
  PileUpScore score;
};

// The main loop's per-QSO working record, kept across iterations.
struct QsoContext {
  uint8_t messagesSent = 0;  // exchange messages sent in this QSO
  TrainingStation trainingCaller;
  PileUpRun pileUp;
};

// The QSO before the one whose time is typed in WRITELOG, as that QSO's time entry judges it: the
// hour and minute of the hour advance and of an empty minute, and whether the typed time has moved
// the date on to the next day. Taken from the time typed last when the QSO's first time entry
// begins and kept until the QSO is logged, so that the time of the same QSO typed again is judged
// against the same QSO before it, not against itself.
struct PreviousQsoTime {
  bool taken = false;
  ShortString<6> hourText, minuteText;
  bool nextDay = false;
};

// The longest PTT delay the operator can set, in milliseconds.
inline constexpr uint16_t kMaxPttDelayMs = 500;

inline constexpr int kMessageSlots = 25;
using MessageText = ShortString<20>;

class Program;
// A handler of the entry line's key table; it acts on `lastKey`.
using KeyHandler = void (*)(Program&);

// The band of a pile-up, each condition switchable: noise at a level (0 none, 1..9), fading,
// static, other stations on the frequency, and callers who make mistakes.
struct BandConditions {
  uint8_t noiseLevel = 3;
  bool qsb = true, qrn = true, qrm = true, lids = true;
  bool operator==(const BandConditions&) const = default;
};

// How the station reaches its radio and a keyer outside the program, as the command line gives
// them and the station file keeps them; an empty text is not set.
struct DeviceSettings {
  // A Hamlib model number, or "rigctld[:HOST[:PORT]]".
  std::string rig;
  std::string rigDevice;  // the radio's serial device
  std::string rigSpeed;   // its baud rate
  // The radio is read and followed, never tuned by the program.
  bool rigFollowOnly = false;
  std::string winkey;    // the serial device of a WinKeyer
  std::string cwdaemon;  // HOST[:PORT] of cwdaemon
  bool operator==(const DeviceSettings&) const = default;
};

// The station's setup: what the station file keeps from one run to the next (the own call; band,
// mode, run mode, keying port and dupes period; the sent exchange; the characters sent for 0, 1
// and 9, the speed and the PTT delay in delay counts; the timing factor; the PTT delay and the
// AUTO-CQ pause as the operator set them), and the serial number and the group passed on that the
// sent exchange is made of.
struct StationSetup {
  ShortString<10> ownCall;
  int8_t band = 7;  // "144"
  int8_t mode = 1;  // "CW"
  RunMode runMode = RunMode::kOperating;
  uint8_t keyingPort = 1;    // " COM1"
  uint16_t dupesPeriod = 5;  // minutes
  uint16_t serialNumber = 1;
  ShortString<6> sentExchange = "000001";
  ShortString<3> passOnGroup = "000";
  char cutZero = 'T', cutOne = '1', cutNine = '9';
  uint8_t cwSpeedIndex = 14;    // label "22"
  uint16_t pttDelayUnits = 40;  // delay counts
  uint16_t timingFactor = 100;  // percent
  bool timingFactorStored = false;
  uint16_t pttDelayMs = 40;         // 0..500
  uint16_t autoCqPauseSeconds = 2;  // 1..9
  // How many of the six settings of a complete station file were read (0..6); "previous setup"
  // is offered only at 6.
  uint8_t settingsFound = 0;
  DeviceSettings devices;
  // TRAINING with 1..9 plays a pile-up of that activity (activity / 2 new callers after each CQ
  // on average) in these conditions; 0 plays the single caller.
  uint8_t pileUpActivity = 0;
  BandConditions bandConditions;
};

// The contest and the station as the heads of the log and the summary name them: the setup
// dialog edits them and a log head read back supplies them.
struct StationData {
  ShortString<60> contestName = "RF VHF CHAMPIONSHIP";
  ShortString<60> operatorName, team, email;
  std::array<ShortString<60>, 3> addressLines;
  ShortString<60> equipment, antennae, comments;
  // The lines of the log's head that the head writer does not make from the fields above (the
  // equipment, antennae and comments lines as the operator filled them in, any line of his own),
  // in their order: every head written for the log keeps them as they stand.
  std::vector<std::string> keptHeadLines;
};

// The entry line: the call and the exchange as typed, the active field and the cursor in it, what
// the partial matches found for the call, and the key table every character code runs through.
struct EntryLine {
  ShortString<10> callEntry;
  ShortString<6> exchangeEntry;
  uint8_t activeField = 1;   // 1 = call field, 2 = exchange field
  uint8_t cursorColumn = 1;  // 1 .. length+1 in the active field
  ShortString<10> completionCall;
  bool isDupe = false;
  bool callChanged = true;
  uint8_t lastKey = 0;
  std::array<KeyHandler, 256> keyHandlers{};
};

// What the operator typed while the caller confirmed a QSO that was already being logged: the
// entry of the next QSO, which begins with it.
struct TypedAhead {
  ShortString<10> callEntry;
  ShortString<6> exchangeEntry;
  uint8_t activeField = 1;
  uint8_t cursorColumn = 1;
};

// The time and the date of the QSO being made: the clock as last read (or, in WRITELOG, as
// typed) and what the screen shows of it, the time of the last QSO, and the rate's slots.
struct Clock {
  uint16_t hour = 0, minute = 0, second = 0;
  ShortString<2> hourText, minuteText, secondText;
  ShortString<8> timeText;
  uint16_t nowMinuteOfDay = 0;
  uint16_t shownHour = 73, shownMinute = 73, shownSecond = 73;
  bool fullRedraw = true;
  ShortString<6> dateText = "AUG.02";
  ShortString<6> yearText = "2002";
  ShortString<6> lastQsoHourText = "24";
  ShortString<6> lastQsoMinuteText = "60";
  PreviousQsoTime previousQsoTime;
  // The date token ("AUG.02.2002") of the last QSO read back from an old log; empty when none.
  ShortString<11> lastQsoDateText;
  uint8_t rateSlot = 0;
  std::array<uint16_t, 11> rateSlots{};  // [1..10]
  // The minute of day whose QSOs rateSlot counts (kNoRateMinute before the first), and the rate
  // shown all through that minute.
  uint16_t rateMinuteOfDay = kNoRateMinute;
  uint16_t shownRate = 0;
};

// What the main loop and its panels go by: the request that ends an iteration, the command queued
// while a message was sent, whether Esc stopped it, the help panel, the logging style with CQ or
// Search, half-baud sending, the phase of the QSO that a simulated caller answers, the caller's
// speed, and what was typed during the caller's closing for the next QSO.
struct LoopControl {
  LoopRequest loopRequest = kLogQso;
  bool editLogRequested = false;
  uint8_t pendingCommand = 0;
  bool sendingAborted = true;
  bool helpShown = false;
  uint8_t helpTopLine = 0;
  LoggingStyle loggingStyle = LoggingStyle::kMira;
  bool cqMode = false;
  bool halfBaud = false;
  uint8_t qsoPhase = 0;
  uint8_t trainingSpeedIndex = 14;
  bool autoCqRunning = false;  // the dispatcher's own flag: AUTO-CQ is sending
  std::optional<TypedAhead> typedAhead;
};

// The log as the run knows it: its QSOs in memory with the counters of the score, the last QSO
// logged and the one set aside, what the head check found, and the log file this run writes.
struct LogTotals {
  QsoLog qsos;
  ShortString<10> lastLoggedCall;
  ShortString<6> lastSentExchange = "000001";
  // The QSO that the last deletion of the last QSO set aside, whole with its year; empty when none.
  QsoRecord deletedQsoRecord;
  // Set by the log head check: the station's log was found, and how many identity fields
  // (station, name, team, first address line) its head supplied.
  bool logExists = false;
  uint8_t headFieldsFound = 0;
  // The log file as this run last wrote it; empty until the run has written it. Any other file
  // under the log's name (none, one put there by hand, a link) is not the log in use.
  std::optional<FileIdentity> logFile;
  // Memory holds a change that the log on disk lacks: its rewrite waits for a backup that could
  // not be made, and is tried again with the next QSO, the next rewrite and the quit.
  bool rewritePending = false;
  // The quit has closed the log; no way out writes it again.
  bool logClosed = false;
};

// A keyer outside the program (WINKEY, CWDAEMON) as the sender left it: whether it answered its
// opening, the settings last sent to it (so that only a change is sent again), the tag of the
// last reply asked for and of the one the keyboard sender still awaits (0: none) with the time
// what it handed over takes, what came from it that is not a whole reply yet, and when PTT went
// on (a cwdaemon's PTT is keyed by the program, with its lead).
struct OutsideKeyerState {
  bool open = false;
  int sentWpm = 0, sentLeadMs = -1, sentSidetone = -1;
  unsigned tag = 0, awaitedTag = 0;
  int64_t awaitedNs = 0;
  std::string received;
  int64_t pttOnNs = 0;
};

// The keyer's settings and tables: the tick of the AUTO-CQ pause in delay counts, the sidetone,
// the keying register and its values, the message texts, the Morse table and the unit length of
// each speed; and where the keying stands: the last edge of its clock, whether PTT is held and
// since when, and a keying device that failed during the message.
struct KeyerSettings {
  uint16_t autoCqTickUnits = 20;
  bool sidetoneOn = true;
  uint16_t sidetonePitch = 544;  // Hz
  // The keying register: its address in the PC's port table (0 means NONE: nothing is written)
  // and the three values written to it.
  uint16_t keyingPortAddress = 0;
  uint8_t portIdleValue = 0, portPttValue = 0, portKeyDownValue = 0;
  // The monotonic time (ns) of the last edge the keyer waited for; the next wait follows on from
  // it while the keyer keeps up (KeyingWait).
  int64_t lastEdgeNs = INT64_MIN;
  bool pttHeld = false;
  // The edge of the keyer's clock at which PTT last went on, which a key-down may follow only
  // once the PTT delay has passed.
  int64_t pttOnEdgeNs = INT64_MIN;
  bool deviceFailed = false;
  std::array<MessageText, kMessageSlots + 1> messageTexts;  // [1..25]
  // Texts.lst was read in code page 866 (it was no valid UTF-8), and is written back so.
  bool textsFileInCp866 = false;
  std::array<ShortString<6>, 90> morseTable;  // [1..89] element lengths in units
  std::array<uint16_t, kSpeedCount + 1> unitLengths = {
      0, 18, 19, 20, 21, 22, 23, 24, 25, 26, 28, 30, 32, 34, 37, 40, 45, 48, 53, 59, 68, 80, 96};
  OutsideKeyerState outside;
};

// The radio as the last reading found it: whether it answers (and why not), its frequency and
// the band that holds it (0 outside the eight), the frequency it was last on on each band, and
// whether the notice that it went away is on the screen.
struct RadioState {
  bool reading = false;  // a radio is being read (one was set up, and the run is not WRITELOG)
  bool connected = false;
  std::string problem;
  int64_t frequencyHz = 0;
  int band = 0;
  std::array<int64_t, kBandCount + 1> lastFrequencyHz{};
  bool noticeShown = false;
};

// Where the known calls of the index came from: each list file as it was when it was read (none
// when it was not there), so that reading the lists again after the setup dialog is passed over
// when neither has changed; the files read, by name; and the calls they gave.
struct KnownCallLists {
  std::optional<FileIdentity> stationList, superCheckPartial;
  std::vector<std::string> namesRead;
  int callsLoaded = 0;
  // Why the file the command line named could not be read; empty when it was.
  std::string problem;
};

struct ProgramState {
  StationSetup setup;
  StationData station;
  EntryLine entry;
  Clock clock;
  LoopControl loop;
  QsoContext qso;
  LogTotals log;
  WorkedCallIndex workedCalls;
  KnownCallLists knownCalls;
  KeyerSettings keyer;
  RadioState radio;
};

}  // namespace cwlog
