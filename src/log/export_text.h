// Writing the lines of the exports with a cursor into a buffer sized for the line beforehand, so
// that a line of a dozen pieces costs a few stores rather than a dozen checked appends. Each
// function puts its text at `at` and returns the end of what it put.
//
// A short text (ShortString<N>) is put with a copy of all its N characters, a copy of fixed size
// that costs no call: the cursor moves on by the text's length, and what was copied past it is
// written over by what follows. The buffer needs that room.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/short_string.h"

namespace cwlog::export_text {

inline char* Put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

template <std::size_t N>
char* Put(char* at, const ShortString<N>& text) {
  std::memcpy(at, text.view().data(), N);
  return at + text.size();
}

// `text` and blanks after it to `Width` characters (a longer text whole). The blanks are written
// over `Width` characters past the text, a fixed size again.
template <std::size_t Width, std::size_t N>
char* PutLeft(char* at, const ShortString<N>& text) {
  char* end = Put(at, text);
  std::memset(end, ' ', Width);
  return end > at + Width ? end : at + Width;
}

// An exchange (six characters) as its two groups: "014 026".
inline char* PutGroups(char* at, const ShortString<6>& exchange) {
  std::memcpy(at, exchange.view().data(), 3);
  at[3] = ' ';
  std::memcpy(at + 4, exchange.view().data() + 3, 3);
  return at + 7;
}

// `value` in `width` digits with zeros in front (its lowest digits when it has more).
inline char* PutDigits(char* at, uint64_t value, std::size_t width) {
  for (std::size_t i = width; i > 0; --i, value /= 10) {
    at[i - 1] = static_cast<char>('0' + value % 10);
  }
  return at + width;
}

// `value` in decimal without leading zeros: at most 20 characters.
inline char* PutNumber(char* at, uint64_t value) {
  std::size_t width = 1;
  for (uint64_t rest = value / 10; rest > 0; rest /= 10) ++width;
  return PutDigits(at, value, width);
}

}  // namespace cwlog::export_text
