// Search rules: sound codes, their comparison and every test of EventMatches.
#include "core/search.hpp"

#include <gtest/gtest.h>

#include <string>

namespace lv::search {
namespace {

// Each code is the first letter, upper-cased, then digits, padded with zeros to ten characters. A
// word with no letter, such as 2027, gives an empty code, as the empty word does. Punctuation is
// skipped, as in Smith, and o'Brien. A doubled letter counts once: Lloyd gives L43. A letter coded
// like the first letter still counts: Pfister gives P1236.
TEST(PhoneticCode, Examples) {
  const struct {
    const char* word;
    const char* code;
  } cases[] = {
      {"ROBERT", "R163000000"},
      {"RUPERT", "R163000000"},
      {"ROB", "R100000000"},
      {"ASHCRAFT", "A226130000"},
      {"Robert", "R163000000"},
      {"PF", "P100000000"},
      {"Smith,", "S530000000"},
      {"o'Brien", "O165000000"},
      {"2027", ""},
      {"", ""},
      {"Lloyd", "L430000000"},
      {"Pfister", "P123600000"},
      {"Abcdefghijklmnopqrstuvwxyz", "A123122451"},
  };
  for (const auto& c : cases) EXPECT_EQ(PhoneticCode(c.word), c.code) << c.word;
  // The second argument sets the code's length: with 3, ROBERT's ten characters are cut to R16.
  EXPECT_EQ(PhoneticCode("ROBERT", 3), "R16");
}

// Codes are compared without their zero padding. Rob's R1 begins both Robert's R163 and Robinson's
// code, so Rob finds them. Robert's R163 is longer than R1 and differs from Ruth's code, so Robert
// finds neither. An empty code on either side never matches.
TEST(PhoneticMatch, TheKeywordsCodeBeginsTheWords) {
  const std::string rob = PhoneticCode("Rob"), robert = PhoneticCode("Robert"), ruth = PhoneticCode("Ruth");
  EXPECT_TRUE(PhoneticMatch(rob, robert));
  EXPECT_TRUE(PhoneticMatch(rob, PhoneticCode("Robinson")));
  EXPECT_FALSE(PhoneticMatch(robert, rob));
  EXPECT_FALSE(PhoneticMatch(robert, ruth));
  EXPECT_TRUE(PhoneticMatch(robert, PhoneticCode("Rupert")));
  EXPECT_FALSE(PhoneticMatch("", robert));
  EXPECT_FALSE(PhoneticMatch(rob, ""));
}

// Sets the sticky and the due day to the same day, so a date range decides alike whichever is
// tested; the last case moves the due day alone.
ev::EventRecord Event(const std::string& text, char category = '@', cal::DayNumber sticky = 2024100) {
  ev::EventRecord e;
  e.Deleted = false;
  e.Text = text;
  e.Category = category;
  e.StickyNumber = sticky;
  e.DueNumber = sticky;
  return e;
}

// A day of 0 leaves that end of the range open, and category * in the rules takes every event,
// while an event filed under * is not of A. Keywords must all appear as whole words, in any order.
// Exact and ignore-case modes keep punctuation in a word, so Smith, is not Smith. The phonetic
// mode drops it, yet a keyword with no letter must appear as it stands.
TEST(EventMatches, EveryRule) {
  const struct {
    const char* what;
    const char* keywords;
    MatchMode mode;
    char category;
    cal::DayNumber from, to;
    ev::EventRecord event;
    bool match;
  } cases[] = {
      {"no criteria", "", MatchExact, '*', 0, 0, Event("Anything"), true},
      {"category differs", "", MatchExact, 'A', 0, 0, Event("x", 'B'), false},
      {"category equal", "", MatchExact, 'A', 0, 0, Event("x", 'A'), true},
      {"an event of * is not of A", "", MatchExact, 'A', 0, 0, Event("x", '*'), false},
      {"an event of * is found among all", "", MatchExact, '*', 0, 0, Event("x", '*'), true},
      {"before the range", "", MatchExact, '*', 2024101, 0, Event("x"), false},
      {"on the first day", "", MatchExact, '*', 2024100, 0, Event("x"), true},
      {"after the range", "", MatchExact, '*', 0, 2024099, Event("x"), false},
      {"on the last day", "", MatchExact, '*', 0, 2024100, Event("x"), true},
      {"both words, any order", "smith jones", MatchIgnoreCase, '*', 0, 0, Event("Jones and SMITH"), true},
      {"only one of the words", "smith jones", MatchIgnoreCase, '*', 0, 0, Event("Call Smith"), false},
      {"exact needs the case", "smith", MatchExact, '*', 0, 0, Event("Call Smith"), false},
      {"exact", "Smith", MatchExact, '*', 0, 0, Event("Call Smith"), true},
      {"exact: the comma is part of the word", "Smith", MatchExact, '*', 0, 0, Event("Smith, John"), false},
      {"ignoring case: the comma too", "Smith", MatchIgnoreCase, '*', 0, 0, Event("Smith, John"), false},
      {"phonetic: the comma is no letter", "Smith", MatchPhonetic, '*', 0, 0, Event("Smith, John"), true},
      {"phonetic Rob finds Robert", "Rob", MatchPhonetic, '*', 0, 0, Event("Call Robert"), true},
      {"phonetic Robert does not find Rob", "Robert", MatchPhonetic, '*', 0, 0, Event("Call Rob"), false},
      {"phonetic Robert does not find Ruth", "Robert", MatchPhonetic, '*', 0, 0, Event("Call Ruth"), false},
      {"phonetic: a number as a word", "2027", MatchPhonetic, '*', 0, 0, Event("Taxes 2027"), true},
      {"phonetic: a number must be there", "2027", MatchPhonetic, '*', 0, 0, Event("Taxes 2026"), false},
      {"whole words only", "Rob", MatchIgnoreCase, '*', 0, 0, Event("Robert"), false},
      {"sticky date is tested, not due", "", MatchExact, '*', 2024050, 2024060,
       [] {
         // The sticky day lies inside the range and the due day far outside it, so the match shows
         // the sticky day is tested.
         ev::EventRecord e = Event("x", '@', 2024055);
         e.DueNumber = 2024200;
         return e;
       }(),
       true},
  };
  for (const auto& c : cases) {
    const MatchRules rules = MakeMatchRules(c.keywords, c.mode, c.category, c.from, c.to);
    // The searched text is passed apart from the event; here it is the event's own text, without
    // memos.
    EXPECT_EQ(EventMatches(c.event, c.event.Text, rules), c.match) << c.what;
  }
}

TEST(EventMatches, MemosAreSearchedWhenAsked) {
  ev::EventRecord e = Event("Dentist");
  e.Memos.set(2, "bring the card");
  const MatchRules rules = MakeMatchRules("CARD", MatchIgnoreCase, '*', 0, 0);
  // SearchText adds the memos only when its second argument is true, so the word in memo 2 is
  // found only then.
  EXPECT_FALSE(EventMatches(e, SearchText(e, false), rules));
  EXPECT_TRUE(EventMatches(e, SearchText(e, true), rules));
}

}  // namespace
}  // namespace lv::search
