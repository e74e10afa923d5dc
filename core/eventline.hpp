// The summary line of an event as the main list shows it and printing prints it.
#pragma once

#include <string>

#include "core/event.hpp"

namespace lv::ev {

inline constexpr std::size_t EventLineWidth = 80;
// Where the type column starts (0-based): category, weekday, date and days come before it.
inline constexpr std::size_t EventLineTypeColumn = 21;

// A sticky event whose date has passed without being expired.
bool IsOverdueSticky(const EventRecord& e, DayNumber today);

// Category, weekday and date (the missed date of an overdue sticky event), days
// left (or overdue, with "-"), the type, and the text: exactly 80 characters.
std::string FormatEventLine(const EventRecord& e, DayNumber today);
// The same line for one occurrence of the event on `day` (days left counted to
// that day); a missed sticky occurrence shows as FormatEventLine shows it.
std::string FormatOccurrenceLine(const EventRecord& e, const CalendarDate& day, bool missed, DayNumber today);
// The type column (5 wide): the count and frequency code, or the floating rule;
// "+" when sticky. Written at p; returns its end.
char* PutTypeColumn(char* p, const EventRecord& e);
// The columns of that line before the type column, written at p; returns their end.
char* PutOccurrenceColumns(char* p, const EventRecord& e, const CalendarDate& day, bool missed,
                           DayNumber today);

}  // namespace lv::ev
