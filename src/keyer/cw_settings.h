// The CW settings changed while the contest runs: the sending speed stepped by a key or typed,
// the characters sent for 0, 1 and 9, the PTT delay, the AUTO-CQ pause and the sent exchange.
#pragma once

namespace cwlog {

class Program;

// Direction 1 one index faster, 2 one slower, 0 no change; then the speed display.
// Not built yet: changes and shows nothing.
void ChangeSpeed(Program& program, int direction);
// Not built yet: opens nothing.
void EditSpeed(Program& program);
// `digit` is '0', '1' or '9'. Not built yet: opens nothing.
void EditCutCharacter(Program& program, char digit);
// Not built yet: opens nothing.
void EditPttDelay(Program& program);
// Not built yet: opens nothing.
void EditAutoCqPause(Program& program);
// Not built yet: opens nothing.
void EditSentExchange(Program& program);

}  // namespace cwlog
