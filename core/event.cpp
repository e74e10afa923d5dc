// Frequency codes: reading and writing the text form of a recurrence rule.
#include "core/event.hpp"

#include <array>

#include "text/text.hpp"

namespace lv::ev {

const char* const FrequencyCodes[11] = {"O", "D", "W", "B", "QW", "M", "BM", "Q", "SA", "Y", "BA"};
const char* const FrequencyNames[11] = {"Once",       "Daily",   "Weekly",    "BiWeekly",
                                        "QuadWeekly", "Monthly", "BiMonthly", "Quarterly",
                                        "SemiAnnual", "Yearly",  "BiAnnual"};
const char* const FloatWeekdayCodes[10] = {"", "Mo", "Tu", "We", "Th", "Fr", "Sa", "Su", "Bu", "Da"};
const char* const FloatWeekdayNames[10] = {"",       "Monday",   "Tuesday", "Wednesday", "Thursday",
                                           "Friday", "Saturday", "Sunday",  "Bus. Day",  "Day"};
const char* const FloatOccurrenceNames[6] = {"Last", "1st", "2nd", "3rd", "4th", "5th"};

namespace {

// Where the first "+" stands in a frequency text (a few characters: a plain loop
// beats a library search here).
std::size_t FindPlus(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '+') return i;
  return std::string_view::npos;
}

// Count and code, case-sensitive; counts outside 1-999 are invalid.
bool ParseFixedFrequency(std::string_view text, int& index, int& count) {
  if (text.empty()) return false;
  // Up to 10 leading digits; the last character is never part of the count.
  std::size_t i = 0;
  long long n = 0;
  while (i + 1 < text.size() && i < 10 && text[i] >= '0' && text[i] <= '9') n = n * 10 + (text[i++] - '0');
  if (i == 0) n = 1;
  const std::string_view code = text.substr(i, 10);
  // The codes as views, measured once.
  static const auto codes = [] {
    std::array<std::string_view, 11> v;
    for (std::size_t k = 0; k < v.size(); ++k) v[k] = FrequencyCodes[k];
    return v;
  }();
  int found = -1;
  // Every code has one or two letters: a longer word is a floating day.
  for (int k = 0; k < 11 && found < 0 && code.size() <= 2; ++k)
    if (code == codes[static_cast<std::size_t>(k)]) found = k;
  if (found < 0) return false;
  // A count below 1 would never move the event on; one beyond 999 overflows the
  // every-n counter or runs past the last year.
  if (n < 1 || n > MaxEveryN) return false;
  index = found;
  count = static_cast<int>(n);
  return true;
}

// Occurrence, weekday code and optional period or month, any case.
bool ParseFloatingFrequency(std::string_view text, int& occurrence, int& weekday, int& month, int& period) {
  std::size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  if (e - b < 3 || e - b > 6) return false;
  char up[6];
  const std::size_t n = e - b;
  for (std::size_t i = 0; i < n; ++i) up[i] = text::UpCase(text[b + i]);
  const std::string_view t(up, n);
  int occ;
  int maxWeekday;
  if (t[0] == 'L') {
    occ = 0;
    maxWeekday = 9;
  } else if (t[0] >= '1' && t[0] <= '5') {
    occ = t[0] - '0';
    maxWeekday = 8;
  } else {
    return false;
  }
  int wd = 0;
  for (int k = 1; k <= maxWeekday && wd == 0; ++k)
    if (t[1] == text::UpCase(FloatWeekdayCodes[k][0]) && t[2] == text::UpCase(FloatWeekdayCodes[k][1])) wd = k;
  if (wd == 0) return false;
  // What follows: one word of "BM Q SA" (blanks before it allowed), or a month's
  // first three letters.
  const std::string_view rest = t.substr(3);
  std::string_view word = rest;
  while (!word.empty() && word.front() == ' ') word.remove_prefix(1);
  int mon = 0, per = 0;
  if (word == "BM")
    per = 2;
  else if (word == "Q")
    per = 3;
  else if (word == "SA")
    per = 6;
  else if (!rest.empty()) {
    for (int m = 1; m <= 12 && mon == 0; ++m) {
      const char* name = cal::MonthNames[m];
      if (rest.size() == 3 && rest[0] == text::UpCase(name[0]) && rest[1] == text::UpCase(name[1]) &&
          rest[2] == text::UpCase(name[2]))
        mon = m;
    }
    if (mon == 0) return false;
  }
  occurrence = occ;
  weekday = wd;
  month = mon;
  period = per;
  return true;
}

}  // namespace

