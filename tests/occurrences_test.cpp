// The occurrence generator: the engine's dates over a range (month ends, leap days,
// years 1000 and 9999, end dates, every-n, floating days), the same dates whether
// the range is reached step by step or at once, and what an agenda lists of a
// missed sticky event.
#include "core/occurrences.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/recordline.hpp"
#include "core/recurrence.hpp"
#include "platform/clock.hpp"

namespace lv::occ {
namespace {

class Occurrences : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetFixedClock(2024, 3, 15);
    cal::InitToday();
  }
  void TearDown() override { platform::SetClock(nullptr); }
};

ev::EventRecord Record(const std::string& line, const std::string& continuation = "") {
  ev::EventRecord r;
  EXPECT_FALSE(rec::ParseRecordLine(line, r).Failed) << line;
  if (!continuation.empty()) {
    EXPECT_FALSE(rec::ParseContinuationLine(continuation, r).Failed) << continuation;
  }
  return r;
}

cal::DayNumber Day(const char* text) {
  cal::CalendarDate d;
  EXPECT_TRUE(cal::ParseDateText(text, d)) << text;
  return cal::DayNumberOf(d);
}

std::string Texts(const std::vector<cal::CalendarDate>& dates) {
  std::string s;
  for (const cal::CalendarDate& d : dates) s += (s.empty() ? "" : " ") + cal::DateText(d);
  return s;
}

// The engine alone: every step from the first date, kept when inside the range.
std::vector<cal::CalendarDate> Stepped(const ev::EventRecord& e, cal::DayNumber from, cal::DayNumber to) {
  ev::EventRecord r;
  r.DueDate = FirstDate(e);
  r.DueNumber = cal::DayNumberOf(r.DueDate);
  r.Frequency = e.Frequency;
  r.EveryN = e.EveryN;
  r.FloatOccurrence = e.FloatOccurrence;
  r.FloatWeekday = e.FloatWeekday;
  r.FloatMonth = e.FloatMonth;
  r.FloatPeriod = e.FloatPeriod;
  r.Deleted = false;
  std::vector<cal::CalendarDate> out;
  while (!r.Deleted && r.DueNumber <= to && r.DueNumber <= e.EndNumber && r.DueDate.Year <= 9999) {
    if (r.DueNumber >= from) out.push_back(r.DueDate);
    const cal::DayNumber before = r.DueNumber;
    rec::AdvanceOccurrence(r, rec::HistoryWriter(), false);
    if (r.DueNumber <= before) break;
  }
  return out;
}

