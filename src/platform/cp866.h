// Code page 866, the character set of the screen cells: the graphic glyphs of code page 437 for
// 0..31 and 127 (the text screen draws every byte as a character), ASCII for 32..126, Cyrillic
// letters at 128..175 and 224..247, the line and block characters at 176..223 and a few symbols at
// 248..255.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// One UTF-8 character at the front of `bytes`: `length` bytes to consume (0 while it is
// unfinished) and the character, or no character when the bytes are not valid UTF-8 (the length
// then covers the broken bytes only, so a byte that broke the sequence can be decoded anew).
// Overlong forms, surrogates and code points beyond U+10FFFF are not valid.
struct Utf8Character {
  size_t length = 0;
  std::optional<char32_t> character;
};
Utf8Character DecodeUtf8(std::string_view bytes);

// Text that is valid UTF-8, in code page 866: ASCII (control characters included) as it is, the
// characters of the code page's upper half as their bytes (Cyrillic letters, the line and block
// characters, the signs of 240..255), an accented Latin letter as its plain letter; a character
// the code page lacks is left out. Nothing when the text is not valid UTF-8, as text written in
// code page 866 is once it holds a Cyrillic letter.
std::optional<std::string> Utf8ToCp866(std::string_view utf8);

// The lines of a text file written by hand, in code page 866: when every line is valid UTF-8 (as
// a Linux editor writes them) they are converted and true is returned; otherwise they are taken
// to be code page 866 already (the files of old) and left as they are.
bool LinesToCp866(std::vector<std::string>& lines);

}  // namespace cwlog
