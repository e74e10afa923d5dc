// lorvet --import-ics: each rule of the table gives, through its LORVET events as
// the event file reads them, the dates libical expands for 30 years and across
// 2100; calendars shaped like common programs' output, the python3-icalendar
// package's test calendars and malformed files; the round trip with the export.
#include "app/icsimport.hpp"

#include <gtest/gtest.h>
#include <libical/ical.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>

#include "core/category.hpp"
#include "core/enginereset.hpp"
#include "core/occurrences.hpp"
#include "core/recordline.hpp"
#include "core/recurrence.hpp"
#include "platform/clock.hpp"
#include "tests/testutil.hpp"
#include "text/text.hpp"

namespace lv::app {
namespace {

using cal::DayNumber;
using DateSet = std::set<DayNumber>;

class IcsImport : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetFixedClock(2026, 12, 13);
    core::ResetRunState();
  }
  void TearDown() override {
    core::ResetRunState();
    platform::SetClock(nullptr);
  }
};

DayNumber Day(int y, int m, int d) { return cal::DayNumberOf(m, d, y); }

cal::CalendarDate DateFrom(const std::string& yyyymmdd) {
  return cal::CalendarDate{static_cast<std::uint8_t>(std::stoi(yyyymmdd.substr(4, 2))),
                           static_cast<std::uint8_t>(std::stoi(yyyymmdd.substr(6, 2))),
                           static_cast<std::int16_t>(std::stoi(yyyymmdd.substr(0, 4)))};
}

// What the recurrence engine gives for a record line as the event file reads it,
// within [from, last].
DateSet LorvetDates(const std::string& line, DayNumber from, DayNumber last) {
  ev::EventRecord r;
  EXPECT_FALSE(rec::ParseRecordLine(line, r).Failed) << line;
  DateSet out;
  for (const cal::CalendarDate& d : OccurrenceDates(r, last))
    if (cal::DayNumberOf(d) >= from) out.insert(cal::DayNumberOf(d));
  return out;
}

std::string Describe(const DateSet& s) {
  std::string t;
  int n = 0;
  for (DayNumber d : s) {
    if (++n > 12) return t + "...";
    t += cal::DateText(cal::DateOfDayNumber(d)) + " ";
  }
  return t;
}

std::string LineOf(const RulePart& p) {
  ev::EventRecord e;
  e.Deleted = false;
  ev::ApplyFrequency(e, p.Freq);
  e.DueDate = e.StickyDate = p.First;
  e.DueNumber = e.StickyNumber = cal::DayNumberOf(p.First);
  e.Text = "x";
  return rec::FormatRecordLine(e);
}

struct RuleCase {
  const char* rule;
  const char* start;
  RuleFit fit;
  const char* frequencies;  // of the parts, blank-separated, in date order (sorted for the check)
};

