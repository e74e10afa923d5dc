// lorvet --export-ics: every kind of rule expanded by libical gives the dates the
// recurrence engine moves the event to for five years; the calendar reads back
// through libical with its texts, categories, alarms and stable UIDs.
#include "app/icsexport.hpp"

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <map>
#include <set>

#include "core/category.hpp"
#include "core/recordline.hpp"
#include "core/recurrence.hpp"
#include "platform/clock.hpp"
#include "tests/testutil.hpp"

namespace lv::app {
namespace {

class IcsExport : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetFixedClock(2024, 3, 15);
    cal::InitToday();
    cat::ResetCategoryTable();
  }
  void TearDown() override {
    for (ev::EventRecord* r : records) delete r;
    cat::ResetCategoryTable();
    platform::SetClock(nullptr);
  }
  // A record from its file lines; nullptr when the line is refused.
  const ev::EventRecord* Record(const std::string& line, const std::string& continuation = "") {
    auto* r = new ev::EventRecord();
    records.push_back(r);
    if (rec::ParseRecordLine(line, *r).Failed) return nullptr;
    if (!continuation.empty() && rec::ParseContinuationLine(continuation, *r).Failed) return nullptr;
    return r;
  }
  std::vector<ev::EventRecord*> records;
};

using DateSet = std::set<cal::DayNumber>;

// What the engine does: from the first date, one step after another, up to the
// last day and never past the end date.
DateSet EngineDates(const ev::EventRecord& e, cal::DayNumber last) {
  ev::EventRecord r = e;
  r.DueDate = e.Sticky && !e.StickyAcknowledged ? e.StickyDate : e.DueDate;
  r.DueNumber = cal::DayNumberOf(r.DueDate);
  r.Sticky = false;
  DateSet dates;
  while (r.DueNumber <= last && r.DueNumber <= e.EndNumber && !r.Deleted) {
    dates.insert(r.DueNumber);
    const cal::DayNumber before = r.DueNumber;
    rec::AdvanceOccurrence(
        r, [](const ev::EventRecord&) {}, false);
    if (r.DueNumber <= before) break;
  }
  return dates;
}

cal::DayNumber DayOf(const icaltimetype& t) { return cal::DayNumberOf(t.month, t.day, t.year); }

// What libical makes of each VEVENT of the calendar, by its SUMMARY: DTSTART, the
// RRULE expanded by its own iterator, and the RDATEs, up to the last day, less the
// EXDATEs.
std::map<std::string, DateSet> LibicalDates(const std::string& calendar, cal::DayNumber last) {
  std::map<std::string, DateSet> out;
  icalcomponent* root = icalparser_parse_string(calendar.c_str());
  EXPECT_NE(root, nullptr);
  if (!root) return out;
  for (icalcomponent* ev = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); ev;
       ev = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT)) {
    DateSet dates;
    const icaltimetype start = icalcomponent_get_dtstart(ev);
    EXPECT_TRUE(start.is_date);
    if (DayOf(start) <= last) dates.insert(DayOf(start));
    if (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_RRULE_PROPERTY)) {
      icalrecur_iterator* it = icalrecur_iterator_new(icalproperty_get_rrule(p), start);
      EXPECT_NE(it, nullptr);
      for (icaltimetype t = icalrecur_iterator_next(it); it && !icaltime_is_null_time(t) && DayOf(t) <= last;
           t = icalrecur_iterator_next(it))
        dates.insert(DayOf(t));
      icalrecur_iterator_free(it);
    }
    for (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(ev, ICAL_RDATE_PROPERTY)) {
      const icaltimetype t = icalproperty_get_rdate(p).time;
      if (DayOf(t) <= last) dates.insert(DayOf(t));
    }
    for (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(ev, ICAL_EXDATE_PROPERTY))
      dates.erase(DayOf(icalproperty_get_exdate(p)));
    out[icalcomponent_get_summary(ev)] = std::move(dates);
  }
  icalcomponent_free(root);
  return out;
}

