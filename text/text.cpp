// Text helpers: trimming, padding, centring, words, classes and numbers.
#include "text/text.hpp"

#include <cmath>
#include <cstdlib>

namespace lv::text {

std::string Limit(std::string s) {
  if (s.size() > MaxTextLength) s.resize(MaxTextLength);
  return s;
}

// Only the blank ' ' is trimmed, not tabs or other controls; a text of blanks alone gives an empty
// string.
std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return std::string(s.substr(b, e - b));
}

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = UpCase(c);
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

// The text is trimmed first, then cut or filled on the right to exactly width characters: "  ab "
// with width 4 gives "ab  ". A negative width counts as 0 and gives an empty text.
std::string PadRight(std::string_view s, int width, char fill) {
  if (width < 0) width = 0;
  std::string t = Trim(s);
  if (static_cast<int>(t.size()) > width) t.resize(width);
  t.append(width - t.size(), fill);
  return Limit(t);
}

// A text longer than width loses characters at the front, so the last width are kept: "12345" with
// width 3 gives "345".
std::string PadLeft(std::string_view s, int width, char fill) {
  if (width < 0) width = 0;
  std::string t = Trim(s);
  if (static_cast<int>(t.size()) > width) t.erase(0, t.size() - width);
  t.insert(0, width - t.size(), fill);
  return Limit(t);
}

// Width is held to 1..255. The text starts at half the spare room, rounded: "abc" in width 8 gives
// 4 - 1.5 = 2.5, rounded to 3, so three blanks, "abc", then two blanks.
std::string CenterText(std::string_view s, int width) {
  if (width < 1) width = 1;
  if (width > 255) width = 255;
  std::string t = Trim(s);
  if (static_cast<int>(t.size()) > width) t.resize(width);
  const int len = static_cast<int>(t.size());
  // Nearest whole number, halves away from zero.
  const int d = static_cast<int>(std::lround(width / 2.0 - len / 2.0));
  std::string r(width, ' ');
  for (int i = 0; i < len && d + i < width; ++i)
    if (d + i >= 0) r[d + i] = t[i];
  return r;
}

// Appending stops once the text reaches MaxTextLength, so a large count costs no more than that; a
// count of 0 or less gives an empty text.
std::string RepeatText(std::string_view s, int count) {
  std::string r;
  for (int i = 0; i < count && r.size() < MaxTextLength; ++i) r.append(s);
  return Limit(r);
}

std::string IntToText(std::int32_t value) { return std::to_string(value); }

// Every text that is not a whole decimal integer gives 0, the same as "0" itself. Blanks around
// the number are allowed, and so is one leading sign.
std::int32_t TextToInt(std::string_view s) {
  const std::string t = Trim(s);
  if (t.empty()) return 0;
  std::size_t i = 0;
  bool neg = false;
  if (t[0] == '+' || t[0] == '-') {
    neg = t[0] == '-';
    i = 1;
  }
  if (i >= t.size()) return 0;
  std::int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return 0;
    v = v * 10 + (t[i] - '0');
    // The bound is one past the int32 maximum so that "-2147483648" gets through; "+2147483648"
    // passes here too and is turned away by the range check after the sign is applied.
    if (v > 2147483648LL) return 0;  // does not fit: not a valid integer
  }
  if (neg) v = -v;
  if (v > 2147483647LL || v < -2147483648LL) return 0;
  return static_cast<std::int32_t>(v);
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal integer or real: optional sign, digits, optional fraction and exponent.
bool IsNumber(std::string_view t) {
  // ".5" and "1e3" are numbers; "5.", "1e", "+" and an empty text are not.
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    std::size_t frac = 0;
    while (i < t.size() && IsDigit(t[i])) ++i, ++frac;
    if (frac == 0) return false;
    digits += frac;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t exp = 0;
    while (i < t.size() && IsDigit(t[i])) ++i, ++exp;
    if (exp == 0) return false;
  }
  return i == t.size();
}

template <typename Pred>
bool All(std::string_view s, Pred p) {
  for (char c : s)
    if (!p(c)) return false;
  return true;
}

}  // namespace

