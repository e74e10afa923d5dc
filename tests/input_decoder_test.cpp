// The input decoder fed one byte at a time, with the time, as a terminal delivers them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.hpp"
#include "tests/testutil.hpp"

namespace lv::platform {
namespace {

constexpr std::int64_t Later = InputDecoder::EscTimeoutMs + 1;

// Feeds the bytes one by one at `now`, then lets the timeout pass; returns the keys
// (mouse reports become -1).
std::vector<int> Decode(const std::string& bytes, std::int64_t now = 1000) {
  InputDecoder d;
  for (char c : bytes) d.Feed(static_cast<std::uint8_t>(c), now);
  d.Tick(now + Later);
  std::vector<int> out;
  DecodedInput in;
  while (d.Next(in)) out.push_back(in.isMouse ? -1 : in.key);
  return out;
}

std::vector<MouseReport> Reports(const std::string& bytes) {
  InputDecoder d;
  for (char c : bytes) d.Feed(static_cast<std::uint8_t>(c), 0);
  std::vector<MouseReport> out;
  DecodedInput in;
  while (d.Next(in))
    if (in.isMouse) out.push_back(in.mouse);
  return out;
}

struct KeyCase {
  const char* name;
  std::string bytes;
  int key;
};

class KeySequences : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeySequences, DecodeToTheirKeyCode) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(Decode(c.bytes), std::vector<int>{c.key}) << c.name;
  // The same bytes followed by a plain key: the sequence ends where it should.
  EXPECT_EQ(Decode(c.bytes + "x"), (std::vector<int>{c.key, 'x'})) << c.name;
}

