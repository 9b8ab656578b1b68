#include "platform/key_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/recorded_keys.h"

namespace cwlog {
namespace {

// What the decoder makes of `bytes` typed at once, settled after the Esc timeout.
std::vector<KeyDecoder::Piece> PiecesOf(std::string_view bytes) {
  KeyDecoder decoder;
  decoder.TracePieces(true);
  decoder.Feed(bytes, 0);
  // A lone Esc may still be the start of a sequence, so only time settles it; 1000 lies well past
  // the 0 that Feed was given.
  decoder.Expire(1000);
  return decoder.TakePieces();
}

Codes CodesOf(keys::PcKey key) { return Keys({key}); }

// Every recorded key of every terminal is one piece: exactly its bytes and its key, which the
// row shows with its PC code and a name.
TEST(KeyTestTest, EveryRecordedKeyShowsItsBytesCodeAndName) {
  for (const KeyCase& recorded : RecordedKeys()) {
    std::vector<KeyDecoder::Piece> pieces = PiecesOf(recorded.bytes);
    ASSERT_EQ(pieces.size(), 1u) << ShownBytes(recorded.bytes);
    // Stops the test here, since the lines below dereference the key.
    ASSERT_TRUE(pieces[0].key) << ShownBytes(recorded.bytes);
    EXPECT_EQ(pieces[0].bytes, recorded.bytes);
    EXPECT_EQ(CodesOf(*pieces[0].key), recorded.codes) << ShownBytes(recorded.bytes);
    std::string row = KeyTestRow(pieces[0]);
    const keys::PcKey key = *pieces[0].key;
    // A key with code 0 is told by its scan code: F1 reads 0,59 and Enter 13.
    std::string code = key.code == 0 ? "0," + std::to_string(key.scan) : std::to_string(key.code);
    // The code column starts at offset 29; substr throws if the row is shorter than that.
    EXPECT_EQ(row.substr(29, code.size()), code) << row;
    EXPECT_EQ(row.find("extended key"), std::string::npos) << row;
  }
}

TEST(KeyTestTest, RowsShowTheKeysByNameWithTheAlternativeOfKeysOftenTaken) {
  struct Case {
    std::string bytes;
    std::string row;
  };
  const Case kCases[] = {
      {"\033OP", "\\eOP                         0,59    F1"},
      {"\033[1;5P", "\\e[1;5P                      0,94    Ctrl+F1         taken? Alt+M twice"},
      {"\033[1;3P", "\\e[1;3P                      0,104   Alt+F1          taken? Alt+V does it"},
      {"\033[21~", "\\e[21~                       0,68    F10             taken? F12 does it"},
      // F12 comes in as F10: named itself, and what it does.
      {"\033[24~", "\\e[24~                       0,68    F12             does what F10 does"},
      {"\033[24;2~",
       "\\e[24;2~                     0,93    Shift+F12       does what Shift+F10 does"},
      {"\033[23~", "\\e[23~                       0,133   F11             taken? Alt+C does it"},
      {"\033x", "\\ex                          0,45    Alt+X"},
      {"\r", "\\r                           13      Enter           Ctrl+Enter? use Ctrl+J"},
      {"\n", "\\n                           10      Ctrl+Enter      Ctrl+J does it too"},
      {"\x13", "\\x13                         19      Ctrl+S          needs flow control off"},
      {" ", "\\x20                         32      Space"},
      {"\\", "\\\\                           92      '\\'"},
      // A Cyrillic letter: its code page 866 byte, which the screen draws as the letter.
      {"\xd0\x96", "\\xd0\\x96                     134     '\x86'"},
      {"\033[99~", "\\e[99~                       no key: cwlog drops this sequence"},
  };
  for (const Case& c : kCases) {
    std::vector<KeyDecoder::Piece> pieces = PiecesOf(c.bytes);
    ASSERT_EQ(pieces.size(), 1u) << c.row;
    std::string row = KeyTestRow(pieces[0]);
    EXPECT_EQ(row.substr(0, row.find_last_not_of(' ') + 1), c.row);
  }
}

TEST(KeyTestTest, EscThreeTimesOrCtrlCTwiceInARowEndsIt) {
  struct Case {
    std::string bytes;
    bool ends;
  };
  // The keys must follow each other directly: in \x03x\x03\x03 the x cuts off the first Ctrl+C,
  // and the last two make the pair.
  const Case kCases[] = {
      {"\033\033\033", true},   {"\x03\x03", true},      {"\033\033", false},
      {"\033\033x\033", false}, {"\x03\033\x03", false}, {"\033\033\033[99~\033", false},
      {"\x03x\x03\x03", true},
  };
  for (const Case& c : kCases) {
    KeyTest test;
    for (const KeyDecoder::Piece& piece : PiecesOf(c.bytes)) test.Take(piece);
    EXPECT_EQ(test.finished(), c.ends) << ShownBytes(c.bytes);
  }
}

TEST(KeyTestTest, TheScreenListsTheNewestKeysAtTheBottomAndTheAlternatives) {
  KeyTest test;
  // Three keys more than fit, so 'a', 'b' and 'c' scroll out. The keys stay letters while
  // kShownRows is at most 23.
  for (int i = 0; i < KeyTest::kShownRows + 3; ++i) {
    for (const KeyDecoder::Piece& piece : PiecesOf(std::string(1, 'a' + i))) test.Take(piece);
  }
  Console console;
  test.Draw(console);
  EXPECT_NE(console.RowText(1).find("Esc three times or Ctrl+C twice"), std::string::npos);
  EXPECT_NE(console.RowText(3).find("Bytes the terminal sent"), std::string::npos);
  // 15 keys, the last 12 shown: 'd' at the top, 'o' at the bottom.
  EXPECT_EQ(console.RowText(4, 2, 3), "d ");
  EXPECT_EQ(console.RowText(15, 2, 3), "o ");
  EXPECT_NE(console.RowText(15).find("'o'"), std::string::npos);
  std::string alternatives;
  // Joined because the test leaves open which row names which key.
  for (int row = 17; row <= 25; ++row) alternatives += console.RowText(row);
  for (const char* key : {"Alt+F1", "F10", "F11", "Ctrl+F2", "Alt+F9", "Ctrl+Enter", "Ctrl+J"}) {
    EXPECT_NE(alternatives.find(key), std::string::npos) << key;
  }
}

}  // namespace
}  // namespace cwlog
