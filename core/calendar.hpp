// Calendar arithmetic: month lengths, packed day numbers, weekdays, date texts
// and today's date.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lv::cal {

struct CalendarDate {
  std::uint8_t Month = 0;  // 1-12
  std::uint8_t Day = 0;    // 1-31
  std::int16_t Year = 0;   // four digits
  bool operator==(const CalendarDate&) const = default;
};

// Year x 1000 + day of the year. Comparing two compares the dates.
using DayNumber = std::int32_t;
inline constexpr DayNumber NoEndDate = 9999999;

extern const char* const MonthNames[13];    // index 1-12
extern const char* const WeekdayNames[8];   // index 1 (Sunday) - 7 (Saturday)

// Gregorian month length.
int DaysInMonth(int month, int year);
// Days counted in the Gregorian calendar (the one DaysInMonth follows), from a
// fixed origin, and the date of such a count: a number of days added to a date
// as month-by-month stepping adds them.
std::int64_t GregorianDay(const CalendarDate& d);
CalendarDate GregorianDate(std::int64_t days);
// Day of the year counts February as 29 days in every year divisible by 4.
DayNumber DayNumberOf(int month, int day, int year);
DayNumber DayNumberOf(const CalendarDate& d);
CalendarDate DateOfDayNumber(DayNumber n);
// 1 = Sunday ... 7 = Saturday. A year below 100 is placed in the current century.
int WeekdayOf(int month, int day, int year);
int WeekdayOfNumber(DayNumber n);
std::string WeekdayName(int month, int day, int year);
DayNumber SubtractDays(int n, DayNumber d);
DayNumber SubtractWeekdays(int n, DayNumber d);
std::int32_t DaysBetween(DayNumber a, DayNumber b);

// MM/DD/YYYY or MM/DD/YY (two-digit years are windowed around the current year).
bool ParseDateText(std::string_view text, CalendarDate& date);
// Month, day and year of an 8- or 10-character text without validation; all 0
// when the text cannot be split.
CalendarDate SplitDateText(std::string_view text);
std::string ZeroPad(int value, int width);
// MM/DD/YYYY.
std::string DateText(const CalendarDate& d);
// The same texts written at p, returning their end: ZeroPad needs room for
// max(width, 11) characters, DateText for 16 (10 for any valid date).
char* PutZeroPad(char* p, int value, int width);
char* PutDateText(char* p, const CalendarDate& d);
// Or added to the end of out, without building a string of their own.
void AppendZeroPad(std::string& out, int value, int width);
void AppendDateText(std::string& out, const CalendarDate& d);

// Today, from the clock on every call.
int TodayMonth();
int TodayDay();
int TodayYear2();
int TodayCentury();
std::string TodayText();
std::string TodayShortText();
std::string TodayWeekdayName();
CalendarDate TodayDate();

// The day the program started on; set once at start-up, not advanced at midnight.
DayNumber Today();
void InitToday();
void SetToday(DayNumber n);

}  // namespace lv::cal
