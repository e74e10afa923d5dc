// lorvet --month: month grids laid out as the date picker lays out a month (week
// rows Sunday to Saturday), days with occurrences marked, today distinct on a terminal.
#pragma once

#include <bitset>
#include <string>
#include <vector>

#include "app/agendarange.hpp"

namespace lv::app {

inline constexpr int MaxMonths = 120;
// Visible width of one grid: seven cells of a day and its mark.
inline constexpr int GridWidth = 21;

// "MM/YYYY" or "M/YYYY" (or "*", this month): a word --month takes as its month.
bool IsMonthWord(const std::string& word);

// The days a view of `months` months from a month covers.
struct MonthSpan {
  cal::CalendarDate First;  // day 1 of the first month
  cal::CalendarDate Last;   // last day of the last month
};
// From the month word (empty: today's month); false when it is not a month
// between 1000 and 9999 or the months run past 9999.
bool ReadMonthSpan(const std::string& monthWord, int months, cal::DayNumber today, MonthSpan& span);

// One month's lines, each GridWidth columns wide as shown: title, weekday heading,
// one row per week. marked[d]: day d has an occurrence ("*" after it); todayDay
// (0: none) is in reverse video when styled.
std::vector<std::string> MonthGrid(int month, int year, const std::bitset<32>& marked, int todayDay,
                                   bool styled);

// The grids of `months` months from `first`: three side by side when there are
// several and `columns` is at least 80, else one under the other; a blank line
// after each row of grids.
std::string MonthsText(const cal::CalendarDate& first, int months, const RangeListing& listing,
                       cal::DayNumber today, int columns, bool styled);
std::string MonthsText(const cal::CalendarDate& first, int months, const std::vector<RangeRow>& rows,
                       cal::DayNumber today, int columns, bool styled);

// The width of the terminal standard output goes to; 80 when it is not a terminal.
int OutputColumns();

}  // namespace lv::app
