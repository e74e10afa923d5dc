// lorvet --export-ics: every kind of rule expanded by libical gives the dates the
// recurrence engine moves the event to for five years; the calendar reads back
// through libical with its texts, categories, alarms and stable UIDs.
#include "app/icsexport.hpp"

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <map>
#include <set>

#include "core/category.hpp"
#include "core/enginereset.hpp"
#include "core/recordline.hpp"
#include "core/recurrence.hpp"
#include "platform/clock.hpp"
#include "tests/testutil.hpp"
#include "text/cp437.hpp"

namespace lv::app {
namespace {

class IcsExport : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetFixedClock(2024, 3, 15);
    core::ResetRunState();
  }
  void TearDown() override {
    for (ev::EventRecord* r : records) delete r;
    core::ResetRunState();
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

std::string Property(icalcomponent* c, icalproperty_kind kind) {
  icalproperty* p = icalcomponent_get_first_property(c, kind);
  return p ? icalproperty_get_value_as_string(p) : "";
}

// The VEVENTs (by SUMMARY) whose RRULE, expanded alone from DTSTART, does not
// give DTSTART as its first date.
std::vector<std::string> StartsOffTheirRule(const std::string& calendar) {
  std::vector<std::string> off;
  icalcomponent* root = icalparser_parse_string(calendar.c_str());
  if (!root) return {"(no calendar)"};
  for (icalcomponent* ev = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); ev;
       ev = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT)) {
    icalproperty* p = icalcomponent_get_first_property(ev, ICAL_RRULE_PROPERTY);
    if (!p) continue;
    const icaltimetype start = icalcomponent_get_dtstart(ev);
    icalrecur_iterator* it = icalrecur_iterator_new(icalproperty_get_rrule(p), start);
    const icaltimetype t = it ? icalrecur_iterator_next(it) : icaltime_null_time();
    if (icaltime_is_null_time(t) || DayOf(t) != DayOf(start)) off.push_back(icalcomponent_get_summary(ev));
    if (it) icalrecur_iterator_free(it);
  }
  icalcomponent_free(root);
  return off;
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
    for (const char* count : {"", "2", "3", "4"})
      rules.push_back(std::string(count) + code + (*count == '3' || *code == 'D' ? "+" : ""));
  for (const char* suffix : {"", "BM", "Q", "SA", "Feb", "Sep", "Dec"}) {
    for (const char* occurrence : {"1", "2", "3", "4", "5", "L"})
      for (const char* weekday : {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su", "Bu"})
        rules.push_back(std::string(occurrence) + weekday + suffix);
    rules.push_back(std::string("LDa") + suffix);
  }
  const char* dates[] = {"03/15/2024", "03/16/2024", "03/31/2024", "05/31/2024", "08/31/2024", "11/30/2024",
                         "12/31/2024", "01/30/2025", "02/28/2025", "02/29/2028", "03/01/2024", "03/14/2024"};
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
  const std::string calendar = ExportCalendar(events, cal::Today());
  // Every rule starts on its own first date, whatever reader expands it.
  EXPECT_EQ(StartsOffTheirRule(calendar), std::vector<std::string>{});
  std::map<std::string, DateSet> got = LibicalDates(calendar, last);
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

// Rules as they are written, the date they start on (the program's dates before
// it listed on their own), and the cases that get a list of dates instead.
TEST_F(IcsExport, RecurrenceRules) {
  struct Case {
    const char* line;
    const char* rule;   // "-": a single date; "": a list of dates
    const char* start;  // DTSTART when not the event's date
    std::size_t before;
  };
  const Case cases[] = {
      {"03/20/2024 O 0 x", "-", "", 0},
      {"03/20/2024 3D 0 x", "FREQ=DAILY;INTERVAL=3", "", 0},
      {"03/20/2024 2QW 0 x", "FREQ=WEEKLY;INTERVAL=8", "", 0},
      {"03/20/2024 2SA 0 x", "FREQ=YEARLY", "", 0},
      {"03/20/2024 5M 0 x", "FREQ=MONTHLY;INTERVAL=5", "", 0},
      // A day clamped at a month end settles on the first day every month of its
      // steps has: the rule starts there.
      {"03/29/2024 M 0 x", "FREQ=MONTHLY", "02/28/2025", 11},
      {"03/31/2026 M 0 x", "FREQ=MONTHLY", "02/28/2027", 11},
      {"03/31/2027 M 0 x", "FREQ=MONTHLY", "02/28/2029", 23},               // the 29th of February 2028 first
      {"01/31/2027 11M 0 x", "FREQ=MONTHLY;INTERVAL=11", "12/28/2027", 1},  // clamped in February on the way
      {"01/31/2025 M 0 x", "FREQ=MONTHLY", "02/28/2025", 1},
      {"12/31/2024 3M 0 x", "FREQ=MONTHLY;INTERVAL=3", "03/28/2025", 1},
      {"08/31/2024 SA 0 x", "FREQ=MONTHLY;INTERVAL=6", "02/28/2025", 1},
      {"01/31/2025 Y 0 x", "FREQ=YEARLY", "", 0},
      {"01/31/2025 SA 0 x", "FREQ=MONTHLY;INTERVAL=6", "", 0},
      {"03/31/2025 2SA 0 x", "FREQ=YEARLY", "03/30/2026", 1},  // clamped in September on the way
      {"02/29/2028 Y 0 x", "FREQ=YEARLY", "02/28/2029", 1},
      {"02/29/2028 BA 0 x", "FREQ=YEARLY;INTERVAL=2", "02/28/2030", 1},
      {"02/29/2028 4Y 0 x", "FREQ=YEARLY;INTERVAL=4", "02/28/2032", 1},  // each year of the four clamps
      {"03/20/2024 2TuQ 0 x", "FREQ=MONTHLY;INTERVAL=3;BYDAY=2TU", "", 0},
      {"03/20/2024 5Fr 0 x", "FREQ=MONTHLY;BYDAY=5FR", "", 0},
      {"03/20/2024 5FrQ 0 x", "", "", 0},
      {"03/20/2024 LSuSep 0 x", "FREQ=YEARLY;BYMONTH=9;BYDAY=-1SU", "", 0},
      {"03/20/2024 3BuSA 0 x", "FREQ=MONTHLY;INTERVAL=6;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=3", "", 0},
      {"03/20/2024 LDa 0 x", "FREQ=MONTHLY;BYMONTHDAY=-1", "", 0},
      // A missed every-n-days date jumps to today at its expiry: the rule starts at
      // the date after it (today + n - 1).
      {"03/01/2024 D+ 0 x", "FREQ=DAILY", "03/15/2024", 1},
      {"03/01/2024 3D+ 0 x", "FREQ=DAILY;INTERVAL=3", "03/17/2024", 1},
  };
  for (const Case& c : cases) {
    const ev::EventRecord* e = Record(c.line);
    ASSERT_NE(e, nullptr) << c.line;
    const IcsRecurrence r = RecurrenceOf(*e, cal::Today());
    EXPECT_EQ(r.Repeats ? r.Rule : std::string("-"), c.rule) << c.line;
    if (r.Rule.empty()) continue;
    EXPECT_EQ(cal::DateText(r.Start), *c.start ? c.start : cal::DateText(FirstDate(*e))) << c.line;
    EXPECT_EQ(r.Before.size(), c.before) << c.line;
    if (!r.Before.empty()) {
      EXPECT_EQ(r.Before.front(), FirstDate(*e)) << c.line;
    }
  }
}

// Rules that settle (month ends, the 29th of February, a missed every-n-days
// date), with and without end dates, expanded by libical far past the horizon of
// listed dates: the engine's dates, exactly, with DTSTART first on its rule.
TEST_F(IcsExport, SettledRulesHoldForEver) {
  struct Case {
    const char* line;
    const char* to;  // end date, or ""
  };
  const Case cases[] = {
      {"01/31/2025 M 0 a", ""},           {"03/31/2024 M 0 b", ""},
      {"05/31/2024 M 0 c", "09/30/2026"}, {"03/30/2024 2M 0 d", ""},
      {"12/31/2024 3M 0 e", ""},          {"11/30/2024 Q 0 f", ""},
      {"08/31/2024 SA 0 g", ""},          {"03/31/2025 2SA 0 h", ""},
      {"02/29/2024 Y 0 i", ""},           {"02/29/2028 BA 0 j", ""},
      {"01/31/2024 M 0 k", "04/30/2024"}, {"03/01/2024 D+ 0 l", ""},
      {"03/02/2024 2D+ 0 m", ""},         {"03/02/2024 2D+ 0 n", "12/31/2025"},
      {"03/01/2024 3D+ 0 o", ""},         {"03/01/2024 3D+ 0 p", "03/16/2024"},
      {"02/29/2028 Y 0 q", "02/27/2029"}, {"03/31/2027 M 0 r", ""},
      {"01/31/2027 11M 0 s", ""},
  };
  const cal::DayNumber later = cal::DayNumberOf(12, 31, 2040);
  std::vector<const ev::EventRecord*> events;
  for (const Case& c : cases) {
    const ev::EventRecord* e = Record(c.line, *c.to ? std::string(".To:") + c.to : "");
    ASSERT_NE(e, nullptr) << c.line;
    events.push_back(e);
  }
  const std::string calendar = ExportCalendar(events, cal::Today());
  EXPECT_EQ(StartsOffTheirRule(calendar), std::vector<std::string>{});
  const std::map<std::string, DateSet> got = LibicalDates(calendar, later);
  for (std::size_t i = 0; i < events.size(); ++i) {
    const std::string summary = std::string(cases[i].line).substr(std::string(cases[i].line).size() - 1);
    ASSERT_TRUE(got.count(summary)) << cases[i].line;
    const DateSet want = EngineDates(*events[i], later);
    EXPECT_EQ(got.at(summary), want) << cases[i].line << "\n libical: " << Describe(got.at(summary))
                                     << "\n engine:  " << Describe(want);
  }
}

// Lines are folded at 75 octets between characters, never inside a line end or a
// UTF-8 sequence, for every text length from 1 to 200 of one- to four-byte
// characters: each line ends in CR LF, unfolding gives the line back, and libical
// reads the text as it was.
TEST_F(IcsExport, FoldingKeepsLineEndsAndCharactersWhole) {
  const std::string units[] = {"w", "\xC3\xA9", "\xE2\x98\xBA", "\xF0\x9D\x84\x9E"};
  const auto validUtf8 = [](std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
      const auto c = static_cast<unsigned char>(s[i]);
      const std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
      if (n == 0 || i + n > s.size()) return false;
      for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
      i += n;
    }
    return true;
  };
  for (int mix = 0; mix < 5; ++mix) {
    for (int length = 1; length <= 200; ++length) {
      // mix 0-3: one kind of character; 4: "w" then the others in turn.
      std::string value;
      for (int k = 0; k < length; ++k) value += mix < 4 ? units[mix] : k == 0 ? units[0] : units[1 + k % 3];
      const std::string line = "SUMMARY:" + value;
      const std::string folded = FoldContentLines(line + "\r\n");
      ASSERT_GE(folded.size(), 2u);
      EXPECT_EQ(folded.substr(folded.size() - 2), "\r\n");
      std::string unfolded;
      std::size_t at = 0;
      for (int n = 0; at < folded.size(); ++n) {
        const std::size_t end = folded.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        const std::string_view piece(folded.data() + at, end - at);
        EXPECT_LE(piece.size(), 75u) << mix << " " << length;
        EXPECT_EQ(piece.find_first_of("\r\n"), std::string_view::npos) << mix << " " << length;
        EXPECT_TRUE(validUtf8(piece)) << mix << " " << length << " line " << n;
        if (n > 0) {
          ASSERT_EQ(piece.substr(0, 1), " ");
          unfolded += piece.substr(1);
        } else {
          unfolded += piece;
        }
        at = end + 2;
      }
      EXPECT_EQ(unfolded, line);
      const std::string calendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:u\r\n" +
                                   folded + "END:VEVENT\r\nEND:VCALENDAR\r\n";
      icalcomponent* root = icalparser_parse_string(calendar.c_str());
      ASSERT_NE(root, nullptr);
      icalcomponent* ev = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT);
      ASSERT_NE(ev, nullptr);
      EXPECT_EQ(std::string(icalcomponent_get_summary(ev)), value) << mix << " " << length;
      icalcomponent_free(root);
    }
  }
  // The whole export: texts of every length an event holds, of letters that take
  // one, two and three octets (a control shows as its glyph).
  std::vector<const ev::EventRecord*> events;
  for (const char unit : {'w', '\x82', '\x01'})
    for (int length = 1; length <= 54; ++length)
      events.push_back(Record("03/20/2024 M 2 " + std::string(static_cast<std::size_t>(length), unit) +
                              "\x1C" + std::string(static_cast<std::size_t>(length), unit)));
  for (const auto* e : events) ASSERT_NE(e, nullptr);
  const std::string calendar = ExportCalendar(events, cal::Today());
  for (std::size_t i = 0; i < calendar.size(); ++i) {
    const auto c = static_cast<unsigned char>(calendar[i]);
    if (c == '\r') {
      ASSERT_EQ(calendar[i + 1], '\n') << i;
    } else if (c == '\n') {
      ASSERT_EQ(calendar[i - 1], '\r') << i;
    } else {
      ASSERT_TRUE(c >= 0x20 && c != 0x7F) << i;
    }
  }
  icalcomponent* root = icalparser_parse_string(calendar.c_str());
  ASSERT_NE(root, nullptr);
  std::size_t n = 0;
  for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); c;
       c = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT), ++n) {
    ASSERT_LT(n, events.size());
    const std::string want = text::VisibleCp437(events[n]->Text);
    EXPECT_EQ(icalcomponent_get_summary(c), want);
    EXPECT_EQ(icalcomponent_get_description(c), want);
    icalcomponent* alarm = icalcomponent_get_first_component(c, ICAL_VALARM_COMPONENT);
    ASSERT_NE(alarm, nullptr);
    EXPECT_EQ(Property(alarm, ICAL_ACTION_PROPERTY), "DISPLAY");
  }
  EXPECT_EQ(n, events.size());
  icalcomponent_free(root);
}

