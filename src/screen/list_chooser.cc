#include "screen/list_chooser.h"

#include "screen/text_window.h"

namespace cwlog {
namespace {

// Choice i in its one-line window. The text is written through a window one row taller, so that
// a text that fills the row does not scroll it away.
void DrawChoice(Machine& machine, const ChoiceList& list, int i, bool chosen) {
  int row = list.top + i - 1;
  TextWindow(machine, list.left, row, list.right, row, chosen ? kLightGrey : kGreen,
             chosen ? kBlack : kWhite);
  machine.console().Window(list.left, row, list.right, row + 1);
  machine.console().Write(list.texts[static_cast<std::size_t>(i - 1)]);
}

bool TakesTheChoice(const ChoiceList& list, keys::PcKey key) {
  if (key == keys::kEnter || key == keys::kCtrlEnter) return true;
  return list.tabLeaves && (key == keys::kTab || key == keys::kShiftTab);
}

// The choice a key moves to, or 0 when the key moves nothing.
int MovedChoice(const ChoiceList& list, keys::PcKey key, int chosen) {
  int count = static_cast<int>(list.texts.size());
  if (key == keys::kUp) return chosen == 1 ? count : chosen - 1;
  if (key == keys::kDown) return chosen == count ? 1 : chosen + 1;
  if (key == keys::kHome || key == keys::kPgUp) return 1;
  if (key == keys::kEnd || key == keys::kPgDn) return count;
  if (list.ctrlJumps && (key == keys::kCtrlHome || key == keys::kCtrlPgUp)) return 1;
  if (list.ctrlJumps && (key == keys::kCtrlEnd || key == keys::kCtrlPgDn)) return count;
  return 0;
}

}  // namespace

keys::PcKey ChooseFromList(Machine& machine, const ChoiceList& list, int& chosen,
                           const std::function<void(keys::PcKey)>& otherKey) {
  for (;;) {
    for (int i = 1; i <= static_cast<int>(list.texts.size()); ++i) {
      DrawChoice(machine, list, i, i == chosen);
    }
    TextWindow(machine, list.left - 1, list.top, list.left - 1, list.top, kGreen, kGreen);
    keys::PcKey key = ReadPcKey(machine);
    if (TakesTheChoice(list, key)) return key;
    if (int moved = MovedChoice(list, key, chosen)) {
      chosen = moved;
    } else {
      otherKey(key);
    }
  }
}

}  // namespace cwlog
