#include "platform/key_decoder.h"

#include <array>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/cp866.h"

namespace cwlog {
namespace {

constexpr char kEscByte = '\033';

constexpr keys::PcKey CharacterCode(uint8_t code) { return {code, 0}; }

using keys::PcKey;

// The xterm modifier parameter is 1 + the sum of these; Meta counts as Alt.
enum Modifier : int { kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8 };

// The PC codes of a key alone and with Shift, Ctrl or Alt. With several modifiers the PC
// keyboard gives Alt precedence over Ctrl and Ctrl over Shift.
struct KeyCodes {
  PcKey plain, shift, ctrl, alt;
};

constexpr KeyCodes kF1Codes{keys::kF1, keys::kShiftF1, keys::kCtrlF1, keys::kAltF1};
constexpr KeyCodes kF2Codes{keys::kF2, keys::kShiftF2, keys::kCtrlF2, keys::kAltF2};
constexpr KeyCodes kF3Codes{keys::kF3, keys::kShiftF3, keys::kCtrlF3, keys::kAltF3};
constexpr KeyCodes kF4Codes{keys::kF4, keys::kShiftF4, keys::kCtrlF4, keys::kAltF4};
constexpr KeyCodes kF5Codes{keys::kF5, keys::kShiftF5, keys::kCtrlF5, keys::kAltF5};
constexpr KeyCodes kF6Codes{keys::kF6, keys::kShiftF6, keys::kCtrlF6, keys::kAltF6};
constexpr KeyCodes kF7Codes{keys::kF7, keys::kShiftF7, keys::kCtrlF7, keys::kAltF7};
constexpr KeyCodes kF8Codes{keys::kF8, keys::kShiftF8, keys::kCtrlF8, keys::kAltF8};
constexpr KeyCodes kF9Codes{keys::kF9, keys::kShiftF9, keys::kCtrlF9, keys::kAltF9};
constexpr KeyCodes kF10Codes{keys::kF10, keys::kShiftF10, keys::kCtrlF10, keys::kAltF10};
constexpr KeyCodes kF11Codes{keys::kF11, keys::kShiftF11, keys::kCtrlF11, keys::kAltF11};
// F12 has no use of its own in the program and stands in for F10, with every modifier: desktops
// and terminal menus often keep F10 (and Alt+F10) for themselves.
constexpr KeyCodes kF12Codes = kF10Codes;
constexpr KeyCodes kHomeCodes{keys::kHome, keys::kHome, keys::kCtrlHome, keys::kAltHome};
constexpr KeyCodes kUpCodes{keys::kUp, keys::kUp, keys::kCtrlUp, keys::kAltUp};
constexpr KeyCodes kPgUpCodes{keys::kPgUp, keys::kPgUp, keys::kCtrlPgUp, keys::kAltPgUp};
constexpr KeyCodes kLeftCodes{keys::kLeft, keys::kLeft, keys::kCtrlLeft, keys::kAltLeft};
constexpr KeyCodes kRightCodes{keys::kRight, keys::kRight, keys::kCtrlRight, keys::kAltRight};
constexpr KeyCodes kEndCodes{keys::kEnd, keys::kEnd, keys::kCtrlEnd, keys::kAltEnd};
constexpr KeyCodes kDownCodes{keys::kDown, keys::kDown, keys::kCtrlDown, keys::kAltDown};
constexpr KeyCodes kPgDnCodes{keys::kPgDn, keys::kPgDn, keys::kCtrlPgDn, keys::kAltPgDn};
constexpr KeyCodes kInsCodes{keys::kIns, keys::kIns, keys::kCtrlIns, keys::kAltIns};
constexpr KeyCodes kDelCodes{keys::kDel, keys::kDel, keys::kCtrlDel, keys::kAltDel};
constexpr KeyCodes kTabCodes{keys::kTab, keys::kShiftTab, keys::kCtrlTab, keys::kAltTab};
constexpr KeyCodes kEnterCodes{keys::kEnter, keys::kEnter, keys::kCtrlEnter, keys::kAltEnter};
constexpr KeyCodes kEscapeCodes{keys::kEsc, keys::kEsc, keys::kEsc, keys::kAltEsc};
constexpr KeyCodes kBackspaceCodes{keys::kBackspace, keys::kBackspace, keys::kBackspace,
                                   keys::kAltBackspace};

PcKey CodeOf(const KeyCodes& codes, int modifiers) {
  if (modifiers & (kAlt | kMeta)) return codes.alt;
  if (modifiers & kCtrl) return codes.ctrl;
  if (modifiers & kShift) return codes.shift;
  return codes.plain;
}

struct Sequence {
  std::string_view bytes;
  const KeyCodes* key;
  int modifiers = 0;
};

// What terminals send for the keys without a character. Unmodified forms first, then forms that
// carry their modifiers in the sequence itself.
constexpr Sequence kSequences[] = {
    // F1..F4: SS3 from xterm and most others, CSI 11~..14~ from rxvt and older xterms.
    {"\033OP", &kF1Codes},
    {"\033OQ", &kF2Codes},
    {"\033OR", &kF3Codes},
    {"\033OS", &kF4Codes},
    {"\033[11~", &kF1Codes},
    {"\033[12~", &kF2Codes},
    {"\033[13~", &kF3Codes},
    {"\033[14~", &kF4Codes},
    // The Linux console's F1..F5.
    {"\033[[A", &kF1Codes},
    {"\033[[B", &kF2Codes},
    {"\033[[C", &kF3Codes},
    {"\033[[D", &kF4Codes},
    {"\033[[E", &kF5Codes},
    {"\033[15~", &kF5Codes},
    {"\033[17~", &kF6Codes},
    {"\033[18~", &kF7Codes},
    {"\033[19~", &kF8Codes},
    {"\033[20~", &kF9Codes},
    {"\033[21~", &kF10Codes},
    {"\033[23~", &kF11Codes},
    {"\033[24~", &kF12Codes},
    // Cursor keys in normal (CSI) and application (SS3) cursor mode.
    {"\033[A", &kUpCodes},
    {"\033[B", &kDownCodes},
    {"\033[C", &kRightCodes},
    {"\033[D", &kLeftCodes},
    {"\033OA", &kUpCodes},
    {"\033OB", &kDownCodes},
    {"\033OC", &kRightCodes},
    {"\033OD", &kLeftCodes},
    // Home and End: CSI 1~/4~ (tmux, the Linux console), CSI 7~/8~ (rxvt), CSI H/F and SS3 H/F
    // (xterm).
    {"\033[1~", &kHomeCodes},
    {"\033[7~", &kHomeCodes},
    {"\033[H", &kHomeCodes},
    {"\033OH", &kHomeCodes},
    {"\033[4~", &kEndCodes},
    {"\033[8~", &kEndCodes},
    {"\033[F", &kEndCodes},
    {"\033OF", &kEndCodes},
    {"\033[2~", &kInsCodes},
    {"\033[3~", &kDelCodes},
    {"\033[5~", &kPgUpCodes},
    {"\033[6~", &kPgDnCodes},
    {"\033[Z", &kTabCodes, kShift},
    // rxvt and the Linux console send Shift+F3..F10 as the codes of F13..F20 (their Shift+F1 and
    // Shift+F2 are CSI 23~ and 24~, which are F11 and F12 everywhere else and stay so).
    {"\033[25~", &kF3Codes, kShift},
    {"\033[26~", &kF4Codes, kShift},
    {"\033[28~", &kF5Codes, kShift},
    {"\033[29~", &kF6Codes, kShift},
    {"\033[31~", &kF7Codes, kShift},
    {"\033[32~", &kF8Codes, kShift},
    {"\033[33~", &kF9Codes, kShift},
    {"\033[34~", &kF10Codes, kShift},
    // rxvt's Shift+arrows and Ctrl+arrows.
    {"\033[a", &kUpCodes, kShift},
    {"\033[b", &kDownCodes, kShift},
    {"\033[c", &kRightCodes, kShift},
    {"\033[d", &kLeftCodes, kShift},
    {"\033Oa", &kUpCodes, kCtrl},
    {"\033Ob", &kDownCodes, kCtrl},
    {"\033Oc", &kRightCodes, kCtrl},
    {"\033Od", &kLeftCodes, kCtrl},
};

// xterm-style modified keys: '_' stands for the modifier parameter, 1 + (1 Shift, 2 Alt, 4 Ctrl,
// 8 Meta), so CSI 1;5P is Ctrl+F1.
constexpr Sequence kModifiedTemplates[] = {
    {"\033[1;_P", &kF1Codes},
    {"\033[1;_Q", &kF2Codes},
    {"\033[1;_R", &kF3Codes},
    {"\033[1;_S", &kF4Codes},
    // Older xterms and Konsole put the parameter after SS3.
    {"\033O_P", &kF1Codes},
    {"\033O_Q", &kF2Codes},
    {"\033O_R", &kF3Codes},
    {"\033O_S", &kF4Codes},
    {"\033[11;_~", &kF1Codes},
    {"\033[12;_~", &kF2Codes},
    {"\033[13;_~", &kF3Codes},
    {"\033[14;_~", &kF4Codes},
    {"\033[15;_~", &kF5Codes},
    {"\033[17;_~", &kF6Codes},
    {"\033[18;_~", &kF7Codes},
    {"\033[19;_~", &kF8Codes},
    {"\033[20;_~", &kF9Codes},
    {"\033[21;_~", &kF10Codes},
    {"\033[23;_~", &kF11Codes},
    {"\033[24;_~", &kF12Codes},
    {"\033[1;_A", &kUpCodes},
    {"\033[1;_B", &kDownCodes},
    {"\033[1;_C", &kRightCodes},
    {"\033[1;_D", &kLeftCodes},
    {"\033[1;_H", &kHomeCodes},
    {"\033[1;_F", &kEndCodes},
    {"\033[1;_~", &kHomeCodes},
    {"\033[2;_~", &kInsCodes},
    {"\033[3;_~", &kDelCodes},
    {"\033[4;_~", &kEndCodes},
    {"\033[5;_~", &kPgUpCodes},
    {"\033[6;_~", &kPgDnCodes},
};

// The Linux console and rxvt send Shift+F1 and Shift+F2 with the bytes of F11 and F12. Where
// TERM names one of them, those bytes are taken as Shift+F1 and Shift+F2, which have no other
// way in there, while F11 has Alt+C and F12 is not needed for F10, which they leave alone.
constexpr Sequence kShiftedF1F2[] = {
    {"\033[23~", &kF1Codes, kShift},
    {"\033[24~", &kF2Codes, kShift},
};

// rxvt marks the modifiers of a CSI n~ key by its final byte instead.
struct RxvtFinal {
  char final;
  int modifiers;
};
constexpr RxvtFinal kRxvtFinals[] = {{'^', kCtrl}, {'$', kShift}, {'@', kCtrl | kShift}};

struct Target {
  const KeyCodes* key;
  int modifiers;
};

enum class Match { kNone, kPartial, kComplete };

// Every sequence of the tables above, expanded, for matching against the input. No sequence is
// a prefix of another, so the first complete match is the only one.
class SequenceTable {
 public:
  static const SequenceTable& Get(bool shiftedF1F2) {
    static const SequenceTable xterm(false), shifted(true);
    return shiftedF1F2 ? shifted : xterm;
  }