TEST_F(Occurrences, RangesFollowTheEngine) {
  struct Case {
    const char* line;
    const char* to;  // end date, or ""
    const char* from;
    const char* last;
    const char* dates;
  };
  const Case cases[] = {
      // Month ends: clamped at the first shorter month, and kept there.
      {"01/31/2024 M 0 x", "", "01/01/2024", "05/31/2024",
       "01/31/2024 02/29/2024 03/29/2024 04/29/2024 05/29/2024"},
      {"10/31/2024 Q 0 x", "", "10/01/2024", "12/31/2025",
       "10/31/2024 01/31/2025 04/30/2025 07/30/2025 10/30/2025"},
      {"01/31/2024 SA 0 x", "", "01/01/2024", "12/31/2025", "01/31/2024 07/31/2024 01/31/2025 07/31/2025"},
      // Leap days: into a common year, and a year divisible by 100.
      {"02/29/2028 Y 0 x", "", "01/01/2028", "12/31/2031", "02/29/2028 02/28/2029 02/28/2030 02/28/2031"},
      {"02/29/2096 4Y 0 x", "", "01/01/2096", "12/31/2108", "02/29/2096 02/28/2100 02/28/2104 02/28/2108"},
      {"02/22/2100 W 0 x", "", "02/20/2100", "03/10/2100", "02/22/2100 03/01/2100 03/08/2100"},
      // Years 1000 and 9999: February 1000 has 28 days; nothing after 9999.
      {"01/31/1000 M 0 x", "", "01/01/1000", "04/30/1000", "01/31/1000 02/28/1000 03/28/1000 04/28/1000"},
      {"12/25/9997 Y 0 x", "", "01/01/9998", "12/31/9999", "12/25/9998 12/25/9999"},
      {"12/30/9999 D 0 x", "", "12/29/9999", "12/31/9999", "12/30/9999 12/31/9999"},
      // End dates: the last day is included.
      {"03/01/2024 W 0 x", "03/22/2024", "03/01/2024", "12/31/2024",
       "03/01/2024 03/08/2024 03/15/2024 03/22/2024"},
      {"03/16/2024 D 0 x", "03/18/2024", "01/01/2024", "12/31/2024", "03/16/2024 03/17/2024 03/18/2024"},
      // Every n, the range starting between steps.
      {"03/01/2024 3W 0 x", "", "03/02/2024", "05/01/2024", "03/22/2024 04/12/2024"},
      {"11/15/2024 2M 0 x", "", "11/15/2024", "03/15/2025", "11/15/2024 01/15/2025 03/15/2025"},
      {"03/16/2024 3D 0 x", "", "03/17/2024", "03/26/2024", "03/19/2024 03/22/2024 03/25/2024"},
      // A missed daily date jumps to today, and goes on from there.
      {"03/10/2024 2D 0 x", "", "03/01/2024", "03/20/2024", "03/10/2024 03/16/2024 03/18/2024 03/20/2024"},
      // Floating days: rolling fifth Friday, last business day, last day, yearly.
      {"05/29/1992 5Fr 0 x", "", "05/01/1992", "12/31/1992", "05/29/1992 07/31/1992 10/30/1992"},
      {"05/29/1992 LBu 0 x", "", "05/01/1992", "07/31/1992", "05/29/1992 06/30/1992 07/31/1992"},
      {"01/31/2024 LDaQ 0 x", "", "01/01/2024", "12/31/2024", "01/31/2024 04/30/2024 07/31/2024 10/31/2024"},
      {"09/02/2024 1MoSep 0 x", "", "01/01/2025", "12/31/2026", "09/01/2025 09/07/2026"},
      // Once: its one date; a date outside the range gives none.
      {"03/20/2024 O 0 x", "", "03/01/2024", "03/31/2024", "03/20/2024"},
      {"03/20/2024 O 0 x", "", "03/21/2024", "03/31/2024", ""},
  };
  for (const Case& c : cases) {
    const ev::EventRecord e = Record(c.line, *c.to ? std::string(".To:") + c.to : "");
    const auto dates = OccurrencesBetween(e, Day(c.from), Day(c.last));
    EXPECT_EQ(Texts(dates), c.dates) << c.line << " " << c.from << "-" << c.last;
    EXPECT_EQ(Texts(dates), Texts(Stepped(e, Day(c.from), Day(c.last)))) << c.line;
  }
}

