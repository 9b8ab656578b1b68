#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace cwlog {
namespace {

using Codes = std::vector<int>;

Codes Drain(KeyDecoder& decoder) {
  Codes codes;
  while (auto code = decoder.Next()) codes.push_back(*code);
  return codes;
}

// Feeds `bytes` at once and settles whatever waits for the timeout.
Codes Decode(std::string_view bytes) {
  KeyDecoder decoder;
  decoder.Feed(bytes, 0);
  decoder.Expire(1000);
  return Drain(decoder);
}

Codes Ext(int scan) { return {0, scan}; }

struct KeyCase {
  std::string bytes;
  Codes codes;
};

std::string Printable(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      text += "ESC ";
    } else if (c < 0x20 || c >= 0x7f) {
      text += "\\x" + std::to_string(c) + " ";
    } else {
      text.push_back(static_cast<char>(c));
    }
  }
  return text;
}

// What the terminals send for each key the program uses, and the PC codes it must become.
std::vector<KeyCase> RecordedKeys() {
  std::vector<KeyCase> cases = {
      {"\033OP", Ext(59)},
      {"\033OQ", Ext(60)},
      {"\033OR", Ext(61)},
      {"\033OS", Ext(62)},
      {"\033[11~", Ext(59)},
      {"\033[12~", Ext(60)},
      {"\033[13~", Ext(61)},
      {"\033[14~", Ext(62)},
      {"\033[15~", Ext(63)},
      {"\033[17~", Ext(64)},
      {"\033[18~", Ext(65)},
      {"\033[19~", Ext(66)},
      {"\033[20~", Ext(67)},
      {"\033[21~", Ext(68)},
      {"\033[23~", Ext(133)},
      {"\033[1;2P", Ext(84)},
      {"\033[1;2Q", Ext(85)},
      {"\033[1;2R", Ext(86)},
      {"\033[1;2S", Ext(87)},
      {"\033[15;2~", Ext(88)},
      {"\033[17;2~", Ext(89)},
      {"\033[18;2~", Ext(90)},
      {"\033[19;2~", Ext(91)},
      {"\033[20;2~", Ext(92)},
      {"\033[21;2~", Ext(93)},
      {"\033[1;5P", Ext(94)},
      {"\033[1;5Q", Ext(95)},
      {"\033[20;5~", Ext(102)},
      {"\033[21;5~", Ext(103)},
      {"\033[1;3P", Ext(104)},
      {"\033[1;3Q", Ext(105)},
      {"\033[20;3~", Ext(112)},
      {"\033[21;3~", Ext(113)},
      {"\033[1~", Ext(71)},
      {"\033[4~", Ext(79)},
      {"\033[H", Ext(71)},
      {"\033[F", Ext(79)},
      {"\033OH", Ext(71)},
      {"\033OF", Ext(79)},
      {"\033[A", Ext(72)},
      {"\033[B", Ext(80)},
      {"\033[C", Ext(77)},
      {"\033[D", Ext(75)},
      {"\033OA", Ext(72)},
      {"\033OB", Ext(80)},
      {"\033OC", Ext(77)},
      {"\033OD", Ext(75)},
      {"\033[5~", Ext(73)},
      {"\033[6~", Ext(81)},
      {"\033[2~", Ext(82)},
      {"\033[3~", Ext(83)},
      {"\033[2;3~", Ext(162)},
      {"\033[1;5H", Ext(119)},
      {"\033[1;5F", Ext(117)},
      {"\033[5;5~", Ext(132)},
      {"\033[6;5~", Ext(118)},
      {"\033[Z", Ext(15)},
      {"\t", {9}},
      {"\r", {13}},
      {"\x7f", {8}},
      {"\b", {8}},
      {"\n", {10}},
      {"\033[13;5u", {10}},
      {"\033[27;5;13~", {10}},
      {"\033", {27}},
      // The Linux console's F1..F5 and rxvt's Ctrl+F1 and Shift+F3.
      {"\033[[A", Ext(59)},
      {"\033[[B", Ext(60)},
      {"\033[[C", Ext(61)},
      {"\033[[D", Ext(62)},
      {"\033[[E", Ext(63)},
      {"\033[11^", Ext(94)},
      {"\033[25~", Ext(86)},
      // F12 is a second F10.
      {"\033[24~", Ext(68)},
      {"\033[24;2~", Ext(93)},
      {"\033[24;5~", Ext(103)},
      {"\033[24;3~", Ext(113)},
      // Alt with a key that has a sequence, sent as ESC before the sequence.
      {"\033\033[21~", Ext(113)},
      {"\033\033OP", Ext(104)},
      // Other keys in the extended keyboard protocols.
      {"\033[97;5u", {1}},
      {"\033[120;3u", Ext(45)},
      {"\033[9;2u", Ext(15)},
      {"\033[13;2u", {13}},
      {"\033[97;2u", {'A'}},
      {"\033[27;6;65~", {1}},
  };
  const std::string altLetters = "qwertyuiopasdfghjklzxcvbnm";
  const int altScans[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                          33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
  for (size_t i = 0; i < altLetters.size(); ++i) {
    char lower = altLetters[i];
    char upper = static_cast<char>(lower - 'a' + 'A');
    cases.push_back({std::string("\033") + lower, Ext(altScans[i])});
    cases.push_back({std::string("\033") + upper, Ext(altScans[i])});
  }
  for (int digit = 1; digit <= 9; ++digit) {
    cases.push_back({"\033" + std::to_string(digit), Ext(119 + digit)});
  }
  cases.push_back({"\0330", Ext(129)});
  for (int letter = 1; letter <= 26; ++letter) {
    cases.push_back({std::string(1, static_cast<char>(letter)), {letter}});
  }
  for (int c = 0x20; c < 0x7f; ++c) cases.push_back({std::string(1, static_cast<char>(c)), {c}});
  return cases;
}

TEST(KeyDecoderTest, DecodesEveryRecordedKey) {
  for (const KeyCase& key : RecordedKeys()) {
    EXPECT_EQ(Decode(key.bytes), key.codes) << Printable(key.bytes);
  }
}

std::string Utf8(char32_t c) {
  std::string bytes;
  if (c < 0x80) {
    bytes.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    bytes.push_back(static_cast<char>(0xC0 | (c >> 6)));
    bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    bytes.push_back(static_cast<char>(0xE0 | (c >> 12)));
    bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return bytes;
}

TEST(KeyDecoderTest, OnTheLinuxConsoleAndRxvtTheF11AndF12BytesAreShiftF1AndShiftF2) {
  KeyDecoder decoder(/*shiftedF1F2=*/true);
  decoder.Feed("\033[23~\033[24~\033[25~\033[21~\033[1;2P", 0);
  EXPECT_EQ(Drain(decoder), (Codes{0, 84, 0, 85, 0, 86, 0, 68, 0, 84}));
}

TEST(KeyDecoderTest, CyrillicLettersBecomeTheirCodePage866Bytes) {
  for (char32_t c = U'А'; c <= U'Я'; ++c) EXPECT_EQ(Decode(Utf8(c)), Codes{int(128 + c - U'А')});
  for (char32_t c = U'а'; c <= U'п'; ++c) EXPECT_EQ(Decode(Utf8(c)), Codes{int(160 + c - U'а')});
  for (char32_t c = U'р'; c <= U'я'; ++c) EXPECT_EQ(Decode(Utf8(c)), Codes{int(224 + c - U'р')});
  EXPECT_EQ(Decode("Ё"), Codes{240});
  EXPECT_EQ(Decode("ё"), Codes{241});
  // Characters the code page does not have are dropped, but accented Latin letters keep their
  // plain letter.
  EXPECT_EQ(Decode("€😀×x"), Codes{'x'});
  EXPECT_EQ(Decode("Jürgen Çé ßÿ"),
            (Codes{'J', 'u', 'r', 'g', 'e', 'n', ' ', 'C', 'e', ' ', 's', 'y'}));
}

TEST(KeyDecoderTest, AltWithACyrillicLayoutGivesTheAltCodeOfTheSameKey) {
  EXPECT_EQ(Decode("\033ч"), Ext(45));  // the X key
  EXPECT_EQ(Decode("\033Ц"), Ext(17));  // the W key
  EXPECT_EQ(Decode("\033[1095;3u"), Ext(45));
}

TEST(KeyDecoderTest, LoneEscIsDecidedByTheTimeout) {
  KeyDecoder decoder;
  EXPECT_FALSE(decoder.PendingDeadline());
  decoder.Feed("\033", 100);
  EXPECT_FALSE(decoder.HasKey());
  EXPECT_EQ(decoder.PendingDeadline(), 100 + KeyDecoder::kEscapeTimeoutMs);
  decoder.Expire(100 + KeyDecoder::kEscapeTimeoutMs - 1);
  EXPECT_FALSE(decoder.HasKey());
  decoder.Expire(100 + KeyDecoder::kEscapeTimeoutMs);
  EXPECT_EQ(Drain(decoder), Codes{27});
  EXPECT_FALSE(decoder.PendingDeadline());
}

TEST(KeyDecoderTest, EscFollowedByACharacterIsAltOnlyWithinTheTimeout) {
  KeyDecoder quick;
  quick.Feed("\033", 0);
  quick.Feed("x", 10);
  EXPECT_EQ(Drain(quick), Ext(45));

  // After the timeout the Esc stands alone, even when nobody called Expire in between.
  KeyDecoder slow;
  slow.Feed("\033", 0);
  slow.Feed("x", 30);
  EXPECT_EQ(Drain(slow), (Codes{27, 'x'}));
}

TEST(KeyDecoderTest, TheTimeoutRunsFromTheLastByte) {
  KeyDecoder decoder;
  decoder.Feed("\033", 0);
  decoder.Feed("[1;", 20);
  EXPECT_EQ(decoder.PendingDeadline(), 20 + KeyDecoder::kEscapeTimeoutMs);
  decoder.Feed("5P", 40);
  EXPECT_EQ(Drain(decoder), Ext(94));
}

TEST(KeyDecoderTest, SequencesAndCharactersSplitAcrossReadsAreJoined) {
  const std::string whole = "a\033[15;2~\033OP\033[13;5uЖ\033x";
  const Codes expected = {'a', 0, 88, 0, 59, 10, 134, 0, 45};
  for (size_t split = 1; split < whole.size(); ++split) {
    KeyDecoder decoder;
    decoder.Feed(whole.substr(0, split), 0);
    decoder.Feed(whole.substr(split), 5);
    decoder.Expire(1000);
    EXPECT_EQ(Drain(decoder), expected) << "split at " << split;
  }
}

TEST(KeyDecoderTest, UnknownAndBrokenSequencesAreDroppedWhole) {
  const KeyCase cases[] = {
      {"\033[99~a", {'a'}},        // unknown CSI, up to its final byte
      {"\033[1;5Xb", {'b'}},       // a known start with an unknown end
      {"\033[?1;2cd", {'d'}},      // a terminal report nobody asked for
      {"\033[12\r", {13}},         // broken by a control character
      {"\033[12\033[A", Ext(72)},  // broken by the next sequence
      {"\033Ozc", {'c'}},          // unknown SS3
      {"\033[[Zq", {'q'}},         // unknown Linux console key
      {"\033[1;5", {}},            // unfinished when the timeout passed
      {"\033O5", {}},              //
      {"\xff\xfe"
       "A",
       {'A'}},  // bytes that never start UTF-8
      {"\xd0"
       "A",
       {'A'}},  // a lead byte without its continuation
      {"\x96"
       "B",
       {'B'}},  // a continuation without its lead
      {"\xe0\x80\x80"
       "C",
       {'C'}},  // overlong form
      {"\xed\xa0\x80"
       "D",
       {'D'}},       // surrogate
      {"\xd0", {}},  // unfinished when the timeout passed
      {"\033\xd0"
       "E",
       {'E'}},        // Alt with a broken character
      {"\033 ", {}},  // Alt with a key the PC has no Alt code for
  };
  for (const KeyCase& key : cases) {
    EXPECT_EQ(Decode(key.bytes), key.codes) << Printable(key.bytes);
  }
}

TEST(KeyDecoderTest, AnOverlongCsiSequenceIsDroppedToItsFinalByte) {
  std::string parameters(500, '1');
  EXPECT_EQ(Decode("\033[" + parameters + "~z"), Codes{'z'});

  KeyDecoder decoder;
  decoder.Feed("\033[" + parameters.substr(0, 100), 0);
  decoder.Feed(parameters.substr(100), 5);
  decoder.Feed(";5~z", 10);
  EXPECT_EQ(Drain(decoder), Codes{'z'});
  EXPECT_FALSE(decoder.PendingDeadline());

  // Once the timeout passed, what follows is typed again.
  KeyDecoder paused;
  paused.Feed("\033[" + parameters, 0);
  paused.Feed("12", 1000);
  paused.Expire(2000);
  EXPECT_EQ(Drain(paused), (Codes{'1', '2'}));
}

TEST(KeyDecoderTest, EscapePrefixesThatNothingFollowsSettleAsKeys) {
  EXPECT_EQ(Decode("\033\033"), (Codes{27, 27}));
  EXPECT_EQ(Decode("\033O"), Ext(24));  // Alt+O
  EXPECT_EQ(Decode("\033["), Ext(26));  // Alt+[
  EXPECT_EQ(Decode("\033O\r"), (Codes{0, 24, 13}));
  EXPECT_EQ(Decode("\033\033x"), (Codes{27, 0, 45}));
}

TEST(KeyDecoderTest, RandomBytesNeitherHangNorLeaveTheDecoderStuck) {
  std::mt19937 random(866);
  std::uniform_int_distribution<int> byte(0, 255), chunk(1, 16), pause(0, 40);
  // Bias the input towards the bytes sequences are made of, so that many start and break.
  const std::string likely = "\033[O;~0123456789ABCDPQRSu\xd0\x90\x96";
  std::uniform_int_distribution<size_t> pick(0, likely.size() - 1);
  KeyDecoder decoder;
  int64_t now = 0;
  size_t fed = 0;
  size_t extendedKeys = 0;
  while (fed < 200000) {
    std::string bytes;
    for (int n = chunk(random); n > 0; --n) {
      bytes.push_back(byte(random) < 128 ? likely[pick(random)] : static_cast<char>(byte(random)));
    }
    fed += bytes.size();
    now += pause(random);
    decoder.Feed(bytes, now);
    if (random() % 4 == 0) decoder.Expire(now);
    // Codes come whole: a 0 is always followed by its scan code.
    while (auto code = decoder.Next()) {
      if (*code == 0) {
        ASSERT_TRUE(decoder.Next().has_value());
        ++extendedKeys;
      }
    }
  }
  EXPECT_GT(extendedKeys, 0u);
  decoder.Expire(now + 1000);
  Drain(decoder);
  EXPECT_FALSE(decoder.PendingDeadline());
  decoder.Feed("A", now + 2000);
  EXPECT_EQ(Drain(decoder), Codes{'A'});
}

// While the screen cannot be shown only Esc survives: not Alt+] (0, 27), whose scan code is the
// code of Esc, nor any other key; and a key half read stays whole.
TEST(KeyDecoderTest, DroppingKeysKeepsOnlyEscAndNeverSplitsAKey) {
  KeyDecoder decoder;
  decoder.Feed("q\033[15~\033]\003\r", 0);
  decoder.Feed("\033", 10);
  decoder.Expire(100);
  decoder.Feed("\033x\t", 200);
  decoder.DropKeysExceptEsc();
  EXPECT_EQ(Drain(decoder), Codes{27});

  // F5's 0 has been read; its scan code is kept, the later keys are dropped.
  decoder.Feed("\033[15~", 300);
  EXPECT_EQ(decoder.Next(), 0);
  decoder.Feed("z\033[A", 310);
  decoder.DropKeysExceptEsc();
  EXPECT_EQ(Drain(decoder), Codes{63});
  // With that key read whole, a waiting extended key goes with both its codes.
  decoder.Feed("\033[15~", 400);
  decoder.DropKeysExceptEsc();
  EXPECT_FALSE(decoder.HasKey());
}

}  // namespace
}  // namespace cwlog
