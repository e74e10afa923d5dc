// Calendar arithmetic on packed day numbers (year x 1000 + day of the year).
#include "core/calendar.hpp"

#include <cstring>

#include "platform/clock.hpp"
#include "text/text.hpp"

namespace lv::cal {

const char* const MonthNames[13] = {"",     "January", "February",  "March",   "April",    "May",     "June",
                                    "July", "August",  "September", "October", "November", "December"};
const char* const WeekdayNames[8] = {"",          "Sunday",   "Monday", "Tuesday",
                                     "Wednesday", "Thursday", "Friday", "Saturday"};

namespace {

constexpr int kMonthLength[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// February under the day-of-year rule: 29 days whenever the year divides by 4.
int DayOfYearMonthLength(int month, int year) {
  return (month == 2 && year % 4 == 0) ? 29 : kMonthLength[month];
}

int YearLength(int year) { return year % 4 == 0 ? 366 : 365; }

DayNumber gToday = 0;

}  // namespace

std::int64_t GregorianDay(const CalendarDate& d) {
  // Counted from 1 March of year 0, so that the leap day ends a year.
  const std::int64_t y = d.Month <= 2 ? d.Year - 1 : d.Year;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (d.Month > 2 ? d.Month - 3 : d.Month + 9) + 2) / 5 + d.Day - 1;
  return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy;
}

CalendarDate GregorianDate(std::int64_t days) {
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return CalendarDate{static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day),
                      static_cast<std::int16_t>(year)};
}

int DaysInMonth(int month, int year) {
  if (month != 2) return (month >= 1 && month <= 12) ? kMonthLength[month] : 31;
  const bool leap = (year % 100 == 0 && (year / 100) % 4 == 0) || (year % 100 != 0 && year % 4 == 0);
  return leap ? 29 : 28;
}

DayNumber DayNumberOf(int month, int day, int year) {
  // Days of the year before each month (a month past 12 counts all twelve).
  static constexpr int kDaysBefore[14] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
  const int m = month < 1 ? 1 : month > 13 ? 13 : month;
  const int leapDay = (m > 2 && year % 4 == 0) ? 1 : 0;
  return year * 1000 + day + kDaysBefore[m] + leapDay;
}

DayNumber DayNumberOf(const CalendarDate& d) { return DayNumberOf(d.Month, d.Day, d.Year); }

CalendarDate DateOfDayNumber(DayNumber n) {
  const int year = n / 1000;
  int rest = n % 1000;
  int month = 1;
  while (month < 12 && rest > DayOfYearMonthLength(month, year)) {
    rest -= DayOfYearMonthLength(month, year);
    ++month;
  }
  return CalendarDate{static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(rest),
                      static_cast<std::int16_t>(year)};
}

int WeekdayOf(int month, int day, int year) {
  if (year < 100) {
    const int current = platform::Now().year;
    year += current - current % 100;
  }
  int m = month - 2;
  if (m < 1) {
    m += 12;
    --year;
  }
  const int c = year / 100;
  const int y = year % 100;
  return (((26 * m - 2) / 10) + day + y + y / 4 + c / 4 - 2 * c + 777) % 7 + 1;
}

int WeekdayOfNumber(DayNumber n) {
  const CalendarDate d = DateOfDayNumber(n);
  return WeekdayOf(d.Month, d.Day, d.Year);
}

std::string WeekdayName(int month, int day, int year) { return WeekdayNames[WeekdayOf(month, day, year)]; }

DayNumber SubtractDays(int n, DayNumber d) {
  int r = d % 1000 - n;
  int y = d / 1000;
  while (r < 1) {
    --y;
    r += YearLength(y);
  }
  return y * 1000 + r;
}

namespace {

// Days from a fixed origin, in the calendar of DayNumbers (a leap year every
// fourth year), so that weekday steps are plain arithmetic.
std::int64_t AbsoluteDay(DayNumber d) {
  const std::int64_t y = d / 1000;
  const std::int64_t before = y - 1;
  // Leap years below y: multiples of 4 (floor division for years below 1).
  const std::int64_t leaps = before >= 0 ? before / 4 : -((-before + 3) / 4);
  return before * 365 + leaps + d % 1000;
}

DayNumber DayNumberOfAbsolute(std::int64_t a) {
  std::int64_t y = (a * 4) / 1461 + 1;
  while (AbsoluteDay(static_cast<DayNumber>(y * 1000 + 1)) > a) --y;
  while (AbsoluteDay(static_cast<DayNumber>((y + 1) * 1000 + 1)) <= a) ++y;
  return static_cast<DayNumber>(y * 1000 + (a - AbsoluteDay(static_cast<DayNumber>(y * 1000 + 1)) + 1));
}

}  // namespace