// Skipping to the range at once lands where stepping does, for every kind of rule,
// from dates on every month end and on ranges across 2100.
TEST_F(Occurrences, SkippingEqualsStepping) {
  const char* rules[] = {"D",   "3D",  "W",    "2W",     "B",      "QW",    "5QW", "M",    "3M",  "BM",
                         "Q",   "SA",  "2SA",  "Y",      "BA",     "4Y",    "2Tu", "5Fr",  "LFr", "LBu",
                         "3Bu", "LDa", "LDaQ", "1MoSep", "5SuFeb", "2WeBM", "5Bu", "LSaSA"};
  const char* starts[] = {"01/31/2024", "02/29/2024", "03/30/2024", "12/31/2024",
                          "03/16/2024", "02/28/2099", "08/31/2099"};
  const char* ranges[][2] = {{"01/01/2024", "12/31/2024"},
                             {"06/15/2030", "06/14/2031"},
                             {"01/01/2100", "12/31/2100"},
                             {"02/28/2100", "03/02/2100"},
                             {"07/01/2103", "07/01/2104"}};
  for (const char* rule : rules)
    for (const char* start : starts) {
      ev::EventRecord e = Record(std::string(start) + " " + rule + " 0 x");
      if (e.Frequency == ev::FloatingFrequency)
        rec::PlaceFloatingDay(e.DueDate, e.FloatOccurrence, e.FloatWeekday, e.FloatMonth);
      e.DueNumber = cal::DayNumberOf(e.DueDate);
      for (const auto& r : ranges) {
        EXPECT_EQ(Texts(OccurrencesBetween(e, Day(r[0]), Day(r[1]))), Texts(Stepped(e, Day(r[0]), Day(r[1]))))
            << start << " " << rule << " " << r[0] << "-" << r[1];
        // The places an agenda lists, counted out in days for the even rules.
        std::vector<ListedOccurrence> listed;
        AppendListedOccurrences(e, cal::Today(), Day(r[0]), Day(r[1]), listed);
        const RangeDays days(std::max(Day(r[0]), cal::Today()), Day(r[1]));
        std::vector<std::uint32_t> places;
        AppendListedPlaces(e, cal::Today(), days, places);
        std::vector<cal::CalendarDate> want, got;
        for (const ListedOccurrence& o : listed) want.push_back(o.Date);
        for (std::uint32_t p : places) got.push_back(days.Dates[p]);
        EXPECT_EQ(Texts(got), Texts(want)) << start << " " << rule << " " << r[0] << "-" << r[1];
      }
    }
}

TEST_F(Occurrences, StickyEventsStartAtTheMissedDate) {
  // As the list holds it after the update to today: due today, the missed date kept.
  ev::EventRecord e = Record("03/01/2024 W+ 0 x");
  e.DueDate = cal::DateOfDayNumber(cal::Today());
  e.DueNumber = cal::Today();
  EXPECT_EQ(cal::DateText(FirstDate(e)), "03/01/2024");
  EXPECT_EQ(Texts(OccurrencesBetween(e, Day("03/01/2024"), Day("03/20/2024"))),
            "03/01/2024 03/08/2024 03/15/2024");

  struct Case {
    const char* from;
    const char* to;
    const char* listed;  // date, "!" when missed
  };
  const Case cases[] = {
      // Missed on today, then its occurrences from today on (today's one too).
      {"03/01/2024", "03/29/2024", "03/15/2024! 03/15/2024 03/22/2024 03/29/2024"},
      // A range starting later: missed on its first day.
      {"03/20/2024", "03/30/2024", "03/20/2024! 03/22/2024 03/29/2024"},
      // A range before today lists nothing: the list holds no past occurrence.
      {"03/01/2024", "03/14/2024", ""},
  };
  for (const Case& c : cases) {
    std::vector<ListedOccurrence> listed;
    AppendListedOccurrences(e, cal::Today(), Day(c.from), Day(c.to), listed);
    std::string s;
    for (const ListedOccurrence& o : listed)
      s += (s.empty() ? "" : " ") + cal::DateText(o.Date) + (o.Missed ? "!" : "");
    EXPECT_EQ(s, c.listed) << c.from << "-" << c.to;
  }

  // The places of the same listing: the missed date said apart, on the first day.
  const RangeDays days(Day("03/20/2024"), Day("03/30/2024"));
  std::vector<std::uint32_t> places;
  EXPECT_TRUE(AppendListedPlaces(e, cal::Today(), days, places));
  ASSERT_EQ(places.size(), 2u);
  EXPECT_EQ(cal::DateText(days.Dates[places[0]]) + " " + cal::DateText(days.Dates[places[1]]),
            "03/22/2024 03/29/2024");

  // Expired in this run: an ordinary event from its due date.
  e.StickyAcknowledged = true;
  e.DueDate = cal::CalendarDate{3, 22, 2024};
  e.DueNumber = cal::DayNumberOf(e.DueDate);
  std::vector<ListedOccurrence> listed;
  AppendListedOccurrences(e, cal::Today(), Day("03/01/2024"), Day("03/29/2024"), listed);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_FALSE(listed[0].Missed);
  EXPECT_EQ(listed[0].Number, Day("03/22/2024"));
}

}  // namespace
}  // namespace lv::occ