  // Whether `bytes` starts with a whole sequence (its length and target then), is the start of
  // one that needs more bytes, or is neither.
  Match Find(std::string_view bytes, Target* target, size_t* length) const {
    for (size_t n = 1; n <= bytes.size(); ++n) {
      std::string_view head = bytes.substr(0, n);
      if (auto it = sequences_.find(head); it != sequences_.end()) {
        *target = it->second;
        *length = n;
        return Match::kComplete;
      }
      if (!prefixes_.contains(head)) return Match::kNone;
    }
    return Match::kPartial;
  }

 private:
  explicit SequenceTable(bool shiftedF1F2) {
    if (shiftedF1F2) {
      for (const Sequence& sequence : kShiftedF1F2) {
        Add(std::string(sequence.bytes), {sequence.key, sequence.modifiers});
      }
    }
    for (const Sequence& sequence : kSequences) {
      Add(std::string(sequence.bytes), {sequence.key, sequence.modifiers});
      if (sequence.modifiers == 0 && IsTildeSequence(sequence.bytes)) AddRxvtForms(sequence);
    }
    for (const Sequence& sequence : kModifiedTemplates) {
      size_t slot = sequence.bytes.find('_');
      for (int parameter = 1; parameter <= 16; ++parameter) {
        std::string bytes(sequence.bytes.substr(0, slot));
        bytes += std::to_string(parameter);
        bytes += sequence.bytes.substr(slot + 1);
        Add(bytes, {sequence.key, parameter - 1});
      }
    }
  }

