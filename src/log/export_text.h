// Writing the lines of the exports with a cursor into a buffer sized for the line beforehand, so
// that a line of a dozen pieces costs a few stores rather than a dozen checked appends. Each
// function puts its text at `at` and returns the end of what it put.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace cwlog::export_text {

inline char* Put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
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
