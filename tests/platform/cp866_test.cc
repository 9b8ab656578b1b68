#include "platform/cp866.h"

#include <gtest/gtest.h>

#include <set>

namespace cwlog {
namespace {

TEST(Cp866Test, EveryByteHasItsOwnGlyph) {
  // Byte 0 is a blank like the space; every other byte looks different.
  EXPECT_EQ(Cp866ToUnicode(0), U' ');
  std::set<char32_t> glyphs;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int byte = 1; byte < 256; ++byte) glyphs.insert(Cp866ToUnicode(static_cast<uint8_t>(byte)));
  // The set merges duplicates, so two bytes sharing a glyph would give 254 or fewer.
  EXPECT_EQ(glyphs.size(), 255u);
  for (int byte = 32; byte < 127; ++byte) {
    EXPECT_EQ(Cp866ToUnicode(static_cast<uint8_t>(byte)), char32_t(byte));
  }
}

TEST(Cp866Test, GlyphsTheScreensDrawWith) {
  const std::pair<int, char32_t> glyphs[] = {
      {24, U'↑'},  {25, U'↓'},       {127, U'⌂'}, {128, U'А'}, {159, U'Я'}, {160, U'а'},
      {175, U'п'}, {176, U'░'},      {179, U'│'}, {184, U'╕'}, {186, U'║'}, {192, U'└'},
      {196, U'─'}, {201, U'╔'},      {205, U'═'}, {211, U'╙'}, {213, U'╒'}, {217, U'┘'},
      {219, U'█'}, {223, U'▀'},      {224, U'р'}, {239, U'я'}, {240, U'Ё'}, {241, U'ё'},
      {252, U'№'}, {255, U'\u00A0'},
  };
  for (auto [byte, glyph] : glyphs) {
    EXPECT_EQ(Cp866ToUnicode(static_cast<uint8_t>(byte)), glyph) << byte;
  }
}

TEST(Cp866Test, CyrillicLettersRoundTripAndNothingElseMapsBack) {
  for (int byte = 0; byte < 256; ++byte) {
    // The letters lie in two runs, 48 and 24 bytes long, split by the box-drawing glyphs at 176 to
    // 223.
    bool letter = (byte >= 128 && byte <= 175) || (byte >= 224 && byte <= 247);
    std::optional<uint8_t> back = Cp866FromCyrillic(Cp866ToUnicode(static_cast<uint8_t>(byte)));
    if (letter) {
      EXPECT_EQ(back, byte);
    } else {
      EXPECT_FALSE(back.has_value()) << byte;
    }
  }
  // U+0400 and U+0450 sit just before Ё and ё in Unicode but have no byte here.
  EXPECT_FALSE(Cp866FromCyrillic(U'Ѐ').has_value());
  EXPECT_FALSE(Cp866FromCyrillic(U'ѐ').has_value());
}

// UTF-8 to the code page: the whole upper half comes back as its bytes, controls stay; text that
// is not valid UTF-8 (code page 866 itself, a sequence cut short or overlong) gives nothing.
TEST(Cp866Test, Utf8ToCp866) {
  std::string upperHalf;
  for (int byte = 128; byte < 256; ++byte) upperHalf += static_cast<char>(byte);
  EXPECT_EQ(Utf8ToCp866(Cp866TextToUtf8(upperHalf, '?')), upperHalf);
  EXPECT_EQ(Utf8ToCp866("Q1\tA\x7f"), "Q1\tA\x7f");
  for (std::string_view invalid : {"\x92\x85\x91\x92", "\xD0", "\xC0\xAF", "\xED\xA0\x80"}) {
    EXPECT_FALSE(Utf8ToCp866(invalid).has_value()) << invalid;
  }
}

}  // namespace
}  // namespace cwlog
