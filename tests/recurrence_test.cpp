// The recurrence engine: fixed steps with month-end clamping, floating days.
#include "core/recurrence.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.hpp"

namespace lv::rec {

using cal::CalendarDate;

namespace {

// Builds a test record from frequency text: the text is parsed and applied first, then the due and
// sticky dates and both day numbers are set from the same date, so every case starts with
// DueNumber in step with DueDate. A text read as Invalid fails the test, but a record is still
// returned.
EventRecord Make(const char* freq, CalendarDate due, bool sticky = false) {
  EventRecord r;
  ev::Frequency f;
  EXPECT_NE(ev::ParseFrequencyText(freq, f), ev::FrequencyReading::Invalid) << freq;
  ev::ApplyFrequency(r, f);
  // An OR, so a text that itself makes the event sticky keeps it; the argument can only add
  // stickiness, never clear it.
  r.Sticky = r.Sticky || sticky;
  r.DueDate = r.StickyDate = due;
  r.DueNumber = r.StickyNumber = cal::DayNumberOf(due);
  r.Deleted = false;
  return r;
}

// The record is taken by value, so the caller's copy is never advanced. Each of the n steps runs
// without a history writer and checks that the day number still matches the date before the date
// is recorded.
std::vector<CalendarDate> Steps(EventRecord r, int n) {
  std::vector<CalendarDate> out;
  for (int i = 0; i < n; ++i) {
    AdvanceOccurrence(r, nullptr);
    EXPECT_EQ(r.DueNumber, cal::DayNumberOf(r.DueDate));
    out.push_back(r.DueDate);
  }
  return out;
}

}  // namespace

class RecurrenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock is pinned before InitToday so that today is read from it: 15 June 1992 in every
    // test here.
    platform::SetFixedClock(1992, 6, 15);
    cal::InitToday();
  }
  void TearDown() override { platform::SetClock(nullptr); }
};

TEST_F(RecurrenceTest, FixedStepsClampAtMonthEndAndNeverRestore) {
  struct Case {
    const char* freq;
    CalendarDate from;
    std::vector<CalendarDate> expected;
  };
  // A clamped day is carried on: the M row goes from 31 January to 29 February and then to 29
  // March, not 31, and the Y row stays on 28 February even in 1996. The LDa row, by contrast, goes
  // from 29 February back to 31 March. Day-count steps cross the year end, as W from 28 December
  // 1992 to 4 January 1993.
  const Case cases[] = {
      {"M", {1, 31, 1992}, {{2, 29, 1992}, {3, 29, 1992}}},
      {"Y", {2, 29, 1992}, {{2, 28, 1993}, {2, 28, 1994}, {2, 28, 1995}, {2, 28, 1996}}},
      {"W", {12, 28, 1992}, {{1, 4, 1993}}},
      {"QW", {1, 31, 1992}, {{2, 28, 1992}}},
      {"3W", {3, 1, 1992}, {{3, 22, 1992}}},
      {"2M", {11, 15, 1992}, {{1, 15, 1993}}},
      {"B", {12, 25, 1992}, {{1, 8, 1993}}},
      {"Q", {11, 30, 1992}, {{2, 28, 1993}, {5, 28, 1993}}},
      {"SA", {8, 31, 1992}, {{2, 28, 1993}}},
      {"BM", {12, 31, 1992}, {{2, 28, 1993}}},
      {"BA", {2, 29, 1992}, {{2, 28, 1994}, {2, 28, 1996}}},
      {"D", {12, 31, 1992}, {{1, 1, 1993}}},
      {"1MoSep", {9, 7, 1992}, {{9, 6, 1993}}},
      {"LBu", {4, 30, 1992}, {{5, 29, 1992}}},
      {"LDa", {1, 31, 1992}, {{2, 29, 1992}, {3, 31, 1992}}},
      {"LFrQ", {3, 27, 1992}, {{6, 26, 1992}}},
      {"2TuBM", {1, 14, 1992}, {{3, 10, 1992}}},
  };
  // Steps is given exactly as many moves as there are expected dates, and the frequency text is
  // printed on failure to tell the rows apart.
  for (const Case& c : cases) EXPECT_EQ(Steps(Make(c.freq, c.from), c.expected.size()), c.expected) << c.freq;
}

// Both events fell due on 12 June and today is 15 June: the daily one lands on today, not on 13
// June, while the one read from 3D lands on 17 June.
TEST_F(RecurrenceTest, OverdueDailyJumpsToToday) {
  EventRecord daily = Make("D", {6, 12, 1992});
  AdvanceOccurrence(daily, nullptr);
  EXPECT_EQ(daily.DueDate, (CalendarDate{6, 15, 1992}));
  EventRecord every3 = Make("3D", {6, 12, 1992});
  AdvanceOccurrence(every3, nullptr);
  EXPECT_EQ(every3.DueDate, (CalendarDate{6, 17, 1992}));
}