namespace {

// A year whose day numbers hold a February 29 the calendar lacks (1900, 2100):
// that day carries the weekday of the March 1 after it, so a walk over the day
// numbers meets that weekday twice in a row.
bool HasExtraLeapDay(int year) { return year % 4 == 0 && DaysInMonth(2, year) == 28; }

// The nearest such day before d, or 0 when there is none.
DayNumber ExtraLeapDayBefore(DayNumber d) {
  const int year = d / 1000;
  if (HasExtraLeapDay(year) && d % 1000 > 60) return year * 1000 + 60;
  int century = (year - 1) / 100 * 100;
  if (century > 0 && century % 400 == 0) century -= 100;
  return century > 0 ? century * 1000 + 60 : 0;
}

// Mon-Fri days among the span days before a day of weekday w (Monday = 0).
std::int64_t WeekdaysIn(std::int64_t span, int w) {
  std::int64_t count = span / 7 * 5;
  for (std::int64_t i = 1; i <= span % 7; ++i)
    if ((w - i % 7 + 7) % 7 < 5) ++count;
  return count;
}

// Days back from a day of weekday w to the n-th (n >= 1) Mon-Fri day before it.
std::int64_t DaysBackToWeekday(int n, int w) {
  const int weeks = (n - 1) / 5;
  int left = n - 5 * weeks;
  std::int64_t back = 7LL * weeks;
  for (;;) {
    ++back;
    w = (w + 6) % 7;
    if (w < 5 && --left == 0) return back;
  }
}

}  // namespace

DayNumber SubtractWeekdays(int n, DayNumber d) {
  if (n <= 0) return d;
  // Between two extra leap days the weekday steps back by one a day, so whole
  // stretches are counted at once; the count crosses at most a few such days.
  int w = (WeekdayOfNumber(d) + 5) % 7;  // Monday = 0
  for (;;) {
    const DayNumber extra = ExtraLeapDayBefore(d);
    const std::int64_t span = extra ? AbsoluteDay(d) - AbsoluteDay(extra) - 1 : INT64_MAX / 8;
    const std::int64_t inSpan = WeekdaysIn(span, w);
    if (inSpan >= n) return DayNumberOfAbsolute(AbsoluteDay(d) - DaysBackToWeekday(n, w));
    n -= static_cast<int>(inSpan);
    // The extra day repeats the weekday of the day after it.
    w = static_cast<int>(((w - span % 7) % 7 + 7) % 7);
    d = extra;
    if (w < 5 && --n == 0) return d;
  }
}

std::int32_t DaysBetween(DayNumber a, DayNumber b) {
  if (a > b) return -DaysBetween(b, a);
  std::int32_t days = b % 1000 - a % 1000;
  for (int y = a / 1000; y < b / 1000; ++y) days += YearLength(y);
  return days;
}

namespace {

// Characters from..from+count-1 (1-based) of text, as far as they exist.
std::string_view Slice(std::string_view t, std::size_t from, std::size_t count) {
  if (from - 1 >= t.size()) return {};
  return t.substr(from - 1, count);
}

// Value of a digits-only text; an empty text counts as 0. False when not all digits.
bool DigitsValue(std::string_view s, int& value) {
  int v = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  value = v;
  return true;
}

}  // namespace

bool ParseDateText(std::string_view t, CalendarDate& date) {
  int month = 0, day = 0, year = 0;
  // The form every saved line has: the digits of MM?DD?YYYY at their places, read
  // at once. Any other text, and a year below 1000, goes through the reading below.
  if (t.size() >= 10) {
    const auto digit = [&](std::size_t i) { return static_cast<unsigned>(t[i] - '0'); };
    const unsigned m1 = digit(0), m2 = digit(1), d1 = digit(3), d2 = digit(4), y1 = digit(6), y2 = digit(7),
                   y3 = digit(8), y4 = digit(9);
    if (m1 < 10 && m2 < 10 && d1 < 10 && d2 < 10 && y1 < 10 && y2 < 10 && y3 < 10 && y4 < 10 && y1 > 0) {
      month = static_cast<int>(m1 * 10 + m2);
      day = static_cast<int>(d1 * 10 + d2);
      year = static_cast<int>(y1 * 1000 + y2 * 100 + y3 * 10 + y4);
      if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(month, year)) return false;
      date = CalendarDate{static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day),
                          static_cast<std::int16_t>(year)};
      return true;
    }
  }
  if (!DigitsValue(Slice(t, 1, 2), month) || month < 1 || month > 12) return false;
  if (!DigitsValue(Slice(t, 7, 4), year)) return false;
  if (year < 100) {
    const int current = platform::Now().year;
    const int c = current - current % 100;
    const int tt = current % 100;
    int v = year;
    year = c + v;
    if (tt > v && tt - v > 30) year += 100;
  }
  if (year < 1000) return false;
  if (!DigitsValue(Slice(t, 4, 2), day) || day < 1 || day > DaysInMonth(month, year)) return false;
  date = CalendarDate{static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day),
                      static_cast<std::int16_t>(year)};
  return true;
}

