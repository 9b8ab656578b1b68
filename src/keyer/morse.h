// The Morse table (the element pattern of every character that can be sent), the speeds with
// their unit lengths in delay counts, and the start-up calibration of the timing factor that
// scales every delay of the keyer to the machine.
#pragma once

namespace cwlog {

class Program;

// Not built yet: the table stays empty.
void BuildMorseTable(Program& program);
// Not built yet: the timing factor stays as the station file gave it.
void CalibrateTiming(Program& program);

}  // namespace cwlog
