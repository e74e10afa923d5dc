// lorvet --agenda over a range and --month: the date words, every occurrence by
// day as the main list shows its rows, a missed sticky event, the memo mark, the
// JSON dates, the template fields, the month grids cell by cell, and whole runs.
#include "app/agendarange.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "app/icsexport.hpp"
#include "app/monthgrid.hpp"
#include "core/category.hpp"
#include "tests/mainscreen_fixture.hpp"
#include "text/text.hpp"

namespace lv::app {
namespace {

using testing::WriteFile;

// Splits only at '\n' and drops any text after the last newline. For example "a\n\n" gives {"a",
// ""} and "a\nb" gives {"a"}, which is why a trailing blank line shows up as an empty last
// element.
std::vector<std::string> SplitLines(const std::string& all) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : all) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  return lines;
}

// The fixture's today comes from the main-screen fixture. Every relative date word and days-left
// figure below is counted from that day.
class AgendaRange : public lv::testing::MainScreenTest {
 protected:
  // Friday 15 March 2024.
  static cal::DayNumber Day(const char* text) {
    cal::CalendarDate d;
    // A date the parser refuses fails the current test, and the failing text is printed with it.
    EXPECT_TRUE(cal::ParseDateText(text, d)) << text;
    return cal::DayNumberOf(d);
  }
  // Lists every occurrence from the loaded event list between two dates, inclusive, counted from
  // today. The default category '*' keeps every category, while '@' keeps only '@' rows, as the
  // later filter shows.
  std::vector<RangeRow> Rows(const char* from, const char* to, char category = '*') {
    return RangeRows(evlist::List, cal::Today(), category, Day(from), Day(to));
  }
};

// Each word is read relative to today, 03/15/2024. For example "-15" crosses into leap-year
// February and gives 02/29, "fri" on a Friday gives the next Friday (03/22) rather than today, and
// a bare "20" is a day of the current month. Years below 1000, impossible dates and ISO dates
// without two-digit month and day are refused.
TEST_F(AgendaRange, DateWords) {
  struct Case {
    const char* word;
    const char* date;  // "" when refused
  };
  const Case cases[] = {
      {"*", "03/15/2024"},
      {"+", "03/16/2024"},
      {"-", "03/14/2024"},
      {"+7", "03/22/2024"},
      {"-15", "02/29/2024"},
      {"+365", "03/15/2025"},
      {"12/14/2026", "12/14/2026"},
      {"3/15", "03/15/2024"},
      {"20", "03/20/2024"},
      {"3-15-26", "03/15/2026"},
      {"fri", "03/22/2024"},
      {"2026-12-14", "12/14/2026"},
      {"9999-12-31", "12/31/9999"},
      {"1000-01-01", "01/01/1000"},
      {"2024-02-29", "02/29/2024"},
      {"2023-02-29", ""},
      {"13/01/2024", ""},
      {"0999-12-31", ""},
      {"soon", ""},
      {"+x", ""},
      {"2026-1-4", ""},
  };
  for (const Case& c : cases) {
    cal::CalendarDate d;
    const bool ok = ParseDateWord(c.word, cal::Today(), d);
    // A refused word compares as "", so one check covers both outcomes, and the word is printed to
    // name a failing case.
    EXPECT_EQ(ok ? cal::DateText(d) : "", c.date) << c.word;
  }
}