TEST_F(RecurrenceTest, FloatingDays) {
  struct Case {
    int month, year, occ, wd, yearly;
    CalendarDate expected;
  };
  // In February 1992 the Fridays are 7, 14, 21 and 28, and March and April also have only four, so
  // a fifth Friday first comes on 29 May. With yearly set to the month, the search stays in that
  // month and moves by years: the first February after 1993 with a fifth Monday is in 2016.
  const Case cases[] = {
      {2, 1992, 5, 5, 0, {5, 29, 1992}},                                       // fifth Friday rolls on to May
      {5, 1992, 0, 8, 0, {5, 29, 1992}},                                       // last business day
      {2, 1992, 1, 8, 0, {2, 3, 1992}},                                        // first business day
      {2, 1992, 3, 8, 0, {2, 5, 1992}},                                        // third business day
      {2, 1992, 0, 9, 0, {2, 29, 1992}},                                       // last day
      {2, 1993, 0, 9, 0, {2, 28, 1993}},   {3, 1992, 2, 2, 0, {3, 10, 1992}},  // second Tuesday
      {1, 1992, 0, 5, 0, {1, 31, 1992}},                                       // last Friday
      {9, 1993, 1, 1, 9, {9, 6, 1993}},                                        // first Monday of September
      {2, 1993, 5, 1, 2, {2, 29, 2016}},  // fifth Monday of February: 2016
      {12, 1992, 5, 4, 0, {12, 31, 1992}}, {11, 1992, 5, 3, 0, {12, 30, 1992}},  // rolls on to December
      {12, 1993, 5, 1, 0, {1, 31, 1994}},                                        // and across the year end
  };
  for (const Case& c : cases) {
    // Every case passes in day 17; the expected dates show month, day and year all written back.
    int m = c.month, d = 17, y = c.year;
    PlaceFloatingDay(m, d, y, c.occ, c.wd, c.yearly);
    EXPECT_EQ((CalendarDate{static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(d),
                            static_cast<std::int16_t>(y)}),
              c.expected)
        << c.occ << "/" << c.wd << " in " << c.month << "/" << c.year;
  }
}

// The n-th and last weekdays are computed from the weekday of one day of the
// month; a day-by-day walk over forty years of months must agree.
TEST_F(RecurrenceTest, FloatingWeekdaysAgreeWithAWalkOverTheDays) {
  // Brute-force reference: walks day by day from the 1st, counting days whose weekday is w. At a
  // month end the count restarts and the walk moves to the next month, December into January of
  // the next year, or, when yearly, to the same month a year on.
  const auto walk = [](int month, int year, int o, int w, bool yearly) {
    int day = 1, count = 0;
    for (;;) {
      if (FloatWeekdayOf(month, day, year) == w && ++count == o)
        return CalendarDate{static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day),
                            static_cast<std::int16_t>(year)};
      if (++day > cal::DaysInMonth(month, year)) {
        if (yearly) {
          ++year;
        } else if (++month > 12) {
          month = 1;
          ++year;
        }
        day = 1;
        count = 0;
      }
    }
  };
  // Every month from 1990 to 2030, weekdays 1 to 7 and occurrences 1 to 5 are placed both monthly
  // and yearly. ASSERT_EQ ends the test at the first mismatch, so one broken case is reported
  // instead of thousands.
  for (int year = 1990; year <= 2030; ++year)
    for (int month = 1; month <= 12; ++month)
      for (int w = 1; w <= 7; ++w) {
        for (int o = 1; o <= 5; ++o) {
          int m = month, d = 9, y = year;
          PlaceFloatingDay(m, d, y, o, w, 0);
          ASSERT_EQ(walk(month, year, o, w, false),
                    (CalendarDate{static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(d),
                                  static_cast<std::int16_t>(y)}))
              << o << "/" << w << " in " << month << "/" << year;
          // PlaceFloatingDay rewrote m, d and y, so they are reset; passing the month itself as
          // yearly holds the search to that month.
          m = month, d = 9, y = year;
          PlaceFloatingDay(m, d, y, o, w, month);
          ASSERT_EQ(walk(month, year, o, w, true),
                    (CalendarDate{static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(d),
                                  static_cast<std::int16_t>(y)}));
        }
        // Counting down from the month's last day reaches the last w within at most six steps.
        int last = cal::DaysInMonth(month, year);
        while (FloatWeekdayOf(month, last, year) != w) --last;
        // Starting at 0, only a day that LastWeekdayOfMonth writes can match.
        int day = 0;
        LastWeekdayOfMonth(month, day, year, w);
        ASSERT_EQ(day, last) << "last " << w << " in " << month << "/" << year;
      }
}

