// Bounded single-byte text: at most N characters, kept inline (no heap), so the fixed tables of
// the in-memory log move and copy as plain bytes. Assigning a longer text keeps the first N;
// inserting into a full text drops its last character. Positions in the 1-based helpers are the
// field positions the operator sees (1 .. length+1).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace cwlog {

template <std::size_t N>
class ShortString {
  static_assert(N > 0 && N < 256, "a short string holds up to 255 characters");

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

  void Assign(std::string_view text) {
    size_ = static_cast<uint8_t>(std::min(text.size(), N));
    if (size_ > 0) std::memmove(data_.data(), text.data(), size_);
  }

  // Inserts `c` before position `pos` (1-based, 1..length+1); a full text loses its last character.
  void InsertAt(std::size_t pos, char c) {
    if (pos < 1 || pos > size() + 1 || pos > N) return;
    std::size_t kept = std::min(size(), N - 1);  // characters that still fit after the insertion
    std::memmove(data_.data() + pos, data_.data() + pos - 1, kept - (pos - 1));
    data_[pos - 1] = c;
    size_ = static_cast<uint8_t>(kept + 1);
  }
  // Deletes the character at position `pos` (1-based); nothing when out of range.
  void DeleteAt(std::size_t pos) {
    if (pos < 1 || pos > size()) return;
    std::memmove(data_.data() + pos - 1, data_.data() + pos, size() - pos);
    --size_;
  }
  ShortString& operator+=(std::string_view more) {
    std::size_t added = std::min(more.size(), N - size());
    if (added > 0) std::memmove(data_.data() + size_, more.data(), added);
    size_ = static_cast<uint8_t>(size_ + added);
    return *this;
  }

  // Appends `c`; a full text stays as it is.
  void push_back(char c) {
    if (size_ < N) data_[size_++] = c;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool full() const { return size_ == N; }
  void clear() { size_ = 0; }
  char operator[](std::size_t i) const { return data_[i]; }
  std::string_view view() const { return {data_.data(), size_}; }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }  // NOLINT: read like a text

  friend bool operator==(const ShortString& a, const ShortString& b) {
    return a.view() == b.view();
  }
  friend bool operator==(const ShortString& a, std::string_view b) { return a.view() == b; }

 private:
  std::array<char, N> data_{};
  uint8_t size_ = 0;
};

}  // namespace cwlog
