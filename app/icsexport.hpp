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

// The recurrence of an event in RRULE terms. DTSTART is always the rule's own
// first date, so that every reader expands the rule alike; the program's dates
// before it (a missed date, days clamped at month ends before the day settles)
// are listed on their own.
struct IcsRecurrence {
  bool Repeats = false;  // false: a single date (Once, or a count that never moves it)
  // The RRULE text (without UNTIL) that gives exactly the program's dates from
  // Start on, for ever; empty when there is none (a fifth weekday every two,
  // three or six months): the dates are then listed up to the explicit-date horizon.
  std::string Rule;
  cal::CalendarDate Start;                 // DTSTART when there is a Rule
  std::vector<cal::CalendarDate> Before;   // the program's dates before Start (RDATE)
};
IcsRecurrence RecurrenceOf(const ev::EventRecord& e, cal::DayNumber today);

// The event's first date in the calendar: the missed date of a sticky event not
// yet expired, else its due date.
cal::CalendarDate FirstDate(const ev::EventRecord& e);

// The dates the program moves the event to, from FirstDate up to and including
// `last`, never past the end date, and at most `limit` of them.
std::vector<cal::CalendarDate> OccurrenceDates(const ev::EventRecord& e, cal::DayNumber last,
                                               std::size_t limit = static_cast<std::size_t>(-1));

// The last day explicit dates are listed for: today ExplicitDateYears years on.
cal::DayNumber ExplicitDatesEnd(cal::DayNumber today);

// A stable identifier for each event: the same text and rule give the same UID
// in every export (a repeated pair is numbered in list order).
std::vector<std::string> EventUids(const std::vector<const ev::EventRecord*>& events);

// Content lines (CR LF) folded at 75 octets, never inside a line end or a UTF-8
// sequence: continuation lines begin with one blank. Takes unfolded lines.
std::string FoldContentLines(std::string_view unfolded);

// A TEXT value as RFC 5545 writes it: backslash, semicolon, comma and line end
// escaped. Every value of a list-valued property (CATEGORIES) is escaped so.
std::string EscapeText(std::string_view utf8);

// The calendar (CR LF lines, folded at 75 octets) with one VEVENT per event; an
// event due only after its end date never comes due and is left out. Texts hold
// no controls (they show as their code page 437 glyphs). A calendar without
// events holds an unused UTC time zone, as a calendar needs one component.
std::string ExportCalendar(const std::vector<const ev::EventRecord*>& events, cal::DayNumber today);

// X-LORVET-RULE: the event's own date, frequency (with "+" when sticky), warning
// field and end date, as in its record line ("03/31/2027 M+ 0003W To:12/31/2027").
// The import prefers it while the calendar's dates still agree with it.
inline constexpr const char* LorvetRuleProperty = "X-LORVET-RULE";
std::string LorvetRuleValue(const ev::EventRecord& e);

// lorvet --export-ics [FILE]: returns the exit code.
int RunExport(const OutputRequest& request);

}  // namespace lv::app