// Every occurrence by day, each row as the main list shows the event on that day;
// a missed sticky event on today (or the range's first day) with its days overdue.
TEST_F(AgendaRange, OccurrencesByDay) {
  // "\x1C" separates an event's text from its memos, and each '.' line sets a field of the event
  // before it. So "Once" gets category B and the three-day event stops at 03/22, as the rows below
  // show.
  Load({"03/15/2024 D 0 Daily\x1CMemo", "03/01/2024 W+ 0 Missed weekly", "03/30/2024 M 0 Month end",
        "03/16/2024 O 0 Once", ".Cat:B", "03/16/2024 3D 0 Every three days", ".To:03/22/2024"});
  cat::AppendCategory('B', "Bills");
  const std::vector<std::string> lines =
      SplitLines(RangeText(Rows("03/14/2024", "03/18/2024"), cal::Today(), false));
  // Only days with occurrences get a heading, so 03/14 has none. The weekly event missed since
  // 03/01 appears first on today with "14-" (fourteen days overdue) and also as today's normal
  // occurrence. The days column counts from today, so 03/18 shows 3. Daily has a memo, so it
  // carries the '*' mark at a fixed column.
  const std::vector<std::string> expected = {
      "Friday 03/15/2024",
      "@ Fr 03/01/2024  14- W+   Missed weekly",
      "@ Fr 03/15/2024   0  D    Daily" + std::string(47, ' ') + "*",
      "@ Fr 03/15/2024   0  W+   Missed weekly",
      "Saturday 03/16/2024",
      "@ Sa 03/16/2024   1  D    Daily" + std::string(47, ' ') + "*",
      "@ Sa 03/16/2024   1  3D   Every three days",
      "B Sa 03/16/2024   1  O    Once",
      "Sunday 03/17/2024",
      "@ Su 03/17/2024   2  D    Daily" + std::string(47, ' ') + "*",
      "Monday 03/18/2024",
      "@ Mo 03/18/2024   3  D    Daily" + std::string(47, ' ') + "*",
  };
  EXPECT_EQ(lines, expected);

  // Later ranges: the missed event on the first day, month-end clamping, end dates,
  // a category filter.
  const auto later = Rows("03/20/2024", "04/30/2024", '@');
  std::string days;
  for (const RangeRow& r : later)
    if (r.Event->Text.str() != "Daily") days += cal::DateText(r.Date) + (r.Missed ? "!" : "") + " ";
  EXPECT_EQ(days,
            "03/20/2024! 03/22/2024 03/22/2024 03/29/2024 03/30/2024 04/05/2024 04/12/2024 04/19/2024 "
            "04/26/2024 04/30/2024 ");
  // A range that ends before today lists nothing, not even the missed event's own stored date
  // 03/01.
  EXPECT_TRUE(Rows("03/01/2024", "03/14/2024").empty());

  // With --memos: the memo lines under the text and no mark.
  const auto memoLines = SplitLines(RangeText(Rows("03/15/2024", "03/15/2024"), cal::Today(), true));
  // The five lines are the heading, the missed row, Daily, Daily's memo and today's weekly row.
  // The memo sits at column 26, where the event text starts ("@ Fr 03/15/2024   0  D    " is 26
  // characters), and Daily loses its '*' mark.
  ASSERT_EQ(memoLines.size(), 5u);
  EXPECT_EQ(memoLines[2], "@ Fr 03/15/2024   0  D    Daily");
  EXPECT_EQ(memoLines[3], std::string(26, ' ') + "Memo");
}

// The rows of today equal the main list's rows (columns 2 to 80, memo mark included).
TEST_F(AgendaRange, TodaysRowsAreTheMainListsRows) {
  // The long event has fifty-four x's and three memos, of which only the third has text. Show also
  // draws the main list so its rows can be read back below.
  Show({"03/15/2024 D 0 Daily\x1CMemo", "03/01/2024 W+ 0 Missed weekly",
        "03/15/2024 O 0 " + std::string(54, 'x') + "\x1C\x1C\x1Cthird"});
  const auto rows = Rows("03/15/2024", "03/15/2024");
  ASSERT_EQ(rows.size(), 4u);  // the missed event, then the three due today
  std::vector<std::string> lines;
  // Each row is rendered with the memo mark on, to match what the main list draws.
  for (const RangeRow& r : rows) lines.push_back(RowLine(r, cal::Today(), true));
  // The main list shows the missed event once, at its missed date.
  int listed = 0;
  // Only three list rows are read. The fourth range row, today's occurrence of the missed weekly
  // event, has no row of its own in the list.
  for (int n = 1; n <= 3; ++n) {
    // Columns 2 to 80 of each list row, with trailing blanks trimmed to match RowLine, which has
    // none.
    std::string shown = Text(mainscreen::ListTop + n - 1, 2, 80);
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    const bool found = std::find(lines.begin(), lines.end(), shown) != lines.end();
    EXPECT_TRUE(found) << "row " << n << ": " << shown;
    listed += found;
  }
  EXPECT_EQ(listed, 3);
}