  static bool IsTildeSequence(std::string_view bytes) {
    return bytes.starts_with("\033[") && bytes.ends_with('~');
  }

  void AddRxvtForms(const Sequence& sequence) {
    for (const RxvtFinal& rxvt : kRxvtFinals) {
      std::string bytes(sequence.bytes);
      bytes.back() = rxvt.final;
      Add(bytes, {sequence.key, rxvt.modifiers});
    }
  }

  void Add(const std::string& bytes, Target target) {
    // The first entry of a sequence wins.
    sequences_.emplace(bytes, target);
    for (size_t n = 1; n < bytes.size(); ++n) prefixes_.insert(bytes.substr(0, n));
  }

  std::map<std::string, Target, std::less<>> sequences_;
  std::set<std::string, std::less<>> prefixes_;
};

// The PC's Alt codes, by the characters a key gives without and with Shift.
struct AltKey {
  std::string_view characters;
  PcKey key;
};
constexpr AltKey kAltKeys[] = {
    {"qQ", keys::kAltQ},          {"wW", keys::kAltW},           {"eE", keys::kAltE},
    {"rR", keys::kAltR},          {"tT", keys::kAltT},           {"yY", keys::kAltY},
    {"uU", keys::kAltU},          {"iI", keys::kAltI},           {"oO", keys::kAltO},
    {"pP", keys::kAltP},          {"[{", keys::kAltLeftBracket}, {"]}", keys::kAltRightBracket},
    {"aA", keys::kAltA},          {"sS", keys::kAltS},           {"dD", keys::kAltD},
    {"fF", keys::kAltF},          {"gG", keys::kAltG},           {"hH", keys::kAltH},
    {"jJ", keys::kAltJ},          {"kK", keys::kAltK},           {"lL", keys::kAltL},
    {";:", keys::kAltSemicolon},  {"'\"", keys::kAltQuote},      {"`~", keys::kAltBackquote},
    {"\\|", keys::kAltBackslash}, {"zZ", keys::kAltZ},           {"xX", keys::kAltX},
    {"cC", keys::kAltC},          {"vV", keys::kAltV},           {"bB", keys::kAltB},
    {"nN", keys::kAltN},          {"mM", keys::kAltM},           {",<", keys::kAltComma},
    {".>", keys::kAltPeriod},     {"/?", keys::kAltSlash},       {"1!", keys::kAlt1},
    {"2@", keys::kAlt2},          {"3#", keys::kAlt3},           {"4$", keys::kAlt4},
    {"5%", keys::kAlt5},          {"6^", keys::kAlt6},           {"7&", keys::kAlt7},
    {"8*", keys::kAlt8},          {"9(", keys::kAlt9},           {"0)", keys::kAlt0},
    {"-_", keys::kAltMinus},      {"=+", keys::kAltEquals},
};

std::optional<PcKey> AltCharacter(char32_t c) {
  for (const AltKey& key : kAltKeys) {
    if (c < 0x80 && key.characters.find(static_cast<char>(c)) != std::string_view::npos) {
      return key.key;
    }
  }
  return std::nullopt;
}

// The Russian keyboard layout: the Latin character of the key that gives each Cyrillic letter,
// so that Alt+X and Ctrl+W still work while the operator types Cyrillic.
constexpr std::u32string_view kCyrillicKeys = U"йцукенгшщзхъфывапролджэячсмитьбюё";
constexpr std::string_view kLatinKeys = "qwertyuiop[]asdfghjkl;'zxcvbnm,.`";

char32_t LatinKeyOf(char32_t c) {
  if (c >= U'А' && c <= U'Я') c += U'а' - U'А';
  if (c == U'Ё') c = U'ё';
  size_t at = kCyrillicKeys.find(c);
  return at == std::u32string_view::npos ? c : static_cast<char32_t>(kLatinKeys[at]);
}

// Control characters that are keys of their own rather than Ctrl+letter.
struct ControlKey {
  char32_t character;
  const KeyCodes* key;
  int modifiers;
};
constexpr ControlKey kControlKeys[] = {
    {U'\t', &kTabCodes, 0},      {U'\r', &kEnterCodes, 0},     {U'\n', &kEnterCodes, kCtrl},
    {U'\033', &kEscapeCodes, 0}, {U'\b', &kBackspaceCodes, 0}, {U'\x7f', &kBackspaceCodes, 0},
};

// The PC code of character `c` typed with `modifiers` (Shift is mostly in the character
// already); nothing for a character the PC keyboard cannot type.
std::optional<PcKey> CharacterKey(char32_t c, int modifiers) {
  for (const ControlKey& control : kControlKeys) {
    if (control.character == c) return CodeOf(*control.key, modifiers | control.modifiers);
  }
  bool alt = modifiers & (kAlt | kMeta);
  bool ctrl = modifiers & kCtrl;
  if (alt || ctrl) c = LatinKeyOf(c);
  // NUL is Ctrl+Space or Ctrl+2, which the PC gives as the extended code 3.
  if (c == 0) return alt ? std::nullopt : std::optional<PcKey>(keys::kCtrlSpace);
  // Ctrl+letter and the other control characters; with Alt, the Alt code of their key.
  if (c < 0x20) return alt ? AltCharacter(c + 0x40) : CharacterCode(static_cast<uint8_t>(c));
  if (c < 0x7f) {
    if (alt) return AltCharacter(c);
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (ctrl && letter) return CharacterCode(static_cast<uint8_t>(c & 0x1f));
    if ((modifiers & kShift) && c >= 'a' && c <= 'z')
      return CharacterCode(static_cast<uint8_t>(c - 0x20));
    return CharacterCode(static_cast<uint8_t>(c));
  }
  if (alt || ctrl) return std::nullopt;
  if (auto byte = Cp866FromCyrillic(c)) return CharacterCode(*byte);
  if (auto byte = AsciiBaseOfLatinLetter(c)) return CharacterCode(*byte);
  return std::nullopt;
}

bool IsCsiParameterOrIntermediate(uint8_t byte) { return byte >= 0x20 && byte <= 0x3F; }
bool IsFinalByte(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

// No key sends a longer CSI sequence; a longer one is dropped without being held.
constexpr size_t kMaxCsiLength = 32;

// The numeric fields of CSI parameters "a;b:c;d" (the first number of each field; a
// sub-parameter after ':' is ignored). Nothing when a field holds anything else.
std::optional<std::vector<uint32_t>> CsiNumbers(std::string_view parameters) {
  std::vector<uint32_t> numbers(1, 0);
  bool inSubParameter = false;
  for (char c : parameters) {
    if (c == ';') {
      numbers.push_back(0);
      inSubParameter = false;
    } else if (c == ':') {
      inSubParameter = true;
    } else if (c >= '0' && c <= '9') {
      if (!inSubParameter && numbers.back() < 0x110000) {
        numbers.back() = numbers.back() * 10 + (c - '0');
      }
    } else {
      return std::nullopt;
    }
  }
  return numbers;
}

int ModifiersOf(uint32_t parameter) {
  return parameter >= 1 ? static_cast<int>((parameter - 1) & 0xF) : 0;
}

// Keys that the extended keyboard protocols send as a character with modifiers: CSI c;m u and
// xterm's modifyOtherKeys form CSI 27;m;c ~ (Ctrl+Enter is CSI 13;5u or CSI 27;5;13~).
std::optional<PcKey> ExtendedCharacterKey(std::string_view parameters, char final) {
  auto numbers = CsiNumbers(parameters);
  if (!numbers || (*numbers)[0] == 0) return std::nullopt;
  const std::vector<uint32_t>& n = *numbers;
  if (final == 'u' && n.size() <= 2) {
    return CharacterKey(n[0], n.size() == 2 ? ModifiersOf(n[1]) : 0);
  }
  if (final == '~' && n.size() == 3 && n[0] == 27) return CharacterKey(n[2], ModifiersOf(n[1]));
  return std::nullopt;
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, int64_t nowMs) {
  Expire(nowMs);
  if (bytes.empty()) return;
  pending_.append(bytes);
  lastInputMs_ = nowMs;
  Decode(false);
}

void KeyDecoder::Expire(int64_t nowMs) {
  std::optional<int64_t> deadline = PendingDeadline();
  if (!deadline || nowMs < *deadline) return;
  skippingCsi_ = false;
  Decode(true);
}

std::optional<int64_t> KeyDecoder::PendingDeadline() const {
  if (pending_.empty() && !skippingCsi_) return std::nullopt;
  return lastInputMs_ + kEscapeTimeoutMs;
}

std::optional<uint8_t> KeyDecoder::Next() {
  if (codes_.empty()) return std::nullopt;
  uint8_t code = codes_.front();
  codes_.pop_front();
  scanDue_ = !scanDue_ && code == 0;
  return code;
}

void KeyDecoder::DropKeysExceptEsc() {
  std::deque<uint8_t> kept;
  std::size_t at = 0;
  if (scanDue_ && !codes_.empty()) kept.push_back(codes_[at++]);
  while (at < codes_.size()) {
    uint8_t code = codes_[at];
    if (code == keys::kEsc.code) kept.push_back(code);
    at += code == 0 ? 2 : 1;
  }
  codes_ = std::move(kept);
}

std::vector<KeyDecoder::Piece> KeyDecoder::TakePieces() {
  std::vector<Piece> taken;
  taken.swap(pieces_);
  return taken;
}

void KeyDecoder::Emit(PcKey key) {
  codes_.push_back(key.code);
  if (key.code == 0) codes_.push_back(key.scan);
  stepKey_ = key;
}

void KeyDecoder::Decode(bool settle) {
  while (!pending_.empty()) {
    std::string_view bytes = pending_;
    stepKey_.reset();
    size_t consumed;
    if (skippingCsi_) {
      // Either consumes everything or ends the skipping, so the loop always moves on.
      consumed = SkipOverlongCsi(bytes);
      Consume(consumed);
      continue;
    }
    if (bytes[0] == kEscByte) {
      consumed = DecodeEscape(bytes, settle);
    } else {
      consumed = DecodeCharacter(bytes, 0, settle);
    }
    if (consumed == 0) return;
    Consume(consumed);
  }
}

void KeyDecoder::Consume(size_t consumed) {
  if (tracing_ && consumed > 0) pieces_.push_back({pending_.substr(0, consumed), stepKey_});
  pending_.erase(0, consumed);
}

size_t KeyDecoder::SkipOverlongCsi(std::string_view bytes) {
  size_t n = 0;
  while (n < bytes.size() && IsCsiParameterOrIntermediate(static_cast<uint8_t>(bytes[n]))) ++n;
  if (n == bytes.size()) return n;
  skippingCsi_ = false;
  return IsFinalByte(static_cast<uint8_t>(bytes[n])) ? n + 1 : n;
}

size_t KeyDecoder::DecodeEscape(std::string_view bytes, bool settle) {
  Target target;
  size_t length;
  switch (SequenceTable::Get(shiftedF1F2_).Find(bytes, &target, &length)) {
    case Match::kComplete: {
      PcKey key = CodeOf(*target.key, target.modifiers);
      Emit(key);
      return length;
    }
    case Match::kPartial:
      if (!settle) return 0;
      // Nothing more came: a lone ESC is Esc, ESC with one character is Alt with it (Alt+O and
      // Alt+[ begin sequences), anything longer is an unfinished sequence.
      if (bytes.size() == 1) {
        Emit(keys::kEsc);
        return 1;
      }
      if (bytes.size() == 2) return DecodeCharacter(bytes, kAlt, settle);
      return bytes.size();
    case Match::kNone:
      break;
  }
  switch (bytes[1]) {
    case '[':
      return DecodeCsi(bytes, settle);
    case 'O':
      return DecodeSs3(bytes, settle);
    case kEscByte:
      return DecodeEscapedSequence(bytes, settle);
    default:
      return DecodeCharacter(bytes, kAlt, settle);
  }
}

size_t KeyDecoder::DecodeCsi(std::string_view bytes, bool settle) {
  // The Linux console's function keys are CSI [ and one more byte; unknown ones go whole.
  if (bytes.size() >= 3 && bytes[2] == '[') {
    return bytes.size() >= 4 ? 4 : (settle ? bytes.size() : 0);
  }
  size_t n = 2;
  while (n < bytes.size() && IsCsiParameterOrIntermediate(static_cast<uint8_t>(bytes[n]))) ++n;
  if (n == bytes.size()) {
    if (n > kMaxCsiLength) {
      skippingCsi_ = true;
      return n;
    }
    return settle ? n : 0;
  }
  auto byte = static_cast<uint8_t>(bytes[n]);
  // An overlong sequence that came whole is dropped as one that came in pieces is.
  if (n > kMaxCsiLength) return IsFinalByte(byte) ? n + 1 : n;
  if (!IsFinalByte(byte)) {
    // A control character or a non-ASCII byte broke the sequence. Right after ESC [ it was
    // Alt+[ typed before that byte.
    return n == 2 ? DecodeCharacter(bytes, kAlt, settle) : n;
  }
  if (auto key = ExtendedCharacterKey(bytes.substr(2, n - 2), static_cast<char>(byte))) {
    Emit(*key);
  }
  return n + 1;
}

size_t KeyDecoder::DecodeSs3(std::string_view bytes, bool settle) {
  // SS3, an optional modifier parameter, a final byte; the table knew none of these.
  constexpr size_t kMaxSs3Length = 5;
  size_t n = 2;
  while (n < bytes.size() && n < kMaxSs3Length && bytes[n] >= '0' && bytes[n] <= '9') ++n;
  if (n == bytes.size()) return settle ? n : 0;
  if (IsFinalByte(static_cast<uint8_t>(bytes[n]))) return n + 1;
  return n == 2 ? DecodeCharacter(bytes, kAlt, settle) : n;
}

size_t KeyDecoder::DecodeEscapedSequence(std::string_view bytes, bool settle) {
  // ESC before a whole sequence is how rxvt and terminals in meta-sends-escape mode send Alt with
  // a key that has a sequence of its own. A second ESC that begins nothing was a second Esc.
  Target target;
  size_t length;
  switch (SequenceTable::Get(shiftedF1F2_).Find(bytes.substr(1), &target, &length)) {
    case Match::kComplete: {
      PcKey key = CodeOf(*target.key, target.modifiers | kAlt);
      Emit(key);
      return 1 + length;
    }
    case Match::kPartial:
      if (!settle) return 0;
      break;
    case Match::kNone:
      break;
  }
  Emit(keys::kEsc);
  return 1;
}

size_t KeyDecoder::DecodeCharacter(std::string_view bytes, int modifiers, bool settle) {
  // With Alt the character follows an ESC.
  size_t start = modifiers & kAlt ? 1 : 0;
  std::string_view rest = bytes.substr(start);
  auto first = static_cast<uint8_t>(rest[0]);
  char32_t character = first;
  size_t length = 1;
  if (first >= 0x80) {
    Utf8Character utf8 = DecodeUtf8(rest);
    if (utf8.length == 0) return settle ? bytes.size() : 0;
    if (!utf8.character) return start + utf8.length;
    character = *utf8.character;
    length = utf8.length;
  }
  if (auto key = CharacterKey(character, modifiers)) Emit(*key);
  return start + length;
}

}  // namespace cwlog
