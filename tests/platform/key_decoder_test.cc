#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/recorded_keys.h"

namespace cwlog {
namespace {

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
  EXPECT_EQ(Drain(decoder),
            Keys({keys::kShiftF1, keys::kShiftF2, keys::kShiftF3, keys::kF10, keys::kShiftF1}));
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
  EXPECT_EQ(Decode("\033ч"), Keys({keys::kAltX}));  // the X key
  EXPECT_EQ(Decode("\033Ц"), Keys({keys::kAltW}));  // the W key
  EXPECT_EQ(Decode("\033[1095;3u"), Keys({keys::kAltX}));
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
  EXPECT_EQ(Drain(decoder), Keys({keys::kEsc}));
  EXPECT_FALSE(decoder.PendingDeadline());
}

TEST(KeyDecoderTest, EscFollowedByACharacterIsAltOnlyWithinTheTimeout) {
  KeyDecoder quick;
  quick.Feed("\033", 0);
  quick.Feed("x", 10);
  EXPECT_EQ(Drain(quick), Keys({keys::kAltX}));

  // After the timeout the Esc stands alone, even when nobody called Expire in between.
  KeyDecoder slow;
  slow.Feed("\033", 0);
  slow.Feed("x", 30);
  EXPECT_EQ(Drain(slow), Keys({keys::kEsc, keys::Char('x')}));
}

TEST(KeyDecoderTest, TheTimeoutRunsFromTheLastByte) {
  KeyDecoder decoder;
  decoder.Feed("\033", 0);
  decoder.Feed("[1;", 20);
  EXPECT_EQ(decoder.PendingDeadline(), 20 + KeyDecoder::kEscapeTimeoutMs);
  decoder.Feed("5P", 40);
  EXPECT_EQ(Drain(decoder), Keys({keys::kCtrlF1}));
}

TEST(KeyDecoderTest, SequencesAndCharactersSplitAcrossReadsAreJoined) {
  const std::string whole = "a\033[15;2~\033OP\033[13;5uЖ\033x";
  const Codes expected = Keys({keys::Char('a'), keys::kShiftF5, keys::kF1, keys::kCtrlEnter,
                               keys::Char('\x86'), keys::kAltX});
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
      {"\033[99~a", {'a'}},                  // unknown CSI, up to its final byte
      {"\033[1;5Xb", {'b'}},                 // a known start with an unknown end
      {"\033[?1;2cd", {'d'}},                // a terminal report nobody asked for
      {"\033[12\r", Keys({keys::kEnter})},   // broken by a control character
      {"\033[12\033[A", Keys({keys::kUp})},  // broken by the next sequence
      {"\033Ozc", {'c'}},                    // unknown SS3
      {"\033[[Zq", {'q'}},                   // unknown Linux console key
      {"\033[1;5", {}},                      // unfinished when the timeout passed
      {"\033O5", {}},                        //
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
  EXPECT_EQ(Decode("\033\033"), Keys({keys::kEsc, keys::kEsc}));
  EXPECT_EQ(Decode("\033O"), Keys({keys::kAltO}));            // Alt+O
  EXPECT_EQ(Decode("\033["), Keys({keys::kAltLeftBracket}));  // Alt+[
  EXPECT_EQ(Decode("\033O\r"), Keys({keys::kAltO, keys::kEnter}));
  EXPECT_EQ(Decode("\033\033x"), Keys({keys::kEsc, keys::kAltX}));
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
  EXPECT_EQ(Drain(decoder), Keys({keys::kEsc}));

  // F5's 0 has been read; its scan code is kept, the later keys are dropped.
  decoder.Feed("\033[15~", 300);
  EXPECT_EQ(decoder.Next(), 0);
  decoder.Feed("z\033[A", 310);
  decoder.DropKeysExceptEsc();
  EXPECT_EQ(Drain(decoder), Codes{keys::kF5.scan});
  // With that key read whole, a waiting extended key goes with both its codes.
  decoder.Feed("\033[15~", 400);
  decoder.DropKeysExceptEsc();
  EXPECT_FALSE(decoder.HasKey());
}

}  // namespace
}  // namespace cwlog
