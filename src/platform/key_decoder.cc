#include "platform/key_decoder.h"

#include <array>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/cp866.h"

namespace cwlog {
namespace {

constexpr char kEsc = '\033';

// A PC key code: a character (code not 0), or the extended key `scan`.
struct PcKey {
  uint8_t code = 0;
  uint8_t scan = 0;
};
constexpr PcKey Char(uint8_t code) { return {code, 0}; }
constexpr PcKey Extended(uint8_t scan) { return {0, scan}; }

// The xterm modifier parameter is 1 + the sum of these; Meta counts as Alt.
enum Modifier : int { kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8 };

// The PC codes of a key alone and with Shift, Ctrl or Alt. With several modifiers the PC
// keyboard gives Alt precedence over Ctrl and Ctrl over Shift.
struct KeyCodes {
  PcKey plain, shift, ctrl, alt;
};

constexpr KeyCodes kF1{Extended(59), Extended(84), Extended(94), Extended(104)};
constexpr KeyCodes kF2{Extended(60), Extended(85), Extended(95), Extended(105)};
constexpr KeyCodes kF3{Extended(61), Extended(86), Extended(96), Extended(106)};
constexpr KeyCodes kF4{Extended(62), Extended(87), Extended(97), Extended(107)};
constexpr KeyCodes kF5{Extended(63), Extended(88), Extended(98), Extended(108)};
constexpr KeyCodes kF6{Extended(64), Extended(89), Extended(99), Extended(109)};
constexpr KeyCodes kF7{Extended(65), Extended(90), Extended(100), Extended(110)};
constexpr KeyCodes kF8{Extended(66), Extended(91), Extended(101), Extended(111)};
constexpr KeyCodes kF9{Extended(67), Extended(92), Extended(102), Extended(112)};
constexpr KeyCodes kF10{Extended(68), Extended(93), Extended(103), Extended(113)};
constexpr KeyCodes kF11{Extended(133), Extended(135), Extended(137), Extended(139)};
// F12 has no use of its own in the program and stands in for F10, with every modifier: desktops
// and terminal menus often keep F10 (and Alt+F10) for themselves.
constexpr KeyCodes kF12 = kF10;
constexpr KeyCodes kHome{Extended(71), Extended(71), Extended(119), Extended(151)};
constexpr KeyCodes kUp{Extended(72), Extended(72), Extended(141), Extended(152)};
constexpr KeyCodes kPgUp{Extended(73), Extended(73), Extended(132), Extended(153)};
constexpr KeyCodes kLeft{Extended(75), Extended(75), Extended(115), Extended(155)};
constexpr KeyCodes kRight{Extended(77), Extended(77), Extended(116), Extended(157)};
constexpr KeyCodes kEnd{Extended(79), Extended(79), Extended(117), Extended(159)};
constexpr KeyCodes kDown{Extended(80), Extended(80), Extended(145), Extended(154)};
constexpr KeyCodes kPgDn{Extended(81), Extended(81), Extended(118), Extended(161)};
constexpr KeyCodes kIns{Extended(82), Extended(82), Extended(146), Extended(162)};
constexpr KeyCodes kDel{Extended(83), Extended(83), Extended(147), Extended(163)};
constexpr KeyCodes kTab{Char(9), Extended(15), Extended(148), Extended(165)};
constexpr KeyCodes kEnter{Char(13), Char(13), Char(10), Extended(28)};  // Ctrl+Enter is 10
constexpr KeyCodes kEscape{Char(27), Char(27), Char(27), Extended(1)};
constexpr KeyCodes kBackspace{Char(8), Char(8), Char(8), Extended(14)};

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
    {"\033OP", &kF1},
    {"\033OQ", &kF2},
    {"\033OR", &kF3},
    {"\033OS", &kF4},
    {"\033[11~", &kF1},
    {"\033[12~", &kF2},
    {"\033[13~", &kF3},
    {"\033[14~", &kF4},
    // The Linux console's F1..F5.
    {"\033[[A", &kF1},
    {"\033[[B", &kF2},
    {"\033[[C", &kF3},
    {"\033[[D", &kF4},
    {"\033[[E", &kF5},
    {"\033[15~", &kF5},
    {"\033[17~", &kF6},
    {"\033[18~", &kF7},
    {"\033[19~", &kF8},
    {"\033[20~", &kF9},
    {"\033[21~", &kF10},
    {"\033[23~", &kF11},
    {"\033[24~", &kF12},
    // Cursor keys in normal (CSI) and application (SS3) cursor mode.
    {"\033[A", &kUp},
    {"\033[B", &kDown},
    {"\033[C", &kRight},
    {"\033[D", &kLeft},
    {"\033OA", &kUp},
    {"\033OB", &kDown},
    {"\033OC", &kRight},
    {"\033OD", &kLeft},
    // Home and End: CSI 1~/4~ (tmux, the Linux console), CSI 7~/8~ (rxvt), CSI H/F and SS3 H/F
    // (xterm).
    {"\033[1~", &kHome},
    {"\033[7~", &kHome},
    {"\033[H", &kHome},
    {"\033OH", &kHome},
    {"\033[4~", &kEnd},
    {"\033[8~", &kEnd},
    {"\033[F", &kEnd},
    {"\033OF", &kEnd},
    {"\033[2~", &kIns},
    {"\033[3~", &kDel},
    {"\033[5~", &kPgUp},
    {"\033[6~", &kPgDn},
    {"\033[Z", &kTab, kShift},
    // rxvt and the Linux console send Shift+F3..F10 as the codes of F13..F20 (their Shift+F1 and
    // Shift+F2 are CSI 23~ and 24~, which are F11 and F12 everywhere else and stay so).
    {"\033[25~", &kF3, kShift},
    {"\033[26~", &kF4, kShift},
    {"\033[28~", &kF5, kShift},
    {"\033[29~", &kF6, kShift},
    {"\033[31~", &kF7, kShift},
    {"\033[32~", &kF8, kShift},
    {"\033[33~", &kF9, kShift},
    {"\033[34~", &kF10, kShift},
    // rxvt's Shift+arrows and Ctrl+arrows.
    {"\033[a", &kUp, kShift},
    {"\033[b", &kDown, kShift},
    {"\033[c", &kRight, kShift},
    {"\033[d", &kLeft, kShift},
    {"\033Oa", &kUp, kCtrl},
    {"\033Ob", &kDown, kCtrl},
    {"\033Oc", &kRight, kCtrl},
    {"\033Od", &kLeft, kCtrl},
};

// xterm-style modified keys: '_' stands for the modifier parameter, 1 + (1 Shift, 2 Alt, 4 Ctrl,
// 8 Meta), so CSI 1;5P is Ctrl+F1.
constexpr Sequence kModifiedTemplates[] = {
    {"\033[1;_P", &kF1},
    {"\033[1;_Q", &kF2},
    {"\033[1;_R", &kF3},
    {"\033[1;_S", &kF4},
    // Older xterms and Konsole put the parameter after SS3.
    {"\033O_P", &kF1},
    {"\033O_Q", &kF2},
    {"\033O_R", &kF3},
    {"\033O_S", &kF4},
    {"\033[11;_~", &kF1},
    {"\033[12;_~", &kF2},
    {"\033[13;_~", &kF3},
    {"\033[14;_~", &kF4},
    {"\033[15;_~", &kF5},
    {"\033[17;_~", &kF6},
    {"\033[18;_~", &kF7},
    {"\033[19;_~", &kF8},
    {"\033[20;_~", &kF9},
    {"\033[21;_~", &kF10},
    {"\033[23;_~", &kF11},
    {"\033[24;_~", &kF12},
    {"\033[1;_A", &kUp},
    {"\033[1;_B", &kDown},
    {"\033[1;_C", &kRight},
    {"\033[1;_D", &kLeft},
    {"\033[1;_H", &kHome},
    {"\033[1;_F", &kEnd},
    {"\033[1;_~", &kHome},
    {"\033[2;_~", &kIns},
    {"\033[3;_~", &kDel},
    {"\033[4;_~", &kEnd},
    {"\033[5;_~", &kPgUp},
    {"\033[6;_~", &kPgDn},
};

// The Linux console and rxvt send Shift+F1 and Shift+F2 with the bytes of F11 and F12. Where
// TERM names one of them, those bytes are taken as Shift+F1 and Shift+F2, which have no other
// way in there, while F11 has Alt+C and F12 is not needed for F10, which they leave alone.
constexpr Sequence kShiftedF1F2[] = {
    {"\033[23~", &kF1, kShift},
    {"\033[24~", &kF2, kShift},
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
  uint8_t scan;
};
constexpr AltKey kAltKeys[] = {
    {"qQ", 16},  {"wW", 17},  {"eE", 18},  {"rR", 19},  {"tT", 20},  {"yY", 21},  {"uU", 22},
    {"iI", 23},  {"oO", 24},  {"pP", 25},  {"[{", 26},  {"]}", 27},  {"aA", 30},  {"sS", 31},
    {"dD", 32},  {"fF", 33},  {"gG", 34},  {"hH", 35},  {"jJ", 36},  {"kK", 37},  {"lL", 38},
    {";:", 39},  {"'\"", 40}, {"`~", 41},  {"\\|", 43}, {"zZ", 44},  {"xX", 45},  {"cC", 46},
    {"vV", 47},  {"bB", 48},  {"nN", 49},  {"mM", 50},  {",<", 51},  {".>", 52},  {"/?", 53},
    {"1!", 120}, {"2@", 121}, {"3#", 122}, {"4$", 123}, {"5%", 124}, {"6^", 125}, {"7&", 126},
    {"8*", 127}, {"9(", 128}, {"0)", 129}, {"-_", 130}, {"=+", 131},
};

std::optional<PcKey> AltCharacter(char32_t c) {
  for (const AltKey& key : kAltKeys) {
    if (c < 0x80 && key.characters.find(static_cast<char>(c)) != std::string_view::npos) {
      return Extended(key.scan);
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
    {U'\t', &kTab, 0},      {U'\r', &kEnter, 0},     {U'\n', &kEnter, kCtrl},
    {U'\033', &kEscape, 0}, {U'\b', &kBackspace, 0}, {U'\x7f', &kBackspace, 0},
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
  if (c == 0) return alt ? std::nullopt : std::optional<PcKey>(Extended(3));
  // Ctrl+letter and the other control characters; with Alt, the Alt code of their key.
  if (c < 0x20) return alt ? AltCharacter(c + 0x40) : Char(static_cast<uint8_t>(c));
  if (c < 0x7f) {
    if (alt) return AltCharacter(c);
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (ctrl && letter) return Char(static_cast<uint8_t>(c & 0x1f));
    if ((modifiers & kShift) && c >= 'a' && c <= 'z') return Char(static_cast<uint8_t>(c - 0x20));
    return Char(static_cast<uint8_t>(c));
  }
  if (alt || ctrl) return std::nullopt;
  if (auto byte = Cp866FromCyrillic(c)) return Char(*byte);
  if (auto byte = AsciiBaseOfLatinLetter(c)) return Char(*byte);
  return std::nullopt;
}

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// One UTF-8 character at the front of `bytes`: `length` bytes to consume (0 while it is
// unfinished) and the character, or no character when the bytes are not valid UTF-8 (the
// length then covers the broken bytes only, so a byte that broke the sequence is decoded anew).
struct Utf8Character {
  size_t length = 0;
  std::optional<char32_t> character;
};

Utf8Character DecodeUtf8(std::string_view bytes) {
  auto lead = static_cast<uint8_t>(bytes[0]);
  // Lengths and the range of the second byte that excludes overlong forms, surrogates and code
  // points beyond U+10FFFF.
  size_t length = 0;
  uint8_t low = 0x80, high = 0xBF;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {1, std::nullopt};
  }
  for (size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return {0, std::nullopt};
    auto byte = static_cast<uint8_t>(bytes[i]);
    bool inRange = i == 1 ? byte >= low && byte <= high : IsContinuation(byte);
    if (!inRange) return {i, std::nullopt};
    value = (value << 6) | (byte & 0x3F);
  }
  return {length, value};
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
  constexpr uint8_t kEsc = 27;
  std::deque<uint8_t> kept;
  std::size_t at = 0;
  if (scanDue_ && !codes_.empty()) kept.push_back(codes_[at++]);
  while (at < codes_.size()) {
    uint8_t code = codes_[at];
    if (code == kEsc) kept.push_back(code);
    at += code == 0 ? 2 : 1;
  }
  codes_ = std::move(kept);
}

void KeyDecoder::Emit(uint8_t code, uint8_t scan) {
  codes_.push_back(code);
  if (code == 0) codes_.push_back(scan);
}

void KeyDecoder::Decode(bool settle) {
  while (!pending_.empty()) {
    std::string_view bytes = pending_;
    if (skippingCsi_) {
      // Either consumes everything or ends the skipping, so the loop always moves on.
      pending_.erase(0, SkipOverlongCsi(bytes));
      continue;
    }
    size_t consumed;
    if (bytes[0] == kEsc) {
      consumed = DecodeEscape(bytes, settle);
    } else {
      consumed = DecodeCharacter(bytes, 0, settle);
    }
    if (consumed == 0) return;
    pending_.erase(0, consumed);
  }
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
      Emit(key.code, key.scan);
      return length;
    }
    case Match::kPartial:
      if (!settle) return 0;
      // Nothing more came: a lone ESC is Esc, ESC with one character is Alt with it (Alt+O and
      // Alt+[ begin sequences), anything longer is an unfinished sequence.
      if (bytes.size() == 1) {
        Emit(27, 0);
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
    case kEsc:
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
  if (!IsFinalByte(byte)) {
    // A control character or a non-ASCII byte broke the sequence. Right after ESC [ it was
    // Alt+[ typed before that byte.
    return n == 2 ? DecodeCharacter(bytes, kAlt, settle) : n;
  }
  if (auto key = ExtendedCharacterKey(bytes.substr(2, n - 2), static_cast<char>(byte))) {
    Emit(key->code, key->scan);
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
      Emit(key.code, key.scan);
      return 1 + length;
    }
    case Match::kPartial:
      if (!settle) return 0;
      break;
    case Match::kNone:
      break;
  }
  Emit(27, 0);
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
  if (auto key = CharacterKey(character, modifiers)) Emit(key->code, key->scan);
  return start + length;
}

}  // namespace cwlog
