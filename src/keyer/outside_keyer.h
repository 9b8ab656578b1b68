// Keying through a keyer outside the program, one that times the Morse itself: a WinKeyer (the
// keying port WINKEY) or cwdaemon (CWDAEMON). The message sender walks a message's text as it
// does for its own keying, but hands each character, at the speed of its word, to the keyer, and
// waits until the keyer says the message has ended (a WinKeyer's status no longer busy,
// cwdaemon's reply), handling keys meanwhile; Esc clears the keyer's buffer (cwdaemon: its abort).
// A WinKeyer keys PTT with the lead it is given; cwdaemon's PTT is switched by the program around
// each message, after which the program waits the lead itself, as with its own keying.
//
// What a keyer cannot send is passed over: a WinKeyer merges two letters for a Cyrillic letter
// that no Latin one sounds like, cwdaemon has no such thing and sends only the letters, digits,
// '/', '?' and its sign for SN. A pause ('%') goes as a word gap.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace cwlog {

class Program;
struct ProgramState;

// The keying port is WINKEY or CWDAEMON and the keyer answered its opening.
bool UsesOutsideKeyer(const ProgramState& s);
// The keyer keys PTT itself, with its own lead (a WinKeyer).
bool KeyerTimesPtt(const ProgramState& s);

// Opens the link to the keyer of the keying port and brings the keyer into the program's
// settings: a WinKeyer is synchronised, must answer the echo test and the host open; cwdaemon is
// given PTT to switch on request only, and its own sidetone as the program's. A keyer that cannot
// be reached leaves a notice, and the messages are keyed as with NONE, with the sidetone alone.
// The bytes that stop the keyer are left with the machine for the end of the program.
void OpenOutsideKeyer(Program& program);

// The text of a message as the walk of the sender hands it over.
class OutsideText {
 public:
  // Morse table entry `index` at speed index `speedIndex`.
  void Character(const ProgramState& s, int index, int speedIndex);
  // A word gap (a blank, or a pause).
  void Gap();
  bool empty() const { return pieces_.empty(); }

  struct Piece {
    std::string letters;  // empty for a word gap; two letters to be merged into one character
    int wpm = 0;
    int units = 0;  // what it takes, gaps after it included, for the time the keyer may take
  };
  const std::vector<Piece>& pieces() const { return pieces_; }

 private:
  std::vector<Piece> pieces_;
};

// Hands `text` to the keyer and waits until it has been keyed, the clock kept up to date; with
// `handleKey` (null: keys wait) each key that comes meanwhile is handled at once. Esc
// (sendingAborted) stops the keyer at once. A keyer that does not say the message has ended
// within twice its length and a few seconds is stopped too, with a notice (deviceFailed).
void SendThroughOutsideKeyer(Program& program, const OutsideText& text,
                             const std::function<void()>& handleKey);

// cwdaemon's PTT on and off; nothing for a WinKeyer, which keys PTT itself.
void OutsideKeyerPtt(Program& program, bool on);

// The keyboard sender: the character of Morse table entry `index` goes to the keyer at once,
// which keys it after what it has still to send (after the PTT lead, when PTT has just gone on);
// `StopOutsideKeyer` drops what it has not sent yet; `FinishOutsideKeyer` waits, before PTT goes
// off, until cwdaemon has sent it all (twice its length and a few seconds at the most; a WinKeyer
// holds its PTT itself).
void KeyThroughOutsideKeyer(Program& program, int index);
void KeyGapThroughOutsideKeyer(Program& program);
void StopOutsideKeyer(Program& program);
void FinishOutsideKeyer(Program& program);

// What a WinKeyer says while nothing is sent: its speed pot, which sets the speed. Never waits.
void FollowOutsideKeyer(Program& program);

}  // namespace cwlog