TEST_F(RecurrenceTest, OnceEventsAndHistory) {
  int written = 0;
  HistoryWriter count = [&](const EventRecord& r) {
    ++written;
    EXPECT_EQ(r.DueDate, (CalendarDate{6, 1, 1992}));  // the occurrence being left
  };
  // An O event is removed and marked deleted but keeps its due date, and one history line is
  // written; an S event stays and writes none. A W+ event moves a week either way, but writes a
  // line only once StickyAcknowledged is set.
  EventRecord once = Make("O", {6, 1, 1992});
  EXPECT_TRUE(AdvanceOccurrence(once, count).Removed);
  EXPECT_TRUE(once.Deleted);
  EXPECT_EQ(once.DueDate, (CalendarDate{6, 1, 1992}));
  EXPECT_EQ(written, 1);

  EventRecord stickyOnce = Make("S", {6, 1, 1992});
  EXPECT_FALSE(AdvanceOccurrence(stickyOnce, count).Removed);
  EXPECT_FALSE(stickyOnce.Deleted);
  EXPECT_EQ(written, 1);

  EventRecord sticky = Make("W+", {6, 1, 1992});
  AdvanceOccurrence(sticky, count);
  EXPECT_EQ(written, 1);  // unacknowledged sticky: no history
  EXPECT_EQ(sticky.DueDate, (CalendarDate{6, 8, 1992}));
  EventRecord acknowledged = Make("W+", {6, 1, 1992});
  acknowledged.StickyAcknowledged = true;
  AdvanceOccurrence(acknowledged, count);
  EXPECT_EQ(written, 2);
}

TEST_F(RecurrenceTest, AdvanceRecomputesWarnStart) {
  EventRecord r = Make("W", {6, 1, 1992});
  r.WarningDays = 2;
  r.WarnInWeekdays = true;
  AdvanceOccurrence(r, nullptr);  // to Monday 8 June
  // Two warning days counted in weekdays back from Monday 8 June pass Friday 5 and end on Thursday
  // 4 June.
  EXPECT_EQ(r.WarnStart, cal::DayNumberOf(6, 4, 1992));
}

// Bringing up to date and expiring share this walk: each occurrence left is named in
// its history line (a sticky event's line carries StickyDate), and a rule that cannot
// move ends it.
TEST_F(RecurrenceTest, LeavingPassedOccurrencesNamesEachOne) {
  struct Case {
    const char* freq;
    CalendarDate due;
    bool leaveCurrent;
    std::vector<CalendarDate> left;
    CalendarDate after;
  };
  // Today is 15 June. Weekly from 25 May leaves 25 May, 1 June and 8 June and stops on today; an
  // occurrence due today is left only with leaveCurrent, and then so is one still ahead, as the M
  // row leaves 20 June for 20 July.
  const Case cases[] = {
      {"W+", {5, 25, 1992}, false, {{5, 25, 1992}, {6, 1, 1992}, {6, 8, 1992}}, {6, 15, 1992}},
      {"W", {5, 25, 1992}, false, {{5, 25, 1992}, {6, 1, 1992}, {6, 8, 1992}}, {6, 15, 1992}},
      {"W+", {6, 15, 1992}, false, {}, {6, 15, 1992}},
      {"W+", {6, 15, 1992}, true, {{6, 15, 1992}}, {6, 22, 1992}},
      {"M", {6, 20, 1992}, true, {{6, 20, 1992}}, {7, 20, 1992}},
  };
  for (const Case& c : cases) {
    EventRecord r = Make(c.freq, c.due);
    // Sticky events write history only when acknowledged, so this lets sticky rows name their
    // occurrences like the others.
    r.StickyAcknowledged = r.Sticky;
    std::vector<CalendarDate> left;
    const HistoryWriter history = [&](const EventRecord& e) {
      left.push_back(e.Sticky ? e.StickyDate : e.DueDate);
    };
    int steps = 0;
    const PassedResult result =
        LeavePassedOccurrences(r, cal::Today(), history, c.leaveCurrent, [&] { ++steps; });
    EXPECT_EQ(left, c.left) << c.freq;
    // The step callback runs once for each occurrence left, and Moved is true exactly when at
    // least one was left.
    EXPECT_EQ(steps, static_cast<int>(c.left.size())) << c.freq;
    EXPECT_EQ(result.Moved, !c.left.empty()) << c.freq;
    EXPECT_EQ(r.DueDate, c.after) << c.freq;
    EXPECT_EQ(r.StickyDate, c.after) << c.freq;
  }
  EventRecord stuck = Make("W", {5, 25, 1992});
  // With EveryN at 0 the weekly rule cannot move: the walk calls the step callback once and then
  // ends.
  stuck.EveryN = 0;
  int steps = 0;
  LeavePassedOccurrences(stuck, cal::Today(), nullptr, false, [&] { ++steps; });
  EXPECT_EQ(steps, 1);
}

}  // namespace lv::rec