TEST_F(AgendaRange, ControlsShowAsGlyphs) {
  // The escape and bell bytes must not reach the output. The expected text shows them drawn as
  // visible glyphs instead.
  Load({"03/15/2024 O 0 Pay \x1b[2J\x07 now"});
  const std::string text = RangeText(Rows("03/15/2024", "03/15/2024"), cal::Today(), false);
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  EXPECT_EQ(text.find('\x07'), std::string::npos);
  EXPECT_NE(text.find("Pay \u2190[2J\u2022 now"), std::string::npos) << text;
}

// The weekly event missed on 03/14 appears on 03/15 with days_left -1, then weekly from 03/21 (6
// days ahead). The fortnightly event adds 03/29 and 04/12. Sorted by date, that gives seven
// entries, with the fortnightly ones at indices 3 and 6.
TEST_F(AgendaRange, JsonGivesEachOccurrencesDate) {
  Load({"03/14/2024 W+ 0 Missed", "03/29/2024 B 0 Fortnightly"});
  const auto j = nlohmann::json::parse(RangeJson(Rows("03/15/2024", "04/15/2024"), cal::Today()));
  ASSERT_EQ(j.size(), 7u);
  EXPECT_EQ(j[0]["date"], "2024-03-15");
  EXPECT_EQ(j[0]["missed"], true);
  EXPECT_EQ(j[0]["missed_date"], "2024-03-14");
  EXPECT_EQ(j[0]["days_left"], -1);
  EXPECT_EQ(j[1]["date"], "2024-03-21");
  EXPECT_EQ(j[1]["weekday"], "Thursday");
  EXPECT_EQ(j[1]["days_left"], 6);
  EXPECT_EQ(j[1]["missed"], false);
  EXPECT_EQ(j[3]["text"], "Fortnightly");
  EXPECT_EQ(j[3]["date"], "2024-03-29");
  EXPECT_EQ(j[3]["due"], "2024-03-29");
  EXPECT_EQ(j[6]["date"], "2024-04-12");
  // Written row by row, as the library writes the whole array (memos, an end date
  // and text to escape included); an empty range is an empty array.
  Load({"03/14/2024 W+ 0 Missed \"quoted\"\x1CMemo one\x1Cmemo\\two", "03/29/2024 B 0 Fortnightly",
        "03/20/2024 D 3 Daily"});
  // The third loaded event is Daily. Its end date and end day number are set together so that they
  // agree, with CalendarDate taking month, day and year.
  evlist::List.First->Next->Next->EndDate = cal::CalendarDate{3, 22, 2024};
  evlist::List.First->Next->Next->EndNumber = Day("03/22/2024");
  const std::vector<RangeRow> rows = Rows("03/15/2024", "04/15/2024");
  // Builds a zero-padded YYYY-MM-DD date, for example 2024-03-14.
  const auto iso = [](const cal::CalendarDate& d) {
    return cal::ZeroPad(d.Year, 4) + "-" + cal::ZeroPad(d.Month, 2) + "-" + cal::ZeroPad(d.Day, 2);
  };
  nlohmann::json whole = nlohmann::json::array();
  for (const RangeRow& row : rows) {
    // Each expected object is the event's own agenda JSON plus the range fields. For a missed row,
    // days_left is the negative number of days since its sticky date; otherwise it is the number
    // of days from today to the occurrence.
    nlohmann::json o = AgendaJsonObject(*row.Event, cal::Today());
    o["date"] = iso(row.Date);
    o["weekday"] = cal::WeekdayNames[cal::WeekdayOf(row.Date.Month, row.Date.Day, row.Date.Year)];
    o["days_left"] = row.Missed ? -cal::DaysBetween(row.Event->StickyNumber, cal::Today())
                                : cal::DaysBetween(cal::Today(), row.Number);
    o["missed"] = row.Missed;
    // Only the weekly event stored on 03/14 can be missed in this data, so its missed date is
    // written literally.
    if (row.Missed) o["missed_date"] = "2024-03-14";
    whole.push_back(std::move(o));
  }
  // The whole array is dumped with two-space indentation and followed by a newline.
  EXPECT_EQ(RangeJson(rows, cal::Today()), whole.dump(2) + "\n");
  EXPECT_EQ(RangeJson({}, cal::Today()), "[]\n");
}

