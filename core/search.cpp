// Event search rules: keyword matching, sound codes, date range and category.
#include "core/search.hpp"

#include "text/text.hpp"

namespace lv::search {

namespace {

// Only the 26 ASCII letters count; bytes outside A-Z and a-z, accented letters included, are
// neither coded nor taken as a word's first letter.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Expects an upper-case letter. Vowels and every letter not listed get '0', which PhoneticCode
// does not store but which still becomes the previous digit. So the same digit on both sides of a
// vowel is written twice, while two neighbouring letters of one group give one digit.
char SoundDigit(char letter) {
  switch (letter) {
    case 'B':
    case 'F':
    case 'P':
    case 'V':
      return '1';
    case 'C':
    case 'G':
    case 'J':
    case 'K':
    case 'Q':
    case 'S':
    case 'X':
    case 'Z':
      return '2';
    case 'D':
    case 'T':
      return '3';
    case 'L':
      return '4';
    case 'M':
    case 'N':
      return '5';
    case 'R':
      return '6';
    default:
      return '0';
  }
}

// Only `word` is upper-cased here, so `upper` must already be upper case; MakeMatchRules stores
// non-exact keys that way.
bool EqualIgnoringCase(std::string_view upper, std::string_view word) {
  if (upper.size() != word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (upper[i] != text::UpCase(word[i])) return false;
  return true;
}

// Calls f(word) for each run of non-blank characters until f returns true.
template <typename F>
bool AnyWord(std::string_view s, F f) {
  return !text::ForEachWord(s, [&](std::string_view word, std::size_t) { return !f(word); });
}

// In phonetic mode each text word is coded afresh at every comparison. A text word without letters
// codes to "", which PhoneticMatch rejects, so it never matches a phonetic key.
bool KeyMatchesWord(const SearchKey& k, std::string_view word) {
  switch (k.mode) {
    case MatchExact:
      return k.word == word;
    case MatchIgnoreCase:
      return EqualIgnoringCase(k.word, word);
    case MatchPhonetic:
      return PhoneticMatch(k.word, PhoneticCode(word));
  }
  return false;
}

}  // namespace

// Example: "Robert" gives R, then o (0, skipped), b '1', e (0), r '6', t '3', padded to
// "R163000000". Leading non-letters are skipped before the first letter is taken.
std::string PhoneticCode(std::string_view word, int n) {
  std::size_t i = 0;
  while (i < word.size() && !IsLetter(word[i])) ++i;
  if (i == word.size() || n < 1) return {};
  std::string code(static_cast<std::size_t>(n), '0');
  code[0] = text::UpCase(word[i]);
  std::size_t filled = 1;
  char previous = 0;  // the first letter's own digit is not a previous one
  for (++i; i < word.size(); ++i) {
    if (!IsLetter(word[i])) continue;
    const char digit = SoundDigit(text::UpCase(word[i]));
    // Digits past n characters are dropped, so the code is always exactly n long.
    if (digit != '0' && digit != previous && filled < code.size()) code[filled++] = digit;
    previous = digit;
  }
  return code;
}

// Compares up to the shorter length. A '0' in the keyword code means the keyword has no more
// sounds, so the rest matches: "R163000000" matches "R163200000". A '0' in the word's code where
// the keyword still has a digit fails.
bool PhoneticMatch(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return false;
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] == '0') return true;
    if (b[i] == '0' || a[i] != b[i]) return false;
  }
  return true;
}

MatchRules MakeMatchRules(std::string_view keywords, MatchMode mode, char category, cal::DayNumber from,
                          cal::DayNumber to) {
  MatchRules r;
  r.Category = category;
  r.From = from;
  r.To = to;
  AnyWord(keywords, [&](std::string_view w) {
    SearchKey k{std::string(w), mode};
    // Ignore-case and phonetic keys are kept upper-cased, which EqualIgnoringCase relies on.
    if (mode != MatchExact) k.word = text::UpperCase(w);
    if (mode == MatchPhonetic) {
      // A keyword without letters (a number) has no sound: it is compared as a word.
      const std::string code = PhoneticCode(w);
      if (code.empty())
        k.mode = MatchIgnoreCase;
      else
        k.word = code;
    }
    r.Keys.push_back(std::move(k));
    // False keeps the walk going, so every keyword becomes a key.
    return false;
  });
  return r;
}

std::string SearchText(const ev::EventRecord& e, bool withMemos) {
  if (!withMemos) return e.Text;
  std::string s = e.Text.str();
  // Each memo line is appended after a blank, so its first word never joins the last word before
  // it.
  for (int i = 1; i <= text::MemoLines::Count; ++i) s.append(" ").append(e.Memos.line(i));
  return s;
}

bool EventMatches(const ev::EventRecord& e, std::string_view text, const MatchRules& rules) {
  // '*' in the rules accepts any category; otherwise the event's category must be the same
  // character.
  if (rules.Category != '*' && rules.Category != e.Category) return false;
  // Both bounds are inclusive and apply to StickyNumber; a bound of 0 is not checked.
  if (rules.From != 0 && e.StickyNumber < rules.From) return false;
  if (rules.To != 0 && e.StickyNumber > rules.To) return false;
  // Every key must match some word of the text; rules without keys accept any text that passes the
  // tests above.
  for (const SearchKey& k : rules.Keys)
    if (!AnyWord(text, [&](std::string_view w) { return KeyMatchesWord(k, w); })) return false;
  return true;
}

}  // namespace lv::search