const KeyCase kKeyCases[] = {
    // F1-F10: xterm (SS3 and CSI), VT220/rxvt (CSI n ~), Linux console (CSI [ A-E).
    {"F1 xterm", "\x1bOP", 187},
    {"F2 xterm", "\x1bOQ", 188},
    {"F3 xterm", "\x1bOR", 189},
    {"F4 xterm", "\x1bOS", 190},
    {"F1 vt220", "\x1b[11~", 187},
    {"F2 vt220", "\x1b[12~", 188},
    {"F3 vt220", "\x1b[13~", 189},
    {"F4 vt220", "\x1b[14~", 190},
    {"F5", "\x1b[15~", 191},
    {"F6", "\x1b[17~", 192},
    {"F7", "\x1b[18~", 193},
    {"F8", "\x1b[19~", 194},
    {"F9", "\x1b[20~", 195},
    {"F10", "\x1b[21~", 196},
    {"F1 linux", "\x1b[[A", 187},
    {"F2 linux", "\x1b[[B", 188},
    {"F3 linux", "\x1b[[C", 189},
    {"F4 linux", "\x1b[[D", 190},
    {"F5 linux", "\x1b[[E", 191},
    // Alt-F2, Alt-F3, Alt-F9: xterm modifiers, and the ESC prefix of rxvt.
    {"Alt-F2 xterm", "\x1b[1;3Q", 233},
    {"Alt-F3 xterm", "\x1b[1;3R", 234},
    {"Alt-F9 xterm", "\x1b[20;3~", 240},
    {"Alt-F2 rxvt", "\x1b\x1b[12~", 233},
    {"Alt-F3 rxvt", "\x1b\x1b[13~", 234},
    {"Alt-F9 rxvt", "\x1b\x1b[20~", 240},
    {"Alt-F2 linux", "\x1b\x1b[[B", 233},
    {"Alt-F2 meta", "\x1b[1;9Q", 233},
    // Cursor keys: normal and application mode.
    {"Up", "\x1b[A", 200},
    {"Down", "\x1b[B", 208},
    {"Right", "\x1b[C", 205},
    {"Left", "\x1b[D", 203},
    {"Up app", "\x1bOA", 200},
    {"Down app", "\x1bOB", 208},
    {"Right app", "\x1bOC", 205},
    {"Left app", "\x1bOD", 203},
    {"Home xterm", "\x1b[H", 199},
    {"End xterm", "\x1b[F", 207},
    {"Home app", "\x1bOH", 199},
    {"End app", "\x1bOF", 207},
    {"Home vt220", "\x1b[1~", 199},
    {"End vt220", "\x1b[4~", 207},
    {"Home rxvt", "\x1b[7~", 199},
    {"End rxvt", "\x1b[8~", 207},
    {"Ins", "\x1b[2~", 210},
    {"Del", "\x1b[3~", 211},
    {"PgUp", "\x1b[5~", 201},
    {"PgDn", "\x1b[6~", 209},
    // Control combinations.
    {"Ctrl-End xterm", "\x1b[1;5F", 245},
    {"Ctrl-End vt220", "\x1b[4;5~", 245},
    {"Ctrl-End rxvt", "\x1b[8^", 245},
    {"Ctrl-PgUp xterm", "\x1b[5;5~", 4},
    {"Ctrl-PgDn xterm", "\x1b[6;5~", 246},
    {"Ctrl-PgUp rxvt", "\x1b[5^", 4},
    {"Ctrl-PgDn rxvt", "\x1b[6^", 246},
    {"Ctrl-Home", "\x1b[1;5H", 247},
    {"Ctrl-Left", "\x1b[1;5D", 243},
    {"Ctrl-Right", "\x1b[1;5C", 244},
    {"Shift-F1", "\x1b[1;2P", 212},
    {"Ctrl-F1", "\x1b[1;5P", 222},
    {"Ctrl-F1 old xterm", "\x1bO5P", 222},
    // Modified keys the PC would wrap into control codes act as the plain key.
    {"Ctrl-Up", "\x1b[1;5A", 200},
    {"Shift-Del", "\x1b[3;2~", 211},
    {"Alt-Down", "\x1b[1;3B", 208},
    {"Shift-Up rxvt", "\x1b[a", 200},
    {"Shift-Tab", "\x1b[Z", 143},
    // Alt-letter: ESC and the letter, either case.
    {"Alt-O", "\x1bo", 152},
    {"Alt-P", "\x1bp", 153},
    {"Alt-S", "\x1bs", 159},
    {"Alt-F",
     "\x1b"
     "f",
     161},
    {"Alt-X", "\x1bx", 173},
    {"Alt-V", "\x1bv", 175},
    {"Alt-X upper", "\x1bX", 173},
    {"Alt-Q", "\x1bq", 144},
    {"Alt-Z", "\x1bz", 172},
    {"Alt-A",
     "\x1b"
     "a",
     158},
    // Plain bytes.
    {"Enter", "\r", 13},
    {"Ctrl-J", "\n", 10},
    {"DEL", "\x7f", 8},
    {"Ctrl-H", "\x08", 8},
    {"Ctrl-C", "\x03", 3},
    {"Tab", "\t", 9},
    {"letter", "q", 'q'},
    {"keypad Enter app", "\x1bOM", 13},
};

INSTANTIATE_TEST_SUITE_P(Decoder, KeySequences, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                           return lv::testing::CaseName(info.param.name, info.index);
                         });

TEST(InputDecoder, LoneEscWaitsForItsTimeout) {
  InputDecoder d;
  DecodedInput in;
  d.Feed(0x1B, 1000);
  d.Tick(1000 + InputDecoder::EscTimeoutMs - 1);
  EXPECT_FALSE(d.Next(in)) << "Esc before the timeout";
  EXPECT_EQ(d.Deadline(), 1000 + InputDecoder::EscTimeoutMs);
  d.Tick(1000 + InputDecoder::EscTimeoutMs);
  ASSERT_TRUE(d.Next(in));
  EXPECT_EQ(in.key, 27);
  EXPECT_EQ(d.Deadline(), -1);
}

TEST(InputDecoder, EscThenALetterAfterTheTimeoutIsEscAndTheLetter) {
  InputDecoder d;
  d.Feed(0x1B, 1000);
  d.Feed('x', 1000 + Later);  // the wait ran out before the letter came
  std::vector<int> keys;
  DecodedInput in;
  while (d.Next(in)) keys.push_back(in.key);
  EXPECT_EQ(keys, (std::vector<int>{27, 'x'}));
}

TEST(InputDecoder, EscFollowedAtOnceByALetterIsAlt) { EXPECT_EQ(Decode("\x1bx"), std::vector<int>{173}); }