// Texts hold no controls (an escape sequence in the file shows as its glyphs);
// a category's commas, semicolons and backslashes are escaped, so that readers
// take it as one category.
TEST_F(IcsExport, TextsWithoutControlsAndEscapedCategories) {
  cat::AppendCategory('B', "Bills, misc;\\x");
  const ev::EventRecord* e = Record("03/20/2024 M 1 Pay \x1B[2J\x07; now, \\ or\x1Cmemo \x1B]0;x", ".Cat:B");
  ASSERT_NE(e, nullptr);
  const std::string calendar = ExportCalendar({e}, cal::Today());
  for (char c : calendar)
    EXPECT_TRUE(c == '\r' || c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F));
  EXPECT_NE(calendar.find("\r\nCATEGORIES:Bills\\, misc\\;\\\\x\r\n"), std::string::npos) << calendar;
  EXPECT_NE(calendar.find("\r\nSUMMARY:Pay \u2190[2J\u2022\\; now\\, \\\\ or\r\n"), std::string::npos)
      << calendar;
  EXPECT_NE(calendar.find("\r\nDESCRIPTION:memo \u2190]0\\;x\r\n"), std::string::npos) << calendar;
  // The category stands among the event's properties, before its alarm.
  EXPECT_LT(calendar.find("CATEGORIES:"), calendar.find("BEGIN:VALARM"));
}

