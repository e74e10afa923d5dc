// Month grids for lorvet --month.
#include "app/monthgrid.hpp"

#include <algorithm>

#include "platform/console.hpp"
#include "platform/terminal.hpp"
#include "text/text.hpp"

namespace lv::app {

namespace {

// Escape sequences for reverse video, bold and reset; each styled day number is followed by Plain,
// so the style never reaches its mark.
constexpr const char* Reverse = "\x1b[7m";
constexpr const char* Bold = "\x1b[1m";
constexpr const char* Plain = "\x1b[0m";

// True only for a non-empty run of ASCII digits, so an empty month or year part, as in "/2026", is
// refused.
bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

// Accepts one or two digits, a slash and exactly four digits: "3/2026" and "12/2026" pass,
// "123/2026" and "12/26" fail. The month's range is not checked here, so "00/2026" passes and is
// refused later by ReadMonthSpan.
bool IsMonthWord(const std::string& word) {
  if (word == "*") return true;
  const std::size_t slash = word.find('/');
  return slash != std::string::npos && (slash == 1 || slash == 2) && AllDigits(word.substr(0, slash)) &&
         word.size() - slash - 1 == 4 && AllDigits(word.substr(slash + 1));
}

bool ReadMonthSpan(const std::string& monthWord, int months, cal::DayNumber today, MonthSpan& span) {
  const cal::CalendarDate t = cal::DateOfDayNumber(today);
  int month = t.Month, year = t.Year;
  if (!monthWord.empty() && monthWord != "*") {
    if (!IsMonthWord(monthWord)) return false;
    const std::size_t slash = monthWord.find('/');
    month = text::TextToInt(monthWord.substr(0, slash));
    year = text::TextToInt(monthWord.substr(slash + 1));
  }
  // On every false return `span` is left as it was, because it is written only after all checks
  // pass.
  if (month < 1 || month > 12 || year < 1000 || months < 1) return false;
  // Months are counted as year*12 + month-1. For 11/2026 and 3 months: 24312+10+2 = 24324, which
  // gives month 24324%12+1 = 1 of year 24324/12 = 2027, so the span ends on January 31, 2027.
  const int last = year * 12 + month - 1 + months - 1;
  if (last / 12 > 9999) return false;
  span.First = cal::CalendarDate{static_cast<std::uint8_t>(month), 1, static_cast<std::int16_t>(year)};
  const int lastMonth = last % 12 + 1, lastYear = last / 12;
  span.Last = cal::CalendarDate{static_cast<std::uint8_t>(lastMonth),
                                static_cast<std::uint8_t>(cal::DaysInMonth(lastMonth, lastYear)),
                                static_cast<std::int16_t>(lastYear)};
  return true;
}

std::vector<std::string> MonthGrid(int month, int year, const std::bitset<32>& marked, int todayDay,
                                   bool styled) {
  std::vector<std::string> lines;
  lines.push_back(
      text::CenterText(std::string(cal::MonthNames[month]) + " " + std::to_string(year), GridWidth));
  lines.push_back("Su Mo Tu We Th Fr Sa ");
  // Column of day 1: its weekday, Sunday first, as the date picker places it.
  int column = cal::WeekdayOf(month, 1, year);
  std::string row(static_cast<std::size_t>(3 * (column - 1)), ' ');
  const int days = cal::DaysInMonth(month, year);
  for (int d = 1; d <= days; ++d) {
    const std::string number = (d < 10 ? " " : "") + std::to_string(d);
    if (styled && d == todayDay)
      row += Reverse + number + Plain;
    else if (styled && marked[static_cast<std::size_t>(d)])
      row += Bold + number + Plain;
    else
      row += number;
    // The mark is written whether or not the output is styled, so plain text still shows which
    // days have occurrences.
    row += marked[static_cast<std::size_t>(d)] ? '*' : ' ';
    // A row ends after Saturday or on the last day. If the last day falls on a Tuesday, column
    // becomes 4, and 3*(8-4) = 12 spaces fill Wednesday to Saturday. The widths count visible
    // characters, since escape sequences add bytes.
    if (++column > 7 || d == days) {
      // Blank cells to the Saturday column, so that every line is as wide.
      if (column <= 7) row += std::string(static_cast<std::size_t>(3 * (8 - column)), ' ');
      lines.push_back(row);
      row.clear();
      column = 1;
    }
  }
  return lines;
}

std::string MonthsText(const cal::CalendarDate& first, int months, const std::vector<RangeRow>& rows,
                       cal::DayNumber today, int columns, bool styled) {
  return MonthsText(first, months, ListingOf(rows), today, columns, styled);
}

std::string MonthsText(const cal::CalendarDate& first, int months, const RangeListing& listing,
                       cal::DayNumber today, int columns, bool styled) {
  const cal::CalendarDate t = cal::DateOfDayNumber(today);
  const int firstMonth = first.Year * 12 + first.Month - 1;
  // One bitset per shown month, indexed by day; std::max keeps a negative count from sizing the
  // vector.
  std::vector<std::bitset<32>> marked(static_cast<std::size_t>(std::max(months, 0)));
  std::uint32_t begin = 0;
  for (const RangeListing::Day& day : listing.Days) {
    const int i = day.Date.Year * 12 + day.Date.Month - 1 - firstMonth;
    // A day is marked only when its End is past the previous day's End, so a day that adds no rows
    // stays unmarked. Days outside the shown months are skipped.
    if (day.End > begin && i >= 0 && i < months) marked[static_cast<std::size_t>(i)].set(day.Date.Day);
    begin = day.End;
  }
  std::vector<std::vector<std::string>> grids;
  for (int i = 0; i < months; ++i) {
    const int at = firstMonth + i;
    const int month = at % 12 + 1, year = at / 12;
    grids.push_back(MonthGrid(month, year, marked[static_cast<std::size_t>(i)],
                              t.Month == month && t.Year == year ? t.Day : 0, styled));
  }
  // Three grids and two gaps take 3*21+2*2 = 67 columns, which fits within 80.
  const std::size_t across = months > 1 && columns >= 80 ? 3 : 1;
  std::string out;
  for (std::size_t g = 0; g < grids.size(); g += across) {
    const std::size_t end = std::min(grids.size(), g + across);
    std::size_t height = 0;
    for (std::size_t k = g; k < end; ++k) height = std::max(height, grids[k].size());
    for (std::size_t line = 0; line < height; ++line) {
      std::string text;
      for (std::size_t k = g; k < end; ++k) {
        if (k > g) text += "  ";
        // A grid with fewer week rows than its neighbours is padded with GridWidth spaces, so the
        // grids after it stay in their columns.
        text += line < grids[k].size() ? grids[k][line] : std::string(GridWidth, ' ');
      }
      const std::size_t last = text.find_last_not_of(' ');
      // Trailing spaces are trimmed after joining, so a line that is wholly blank becomes empty.
      text.resize(last == std::string::npos ? 0 : last + 1);
      out += text + '\n';
    }
    out += '\n';
  }
  return out;
}

int OutputColumns() {
  // PageColumns is also used when the terminal check reports no width.
  if (!platform::ConsoleIsTerminal()) return platform::PageColumns;
  const platform::TerminalCheck check = platform::CheckTerminal();
  return check.cols > 0 ? check.cols : platform::PageColumns;
}

}  // namespace lv::app
