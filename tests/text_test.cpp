// Text helpers: trimming, padding, centring, words, classes and numbers.
#include "text/text.hpp"

#include <gtest/gtest.h>

#include "text/cp437.hpp"

namespace lv::text {

TEST(Text, PaddingTrimsFirstAndCuts) {
  // PadRight trims blanks and then pads or cuts on the right. PadLeft cuts from the left, keeping
  // the rightmost characters, so "12345" at width 3 gives "345".
  EXPECT_EQ(PadRight("  ab ", 4, '.'), "ab..");
  EXPECT_EQ(PadRight("abcdef", 3, ' '), "abc");
  EXPECT_EQ(PadLeft("12345", 3, '0'), "345");
  EXPECT_EQ(PadLeft("7", 3, '0'), "007");
  EXPECT_EQ(Trim("  a b  "), "a b");
  EXPECT_EQ(Trim("\ta "), "\ta");  // only blanks are trimmed
}

TEST(Text, CenterTextRoundsHalvesAwayFromZero) {
  // (10 - 3) / 2 = 3.5 rounds to 4 blanks on the left, and the rest go on the right. Text wider
  // than the field is cut on the right.
  EXPECT_EQ(CenterText("abc", 10), "    abc   ");
  EXPECT_EQ(CenterText("", 5), "     ");
  EXPECT_EQ(CenterText("abcdef", 4), "abcd");
  EXPECT_EQ(CenterText("ab", 5), "  ab ");  // 2.5 - 1 = 1.5 -> 2
}

TEST(Text, Words) {
  EXPECT_EQ(WordCount("  one two  three "), 3);
  // Positions are 1-based: the second word of "  one two" starts at column 7. A missing word gives
  // 0.
  EXPECT_EQ(WordPosition("  one two", 2), 7);
  EXPECT_EQ(WordPosition("one", 2), 0);
  EXPECT_EQ(GetWord("one two", 2), "two");
  EXPECT_EQ(GetWord("one", 3), "");
  EXPECT_EQ(GetWords("one two  three", 2, 1), "two");
  // A count of 0, or one past the last word, takes every word to the end and keeps the gaps
  // between them.
  EXPECT_EQ(GetWords("one two  three", 2, 0), "two  three");
  EXPECT_EQ(GetWords("one two  three", 2, 9), "two  three");
  EXPECT_EQ(GetWords("one", 2, 0), "");
  // Only the word goes; the blanks on both sides stay.
  EXPECT_EQ(DeleteWord("a bb c", 2), "a  c");
  EXPECT_EQ(DeleteWord("a", 2), "a");
  // The result is the index of the first matching word; the match is case-sensitive, and 0 means
  // not found.
  EXPECT_EQ(FindWordSequence("call the doctor", "the doctor"), 2);
  EXPECT_EQ(FindWordSequence("call the doctor", "The doctor"), 0);
  EXPECT_EQ(FindWordSequence("", "x"), 0);
  // Results are 1-based positions, with 0 when no position qualifies.
  EXPECT_EQ(ScanChars("abc123", "0123456789", 'm', 1), 4);
  EXPECT_EQ(ScanChars("  x", " ", 'N', 1), 3);
  EXPECT_EQ(ScanChars("abc", "z", 'M', 1), 0);
}

TEST(Text, ClassesAndNumbers) {
  EXPECT_TRUE(TextIsOfClass("", 'W'));
  EXPECT_TRUE(TextIsOfClass("1.5", 'N'));
  EXPECT_FALSE(TextIsOfClass("1.5", 'W'));
  // An unknown class letter fails even on empty text.
  EXPECT_FALSE(TextIsOfClass("", 'Q'));
  EXPECT_TRUE(TextIsOfClass("01", 'b'));
  EXPECT_TRUE(TextIsOfClass("fF09", 'X'));
  EXPECT_FALSE(TextIsOfClass("Ab", 'U'));
  EXPECT_FALSE(TextIsOfClass("", 'N'));
  // Blanks around the number are allowed. Trailing junk, or a value outside int range, gives 0.
  EXPECT_EQ(TextToInt("  42 "), 42);
  EXPECT_EQ(TextToInt("4x"), 0);
  EXPECT_EQ(TextToInt("-17"), -17);
  EXPECT_EQ(TextToInt("99999999999"), 0);
  EXPECT_EQ(IntToText(-5), "-5");
  EXPECT_EQ(RepeatText("ab", 3), "ababab");
  EXPECT_EQ(RepeatText("ab", 0), "");
  // Only ASCII letters change; the byte 0x84 stays as it is.
  EXPECT_EQ(UpperCase("aZ\x84"), "AZ\x84");
}

TEST(Cp437, RoundTripsTheUpperHalfAndReplacesTheRest) {
  EXPECT_EQ(Cp437ToUtf8("\xC9\xCD\xBB"), "╔═╗");
  EXPECT_EQ(Cp437ToUtf8("\x1E", true), "▲");
  EXPECT_EQ(Cp437ToUtf8("a\x1C"), "a\x1C");  // controls stay controls on the console
  // é is U+00E9, which maps to CP437 0x82. € has no CP437 code, and the invalid byte 0xFF also
  // becomes '?'.
  EXPECT_EQ(Utf8ToCp437("Caf\xC3\xA9 \xE2\x82\xAC"), "Caf\x82 ?");  // é exists, € does not
  EXPECT_EQ(Utf8ToCp437("\xFF"), "?");
}

// Text for terminals: no byte below 32 (nor 127) passes through, whichever
// function writes it; each shows as the glyph the full screen gives it, and only
// a line end stays when asked to.
TEST(Cp437, VisibleTextHasNoControls) {
  const auto clean = [](const std::string& s, bool lineEnds) {
    for (char c : s) {
      const auto u = static_cast<unsigned char>(c);
      if ((u < 0x20 || u == 0x7F) && !(lineEnds && c == '\n')) return false;
    }
    return true;
  };
  for (int c = 0; c < 0x80; ++c) {
    const std::string one(1, static_cast<char>(c));
    const bool control = c < 0x20 || c == 0x7F;
    const std::string want = control ? GlyphUtf8(static_cast<unsigned char>(c)) : one;
    EXPECT_EQ(VisibleCp437(one), want) << c;
    EXPECT_EQ(VisibleUtf8(one), want) << c;
    EXPECT_EQ(VisibleCp437(one, true), c == '\n' ? one : want) << c;
    EXPECT_EQ(VisibleUtf8(one, true), c == '\n' ? one : want) << c;
    // The control is wrapped in text, including 0x82 (which becomes a multi-byte é), to check that
    // no control byte leaks next to other conversions.
    EXPECT_TRUE(clean(VisibleCp437("a" + one + "\x82"), false)) << c;
  }
  // ESC shows as ←, 0x82 as é and BEL as •; the newline stays because line ends were asked for.
  EXPECT_EQ(VisibleCp437("\x1B[2J\x82\n\x07", true), "\u2190[2J\u00E9\n\u2022");
  // Without line ends, the trailing newline becomes its glyph ◙, while valid UTF-8 such as é and ☺
  // passes through.
  EXPECT_EQ(VisibleUtf8("caf\xC3\xA9 \xE2\x98\xBA\x1B]0;x\x07\n"), "caf\u00E9 \u263A\u2190]0;x\u2022\u25D9");
  EXPECT_EQ(VisibleUtf8("a\nb\n", true), "a\nb\n");
}

}  // namespace lv::text