// The class letter is taken in either case, and an unknown letter gives false. An empty text
// belongs to every class except 'N', since All finds no character that fails.
bool TextIsOfClass(std::string_view s, char classLetter) {
  switch (UpCase(classLetter)) {
    case 'A':
      return All(s, [](char c) { return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
    case 'B':
      return All(s, [](char c) { return c == '0' || c == '1'; });
    case 'L':
      return All(s, [](char c) { return c >= 'a' && c <= 'z'; });
    case 'M':
      return All(s, [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
    case 'U':
      return All(s, [](char c) { return c >= 'A' && c <= 'Z'; });
    case 'W':
      return All(s, IsDigit);
    case 'X':
      return All(s, [](char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); });
    case 'N':
      return IsNumber(s);
    default:
      return false;
  }
}

namespace {

// Start and length of word n, or npos.
std::pair<std::size_t, std::size_t> FindWord(std::string_view s, int n) {
  // For n below 1, or n above the word count, the start stays npos.
  std::pair<std::size_t, std::size_t> r{std::string_view::npos, 0};
  if (n < 1) return r;
  int k = 0;
  ForEachWord(s, [&](std::string_view word, std::size_t b) {
    if (++k == n) {
      r = {b, word.size()};
      return false;
    }
    return true;
  });
  return r;
}

}  // namespace

int WordCount(std::string_view s) {
  int k = 0;
  ForEachWord(s, [&](std::string_view, std::size_t) {
    ++k;
    return true;
  });
  return k;
}

// The result is the 1-based position of the word's first character, or 0 when there is no word n.
int WordPosition(std::string_view s, int n) {
  auto [b, len] = FindWord(s, n);
  return b == std::string_view::npos ? 0 : static_cast<int>(b) + 1;
}

std::string GetWord(std::string_view s, int n) {
  auto [b, len] = FindWord(s, n);
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b, len));
}

// The words from first through first + count - 1 come out with their inner blanks kept: "a bb c d"
// with first 2 and count 2 gives "bb c". A count of 0 or less, or a range that runs past the last
// word, gives the rest of the text.
std::string GetWords(std::string_view s, int first, int count) {
  auto [b, len] = FindWord(s, first);
  if (b == std::string_view::npos) return {};
  if (count > 0) {
    auto [lb, llen] = FindWord(s, first + count - 1);
    if (lb != std::string_view::npos) return Trim(s.substr(b, lb + llen - b));
  }
  return Trim(s.substr(b));
}

// Only the word's own characters go, and the blanks on both sides stay: deleting word 2 of "a b c"
// gives "a  c".
std::string DeleteWord(std::string_view s, int n) {
  auto [b, len] = FindWord(s, n);
  std::string r(s);
  if (b != std::string_view::npos) r.erase(b, len);
  return r;
}

// Words are compared exactly, with case mattering. The result is the 1-based number of the first
// word of the match, or 0 when there is none. Each GetWord scans the text again from its start.
int FindWordSequence(std::string_view s, std::string_view pattern) {
  const int n = WordCount(s), m = WordCount(pattern);
  if (n == 0 || m == 0) return 0;
  for (int i = 1; n - i + 1 >= m; ++i) {
    bool all = true;
    for (int j = 1; j <= m && all; ++j) all = GetWord(pattern, j) == GetWord(s, i + j - 1);
    if (all) return i;
  }
  return 0;
}

// Mode 'M' (either case) finds the first character that is in chars; any other mode finds the
// first one that is not. Start is 1-based, and 0 comes back when nothing is found from start on.
int ScanChars(std::string_view s, std::string_view chars, char mode, int start) {
  const bool match = UpCase(mode) == 'M';
  if (start < 1) start = 1;
  for (std::size_t i = start - 1; i < s.size(); ++i) {
    const bool in = chars.find(s[i]) != std::string_view::npos;
    if (in == match) return static_cast<int>(i) + 1;
  }
  return 0;
}

}  // namespace lv::text
