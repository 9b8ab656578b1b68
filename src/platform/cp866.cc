#include "platform/cp866.h"

#include <array>
#include <utility>

namespace cwlog {
namespace {

// 0..31 and 127 draw as the glyphs the PC character generator has for them (smileys, card
// suits, arrows); byte 0 is a blank.
constexpr std::array<char32_t, 32> kControlGlyphs = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};

// 176..223: shades, single and double box drawing, blocks.
constexpr std::array<char32_t, 48> kBoxGlyphs = {
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580'};

// 240..255: Ё ё Є є Ї ї Ў ў, then degree, bullet operator, middle dot, square root, numero,
// currency sign, black square and no-break space.
constexpr std::array<char32_t, 16> kExtraGlyphs = {
    U'\u0401', U'\u0451', U'\u0404', U'\u0454', U'\u0407', U'\u0457', U'\u040E', U'\u045E',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u2116', U'\u00A4', U'\u25A0', U'\u00A0'};

constexpr char32_t kCapitalA = U'\u0410';  // А; А..Я and а..я follow it in Unicode order
constexpr char32_t kSmallP = U'\u043F';    // п, the last small letter before the box characters
constexpr char32_t kSmallYa = U'\u044F';   // я

}  // namespace

char32_t Cp866ToUnicode(uint8_t byte) {
  if (byte < 32) return kControlGlyphs[byte];
  if (byte < 127) return byte;
  if (byte == 127) return U'\u2302';
  if (byte < 176) return kCapitalA + (byte - 128);  // А..Я, а..п
  if (byte < 224) return kBoxGlyphs[byte - 176];
  if (byte < 240) return kCapitalA + (byte - 224) + 48;  // р..я
  return kExtraGlyphs[byte - 240];
}

std::string Cp866TextToUtf8(std::string_view text, char control) {
  std::string utf8;
  for (char c : text) {
    auto byte = static_cast<uint8_t>(c);
    if (byte < 32 || byte == 127) {
      utf8 += control;
    } else if (byte < 128) {
      utf8 += c;
    } else {
      // Every character of the code page lies below U+10000: two or three bytes.
      char32_t u = Cp866ToUnicode(byte);
      if (u < 0x800) {
        utf8 += static_cast<char>(0xC0 | (u >> 6));
      } else {
        utf8 += static_cast<char>(0xE0 | (u >> 12));
        utf8 += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      }
      utf8 += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return utf8;
}

std::optional<uint8_t> Cp866FromCyrillic(char32_t letter) {
  if (letter >= kCapitalA && letter <= kSmallP) {
    return static_cast<uint8_t>(128 + (letter - kCapitalA));
  }
  if (letter > kSmallP && letter <= kSmallYa) {
    return static_cast<uint8_t>(224 + (letter - kSmallP - 1));
  }
  // The Ё..ў pairs are the only letters of 240..255.
  for (int i = 0; i < 8; ++i) {
    if (kExtraGlyphs[i] == letter) return static_cast<uint8_t>(240 + i);
  }
  return std::nullopt;
}

std::optional<uint8_t> AsciiBaseOfLatinLetter(char32_t letter) {
  // U+00C0..U+00FF; '-' marks the signs and the letters without a plain counterpart.
  static constexpr std::string_view kBases =
      "AAAAAAACEEEEIIIIDNOOOOO-OUUUUY-saaaaaaaceeeeiiiidnooooo-ouuuuy-y";
  static_assert(kBases.size() == 64);
  if (letter < 0xC0 || letter > 0xFF) return std::nullopt;
  char base = kBases[letter - 0xC0];
  if (base == '-') return std::nullopt;
  return static_cast<uint8_t>(base);
}

namespace {

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The byte of the code page's upper half that shows `c`; nothing for any other code point.
std::optional<uint8_t> UpperHalfByte(char32_t c) {
  for (int byte = 128; byte < 256; ++byte) {
    if (Cp866ToUnicode(static_cast<uint8_t>(byte)) == c) return static_cast<uint8_t>(byte);
  }
  return std::nullopt;
}

}  // namespace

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

std::optional<std::string> Utf8ToCp866(std::string_view utf8) {
  std::string text;
  while (!utf8.empty()) {
    auto lead = static_cast<uint8_t>(utf8[0]);
    if (lead < 0x80) {
      text += static_cast<char>(lead);
      utf8.remove_prefix(1);
      continue;
    }
    Utf8Character c = DecodeUtf8(utf8);
    if (!c.character) return std::nullopt;
    if (std::optional<uint8_t> byte = UpperHalfByte(*c.character)) {
      text += static_cast<char>(*byte);
    } else if (std::optional<uint8_t> base = AsciiBaseOfLatinLetter(*c.character)) {
      text += static_cast<char>(*base);
    }
    utf8.remove_prefix(c.length);
  }
  return text;
}

bool LinesToCp866(std::vector<std::string>& lines) {
  std::vector<std::string> converted;
  converted.reserve(lines.size());
  for (const std::string& line : lines) {
    std::optional<std::string> text = Utf8ToCp866(line);
    if (!text) return false;
    converted.push_back(std::move(*text));
  }
  lines = std::move(converted);
  return true;
}

}  // namespace cwlog