FrequencyReading ParseFrequencyText(std::string_view text, Frequency& f) {
  // The "S" shorthand and the first "+" mean sticky; the rule is read without them.
  bool sticky = false;
  char small[32];
  std::string large;
  std::string_view t = text;
  if (text == "S") {
    sticky = true;
    t = "O";
  } else if (const std::size_t plus = FindPlus(text); plus != std::string_view::npos) {
    sticky = true;
    if (text.size() <= sizeof small) {
      text.copy(small, plus);
      const std::size_t after = text.copy(small + plus, text.size() - plus - 1, plus + 1);
      t = std::string_view(small, plus + after);
    } else {
      large.assign(text);
      large.erase(plus, 1);
      t = large;
    }
  }
  Frequency r;
  r.Sticky = sticky;
  FrequencyReading reading = FrequencyReading::Fixed;
  int index = 0, count = 0;
  if (ParseFixedFrequency(t, index, count)) {
    r.Code = static_cast<std::uint8_t>(index);
    r.EveryN = static_cast<std::int16_t>(count);
  } else {
    int occ = 0, wd = 0, mon = 0, per = 0;
    if (!ParseFloatingFrequency(t, occ, wd, mon, per)) return FrequencyReading::Invalid;
    reading = FrequencyReading::Floating;
    r.Code = FloatingFrequency;
    r.EveryN = 1;
    r.FloatOccurrence = static_cast<std::uint8_t>(occ);
    r.FloatWeekday = static_cast<std::uint8_t>(wd);
    r.FloatMonth = static_cast<std::uint8_t>(mon);
    r.FloatPeriod = static_cast<std::uint8_t>(per);
  }
  f = r;
  return reading;
}

char* PutFrequencyText(char* p, const EventRecord& r, bool shortForm) {
  if (r.Frequency == FloatingFrequency) {
    *p++ = r.FloatOccurrence == 0 ? 'L' : static_cast<char>('0' + r.FloatOccurrence);
    if (r.FloatWeekday >= 1 && r.FloatWeekday <= 9) {
      *p++ = FloatWeekdayCodes[r.FloatWeekday][0];
      *p++ = FloatWeekdayCodes[r.FloatWeekday][1];
    }
    if (shortForm) return p;
    const char* suffix = r.FloatMonth >= 1 && r.FloatMonth <= 12 ? cal::MonthNames[r.FloatMonth]
                         : r.FloatPeriod == 2                     ? "BM"
                         : r.FloatPeriod == 3                     ? "Q"
                         : r.FloatPeriod == 6                     ? "SA"
                                                                  : "";
    // A month by its first three letters.
    for (int i = 0; i < 3 && suffix[i]; ++i) *p++ = suffix[i];
    return p;
  }
  if (r.EveryN >= 2) p = cal::PutZeroPad(p, r.EveryN, 0);
  if (r.Frequency < 11)
    for (const char* c = FrequencyCodes[r.Frequency]; *c; ++c) *p++ = *c;
  return p;
}

std::string FormatFrequencyText(const EventRecord& r) {
  char buf[16];
  return std::string(buf, PutFrequencyText(buf, r, false));
}

std::string FormatShortFrequencyText(const EventRecord& r) {
  char buf[16];
  return std::string(buf, PutFrequencyText(buf, r, true));
}

void ComputeWarnStart(EventRecord& r) {
  r.WarnStart = r.WarnInWeekdays ? cal::SubtractWeekdays(r.WarningDays, r.DueNumber)
                                 : cal::SubtractDays(r.WarningDays, r.DueNumber);
}

void ApplyFrequency(EventRecord& r, const Frequency& f) {
  r.Frequency = f.Code;
  r.EveryN = f.EveryN;
  r.FloatOccurrence = f.FloatOccurrence;
  r.FloatWeekday = f.FloatWeekday;
  r.FloatMonth = f.FloatMonth;
  r.FloatPeriod = f.FloatPeriod;
  r.Sticky = f.Sticky;
}

std::string YesNoText(bool flag) { return flag ? "Y" : "N"; }

bool IsYesText(std::string_view text) { return !text.empty() && text::UpCase(text[0]) == 'Y'; }

bool IsCategoryCode(char c) {
  return c == '*' || c == '@' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}

}  // namespace lv::ev