const RuleCase kRules[] = {
    {"FREQ=DAILY", "20250105", RuleFit::Exact, "D"},
    {"FREQ=DAILY;INTERVAL=3", "20200101", RuleFit::Exact, "3D"},
    {"FREQ=WEEKLY", "20250106", RuleFit::Exact, "W"},
    {"FREQ=WEEKLY;INTERVAL=2", "20250107", RuleFit::Exact, "B"},
    {"FREQ=WEEKLY;INTERVAL=3", "20250107", RuleFit::Exact, "3W"},
    {"FREQ=WEEKLY;INTERVAL=4", "20250108", RuleFit::Exact, "QW"},
    {"FREQ=WEEKLY;BYDAY=MO,WE,FR", "20250106", RuleFit::Split, "W W W"},
    {"FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,TH;WKST=SU", "20250107", RuleFit::Split, "B B"},
    {"FREQ=WEEKLY;INTERVAL=3;BYDAY=SU,SA", "20250104", RuleFit::Split, "3W 3W"},
    {"FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR", "20250106", RuleFit::Split, "W W W W W"},
    {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR", "20250106", RuleFit::Split, "W W W W W"},
    {"FREQ=MONTHLY", "20250115", RuleFit::Exact, "M"},
    {"FREQ=MONTHLY;INTERVAL=2", "20250128", RuleFit::Exact, "BM"},
    {"FREQ=MONTHLY;INTERVAL=3", "20250101", RuleFit::Exact, "Q"},
    {"FREQ=MONTHLY;INTERVAL=6", "20250131", RuleFit::Exact, "SA"},
    {"FREQ=MONTHLY;INTERVAL=5", "20250110", RuleFit::Exact, "5M"},
    {"FREQ=MONTHLY;BYMONTHDAY=1,15", "20250101", RuleFit::Split, "M M"},
    {"FREQ=MONTHLY;BYMONTHDAY=31", "20250131", RuleFit::Split, "Y Y Y Y Y Y Y"},
    {"FREQ=MONTHLY;BYMONTHDAY=30", "20250130", RuleFit::Split, "Y Y Y Y Y Y Y Y Y Y Y"},
    {"FREQ=MONTHLY;INTERVAL=2;BYMONTHDAY=31", "20250131", RuleFit::Split, "Y Y Y Y"},
    {"FREQ=MONTHLY;INTERVAL=5;BYMONTHDAY=31", "20250131", RuleFit::Split, "5Y 5Y 5Y 5Y 5Y 5Y 5Y"},
    {"FREQ=MONTHLY;BYDAY=2TU", "20250114", RuleFit::Exact, "2Tu"},
    {"FREQ=MONTHLY;BYDAY=-1FR", "20250131", RuleFit::Exact, "LFr"},
    {"FREQ=MONTHLY;INTERVAL=3;BYDAY=-1FR", "20250131", RuleFit::Exact, "LFrQ"},
    {"FREQ=MONTHLY;INTERVAL=2;BYDAY=3WE", "20250115", RuleFit::Exact, "3WeBM"},
    {"FREQ=MONTHLY;INTERVAL=6;BYDAY=1SU", "20250105", RuleFit::Exact, "1SuSA"},
    {"FREQ=MONTHLY;BYDAY=5FR", "20250131", RuleFit::Exact, "5Fr"},
    {"FREQ=MONTHLY;BYDAY=1MO,3MO", "20250106", RuleFit::Split, "1Mo 3Mo"},
    {"FREQ=MONTHLY;BYMONTHDAY=-1", "20250131", RuleFit::Exact, "LDa"},
    {"FREQ=MONTHLY;INTERVAL=3;BYMONTHDAY=-1", "20250131", RuleFit::Exact, "LDaQ"},
    {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1", "20250101", RuleFit::Exact, "1Bu"},
    {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1", "20250131", RuleFit::Exact, "LBu"},
    {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=3", "20250103", RuleFit::Exact, "3Bu"},
    {"FREQ=MONTHLY;INTERVAL=12;BYDAY=2SU", "20250511", RuleFit::Exact, "2SuMay"},
    {"FREQ=MONTHLY;BYMONTH=3,6,9,12;BYDAY=-1FR", "20250328", RuleFit::Split, "LFrMar LFrJun LFrSep LFrDec"},
    {"FREQ=YEARLY", "20250704", RuleFit::Exact, "Y"},
    {"FREQ=YEARLY;INTERVAL=2", "20250704", RuleFit::Exact, "BA"},
    {"FREQ=YEARLY;INTERVAL=3", "20250704", RuleFit::Exact, "3Y"},
    {"FREQ=YEARLY;BYMONTH=9;BYDAY=1MO", "20250901", RuleFit::Exact, "1MoSep"},
    {"FREQ=YEARLY;BYMONTH=11;BYDAY=4TH", "20251127", RuleFit::Exact, "4ThNov"},
    {"FREQ=YEARLY;BYMONTH=5;BYDAY=-1MO", "20250526", RuleFit::Exact, "LMoMay"},
    {"FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1", "20250228", RuleFit::Exact, "LDaFeb"},
    {"FREQ=YEARLY;BYMONTH=12;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1", "20251231", RuleFit::Exact, "LBuDec"},
    {"FREQ=YEARLY;BYMONTH=3,9;BYMONTHDAY=15", "20250315", RuleFit::Split, "Y Y"},
    // DTSTART off its rule is a date of its own.
    {"FREQ=MONTHLY;BYDAY=1MO", "20261216", RuleFit::Split, "O 1Mo"},
    {"FREQ=WEEKLY;BYDAY=MO", "20261217", RuleFit::Split, "O W"},
    // Reported.
    {"FREQ=HOURLY", "20250101", RuleFit::Inexact, ""},
    {"FREQ=MINUTELY;INTERVAL=15", "20250101", RuleFit::Inexact, ""},
    {"FREQ=YEARLY;BYWEEKNO=20;BYDAY=MO", "20250512", RuleFit::Inexact, ""},
    {"FREQ=YEARLY;BYYEARDAY=100", "20250410", RuleFit::Inexact, ""},
    {"FREQ=MONTHLY;BYMONTHDAY=29", "20250129", RuleFit::Inexact, ""},
    {"FREQ=YEARLY", "20240229", RuleFit::Inexact, ""},
    {"FREQ=MONTHLY;BYDAY=FR;BYMONTHDAY=13", "20250613", RuleFit::Inexact, ""},
    {"FREQ=MONTHLY;INTERVAL=2;BYDAY=5FR", "20250131", RuleFit::Inexact, ""},
    {"FREQ=MONTHLY;BYDAY=-2FR", "20250124", RuleFit::Inexact, ""},
    {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-2", "20250130", RuleFit::Inexact, ""},
    {"FREQ=MONTHLY;BYDAY=SA,SU;BYSETPOS=1", "20250104", RuleFit::Inexact, ""},
    {"FREQ=MONTHLY;INTERVAL=4;BYDAY=1MO", "20250106", RuleFit::Inexact, ""},
    {"FREQ=DAILY;INTERVAL=2;BYDAY=MO", "20250106", RuleFit::Inexact, ""},
    {"FREQ=MONTHLY;BYMONTHDAY=-2", "20250130", RuleFit::Inexact, ""},
    {"FREQ=DAILY;BYHOUR=9,17", "20250106", RuleFit::Inexact, ""},
    {"FREQ=YEARLY;BYDAY=20MO", "20250519", RuleFit::Inexact, ""},
};

// Each rule of the table maps as it says; the exact and split ones give libical's
// dates for 30 years from today and for ten years across 2100.
TEST_F(IcsImport, RuleTableAgainstBothExpansions) {
  const DayNumber today = cal::Today();
  for (const RuleCase& c : kRules) {
    SCOPED_TRACE(std::string(c.rule) + " from " + c.start);
    const icalrecurrencetype rule = icalrecurrencetype_from_string(c.rule);
    const cal::CalendarDate start = DateFrom(c.start);
    const RuleMapping m = MapRecurrence(rule, start, today);
    EXPECT_EQ(static_cast<int>(m.Fit), static_cast<int>(c.fit)) << m.Reason;
    if (c.fit == RuleFit::Inexact) {
      EXPECT_FALSE(m.Reason.empty());
      continue;
    }
    std::multiset<std::string> want, got;
    for (const std::string& f : {std::string(c.frequencies)}) {
      for (std::size_t at = 0; at < f.size();) {
        const std::size_t e = std::min(f.find(' ', at), f.size());
        want.insert(f.substr(at, e - at));
        at = e + 1;
      }
    }
    for (const RulePart& p : m.Parts) got.insert(text::GetWord(LineOf(p), 2));
    EXPECT_EQ(got, want);
    for (const DayNumber from : {today, Day(2095, 6, 1)}) {
      const DayNumber last = from == today ? Day(2056, 12, 31) : Day(2105, 12, 31);
      const RuleMapping mm = from == today ? m : MapRecurrence(rule, start, from);
      DateSet ours;
      for (const RulePart& p : mm.Parts)
        for (DayNumber d : LorvetDates(LineOf(p), from, last)) EXPECT_TRUE(ours.insert(d).second) << "twice";
      const std::vector<DayNumber> theirs = RuleDates(rule, start, from, last);
      const DateSet theirSet(theirs.begin(), theirs.end());
      EXPECT_EQ(ours, theirSet) << "from " << from << "\n lorvet:  " << Describe(ours)
                                << "\n libical: " << Describe(theirSet);
      EXPECT_GT(theirSet.size(), 2u);
    }
  }
}

// The import as a whole on a calendar text, today 12/13/2026.
ImportReport Import(const std::string& text, ImportRequest request = {}) {
  return ReadCalendar(text, request, cal::Today());
}

std::string Lines(const ImportReport& r) {
  std::string s;
  for (const auto& lines : r.Records)
    for (const std::string& l : lines) s += l + "\n";
  return s;
}

std::string Fixture(const std::string& name) {
  return testing::ReadFile(std::string(LORVET_SOURCE_DIR) + "/tests/ics/" + name);
}

// Times in zones are shown at this machine's clock: the tests run in Berlin.
class ZoneBerlin {
 public:
  ZoneBerlin() {
    const char* tz = std::getenv("TZ");
    had_ = tz != nullptr;
    if (had_) old_ = tz;
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
  }
  ~ZoneBerlin() {
    if (had_)
      setenv("TZ", old_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

// A calendar as a web calendar exports it: VTIMEZONE, TZID times, folded and
// escaped lines, an EXDATE and a changed instance, X- properties, alarms.
TEST_F(IcsImport, WebCalendarExport) {
  ZoneBerlin zone;
  cat::AppendCategory('W', "Work");
  const ImportReport r = Import(Fixture("webcalendar.ics"));
  ASSERT_EQ(r.Error, "");
  const std::string lines = Lines(r);
  // Gym on Monday, Wednesday and Friday at 07:00 New York time, 13:00 here.
  EXPECT_NE(lines.find("12/14/2026 W       0000  13:00 Gym"), std::string::npos) << lines;
  EXPECT_NE(lines.find("12/16/2026 W       0000  13:00 Gym"), std::string::npos) << lines;
  EXPECT_NE(lines.find("12/18/2026 W       0000  13:00 Gym"), std::string::npos) << lines;
  // A birthday, all day, with its description folded over lines and escaped.
  EXPECT_NE(lines.find("03/02/2027 Y       0007  Anna's birthday\x1C"
                       "Cake, candles; and a card\x1C"
                       "from all of us"),
            std::string::npos)
      << lines;
  // Team meeting: 2nd Tuesday, 09:30 UTC is 10:30 here, 15-minute alarm: one day.
  EXPECT_NE(lines.find("01/12/2027 2Tu     0001  10:30 Team meeting\n.Cat:W"), std::string::npos) << lines;
  // A weekly call with an instance left out next month, and one with a moved instance.
  ASSERT_EQ(r.NotImported.size(), 2u) << lines;
  EXPECT_NE(r.NotImported[0].find("EXDATE"), std::string::npos) << r.NotImported[0];
  EXPECT_NE(r.NotImported[1].find("RECURRENCE-ID"), std::string::npos) << r.NotImported[1];
  // The moved instance itself is a one-off event.
  EXPECT_NE(lines.find("01/08/2027 O       0000  16:00 Planning (moved)"), std::string::npos) << lines;
  EXPECT_EQ(r.Split, 1);
  EXPECT_EQ(r.SplitInto, 3);
  EXPECT_EQ(r.Past, 1);
  EXPECT_EQ(r.Cancelled, 1);
  // With --approximate the two come in, with the dates that will differ.
  ImportRequest approx;
  approx.Approximate = true;
  const ImportReport a = Import(Fixture("webcalendar.ics"), approx);
  EXPECT_TRUE(a.NotImported.empty());
  ASSERT_EQ(a.Approximated.size(), 2u);
  EXPECT_NE(a.Approximated[0].find("01/20/2027"), std::string::npos) << a.Approximated[0];
}

// A calendar as a desktop mail program writes it: a zone of its own name with
// its VTIMEZONE, business days by BYSETPOS, month ends, COUNT and UNTIL, code
// page 437 gaps, a to-do and a journal entry.
TEST_F(IcsImport, DesktopMailProgramExport) {
  ZoneBerlin zone;
  const ImportReport r = Import(Fixture("mailprogram.ics"));
  ASSERT_EQ(r.Error, "");
  const std::string lines = Lines(r);
  EXPECT_NE(lines.find("12/31/2026 LBu     0002  Pay invoices"), std::string::npos) << lines;
  EXPECT_NE(lines.find("01/01/2027 1Bu     0000  09:00 Timesheets\n.To:06/01/2027"), std::string::npos)
      << lines;
  // Months with a 31st: seven yearly events.
  EXPECT_EQ(r.Split, 1);
  EXPECT_EQ(r.SplitInto, 7);
  EXPECT_NE(lines.find("12/31/2026 Y       0000  Month-end report"), std::string::npos) << lines;
  EXPECT_NE(lines.find("01/31/2027 Y       0000  Month-end report"), std::string::npos) << lines;
  // COUNT=3 from 11/20/2026: the last date is the end date.
  EXPECT_NE(lines.find("12/20/2026 M       0000  Course\n.To:01/20/2027"), std::string::npos) << lines;
  // Characters code page 437 lacks.
  EXPECT_NE(lines.find("Caf\x82 with \x9A"
                       "ber-friend ?"),
            std::string::npos)
      << lines;
  EXPECT_EQ(r.Unmapped, 1);
  EXPECT_EQ(r.Ignored, 2);
  EXPECT_TRUE(r.NotImported.empty()) << r.NotImported.front();
}

// The .ics files of python3-icalendar's tests, where the package is installed:
// each event is imported or reported, or the file is refused with one error.
TEST_F(IcsImport, Python3IcalendarTestCalendars) {
  namespace fs = std::filesystem;
  const fs::path dir = "/usr/lib/python3/dist-packages/icalendar/tests";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "python3-icalendar is not installed";
  ZoneBerlin zone;
  int files = 0, refused = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".ics") continue;
    ++files;
    SCOPED_TRACE(entry.path().string());
    const std::string text = testing::ReadFile(entry.path().string());
    for (bool approximate : {false, true}) {
      ImportRequest request;
      request.Approximate = approximate;
      request.IncludePast = approximate;
      const ImportReport r = Import(text, request);
      if (!r.Error.empty()) {
        ++refused;
        EXPECT_TRUE(r.Records.empty());
        continue;
      }
      int events = 0;
      if (icalcomponent* root = icalparser_parse_string(text.c_str())) {
        std::vector<icalcomponent*> cals{root};
        for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT); c;
             c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
          cals.push_back(c);
        for (icalcomponent* c : cals)
          for (icalcomponent* e = icalcomponent_get_first_component(c, ICAL_VEVENT_COMPONENT); e;
               e = icalcomponent_get_next_component(c, ICAL_VEVENT_COMPONENT))
            ++events;
        icalcomponent_free(root);
      }
      const int accounted = r.Exact + r.Split + r.Past + r.Cancelled +
                            static_cast<int>(r.NotImported.size() + r.Approximated.size());
      EXPECT_EQ(accounted, events);
    }
  }
  EXPECT_GT(files, 5);
  EXPECT_LT(refused, 2 * files);
}

// Malformed input: one clear error and no event.
TEST_F(IcsImport, MalformedInputIsOneError) {
  const std::string event =
      "BEGIN:VEVENT\r\nUID:1\r\nDTSTART;VALUE=DATE:20270101\r\nSUMMARY:A\r\nEND:VEVENT\r\n";
  const std::string head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
  const struct {
    const char* name;
    std::string text;
    const char* says;
  } cases[] = {
      {"no END", head + event, "BEGIN without its END"},
      {"no END:VEVENT", head + "BEGIN:VEVENT\r\nDTSTART:20270101\r\nEND:VCALENDAR\r\n",
       "BEGIN without its END"},
      {"bad date", head + "BEGIN:VEVENT\r\nDTSTART:2027x101\r\nSUMMARY:x\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
       "DTSTART"},
      {"month 13",
       head + "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20271301\r\nSUMMARY:x\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
       "not a valid date"},
      {"bad rule",
       head + "BEGIN:VEVENT\r\nDTSTART:20270101\r\nRRULE:FREQ=SOMETIMES\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
       "RRULE"},
      {"10 MB line",
       head + "BEGIN:VEVENT\r\nDTSTART:20270101\r\nSUMMARY:" + std::string(10 << 20, 'x') +
           "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
       "longer than"},
      {"binary junk",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\0junk",
                   14),
       "binary"},
      {"not a calendar", "Dear Anna,\r\nsee you Monday.\r\n", "BEGIN:VCALENDAR"},
      {"empty", "", "empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportReport r = Import(c.text);
    EXPECT_NE(r.Error.find(c.says), std::string::npos) << r.Error;
    EXPECT_TRUE(r.Records.empty());
  }
}

// Past one-off events and ended rules are skipped unless asked for; cancelled
// events are skipped; --category files every event under one category.
TEST_F(IcsImport, PastCancelledAndCategory) {
  const std::string text =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
      "BEGIN:VEVENT\r\nUID:a\r\nDTSTART;VALUE=DATE:20261201\r\nSUMMARY:Past\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:b\r\nDTSTART;VALUE=DATE:20250101\r\nRRULE:FREQ=WEEKLY;UNTIL=20250601\r\nSUMMARY:"
      "Ended\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:c\r\nDTSTART;VALUE=DATE:20270101\r\nSTATUS:CANCELLED\r\nSUMMARY:Off\r\nEND:"
      "VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:d\r\nDTSTART;VALUE=DATE:20270105\r\nSUMMARY:Next\r\nEND:VEVENT\r\n"
      "END:VCALENDAR\r\n";
  ImportRequest request;
  request.Category = 'H';
  const ImportReport r = Import(text, request);
  EXPECT_EQ(Lines(r), "01/05/2027 O       0000  Next\n.Cat:H\n");
  EXPECT_EQ(r.Past, 2);
  EXPECT_EQ(r.Cancelled, 1);
  request.IncludePast = true;
  const std::string all = Lines(Import(text, request));
  EXPECT_NE(all.find("12/01/2026 O       0000  Past"), std::string::npos) << all;
  EXPECT_NE(all.find("01/01/2025 W       0000  Ended\n.To:06/01/2025 Cat:H"), std::string::npos) << all;
}

// The dates a calendar's events of one rule share (kept once per rule and start,
// a daily or weekly rule's start moved by whole periods) give each event its own
// dates, as libical expands its rule alone: starts on every weekday before and
// after today, before 2001 and in 2099-2100, with COUNT, UNTIL, INTERVAL and
// weekday lists.
TEST_F(IcsImport, EventsOfOneRuleKeepTheirOwnDates) {
  const char* rules[] = {"FREQ=DAILY",
                         "FREQ=DAILY;INTERVAL=3",
                         "FREQ=WEEKLY",
                         "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,TH",
                         "FREQ=WEEKLY;BYDAY=MO,WE,FR",
                         "FREQ=WEEKLY;COUNT=20",
                         "FREQ=DAILY;BYDAY=MO,WE",
                         "FREQ=MONTHLY;BYDAY=2TU",
                         "FREQ=YEARLY",
                         "FREQ=WEEKLY;INTERVAL=3;UNTIL=21000301"};
  const char* starts[] = {"19991230", "20010101", "20010102", "20200229", "20261201", "20261210",
                          "20261213", "20261214", "20261215", "20261216", "20261217", "20261218",
                          "20261219", "20270105", "20270228", "20991229", "21000226"};
  std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
  int n = 0;
  for (const char* rule : rules)
    for (const char* start : starts) {
      const std::string number = std::to_string(++n);
      text += "BEGIN:VEVENT\r\nUID:" + number + "\r\nDTSTART;VALUE=DATE:" + start + "\r\nRRULE:" + rule +
              "\r\nSUMMARY:Event " + number + "\r\nEND:VEVENT\r\n";
    }
  text += "END:VCALENDAR\r\n";
  const ImportReport r = Import(text);
  ASSERT_EQ(r.NotImported.size(), 1u);
  EXPECT_EQ(r.NotImported[0], "\"Event 140\" (02/29/2020): the 29th of February comes only in leap years");
  // Each event's records by its text.
  std::map<std::string, std::vector<ev::EventRecord>> records;
  for (const auto& lines : r.Records) {
    ev::EventRecord e;
    ASSERT_FALSE(rec::ParseRecordLine(lines[0], e).Failed) << lines[0];
    for (std::size_t i = 1; i < lines.size(); ++i)
      ASSERT_FALSE(rec::ParseContinuationLine(lines[i], e).Failed);
    records[e.Text.str()].push_back(e);
  }
  n = 0;
  std::size_t compared = 0;
  for (const char* rule : rules)
    for (const char* start : starts) {
      const std::string name = "Event " + std::to_string(++n);
      if (name == "Event 140") continue;
      // Two years from today or from the start.
      const DayNumber from = std::max(cal::Today(), cal::DayNumberOf(DateFrom(start)));
      const DayNumber last =
          cal::DayNumberOf(cal::GregorianDate(cal::GregorianDay(cal::DateOfDayNumber(from)) + 731));
      DateSet ours;
      for (const ev::EventRecord& e : records[name])
        for (const cal::CalendarDate& d : OccurrenceDates(e, last))
          if (cal::DayNumberOf(d) >= from) ours.insert(cal::DayNumberOf(d));
      const std::vector<DayNumber> all =
          RuleDates(icalrecurrencetype_from_string(rule), DateFrom(start), from, last);
      const DateSet theirs(all.begin(), all.end());
      EXPECT_EQ(Describe(ours), Describe(theirs)) << rule << " from " << start;
      compared += theirs.size();
    }
  EXPECT_GT(compared, 20000u);
}

// Every frequency kind, exported and imported again, gives back its record lines,
// sticky flags, weekday warnings, end dates, categories and memos included.
TEST_F(IcsImport, RoundTripWithTheExport) {
  cat::AppendCategory('B', "Bills");
  std::vector<std::string> lines;
  const char* dates[] = {"12/13/2026", "12/31/2026", "01/30/2027", "02/29/2028", "11/15/2026"};
  std::vector<std::string> rules{"O", "S"};
  for (const char* code : {"D", "W", "B", "QW", "M", "BM", "Q", "SA", "Y", "BA"})
    for (const char* count : {"", "3"}) rules.push_back(std::string(count) + code);
  for (const char* suffix : {"", "BM", "Q", "SA", "Feb", "Dec"})
    for (const char* f : {"1Mo", "5Fr", "LSu", "3Bu", "LBu", "LDa"}) rules.push_back(std::string(f) + suffix);
  int n = 0;
  std::vector<ev::EventRecord*> records;
  std::vector<const ev::EventRecord*> events;
  for (const std::string& rule : rules) {
    for (const char* date : dates) {
      ++n;
      const bool sticky = n % 4 == 0;
      const std::string line = std::string(date) + " " + rule + (sticky && rule != "S" ? "+" : "") + " " +
                               (n % 3 ? "0003" : "0005W") + " Event " + std::to_string(n) +
                               (n % 5 ? "" : "\x1CMemo one\x1Cmemo two");
      auto* r = new ev::EventRecord();
      records.push_back(r);
      ASSERT_FALSE(rec::ParseRecordLine(line, *r).Failed) << line;
      if (n % 7 == 0) {
        ASSERT_FALSE(rec::ParseContinuationLine(".To:12/31/2030 Cat:B", *r).Failed);
      }
      // As the file holds it after lorvet's start: brought up to today.
      while (!r->Sticky && !r->Deleted && r->DueNumber < cal::Today())
        rec::AdvanceOccurrence(
            *r, [](const ev::EventRecord&) {}, true);
      if (!r->Deleted) events.push_back(r);
    }
  }
  const std::string calendar = ExportCalendar(events, cal::Today());
  ImportRequest request;
  request.IncludePast = true;
  const ImportReport r = Import(calendar, request);
  ASSERT_EQ(r.Error, "");
  EXPECT_TRUE(r.NotImported.empty()) << r.NotImported.front();
  std::multiset<std::string> want, got;
  int neverDue = 0;
  for (const ev::EventRecord* e : events) {
    // Due only after its end date (a fifth Friday of February, next in 2036, that
    // ends in 2030): the event never comes due, the export has no date to write,
    // and lorvet drops it once the end date has passed.
    if (cal::DayNumberOf(occ::FirstDate(*e)) > e->EndNumber) {
      ++neverDue;
      continue;
    }
    std::string l = rec::FormatRecordLine(*e);
    if (const std::string c = rec::FormatContinuationLine(*e); !c.empty()) l += "\n" + c;
    want.insert(l);
  }
  for (const auto& lines : r.Records) {
    std::string l = lines[0];
    for (std::size_t i = 1; i < lines.size(); ++i) l += "\n" + lines[i];
    got.insert(l);
  }
  for (const std::string& l : want) EXPECT_EQ(got.count(l), want.count(l)) << l;
  EXPECT_EQ(got.size(), want.size());
  EXPECT_EQ(neverDue, 1);
  for (ev::EventRecord* e : records) delete e;
}

// The presence form recognises a line lorvupd wrote and lorvet has not yet
// brought up to date as the line the import makes today.
TEST_F(IcsImport, PresenceFormsMatchAcrossUpdates) {
  const DayNumber today = cal::Today();
  EXPECT_EQ(PresenceForm("11/02/2026 W 0 Gym", today), PresenceForm("12/14/2026 W       0000  Gym", today));
  EXPECT_NE(PresenceForm("11/03/2026 W 0 Gym", today), PresenceForm("12/14/2026 W       0000  Gym", today));
  EXPECT_EQ(PresenceForm("bad line", today), "");
}

// The command line of the import.
TEST_F(IcsImport, ReadsItsCommandLine) {
  ImportRequest r;
  EXPECT_FALSE(ReadImportRequest("--agenda", r));
  ASSERT_TRUE(ReadImportRequest("--import-ics cal.ics --dry-run --category h --approximate WORK.DAT", r));
  EXPECT_EQ(r.Error, "");
  EXPECT_EQ(r.IcsFile, "cal.ics");
  EXPECT_TRUE(r.DryRun && r.Approximate && !r.IncludePast);
  EXPECT_EQ(r.Category, 'H');
  EXPECT_EQ(r.OptionText, "WORK.DAT");
  ASSERT_TRUE(ReadImportRequest("--import-ics - --include-past", r));
  EXPECT_EQ(r.IcsFile, "-");
  EXPECT_TRUE(r.IncludePast);
  for (const char* bad : {"--import-ics", "--import-ics a --category", "--import-ics a --category %",
                          "--import-ics a --frobnicate"}) {
    ASSERT_TRUE(ReadImportRequest(bad, r));
    EXPECT_NE(r.Error, "") << bad;
  }
}

}  // namespace
}  // namespace lv::app

namespace lv::app {
namespace {

// The program itself: exit codes, the file written once, the second import adding
// nothing, --dry-run, standard input, and a malformed calendar leaving the file as it was.
class IcsImportCommand : public ::testing::Test {
 protected:
  // lorvet in the scratch directory; its standard output, status and standard error.
  int Run(const std::string& args, std::string* out = nullptr, const std::string& input = "") {
    const std::string cmd = "cd '" + dir_.Path() + "' && env -u LORVET HOME='" + dir_.Path() +
                            "' XDG_CONFIG_HOME='" + dir_.Path() + "' " + LORVET_PATH + " " + args +
                            (input.empty() ? "" : " < " + input) + " 2>err.txt";
    int status = 0;
    const std::string o = testing::CommandOutput(cmd, status);
    if (out) *out = o;
    err_ = testing::ReadFile(dir_ / "err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string File() const { return testing::ReadFile(dir_ / "EVENTS.DAT"); }
  testing::ScratchDir dir_;
  std::string err_;
};

const char* const kSmallCalendar =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
    "BEGIN:VEVENT\r\nUID:1\r\nDTSTART;VALUE=DATE:20300101\r\nSUMMARY:New year 2030\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:2\r\nDTSTART;VALUE=DATE:20250106\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,WE\r\n"
    "SUMMARY:Swim\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:3\r\nDTSTART:20250106T090000\r\nRRULE:FREQ=HOURLY\r\nSUMMARY:Pills\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";

TEST_F(IcsImportCommand, ImportsOnceReportsAndExits) {
  testing::WriteFile(dir_ / "cal.ics", kSmallCalendar);
  EXPECT_EQ(Run("--import-ics cal.ics EVENTS.DAT"), ImportPartly) << err_;
  const std::string first = File();
  EXPECT_NE(first.find("01/01/2030 O       0000  New year 2030\r\n"), std::string::npos) << first;
  EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 3) << first;
  EXPECT_NE(err_.find("Added 3 events"), std::string::npos) << err_;
  EXPECT_NE(err_.find("split: 1 (into 2 events)"), std::string::npos) << err_;
  EXPECT_NE(err_.find("\"Pills\" (01/06/2025): it repeats within a day"), std::string::npos) << err_;

  // The same calendar again adds nothing.
  EXPECT_EQ(Run("--import-ics cal.ics EVENTS.DAT"), ImportPartly) << err_;
  EXPECT_EQ(File(), first);
  EXPECT_NE(err_.find("already present: 3"), std::string::npos) << err_;

  // --dry-run prints what a new event would add, from standard input, and writes nothing.
  testing::WriteFile(
      dir_ / "more.ics",
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:9\r\nDTSTART;VALUE=DATE:20310505\r\n"
      "SUMMARY:Concert\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  std::string out;
  EXPECT_EQ(Run("--import-ics - --dry-run --category b EVENTS.DAT", &out, "more.ics"), ImportExact) << err_;
  EXPECT_EQ(out, "05/05/2031 O       0000  Concert\n.Cat:B\n");
  EXPECT_EQ(File(), first);
  EXPECT_EQ(Run("--import-ics more.ics EVENTS.DAT"), ImportExact) << err_;
  EXPECT_NE(File().find("05/05/2031 O       0000  Concert\r\n"), std::string::npos);
}

TEST_F(IcsImportCommand, ErrorsWriteNothing) {
  testing::WriteFile(dir_ / "EVENTS.DAT", "01/01/2030 O       0000  Kept\r\n");
  const std::string before = File();
  testing::WriteFile(dir_ / "cut.ics", std::string(kSmallCalendar).substr(0, 200));
  testing::WriteFile(dir_ / "junk.ics", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  for (const char* args :
       {"--import-ics cut.ics EVENTS.DAT", "--import-ics junk.ics EVENTS.DAT",
        "--import-ics missing.ics EVENTS.DAT", "--import-ics", "--import-ics cut.ics --nope"}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(Run(args), ImportError);
    EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1) << err_;
    EXPECT_EQ(File(), before);
  }
  // A file that would pass its event limit takes none of the events.
  testing::WriteFile(dir_ / "cal.ics", kSmallCalendar);
  EXPECT_EQ(Run("--import-ics cal.ics EVENTS.DAT", nullptr), ImportPartly);
  testing::WriteFile(dir_ / "EVENTS.DAT", before);
  const std::string cmd = "LORVET_CAPACITY=3 ";
  int status = 0;
  testing::CommandOutput("cd '" + dir_.Path() + "' && env -u LORVET HOME='" + dir_.Path() + "' " + cmd +
                             LORVET_PATH + " --import-ics cal.ics EVENTS.DAT 2>err.txt",
                         status);
  EXPECT_EQ(WEXITSTATUS(status), ImportError);
  EXPECT_NE(testing::ReadFile(dir_ / "err.txt").find("more than 3"), std::string::npos);
  EXPECT_EQ(File(), before);
}

}  // namespace
}  // namespace lv::app
