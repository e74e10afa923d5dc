// Calendar arithmetic: leap-year rules, day numbers, weekdays, date texts.
#include "core/calendar.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.hpp"

namespace lv::cal {

class CalendarTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetFixedClock(1992, 6, 15); }
  void TearDown() override { platform::SetClock(nullptr); }
};

TEST_F(CalendarTest, TwoLeapYearRules) {
  EXPECT_EQ(DaysInMonth(2, 2000), 29);
  EXPECT_EQ(DaysInMonth(2, 1900), 28);
  EXPECT_EQ(DaysInMonth(2, 2100), 28);
  EXPECT_EQ(DaysInMonth(2, 1992), 29);
  EXPECT_EQ(DaysInMonth(4, 1992), 30);
  // Day of the year counts February 2100 as 29 days.
  EXPECT_EQ(DayNumberOf(3, 1, 2100), 2100061);
  EXPECT_EQ(DayNumberOf(12, 25, 1991), 1991359);
  EXPECT_EQ(DayNumberOf(3, 1, 1992), 1992061);
  const CalendarDate d = DateOfDayNumber(1992061);
  EXPECT_EQ(d, (CalendarDate{3, 1, 1992}));
  EXPECT_EQ(DateOfDayNumber(1991365), (CalendarDate{12, 31, 1991}));
}

TEST_F(CalendarTest, Weekdays) {
  EXPECT_EQ(WeekdayOf(12, 25, 1991), 4);
  EXPECT_EQ(WeekdayOf(1, 1, 2000), 7);
  EXPECT_EQ(WeekdayOf(2, 29, 2000), 3);
  EXPECT_EQ(WeekdayOf(3, 1, 1900), 5);
  EXPECT_EQ(WeekdayOf(12, 12, 2026), 7);
  EXPECT_EQ(WeekdayName(12, 25, 1991), "Wednesday");
  EXPECT_EQ(WeekdayOf(12, 25, 91), 4);  // placed in the current century
}

TEST_F(CalendarTest, SubtractingDaysAndWeekdays) {
  EXPECT_EQ(SubtractDays(10, 1992005), 1991360);
  EXPECT_EQ(SubtractDays(1, 1993001), 1992366);
  EXPECT_EQ(SubtractDays(0, 1992005), 1992005);
  const DayNumber wed = DayNumberOf(1, 8, 1992);
  EXPECT_EQ(SubtractWeekdays(3, wed), DayNumberOf(1, 3, 1992));
  EXPECT_EQ(SubtractWeekdays(1, DayNumberOf(1, 6, 1992)), DayNumberOf(1, 3, 1992));  // Monday
  EXPECT_EQ(SubtractWeekdays(1, DayNumberOf(1, 5, 1992)), DayNumberOf(1, 3, 1992));  // Sunday
  EXPECT_EQ(SubtractWeekdays(0, wed), wed);
  EXPECT_EQ(SubtractWeekdays(-2, wed), wed);
}

// Against a day-by-day walk: the constant-time count gives the same dates, also
// where the day numbers hold a February 29 the calendar lacks (1900, 2100, 2200).
TEST_F(CalendarTest, SubtractWeekdaysAgreesWithAWalk) {
  const auto walk = [](int n, DayNumber d) {
    int counted = 0;
    while (counted < n) {
      d = SubtractDays(1, d);
      const int w = WeekdayOfNumber(d);
      if (w >= 2 && w <= 6) ++counted;
    }
    return d;
  };
  for (DayNumber d : {DayNumberOf(1, 1, 1992), DayNumberOf(3, 1, 1992), DayNumberOf(12, 31, 1999),
                      DayNumberOf(2, 29, 2024), DayNumberOf(7, 4, 2026), DayNumberOf(1, 6, 2003),
                      DayNumberOf(3, 20, 1900), DayNumberOf(3, 20, 2100), DayNumberOf(3, 20, 2200),
                      DayNumberOf(1, 10, 2101), DayNumberOf(6, 1, 2300)})
    for (int start = 0; start < 7; ++start) {
      const DayNumber from = SubtractDays(start, d);
      for (int n : {1, 2, 4, 5, 6, 9, 10, 11, 24, 260, 1000, 2600, 9999})
        EXPECT_EQ(SubtractWeekdays(n, from), walk(n, from)) << n << " from " << from;
    }
  // Every start from December to April around each such February, each count
  // that reaches back over it.
  const auto next = [](DayNumber d) {
    return d % 1000 < (d / 1000 % 4 == 0 ? 366 : 365) ? d + 1 : (d / 1000 + 1) * 1000 + 1;
  };
  for (int year : {1900, 2100, 2200})
    for (DayNumber from = DayNumberOf(12, 1, year - 1); from <= DayNumberOf(4, 30, year); from = next(from))
      for (int n = 1; n <= 60; ++n) EXPECT_EQ(SubtractWeekdays(n, from), walk(n, from)) << n << " from " << from;
  // Eight weekdays before Wednesday 10 March 2100 reach that February 29: the
  // warning starts with Monday 1 March, not on Saturday 27 February.
  EXPECT_EQ(SubtractWeekdays(8, DayNumberOf(3, 10, 2100)), 2100060);
}

