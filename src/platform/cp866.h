// Code page 866, the character set of the screen cells: the graphic glyphs of code page 437 for
// 0..31 and 127 (the text screen draws every byte as a character), ASCII for 32..126, Cyrillic
// letters at 128..175 and 224..247, the line and block characters at 176..223 and a few symbols at
// 248..255.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cwlog {

// The Unicode code point that shows `byte` on a terminal.
char32_t Cp866ToUnicode(uint8_t byte);

// Text of code page 866 as UTF-8, for a file or a terminal outside the screen: printable ASCII as
// it is, the bytes above 127 as their characters, and `control` for each control character
// (0..31 and 127), which text outside the screen must not carry.
std::string Cp866TextToUtf8(std::string_view text, char control);

// The code page 866 byte of a Cyrillic letter (А..я, Ё, ё and the Ukrainian and Belarusian
// letters Є є Ї ї Ў ў); nothing for any other code point.
std::optional<uint8_t> Cp866FromCyrillic(char32_t letter);

// The plain ASCII letter of an accented Latin-1 letter (ü gives u, Ç gives C), so that names
// typed with accents keep their letters on a screen without them; nothing for other code points.
std::optional<uint8_t> AsciiBaseOfLatinLetter(char32_t letter);

}  // namespace cwlog
