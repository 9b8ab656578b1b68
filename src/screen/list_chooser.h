// The one list chooser of the dialogs: the station list, the run mode and the CW port are each a
// column of choices in one-line windows, the chosen one black on light grey and the others white
// on green, with the cursor parked in the green cell left of the first choice. Up and Down move
// through the choices and wrap round; Home and PgUp go to the first, End and PgDn to the last.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/pc_keys.h"

namespace cwlog {

struct ChoiceList {
  int left = 0;  // the first and last column of the choices' windows
  int right = 0;
  int top = 0;  // the row of the first choice; choice i stands on row top + i - 1
  std::vector<std::string> texts;  // the choices as they are written, each after a blank
  // Ctrl+Home and Ctrl+PgUp go to the first choice and Ctrl+End and Ctrl+PgDn to the last, as
  // the keys without Ctrl do.
  bool ctrlJumps = false;
  // Tab and Shift+Tab take the choice as Enter and Ctrl+Enter do: the list is a field of a
  // dialog, which Shift+Tab leaves for the field before it.
  bool tabLeaves = false;
};

// Draws the list and lets the operator move the choice from `chosen` (1..texts.size()) until a
// key takes it: Enter or Ctrl+Enter, and with tabLeaves Tab or Shift+Tab. Returns that key, with
// `chosen` the choice taken; the list stays on the screen as it was last drawn. Every other key
// that moves nothing goes to `otherKey` (Alt+X, with which the caller ends the program; the
// sidetone's Ctrl+S), and the list is drawn again after it.
keys::PcKey ChooseFromList(Machine& machine, const ChoiceList& list, int& chosen,
                           const std::function<void(keys::PcKey)>& otherKey);

}  // namespace cwlog
