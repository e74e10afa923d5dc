// lorvet --export-ics: the events as an iCalendar (RFC 5545) calendar.
#pragma once

#include <string>
#include <vector>

#include "app/agenda.hpp"

namespace lv::app {

// How far ahead the dates of a rule that no RRULE describes exactly are listed.
inline constexpr int ExplicitDateYears = 5;
// From this many events on, the export makes its two halves at once.
inline std::size_t ExportSplitAt = 1000;

// The recurrence of an event in RRULE terms.
struct IcsRecurrence {
  bool Repeats = false;  // false: a single date (Once, or a count that never moves it)
  // The RRULE text (without UNTIL) that gives exactly the dates the program moves
  // the event to; empty when there is none (a monthly or yearly date clamped at a
  // month end, a fifth weekday every few months, a daily event still in the past).
  std::string Rule;
};
IcsRecurrence RecurrenceOf(const ev::EventRecord& e, cal::DayNumber today);

// The event's first date in the calendar: the missed date of a sticky event not
// yet expired, else its due date.
cal::CalendarDate FirstDate(const ev::EventRecord& e);

// The dates the program moves the event to, from FirstDate up to and including
// `last` and never past the end date.
std::vector<cal::CalendarDate> OccurrenceDates(const ev::EventRecord& e, cal::DayNumber last);

// A rule with no exact RRULE of its own that still settles into one: a day
// clamped at a month end that stays on its day from some date on, a missed daily
// date that jumps to today on the rule's steps. Rule (without UNTIL) from the
// first date, plus the dates it lacks (RDATE) and those it gives that the program
// skips (EXDATE), together exactly `dates` (OccurrenceDates to the explicit-date
// horizon) and the program's dates after them. Rule is empty when there is no
// such rule or it would take no fewer lines than the list of dates.
struct SettledRecurrence {
  std::string Rule;
  std::vector<cal::CalendarDate> Added;
  std::vector<cal::CalendarDate> Excluded;
};
SettledRecurrence SettledRecurrenceOf(const ev::EventRecord& e, const std::vector<cal::CalendarDate>& dates,
                                      cal::DayNumber today);

// The last day explicit dates are listed for: today ExplicitDateYears years on.
cal::DayNumber ExplicitDatesEnd(cal::DayNumber today);

// A stable identifier for each event: the same text and rule give the same UID
// in every export (a repeated pair is numbered in list order).
std::vector<std::string> EventUids(const std::vector<const ev::EventRecord*>& events);

// The calendar (CR LF lines, folded and escaped by libical) with one VEVENT per
// event; an event due only after its end date never comes due and is left out.
std::string ExportCalendar(const std::vector<const ev::EventRecord*>& events, cal::DayNumber today);

// X-LORVET-RULE: the event's own date, frequency (with "+" when sticky), warning
// field and end date, as in its record line ("03/31/2027 M+ 0003W To:12/31/2027").
// The import prefers it while the calendar's dates still agree with it.
inline constexpr const char* LorvetRuleProperty = "X-LORVET-RULE";
std::string LorvetRuleValue(const ev::EventRecord& e);

// lorvet --export-ics [FILE]: returns the exit code.
int RunExport(const OutputRequest& request);

}  // namespace lv::app