TEST_F(AgendaRange, TemplateFields) {
  // The event lies 25 days after today (16 days left in March plus 9 in April). The \x01 in its
  // text prints as a glyph, and its memos are "first", empty and "third".
  Load(
      {"04/09/2024 2TuQ+ 4 Rent \x01 due\x1C"
       "first\x1C\x1Cthird",
       ".Cat:B"});
  cat::AppendCategory('B', "Bills");
  const std::string all =
      "{date}|{iso}|{weekday}|{left}|{type}|{text}|{memo1}|{memo2}|{memo3}|{memos}|{category}|{description}"
      "|{{x}}\\t.\\n";
  // CheckTemplate returns an empty string when the template is accepted and a message otherwise.
  ASSERT_EQ(CheckTemplate(all), "");
  // {memos} joins only the non-empty memos with " / ". "{{x}}" yields a literal {x}, and the
  // written \t and \n become a tab and a newline. Each row then ends with its own newline, which
  // gives the closing "\n\n".
  EXPECT_EQ(
      TemplateText(Rows("03/15/2024", "04/30/2024"), cal::Today(), all),
      "04/09/2024|2024-04-09|Tuesday|25|2TuQ+|Rent \u263a due|first||third|first / third|B|Bills|{x}\t.\n\n");
  // Refused are an unknown field, an unclosed or unopened brace, an empty field and a field whose
  // case differs.
  for (const char* bad : {"{bogus}", "{date", "date}", "{}", "{Date}"})
    EXPECT_NE(CheckTemplate(bad), "") << bad;
}

// Grids compared cell by cell: February 2026 starts on a Sunday and fills four
// weeks; August 2026 starts on a Saturday and takes six.
TEST_F(AgendaRange, MonthGridCells) {
  // Bit n marks day n of the month. Each cell is a right-aligned two-digit day followed by a mark
  // column ('*' or a space), seven cells to a 21-column row. The fourth argument, 0 here, names no
  // day as today.
  std::bitset<32> marked;
  marked.set(1).set(14).set(28);
  EXPECT_EQ(
      MonthGrid(2, 2026, marked, 0, false),
      (std::vector<std::string>{"    February 2026    ", "Su Mo Tu We Th Fr Sa ", " 1* 2  3  4  5  6  7 ",
                                " 8  9 10 11 12 13 14*", "15 16 17 18 19 20 21 ", "22 23 24 25 26 27 28*"}));
  marked.reset();
  marked.set(31);
  EXPECT_EQ(
      MonthGrid(8, 2026, marked, 3, false),
      (std::vector<std::string>{"     August 2026     ", "Su Mo Tu We Th Fr Sa ", "                   1 ",
                                " 2  3  4  5  6  7  8 ", " 9 10 11 12 13 14 15 ", "16 17 18 19 20 21 22 ",
                                "23 24 25 26 27 28 29 ", "30 31*               "}));
  // On a terminal: today in reverse video, marked days in bold.
  const auto styled = MonthGrid(8, 2026, marked, 3, true);
  // Index 3 is the second week. The escape codes wrap only the two digits of the highlighted day,
  // so the mark column stays plain.
  EXPECT_EQ(styled[3], " 2 \x1b[7m 3\x1b[0m  4  5  6  7  8 ");
  EXPECT_EQ(styled[7], "30 \x1b[1m31\x1b[0m*               ");
}

// Three months starting 3/2024 cover March to May, so the span ends 05/31.
TEST_F(AgendaRange, MonthsSideBySideOnAWideTerminal) {
  Load({"03/20/2024 M 0 Monthly"});
  MonthSpan span;
  ASSERT_TRUE(ReadMonthSpan("3/2024", 3, cal::Today(), span));
  EXPECT_EQ(cal::DateText(span.Last), "05/31/2024");
  const auto rows = Rows("03/01/2024", "05/31/2024");
  // At width 80 the three grids sit side by side with trailing blanks trimmed, so the row with 31
  // alone is just "31". The Monthly event marks the 20th of each month.
  const auto wide = SplitLines(MonthsText(span.First, 3, rows, cal::Today(), 80, false));
  ASSERT_EQ(wide.size(), 9u);  // March takes six weeks; then a blank line
  EXPECT_EQ(wide[0], "      March 2024             April 2024              May 2024");
  EXPECT_EQ(wide[5], "17 18 19 20*21 22 23   21 22 23 24 25 26 27   19 20*21 22 23 24 25");
  EXPECT_EQ(wide[7], "31");
  EXPECT_EQ(wide[8], "");
  const auto narrow = SplitLines(MonthsText(span.First, 3, rows, cal::Today(), 79, false));
  // At width 79 the months stack instead. Each month is a title, a header, its weeks and a blank
  // line: March has six weeks (9 lines), April and May have five each (8 lines).
  EXPECT_EQ(narrow.size(), 9u + 8u + 8u);
  EXPECT_EQ(narrow[0], "      March 2024");
  for (const char* bad : {"13/2024", "3/999", "2024-03", "x"})
    EXPECT_FALSE(ReadMonthSpan(bad, 1, cal::Today(), span));
  // Two months from 12/9999 would run past year 9999, so that span is refused, while one month is
  // accepted.
  EXPECT_FALSE(ReadMonthSpan("12/9999", 2, cal::Today(), span));
  EXPECT_TRUE(ReadMonthSpan("12/9999", 1, cal::Today(), span));
}

