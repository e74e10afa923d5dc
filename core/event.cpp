// Frequency codes: reading and writing the text form of a recurrence rule.
#include "core/event.hpp"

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

// Removes the "S" shorthand and the first "+"; tells whether the event is sticky.
std::string StripSticky(std::string_view text, bool& sticky) {
  std::string t = text == "S" ? std::string("O+") : std::string(text);
  const std::size_t plus = t.find('+');
  sticky = plus != std::string::npos;
  if (sticky) t.erase(plus, 1);
  return t;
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
  int found = -1;
  for (int k = 0; k < 11 && found < 0; ++k)
    if (code == FrequencyCodes[k]) found = k;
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
  const std::string t = text::UpperCase(text::Trim(text));
  if (t.size() < 3 || t.size() > 6) return false;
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
    if (t.compare(1, 2, text::UpperCase(FloatWeekdayCodes[k])) == 0) wd = k;
  if (wd == 0) return false;
  const std::string rest = t.substr(3);
  int mon = 0, per = 0;
  static const int kPeriods[4] = {0, 2, 3, 6};
  if (const int w = text::FindWordSequence("BM Q SA", rest); w >= 1 && w <= 3)
    per = kPeriods[w];
  else if (!rest.empty()) {
    for (int m = 1; m <= 12 && mon == 0; ++m)
      if (rest == text::UpperCase(std::string(cal::MonthNames[m]).substr(0, 3))) mon = m;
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
  bool sticky = false;
  const std::string t = StripSticky(text, sticky);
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