TEST(InputDecoder, EscapeTwiceIsTwoEscs) {
  EXPECT_EQ(Decode("\x1b\x1b"), (std::vector<int>{27, 27}));
  EXPECT_EQ(Decode("\x1b\x1bx"), (std::vector<int>{27, 173}));
}

TEST(InputDecoder, EscOAloneIsAltO) {
  // xterm's Alt-O is ESC O: with nothing after it, it is not the start of F1.
  EXPECT_EQ(Decode("\x1bO"), std::vector<int>{152});
  EXPECT_EQ(Decode("\x1bOz"), (std::vector<int>{152, 'z'}));
}

TEST(InputDecoder, UnknownSequencesAreDroppedWhole) {
  EXPECT_EQ(Decode("\x1b[24~a"), std::vector<int>{'a'}) << "F12";
  EXPECT_EQ(Decode("\x1b[I\x1b[Ob"), std::vector<int>{'b'}) << "focus reports";
  EXPECT_EQ(Decode("\x1b[?1;2c"
                   "c"),
            std::vector<int>{'c'})
      << "device attributes";
  EXPECT_EQ(Decode("\x1b["), std::vector<int>{}) << "Alt-[ cut short";
  EXPECT_EQ(Decode("\x1b"
                   "1"
                   "d"),
            std::vector<int>{'d'})
      << "Alt-1";
}

// What each input stands for: "k" and the code for a key, "c" and the code page 437 byte
// for a typed character beyond ASCII, "?" for a character that code page lacks.
std::vector<std::string> Kinds(const std::string& bytes) {
  InputDecoder d;
  for (char c : bytes) d.Feed(static_cast<std::uint8_t>(c), 0);
  d.Flush();
  std::vector<std::string> out;
  DecodedInput in;
  while (d.Next(in)) {
    if (in.kind == KeyKind::Untypable)
      out.push_back("?");
    else
      out.push_back((in.kind == KeyKind::Character ? "c" : "k") + std::to_string(in.key));
  }
  return out;
}

TEST(InputDecoder, CharactersBeyondAsciiAreMarkedAsCharacters) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Kinds("a\xC3\xA9"
                  "b"),
            (V{"k97", "c130", "k98"}))
      << "é is code page 437 byte 130";
  // Their bytes are the codes of command keys (Alt-F, Alt-X, F1), which they never become.
  EXPECT_EQ(Kinds("\xC3\xAD\xC2\xA1\xE2\x95\x97"), (V{"c161", "c173", "c187"}));
  EXPECT_EQ(Kinds("\xC3\x9F\xC2\xA3\xC3\xB1"), (V{"c225", "c156", "c164"})) << "ß £ ñ";
  EXPECT_EQ(Kinds("\xE2\x82\xAC"
                  "c\xE4\xB8\xAD\xF0\x9F\x98\x80"
                  "d"),
            (V{"?", "k99", "?", "?", "k100"}))
      << "the euro sign, a CJK character and an emoji: once each";
  EXPECT_EQ(Kinds("\xC3"
                  "e"),
            (V{"?", "k101"}))
      << "a broken character keeps the next key";
  EXPECT_EQ(Kinds("\xA9x"), (V{"?", "k120"})) << "a stray continuation byte";
  EXPECT_EQ(Kinds("\x1B\xC3\xA9"), (V{"c130"})) << "Alt with a character: the character";
  EXPECT_EQ(Kinds("\xC3"), (V{"?"})) << "cut short at the end of input";
  EXPECT_EQ(Decode(std::string("\x00", 1)), std::vector<int>{});
}

TEST(InputDecoder, ModifiedKeyReports) {
  using V = std::vector<std::string>;
  // xterm's modifyOtherKeys and the CSI u form: Ctrl-Enter is 10, as Ctrl-J is.
  EXPECT_EQ(Kinds("\x1B[27;5;13~\x1B[13;5u"), (V{"k10", "k10"}));
  EXPECT_EQ(Kinds("\x1B[27;1;13~\x1B[13u\x1B[27;2;13~"), (V{"k13", "k13", "k13"}));
  EXPECT_EQ(Kinds("\x1B[27;2;9~\x1B[9u\x1B[27;5;97~\x1B[97;3u\x1B[233u"),
            (V{"k143", "k9", "k1", "k158", "c130"}))
      << "Shift-Tab, Tab, Ctrl-A, Alt-A, é";
  EXPECT_EQ(Kinds("\x1B[27;5;49~\x1B[?1u"), (V{})) << "Ctrl-1 and a flags report mean nothing";
}

