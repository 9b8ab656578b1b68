// The training mode's mistakes list (MistakesListName): a five-line head written once, then
// one line for every call and every exchange that the operator copied wrongly from a simulated
// caller, appended by this and later training runs of the station.
#pragma once

#include <string>
#include <string_view>

namespace cwlog {

class Program;

// Creates the list with its head when it does not exist; an existing list is left unchanged. A
// failure ends the program through FailFileOperation.
void OpenMistakesList(Program& program);

// Compares the logged QSO (exchange already completed to six digits, call as typed) with the
// simulated caller and appends a wrong-call line, then a wrong-exchange line, for what differs.
// Nothing is written before the first caller of the run has been drawn.
// A list removed during the run is created again with its head. A list that cannot be opened
// (missing permission) skips the line without a message; a write that fails once the file was
// opened (a full disk) ends the program.
void WriteMistakeLines(Program& program);

// The mistakes a QSO logged in a pile-up can have.
enum class PileUpMistake { kWrongCall, kWrongNumber, kNotInLog, kDupe };
// Appends the line of one mistake of a QSO logged in a pile-up with `call` (as typed) and
// `exchange` (completed to six digits), against the caller it was made with: the lines of the
// single caller for a wrong call and a wrong number, "No caller logged this QSO" and "Worked
// before", each followed by the kind in brackets. Files as WriteMistakeLines.
void WritePileUpMistakeLine(Program& program, std::string_view call, std::string_view exchange,
                            PileUpMistake mistake, std::string_view callerCall,
                            std::string_view callerExchange);

}  // namespace cwlog