std::string Describe(const DateSet& s) {
  std::string t;
  for (cal::DayNumber d : s) t += cal::DateText(cal::DateOfDayNumber(d)) + " ";
  return t;
}

// Every frequency the file can hold, from dates around month ends and leap days,
// some with an end date: libical's expansion of the export equals the engine for
// five years from today.
TEST_F(IcsExport, FiveYearsOfDatesEqualTheEngineForEveryKindOfRule) {
  std::vector<std::string> rules{"O", "S"};
  for (const char* code : {"D", "W", "B", "QW", "M", "BM", "Q", "SA", "Y", "BA"})
    for (const char* count : {"", "2", "3"})
      rules.push_back(std::string(count) + code + (*count == '3' ? "+" : ""));
  for (const char* suffix : {"", "BM", "Q", "SA", "Feb", "Sep", "Dec"}) {
    for (const char* occurrence : {"1", "2", "3", "4", "5", "L"})
      for (const char* weekday : {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su", "Bu"})
        rules.push_back(std::string(occurrence) + weekday + suffix);
    rules.push_back(std::string("LDa") + suffix);
  }
  const char* dates[] = {"03/15/2024", "03/16/2024", "03/31/2024", "05/31/2024", "08/31/2024",
                         "11/30/2024", "12/31/2024", "01/30/2025", "02/28/2025", "02/29/2028"};
  std::vector<const ev::EventRecord*> events;
  std::vector<std::string> lines, summaries;
  int n = 0;
  for (const std::string& rule : rules) {
    for (const char* date : dates) {
      summaries.push_back("Event " + std::to_string(++n));
      lines.push_back(std::string(date) + " " + rule + " 3 " + summaries.back());
      const ev::EventRecord* e = Record(lines.back(), n % 3 == 0 ? ".To:09/30/2026" : "");
      ASSERT_NE(e, nullptr) << lines.back();
      events.push_back(e);
    }
  }
  const cal::DayNumber last = ExplicitDatesEnd(cal::Today());
  EXPECT_EQ(last, cal::DayNumberOf(3, 15, 2029));
  std::map<std::string, DateSet> got = LibicalDates(ExportCalendar(events, cal::Today()), last);
  int explicitLists = 0, leftOut = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const DateSet want = EngineDates(*events[i], last);
    // An event due only after its end date never comes due: it has no VEVENT.
    if (!got.count(summaries[i])) ++leftOut;
    const DateSet& have = got[summaries[i]];
    EXPECT_EQ(have, want) << lines[i] << "\n libical: " << Describe(have) << "\n engine:  " << Describe(want);
    const IcsRecurrence r = RecurrenceOf(*events[i], cal::Today());
    if (r.Repeats && r.Rule.empty()) ++explicitLists;
  }
  // Month ends, leap days and fifth weekdays every few months are listed; the rest are rules.
  EXPECT_GT(explicitLists, 0);
  EXPECT_LT(explicitLists, static_cast<int>(events.size()) / 4);
  EXPECT_GT(leftOut, 0);
}

// A large calendar is made in two halves at once: the text is the one made in one
// piece, event for event (the DTSTAMP lines, taken at each export, left aside).
TEST_F(IcsExport, TheHalvesMadeAtOnceGiveTheSameCalendar) {
  std::vector<const ev::EventRecord*> events;
  const char* rules[] = {"D", "2W", "M", "Y+", "3Fr", "LBu", "O", "1MoSep"};
  for (int i = 0; i < 301; ++i) {
    const std::string line = "0" + std::to_string(1 + i % 9) + "/" + std::to_string(10 + i % 19) + "/2024 " +
                             rules[i % 8] + " " + std::to_string(i % 4) + " Event " + std::to_string(i);
    events.push_back(Record(line, i % 5 == 0 ? ".To:09/30/2026" : ""));
    ASSERT_NE(events.back(), nullptr) << line;
  }
  const auto withoutStamps = [](const std::string& calendar) {
    std::string out;
    for (std::size_t at = 0; at < calendar.size();) {
      const std::size_t end = calendar.find("\r\n", at) + 2;
      if (calendar.compare(at, 8, "DTSTAMP:") != 0) out.append(calendar, at, end - at);
      at = end;
    }
    return out;
  };
  const std::size_t saved = ExportSplitAt;
  ExportSplitAt = static_cast<std::size_t>(-1);
  const std::string whole = ExportCalendar(events, cal::Today());
  ExportSplitAt = 2;
  const std::string halves = ExportCalendar(events, cal::Today());
  ExportSplitAt = saved;
  EXPECT_EQ(whole.size() > 10000, true);
  EXPECT_EQ(withoutStamps(halves), withoutStamps(whole));
}

// Rules as they are written, and the cases that get a list of dates instead.
TEST_F(IcsExport, RecurrenceRules) {
  struct Case {
    const char* line;
    const char* rule;  // "-": a single date; "": a list of dates
  };
  const Case cases[] = {
      {"03/20/2024 O 0 x", "-"},
      {"03/20/2024 3D 0 x", "FREQ=DAILY;INTERVAL=3"},
      {"03/20/2024 2QW 0 x", "FREQ=WEEKLY;INTERVAL=8"},
      {"03/20/2024 2SA 0 x", "FREQ=YEARLY"},
      {"03/20/2024 5M 0 x", "FREQ=MONTHLY;INTERVAL=5"},
      {"03/29/2024 M 0 x", ""},
      {"01/31/2025 Y 0 x", "FREQ=YEARLY"},
      {"01/31/2025 SA 0 x", "FREQ=MONTHLY;INTERVAL=6"},
      {"03/31/2025 2SA 0 x", ""},
      {"02/29/2028 Y 0 x", ""},
      {"03/20/2024 2TuQ 0 x", "FREQ=MONTHLY;INTERVAL=3;BYDAY=2TU"},
      {"03/20/2024 5Fr 0 x", "FREQ=MONTHLY;BYDAY=5FR"},
      {"03/20/2024 5FrQ 0 x", ""},
      {"03/20/2024 LSuSep 0 x", "FREQ=YEARLY;BYMONTH=9;BYDAY=-1SU"},
      {"03/20/2024 3BuSA 0 x", "FREQ=MONTHLY;INTERVAL=6;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=3"},
      {"03/20/2024 LDa 0 x", "FREQ=MONTHLY;BYMONTHDAY=-1"},
  };
  for (const Case& c : cases) {
    const ev::EventRecord* e = Record(c.line);
    ASSERT_NE(e, nullptr) << c.line;
    const IcsRecurrence r = RecurrenceOf(*e, cal::Today());
    EXPECT_EQ(r.Repeats ? r.Rule : std::string("-"), c.rule) << c.line;
  }
  // A daily event whose missed sticky date lies before today jumps to today.
  const ev::EventRecord* missed = Record("03/01/2024 D+ 0 x");
  EXPECT_EQ(RecurrenceOf(*missed, cal::Today()).Rule, "");
  EXPECT_EQ(OccurrenceDates(*missed, cal::DayNumberOf(3, 17, 2024)).size(), 4u);  // 1st, 15th, 16th, 17th
}

// Dates no RRULE states alone that settle into one: a day clamped at a month end
// (31st, 30th, 29th of February, every n months, end dates) and a missed daily date
// that jumps to today on the rule's steps. The rule with its added and excluded
// dates, expanded by libical, gives the engine's dates; the rest stay lists.
TEST_F(IcsExport, SettledRulesWithAddedAndExcludedDates) {
  struct Case {
    const char* line;
    const char* to;    // end date, or ""
    const char* rule;  // "": the list of dates stays
  };
  const Case cases[] = {
      {"01/31/2025 M 0 a", "", "FREQ=MONTHLY;BYMONTHDAY=28"},
      {"03/31/2024 M 0 b", "", "FREQ=MONTHLY;BYMONTHDAY=28"},
      {"05/31/2024 M 0 c", "09/30/2026", "FREQ=MONTHLY;BYMONTHDAY=28"},
      {"03/30/2024 2M 0 d", "", "FREQ=MONTHLY;INTERVAL=2;BYMONTHDAY=28"},
      {"12/31/2024 3M 0 e", "", "FREQ=MONTHLY;INTERVAL=3;BYMONTHDAY=28"},  // clamped passing February
      {"11/30/2024 Q 0 f", "", "FREQ=MONTHLY;INTERVAL=3;BYMONTHDAY=28"},
      {"08/31/2024 SA 0 g", "", "FREQ=MONTHLY;INTERVAL=6;BYMONTHDAY=28"},
      {"03/31/2025 2SA 0 h", "", "FREQ=MONTHLY;INTERVAL=12;BYMONTHDAY=30"},
      {"02/29/2024 Y 0 i", "", "FREQ=MONTHLY;INTERVAL=12;BYMONTHDAY=28"},
      {"02/29/2028 Y 0 j", "", ""},  // too few dates before the horizon
      {"01/31/2024 M 0 k", "04/30/2024", ""},
      {"03/01/2024 D+ 0 l", "", "FREQ=DAILY"},
      {"03/02/2024 2D+ 0 m", "", "FREQ=DAILY;INTERVAL=2"},  // the 16th, then the 18th ...
      {"03/02/2024 2D+ 0 n", "12/31/2025", "FREQ=DAILY;INTERVAL=2"},
      {"03/01/2024 2D+ 0 o", "", ""},  // the 16th is off the steps from the missed date
      {"03/02/2024 3D+ 0 p", "", "FREQ=DAILY;INTERVAL=3"},  // the 17th, then the 20th ...
      {"03/01/2024 3D+ 0 q", "", ""},
  };
  const cal::DayNumber last = ExplicitDatesEnd(cal::Today());
  std::vector<const ev::EventRecord*> events;
  for (const Case& c : cases) {
    const ev::EventRecord* e = Record(c.line, *c.to ? std::string(".To:") + c.to : "");
    ASSERT_NE(e, nullptr) << c.line;
    ASSERT_EQ(RecurrenceOf(*e, cal::Today()).Rule, "") << c.line;
    const SettledRecurrence s = SettledRecurrenceOf(*e, OccurrenceDates(*e, last), cal::Today());
    EXPECT_EQ(s.Rule, c.rule) << c.line;
    events.push_back(e);
  }
  const std::map<std::string, DateSet> got = LibicalDates(ExportCalendar(events, cal::Today()), last);
  for (std::size_t i = 0; i < events.size(); ++i) {
    const std::string summary = std::string(cases[i].line).substr(std::string(cases[i].line).size() - 1);
    ASSERT_TRUE(got.count(summary)) << cases[i].line;
    const DateSet want = EngineDates(*events[i], last);
    EXPECT_EQ(got.at(summary), want) << cases[i].line << "\n libical: " << Describe(got.at(summary))
                                     << "\n engine:  " << Describe(want);
  }
  // Beyond the horizon the rule goes on as the engine does.
  const cal::DayNumber later = cal::DayNumberOf(12, 31, 2035);
  for (const std::size_t i : {1u, 7u, 11u, 12u}) {
    const std::string summary = std::string(cases[i].line).substr(std::string(cases[i].line).size() - 1);
    EXPECT_EQ(LibicalDates(ExportCalendar({events[i]}, cal::Today()), later).at(summary),
              EngineDates(*events[i], later))
        << cases[i].line;
  }
}

std::string Property(icalcomponent* c, icalproperty_kind kind) {
  icalproperty* p = icalcomponent_get_first_property(c, kind);
  return p ? icalproperty_get_value_as_string(p) : "";
}

// The calendar reads back through libical: texts in UTF-8 with their memo lines,
// the category's description, the alarm, the end date, lines of CR LF folded at
// 75 octets, and UIDs that are unique and the same in the next export.
TEST_F(IcsExport, RoundTripThroughLibical) {
  cat::AppendCategory('B', "Bills");
  std::vector<const ev::EventRecord*> events{
      Record("03/20/2024 M 5 Caf\x82 rent, \"quoted\"; with a comma\x1C" + std::string(50, 'm') +
                 "\x1C\x1CLast memo",
             ".To:12/31/2025 Cat:B"),
      Record("03/22/2024 W 3W Weekly"),
      Record("03/22/2024 W 3W Weekly"),
  };
  for (auto* e : events) ASSERT_NE(e, nullptr);
  const std::string calendar = ExportCalendar(events, cal::Today());
  EXPECT_EQ(calendar.rfind("BEGIN:VCALENDAR\r\n", 0), 0u);
  std::size_t at = 0, longest = 0;
  while (at < calendar.size()) {
    const std::size_t end = calendar.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    longest = std::max(longest, end - at);
    at = end + 2;
  }
  EXPECT_LE(longest, 75u);

  icalcomponent* root = icalparser_parse_string(calendar.c_str());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Property(root, ICAL_VERSION_PROPERTY), "2.0");
  std::vector<icalcomponent*> vevents;
  for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); c;
       c = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT))
    vevents.push_back(c);
  ASSERT_EQ(vevents.size(), 3u);
  icalcomponent* rent = vevents[0];
  EXPECT_STREQ(icalcomponent_get_summary(rent), "Caf\xC3\xA9 rent, \"quoted\"; with a comma");
  EXPECT_EQ(std::string(icalcomponent_get_description(rent)), std::string(50, 'm') + "\nLast memo");
  EXPECT_EQ(Property(rent, ICAL_CATEGORIES_PROPERTY), "Bills");
  const icaltimetype start = icalcomponent_get_dtstart(rent);
  EXPECT_TRUE(start.is_date);
  EXPECT_EQ(DayOf(start), cal::DayNumberOf(3, 20, 2024));
  const icalrecurrencetype rrule =
      icalproperty_get_rrule(icalcomponent_get_first_property(rent, ICAL_RRULE_PROPERTY));
  EXPECT_EQ(rrule.freq, ICAL_MONTHLY_RECURRENCE);
  EXPECT_EQ(DayOf(rrule.until), cal::DayNumberOf(12, 31, 2025));
  icalcomponent* alarm = icalcomponent_get_first_component(rent, ICAL_VALARM_COMPONENT);
  ASSERT_NE(alarm, nullptr);
  const icaltriggertype trigger =
      icalproperty_get_trigger(icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY));
  EXPECT_EQ(icaldurationtype_as_int(trigger.duration), -5 * 86400);
  // Three weekdays before Friday the 22nd: from Tuesday the 19th, three calendar days.
  icalcomponent* weekly = icalcomponent_get_first_component(vevents[1], ICAL_VALARM_COMPONENT);
  ASSERT_NE(weekly, nullptr);
  EXPECT_EQ(
      icaldurationtype_as_int(
          icalproperty_get_trigger(icalcomponent_get_first_property(weekly, ICAL_TRIGGER_PROPERTY)).duration),
      -3 * 86400);
  EXPECT_EQ(Property(vevents[1], ICAL_CATEGORIES_PROPERTY), "");

  std::set<std::string> uids;
  for (icalcomponent* c : vevents) uids.insert(icalcomponent_get_uid(c));
  EXPECT_EQ(uids.size(), 3u);
  icalcomponent_free(root);
  // The same events a month later (moved on, memo changed) keep their UIDs.
  ev::EventRecord moved = *events[0];
  moved.DueDate = {4, 20, 2024};
  moved.Memo1 = "changed";
  EXPECT_EQ(EventUids({&moved, events[1], events[2]}), EventUids(events));
}

}  // namespace
}  // namespace lv::app