// The same on every date of years 1000-9999: the walk's n-th weekday back is read
// from the list of every weekday the day numbers hold.
TEST_F(CalendarTest, SubtractWeekdaysAgreesWithAWalkOnEveryDate) {
  std::vector<DayNumber> weekdays;
  std::vector<std::int32_t> before;  // weekdays before each day, in day order
  std::vector<DayNumber> days;
  for (int y = 1000; y <= 9999; ++y)
    for (int d = 1; d <= (y % 4 == 0 ? 366 : 365); ++d) {
      const DayNumber n = y * 1000 + d;
      days.push_back(n);
      before.push_back(static_cast<std::int32_t>(weekdays.size()));
      const int w = WeekdayOfNumber(n);
      if (w >= 2 && w <= 6) weekdays.push_back(n);
    }
  int failures = 0;
  // On each date a short count, and a long one from the whole range.
  for (std::size_t i = 0; i < days.size() && failures < 10; ++i)
    for (const int n : {1 + static_cast<int>(i % 11), 1 + static_cast<int>(i * 7919 % 32767)}) {
      if (before[i] < n) continue;
      const DayNumber expected = weekdays[static_cast<std::size_t>(before[i] - n)];
      if (SubtractWeekdays(n, days[i]) != expected) {
        ADD_FAILURE() << n << " from " << days[i] << ": " << SubtractWeekdays(n, days[i]) << ", walk "
                      << expected;
        ++failures;
      }
    }
}

TEST_F(CalendarTest, DaysBetween) {
  EXPECT_EQ(DaysBetween(1991359, 1992001), 7);
  EXPECT_EQ(DaysBetween(1991359, 1991350), -9);
  EXPECT_EQ(DaysBetween(1991300, 1993100), 531);
  EXPECT_EQ(DaysBetween(1993100, 1993100), 0);
}

TEST_F(CalendarTest, ParseDateText) {
  struct Case {
    const char* text;
    bool ok;
    CalendarDate date;
  };
  const Case cases[] = {
      {"02/29/1992", true, {2, 29, 1992}},
      {"02/29/1991", false, {}},
      {"13/01/1992", false, {}},
      {"1/05/1992", false, {}},
      {"12-25-1991", true, {12, 25, 1991}},
      {"12/25/91", true, {12, 25, 1991}},
      {"12/25/61", true, {12, 25, 2061}},
      {"12/25/62", true, {12, 25, 1962}},
      {"12/25/", true, {12, 25, 2000}},  // cut after position 6: year 0 in this century
      {"00/10/1992", false, {}},
      {"12/00/1992", false, {}},
      {"12/25/0999", false, {}},
      {"", false, {}},
      {"ab/cd/efgh", false, {}},
      {"02/29/2000", true, {2, 29, 2000}},
      {"02/29/2100", false, {}},
      {"12/31/9999", true, {12, 31, 9999}},
      {"04/31/2026", false, {}},
      {"07/04/1992x", true, {7, 4, 1992}},  // only the places of the digits count
      {"07/0a/1992", false, {}},
  };
  for (const Case& c : cases) {
    CalendarDate d;
    EXPECT_EQ(ParseDateText(c.text, d), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(d, c.date) << c.text;
    }
  }
}

TEST_F(CalendarTest, SplitDateTextAndZeroPad) {
  EXPECT_EQ(SplitDateText("03/07/1992"), (CalendarDate{3, 7, 1992}));
  EXPECT_EQ(SplitDateText("03/07/92"), (CalendarDate{3, 7, 92}));
  EXPECT_EQ(SplitDateText("3/7/1992"), (CalendarDate{}));
  EXPECT_EQ(SplitDateText("xx/07/1992"), (CalendarDate{}));
  EXPECT_EQ(ZeroPad(7, 2), "07");
  EXPECT_EQ(ZeroPad(1992, 2), "1992");
  // Zeros go before the sign; wide fields and the extremes of int.
  EXPECT_EQ(ZeroPad(-5, 3), "0-5");
  EXPECT_EQ(ZeroPad(0, 0), "0");
  EXPECT_EQ(ZeroPad(42, 20), "00000000000000000042");
  EXPECT_EQ(ZeroPad(-2147483647 - 1, 4), "-2147483648");
  std::string out = "x";
  AppendZeroPad(out, 12, 18);
  AppendDateText(out, CalendarDate{7, 4, 776});
  AppendDateText(out, CalendarDate{200, 3, -12});
  EXPECT_EQ(out, "x00000000000000001207/04/0776200/03/0-12");
  EXPECT_EQ(DateText(CalendarDate{12, 31, 9999}), "12/31/9999");
}

TEST_F(CalendarTest, TodayFollowsTheClockButTodayNumberDoesNot) {
  platform::SetFixedClock(1992, 3, 7);
  InitToday();
  EXPECT_EQ(Today(), DayNumberOf(3, 7, 1992));
  EXPECT_EQ(TodayText(), "03/07/1992");
  EXPECT_EQ(TodayShortText(), "3/7/1992");
  EXPECT_EQ(TodayWeekdayName(), "Saturday");
  EXPECT_EQ(TodayCentury(), 1900);
  EXPECT_EQ(TodayYear2(), 92);
  platform::SetFixedClock(1992, 3, 8);
  EXPECT_EQ(Today(), DayNumberOf(3, 7, 1992));
  EXPECT_EQ(TodayDay(), 8);
}

}  // namespace lv::cal