TEST(InputDecoder, SequenceSplitAcrossReadsWithinTheTimeout) {
  InputDecoder d;
  d.Feed(0x1B, 0);
  d.Feed('[', 10);
  d.Feed('1', 20);
  d.Feed('5', 40);  // each byte restarts the wait
  d.Tick(60);
  d.Feed('~', 65);
  DecodedInput in;
  ASSERT_TRUE(d.Next(in));
  EXPECT_EQ(in.key, 191);
  EXPECT_FALSE(d.Next(in));
}

TEST(InputDecoder, SgrMouseReportsBecomeDriverEvents) {
  // Left press at column 10, row 5; drag to column 12; release; right press and release.
  const auto r = Reports("\x1b[<0;10;5M\x1b[<32;12;5M\x1b[<0;12;5m\x1b[<2;1;1M\x1b[<2;1;1m");
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0], (MouseReport{MouseLeftPressed, 1, 72, 32}));
  EXPECT_EQ(r[1], (MouseReport{MouseMoved, 1, 88, 32}));
  EXPECT_EQ(r[2], (MouseReport{MouseLeftReleased, 0, 88, 32}));
  EXPECT_EQ(r[3], (MouseReport{MouseRightPressed, 2, 0, 0}));
  EXPECT_EQ(r[4], (MouseReport{MouseRightReleased, 0, 0, 0}));
}

TEST(InputDecoder, MouseModifiersWheelAndMiddleButton) {
  // Wheel up and down (64, 65; 68 with Shift), sideways (66, 67), the middle button and
  // Ctrl+left; the wheel leaves the buttons held as they are.
  const auto r = Reports(
      "\x1b[<64;3;3M\x1b[<65;3;3M\x1b[<66;3;3M\x1b[<67;3;3M\x1b[<1;3;3M\x1b[<1;3;3m\x1b[<16;4;2M"
      "\x1b[<68;5;5M");
  ASSERT_EQ(r.size(), 4u) << "sideways wheel and middle button mean nothing; Ctrl+left is a left press";
  EXPECT_EQ(r[0], (MouseReport{MouseWheelUp, 0, 16, 16}));
  EXPECT_EQ(r[1], (MouseReport{MouseWheelDown, 0, 16, 16}));
  EXPECT_EQ(r[2], (MouseReport{MouseLeftPressed, 1, 24, 8}));
  EXPECT_EQ(r[3], (MouseReport{MouseWheelUp, 1, 32, 32}));
  // The legacy encoding sends the same codes + 32.
  const auto legacy = Reports(std::string("\x1b[M") + char(96) + char(35) + char(34));
  ASSERT_EQ(legacy.size(), 1u);
  EXPECT_EQ(legacy[0], (MouseReport{MouseWheelUp, 0, 16, 8}));
}

TEST(InputDecoder, LegacyMouseReports) {
  // ESC [ M b x y, each + 32: left press at (3, 2), then the release (button code 3).
  const auto r = Reports(std::string("\x1b[M") + char(32) + char(35) + char(34) + "\x1b[M" + char(35) +
                         char(35) + char(34));
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0], (MouseReport{MouseLeftPressed, 1, 16, 8}));
  EXPECT_EQ(r[1], (MouseReport{MouseLeftReleased, 0, 16, 8}));
}

TEST(InputDecoder, KeysAndMouseInterleaved) {
  EXPECT_EQ(Decode("a\x1b[<0;1;1Mb\x1b[<0;1;1mc"), (std::vector<int>{'a', -1, 'b', -1, 'c'}));
}

TEST(InputDecoder, FlushEndsWhatIsPending) {
  InputDecoder d;
  d.Feed(0x1B, 0);
  d.Flush();
  DecodedInput in;
  ASSERT_TRUE(d.Next(in));
  EXPECT_EQ(in.key, 27);
}

}  // namespace
}  // namespace lv::platform