// An empty event file still gives a calendar with one component: a time zone
// that nothing refers to, and no event.
TEST_F(IcsExport, AnEmptyCalendarHoldsOneComponent) {
  for (const std::vector<const ev::EventRecord*>& events :
       {std::vector<const ev::EventRecord*>{},
        std::vector<const ev::EventRecord*>{Record("03/20/2025 O 0 x", ".To:03/19/2025")}}) {
    const std::string calendar = ExportCalendar(events, cal::Today());
    EXPECT_EQ(calendar.rfind("BEGIN:VCALENDAR\r\n", 0), 0u) << calendar;
    EXPECT_NE(calendar.find("\r\nBEGIN:VTIMEZONE\r\nTZID:UTC\r\nBEGIN:STANDARD\r\n"), std::string::npos)
        << calendar;
    EXPECT_EQ(calendar.find("VEVENT"), std::string::npos);
    icalcomponent* root = icalparser_parse_string(calendar.c_str());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(icalcomponent_count_components(root, ICAL_ANY_COMPONENT), 1);
    EXPECT_EQ(icalcomponent_count_errors(root), 0);
    icalcomponent_free(root);
  }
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
  moved.Memos.set(1, "changed");
  EXPECT_EQ(EventUids({&moved, events[1], events[2]}), EventUids(events));
}

}  // namespace
}  // namespace lv::app