// A year of ranges gives the dates the export lists for each event.
TEST_F(AgendaRange, AYearOfRangesGivesTheExportsDates) {
  // The ".To" line belongs to the event before it, so these twelve strings load eleven events, a
  // to k.
  Load({"03/31/2024 M 0 a", "02/29/2024 Y 0 b", "03/16/2024 3D 0 c", "03/18/2024 LBu 0 d",
        "03/29/2024 5Fr 0 e", "03/20/2024 2W 0 f", ".To:11/30/2024", "03/10/2024 Q+ 0 g", "05/31/2024 SA 0 h",
        "01/31/2025 BM 0 i", "03/15/2024 O 0 j", "03/17/2024 1MoSep 0 k"});
  // The range walk only counts dates from today on, so the export's earlier dates are cut at this
  // day.
  const cal::DayNumber first = Day("03/15/2024");
  std::map<const ev::EventRecord*, std::vector<cal::CalendarDate>> byEvent;
  // Twelve ranges of a month each, joined.
  for (int m = 0; m < 12; ++m) {
    // Counts months from year 0, so m=0 gives at%12=2, which is March 2024, and m=11 gives
    // February 2025.
    const int at = 2024 * 12 + 2 + m;
    const cal::CalendarDate a{static_cast<std::uint8_t>(at % 12 + 1), 1, static_cast<std::int16_t>(at / 12)};
    const cal::CalendarDate b{a.Month, static_cast<std::uint8_t>(cal::DaysInMonth(a.Month, a.Year)), a.Year};
    for (const RangeRow& r :
         RangeRows(evlist::List, cal::Today(), '*', cal::DayNumberOf(a), cal::DayNumberOf(b)))
      if (!r.Missed) byEvent[r.Event].push_back(r.Date);
  }
  const cal::DayNumber last = Day("02/28/2025");
  std::string events;
  for (const ev::EventRecord* e = evlist::List.First; e; e = e->Next) {
    if (e->Deleted) continue;
    events += e->Text.str();
    std::vector<cal::CalendarDate> exported;
    for (const cal::CalendarDate& d : OccurrenceDates(*e, last))
      if (cal::DayNumberOf(d) >= first) exported.push_back(d);
    // An event with no rows compares as an empty list through the map's default.
    EXPECT_EQ(byEvent[e], exported) << e->Text.str();
  }
  std::sort(events.begin(), events.end());
  // The sorted texts prove that each of the eleven events was checked exactly once.
  EXPECT_EQ(events, "abcdefghijk");
}