CalendarDate SplitDateText(std::string_view t) {
  if (t.size() != 8 && t.size() != 10) return {};
  int month = 0, day = 0, year = 0;
  auto number = [](std::string_view s, int& v) {
    if (s.empty() || !text::TextIsOfClass(text::Trim(s), 'N')) return false;
    v = text::TextToInt(s);
    return true;
  };
  if (!number(t.substr(0, 2), month) || !number(t.substr(3, 2), day) || !number(t.substr(6), year)) return {};
  return CalendarDate{static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day),
                      static_cast<std::int16_t>(year)};
}

namespace {

// "00" to "99": two digits at a time, for the dates of every history line.
constexpr struct DigitPairs {
  char Text[200];
  constexpr DigitPairs() : Text() {
    for (int i = 0; i < 100; ++i) {
      Text[2 * i] = static_cast<char>('0' + i / 10);
      Text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
} kDigitPairs;

char* PutPair(char* p, unsigned v) {
  std::memcpy(p, &kDigitPairs.Text[2 * v], 2);
  return p + 2;
}

}  // namespace

char* PutZeroPad(char* p, int value, int width) {
  // The common cases: 0 to 9999 in two or four places.
  if (value >= 0 && value < 100 && width == 2) return PutPair(p, static_cast<unsigned>(value));
  if (value >= 0 && value < 10000 && width == 4) {
    p = PutPair(p, static_cast<unsigned>(value) / 100);
    return PutPair(p, static_cast<unsigned>(value) % 100);
  }
  // The digits right to left, then moved to p behind the zeros, which go before
  // the whole text, sign included, as they always have.
  char digits[12];
  char* const end = digits + sizeof digits;
  char* d = end;
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    *--d = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (value < 0) *--d = '-';
  for (int zeros = width - static_cast<int>(end - d); zeros > 0; --zeros) *p++ = '0';
  while (d < end) *p++ = *d++;
  return p;
}

void AppendZeroPad(std::string& out, int value, int width) {
  if (width > 16) {
    const std::string digits = ZeroPad(value, 0);
    if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
    out += digits;
    return;
  }
  char buf[32];
  out.append(buf, PutZeroPad(buf, value, width));
}

std::string ZeroPad(int value, int width) {
  char buf[32];
  if (width <= 16) return std::string(buf, PutZeroPad(buf, value, width));
  std::string s(buf, PutZeroPad(buf, value, 0));
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
  return s;
}

char* PutDateText(char* p, const CalendarDate& d) {
  if (d.Month <= 99 && d.Day <= 99 && d.Year >= 0 && d.Year <= 9999) {
    // The common case: every field fits its width.
    PutPair(p, d.Month);
    p[2] = '/';
    PutPair(p + 3, d.Day);
    p[5] = '/';
    PutPair(p + 6, static_cast<unsigned>(d.Year) / 100);
    PutPair(p + 8, static_cast<unsigned>(d.Year) % 100);
    return p + 10;
  }
  p = PutZeroPad(p, d.Month, 2);
  *p++ = '/';
  p = PutZeroPad(p, d.Day, 2);
  *p++ = '/';
  return PutZeroPad(p, d.Year, 4);
}

void AppendDateText(std::string& out, const CalendarDate& d) {
  char buf[16];
  out.append(buf, PutDateText(buf, d));
}

std::string DateText(const CalendarDate& d) {
  char buf[16];
  return std::string(buf, PutDateText(buf, d));
}

int TodayMonth() { return platform::Now().month; }
int TodayDay() { return platform::Now().day; }
int TodayYear2() { return platform::Now().year % 100; }
int TodayCentury() {
  const int y = platform::Now().year;
  return y - y % 100;
}

CalendarDate TodayDate() {
  const platform::LocalTime t = platform::Now();
  return CalendarDate{static_cast<std::uint8_t>(t.month), static_cast<std::uint8_t>(t.day),
                      static_cast<std::int16_t>(t.year)};
}

std::string TodayText() { return DateText(TodayDate()); }

std::string TodayShortText() {
  const platform::LocalTime t = platform::Now();
  return std::to_string(t.month) + "/" + std::to_string(t.day) + "/" + std::to_string(t.year);
}

std::string TodayWeekdayName() { return WeekdayNames[platform::Now().weekday + 1]; }

DayNumber Today() { return gToday; }

void InitToday() { gToday = DayNumberOf(TodayMonth(), TodayDay(), TodayCentury() + TodayYear2()); }

void SetToday(DayNumber n) { gToday = n; }

}  // namespace lv::cal
