// The contest setup dialog at start-up: the station is chosen (a pile-up activity given on the
// command line is taken after its station file), and the operator confirms or fills in the fields
// one after the other (dupes period, own call, the station data when no log head supplies them,
// sent number, run mode with a pile-up's activity, a pile-up's band conditions, CW port, the
// final question). Ctrl+Enter ("previous setup") accepts the rest of a complete station file at
// once. What the chosen run mode needs after the dialog is the start-up's (SetUpRun).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/short_string.h"

namespace cwlog {

class Program;

// The fields of the dialog in their order, and the end of the dialog.
enum class SetupStep : uint8_t {
  kDupesPeriod = 0,
  kOwnCall = 1,
  kOperatorName = 2,
  kTeam = 3,
  kAddress = 4,
  kEMail = 5,
  kSentNumber = 6,
  kRunMode = 7,
  kKeyingPort = 8,
  kConfirm = 9,
  kDone = 10,
  kBandConditions = 11,  // in a pile-up, between the run mode and the CW port
};

// The dialog's own state: the field being edited, the own call as it stood when its field was
// entered, and whether the sent number and CW port fields have been left.
struct SetupDialogState {
  SetupStep setupStep = SetupStep::kDupesPeriod;
  ShortString<10> savedOwnCall;
  bool sentNumberLeft = false;
  bool portFieldLeft = false;
};

// A log head that supplies this many identity entries (station, name, team, first address line)
// makes the station data fields unnecessary.
inline constexpr uint8_t kHeadIdentityFields = 4;
inline constexpr std::string_view kPreviousSetupHint = "CTRL+ENTER for previous setup";

// The whole dialog: the station is chosen and locked, the fields are edited in their order, the
// log head is checked once the own call is known. A dialog ended by "previous setup" before the
// sent number field takes the serial from the station file's sent number as that field would.
// Returns the dialog as it ended, which says whether the CW port field prepared the keying port.
// Alt+X in any field ends the program without writing a file.
SetupDialogState SetupDialog(Program& program);

// The fields. Each edits its field until a leave key is accepted and sets `setupStep` to the
// field that follows.
void EditDupesPeriod(Program& program, SetupDialogState& dialog);
void EditOwnCall(Program& program, SetupDialogState& dialog);
void EditOperatorName(Program& program, SetupDialogState& dialog);
void EditTeam(Program& program, SetupDialogState& dialog);
void EditAddress(Program& program, SetupDialogState& dialog);
void EditEMail(Program& program, SetupDialogState& dialog);
void EditSentNumber(Program& program, SetupDialogState& dialog);
// The run mode field; while TRAINING is chosen, Right or '+', Left or '-' and the digits set the
// pile-up's activity beside it (0 the single caller).
void ChooseRunMode(Program& program, SetupDialogState& dialog);
// The band conditions of a pile-up, after the run mode: the noise level and four conditions, one
// line each on rows 13..17 from column 46. Up and Down move between the lines, Right or '+' and
// Left or '-' change the noise level and turn a condition on or off (as Space does), a digit sets
// the noise level. Enter or Tab go on to the CW port, Ctrl+Enter as in the other fields,
// Shift+Tab back to the run mode; Alt+X ends the program.
void EditBandConditions(Program& program, SetupDialogState& dialog);
// The CW port field: ChooseKeyingPort, then the field that follows by the key that left it.
void EditKeyingPort(Program& program, SetupDialogState& dialog);
void ConfirmSetup(Program& program, SetupDialogState& dialog);

// The serial number that a sent exchange of six digits ends with; a serial of 0 (a number ending
// in "000") counts as 1, the lowest serial the main loop can send.
uint16_t SerialOfExchange(std::string_view exchange);

}  // namespace cwlog
