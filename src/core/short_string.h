// Bounded single-byte text: at most N characters. Assigning a longer text keeps the first N;
// inserting into a full text drops its last character. Positions in the 1-based helpers are the
// field positions the operator sees (1 .. length+1).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace cwlog {

template <std::size_t N>
class ShortString {
 public:
  static constexpr std::size_t kMax = N;

  ShortString() = default;
  ShortString(std::string_view text) { Assign(text); }  // NOLINT: texts convert implicitly
  ShortString(const char* text) : ShortString(std::string_view(text)) {}  // NOLINT

  ShortString& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  ShortString& operator=(const char* text) { return *this = std::string_view(text); }

  void Assign(std::string_view text) { text_.assign(text.substr(0, std::min(text.size(), N))); }

  // Inserts `c` before position `pos` (1-based, 1..length+1); a full text loses its last character.
  void InsertAt(std::size_t pos, char c) {
    if (pos < 1 || pos > text_.size() + 1) return;
    text_.insert(text_.begin() + static_cast<std::ptrdiff_t>(pos - 1), c);
    if (text_.size() > N) text_.pop_back();
  }
  // Deletes the character at position `pos` (1-based); nothing when out of range.
  void DeleteAt(std::size_t pos) {
    if (pos >= 1 && pos <= text_.size()) text_.erase(pos - 1, 1);
  }
  ShortString& operator+=(std::string_view more) {
    Assign(text_ + std::string(more));
    return *this;
  }

  std::size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  bool full() const { return text_.size() == N; }
  void clear() { text_.clear(); }
  char operator[](std::size_t i) const { return text_[i]; }
  const std::string& str() const { return text_; }
  operator std::string_view() const { return text_; }  // NOLINT: read like a text

  friend bool operator==(const ShortString& a, const ShortString& b) { return a.text_ == b.text_; }
  friend bool operator==(const ShortString& a, std::string_view b) { return a.text_ == b; }

 private:
  std::string text_;
};

}  // namespace cwlog
