// The recurrence engine: one step of an event to its next occurrence, and the
// placing of floating days (n-th or last weekday, business day, last day).
#pragma once

#include <functional>

#include "core/event.hpp"

namespace lv::rec {

using ev::EventRecord;

// Called with the record as it stands before it moves, when the occurrence
// being left belongs in the history file.
using HistoryWriter = std::function<void(const EventRecord&)>;

// What one step did beyond moving the date.
struct AdvanceResult {
  bool Removed = false;  // a Once event that passed: now Deleted
};

// Moves R to its next occurrence and recomputes DueNumber and, unless the caller
// moves it on several times and computes it once at the end, WarnStart.
// The caller owns the list's counters and its changed flag.
AdvanceResult AdvanceOccurrence(EventRecord& r, const HistoryWriter& history, bool warnStart = true);

// What leaving the passed occurrences of an event did.
struct PassedResult {
  bool Moved = false;    // at least one occurrence was left
  bool Removed = false;  // a Once event that passed: now Deleted
};

// Leaves R's occurrences before `today`, and with leaveCurrent first the one it stands
// on (expiring it), each through `history`. While it walks, StickyDate names the
// occurrence being left, so that a sticky event's history line carries it; at the end
// it is the new due date. `step` runs after each occurrence left. A rule that cannot
// move the date (a count below 1) ends the walk instead of looping.
PassedResult LeavePassedOccurrences(EventRecord& r, cal::DayNumber today, const HistoryWriter& history,
                                    bool leaveCurrent, const std::function<void()>& step = {});

// An every-n-days event (n >= 2) whose date has passed restarts from the day of
// the run that moves it on: what it becomes depends on the days the program ran.
// This gives what runs of the full screen on every day from `savedDay` (the day
// the event file was last written) to `today` would have made of it, so that a
// program that reads the file without saving it (the agenda, the calendar
// export) shows the same dates day after day as one that saves it daily. Other
// events, sticky ones not expired included, are left as they are: runs on other
// days would not move them differently. Only the date and the warning start change.
void CatchUpAsDailyRuns(EventRecord& r, cal::DayNumber savedDay, cal::DayNumber today);

// Whether advancing R writes the occurrence it leaves to the history file.
bool LeavesHistory(const EventRecord& r);

// Places the day of a floating event in month/year (moving on where the
// occurrence does not exist). Weekday 1-7 = Monday-Sunday, 8 business day,
// 9 day of the month; occurrence 0 = last.
void PlaceFloatingDay(int& month, int& day, int& year, int occurrence, int weekday, int yearlyMonth);
void PlaceFloatingDay(cal::CalendarDate& date, int occurrence, int weekday, int yearlyMonth);

// The first date of a floating rule, starting from a date: the rule's day in
// that date's month, or, for a once-a-year rule, in its month of this year (of
// next year once that month has passed).
cal::CalendarDate FirstFloatingDate(const ev::Frequency& f, const cal::CalendarDate& from);
// The first date of the rule on or after the date: FirstFloatingDate, moved on by the
// rule's step (a year, its period of months, or a month) while it lies before the date.
cal::CalendarDate FloatingDateOnOrAfter(const ev::Frequency& f, const cal::CalendarDate& from);

// Whether a date is one of the days a floating rule gives (for a once-a-year
// rule: in its month, of that date's year).
bool IsFloatingOccurrence(const ev::Frequency& f, const cal::CalendarDate& date);

void NthWeekdayRolling(int& month, int& day, int& year, int occurrence, int weekday);
void NthWeekdayYearly(int& month, int& day, int& year, int occurrence, int weekday);
void LastWeekdayOfMonth(int month, int& day, int year, int weekday);
void NextDay(int& month, int& day, int& year);
void PreviousDay(int& month, int& day, int& year);

// Floating weekday (1 = Monday ... 7 = Sunday) of a date.
int FloatWeekdayOf(int month, int day, int year);

}  // namespace lv::rec