TEST_F(AgendaRange, RequestWords) {
  OutputRequest r;
  // A quoted format stays one word without its quotes, and the bare word goes to OptionText.
  ASSERT_TRUE(ReadOutputRequest("--agenda --from 3/15 --to +7 --format \"{date} {text}\" x.dat --memos", r));
  EXPECT_EQ(r.Error, "");
  EXPECT_EQ(r.Range.From, "3/15");
  EXPECT_EQ(r.Range.To, "+7");
  EXPECT_EQ(r.Range.Format, "{date} {text}");
  EXPECT_TRUE(r.Memos);
  EXPECT_EQ(r.OptionText, "x.dat");
  ASSERT_TRUE(ReadOutputRequest("--month 02/2026 --months 3 x.dat", r));
  EXPECT_TRUE(r.Agenda && r.Range.Month && r.Error.empty());
  EXPECT_EQ(r.Range.MonthText, "02/2026");
  EXPECT_EQ(r.Range.Months, 3);
  EXPECT_EQ(r.OptionText, "x.dat");
  // Each of these still parses as a request but carries an error. The cases are a missing value, a
  // month count outside 1 to 120, --months without --month, --month combined with --json or
  // --from, --to together with --days, a range on --export-ics, and --format together with --json.
  for (const char* bad :
       {"--agenda --from", "--agenda --format", "--month --months 0", "--month --months 121",
        "--agenda --months 2", "--month --json", "--month --from *", "--agenda --to * --days 3",
        "--export-ics --from *", "--agenda --format {x} --json"}) {
    ASSERT_TRUE(ReadOutputRequest(bad, r)) << bad;
    EXPECT_NE(r.Error, "") << bad;
  }
}

// Whole runs: exit codes, a wrong field or date, nothing written.
class AgendaRangeRun : public ::testing::Test {
 protected:
  // Runs the built program in the scratch directory with LORVET unset, DPATH empty and the config
  // home inside the scratch directory. Stderr goes to a file and stdin comes from /dev/null. The
  // code is -1 when the program does not exit normally.
  std::string Run(const std::string& args, int& code, std::string* err = nullptr) {
    const std::string errFile = dir / "stderr.txt";
    const std::string cmd = "cd '" + dir.Path() + "' && env -u LORVET DPATH= XDG_CONFIG_HOME='" + dir.Path() +
                            "/config' " + LORVET_PATH + " " + args + " 2>'" + errFile + "' </dev/null";
    int st = 0;
    const std::string out = testing::CommandOutput(cmd, st);
    code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    if (err) *err = testing::ReadFile(errFile);
    return out;
  }
  testing::ScratchDir dir;
};

TEST_F(AgendaRangeRun, ExitCodes) {
  // The data file uses CRLF line ends, and the last check confirms that no run rewrites it.
  WriteFile(dir / "LORVETER.DAT", "01/10/2030 M 0 Monthly\r\n");
  WriteFile(dir / "EMPTY.DAT", "");
  int code = -1;
  std::string err;
  std::string out = Run("--agenda --from 2030-01-01 --to 2030-03-31", code);
  EXPECT_EQ(code, 0);
  const auto lines = SplitLines(out);
  ASSERT_EQ(lines.size(), 6u) << out;
  EXPECT_EQ(lines[0], "Thursday 01/10/2030");
  // A date this far past today shows 999+ in the days column.
  EXPECT_EQ(lines[1].substr(0, 26), "@ Th 01/10/2030 999+ M    ");
  EXPECT_EQ(lines[4], "Sunday 03/10/2030");
  out = Run("--agenda --from 2030-01-01 --days 9 --format '{iso} {text}'", code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out, "2030-01-10 Monthly\n");
  // A range with no occurrences exits with 1, as does an empty data file.
  Run("--agenda --from 2030-01-11 --days 5", code);
  EXPECT_EQ(code, 1);
  Run("--agenda --from '*' EMPTY.DAT", code);
  EXPECT_EQ(code, 1);
  // A bad template field, an impossible date and a reversed range all exit with 2.
  Run("--agenda --from '*' --format '{nope}'", code, &err);
  EXPECT_EQ(code, 2);
  EXPECT_NE(err.find("unknown field {nope}"), std::string::npos) << err;
  Run("--agenda --from 02/30/2030", code, &err);
  EXPECT_EQ(code, 2);
  Run("--agenda --from 2030-02-01 --to 2030-01-01", code, &err);
  EXPECT_EQ(code, 2);
  out = Run("--month 1/2030", code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out.rfind("     January 2030", 0), 0u) << out;
  EXPECT_NE(out.find(" 6  7  8  9 10*11 12"), std::string::npos) << out;
  // Output that does not go to a terminal carries no escape codes. The grid is followed by the
  // agenda listing.
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  EXPECT_NE(out.find("Thursday 01/10/2030\n"), std::string::npos);
  Run("--month 2/2030 EMPTY.DAT", code);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(testing::ReadFile(dir / "LORVETER.DAT"), "01/10/2030 M 0 Monthly\r\n");
}

}  // namespace
}  // namespace lv::app
