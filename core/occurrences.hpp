// Every occurrence of an event over a range of days: the recurrence engine stepped
// from the date the event's schedule stands on, shared by everything that lists
// dates ahead (the agenda over a range, the month grid, the calendar export).
#pragma once

#include <cstdint>
#include <vector>

#include "core/event.hpp"

namespace lv::occ {

// The date an event's schedule stands on: the missed date of a sticky event not
// yet expired, else its due date.
cal::CalendarDate FirstDate(const ev::EventRecord& e);

// The dates an event comes due on, in order, from FirstDate on: each step is the
// engine's step as expiring makes it (the occurrence is done with, no history),
// so a missed daily date jumps to today as the engine moves it. The steps end
// with a Once event, past the end date, after year 9999, or where a rule does not
// move the date.
class OccurrenceStepper {
 public:
  explicit OccurrenceStepper(const ev::EventRecord& e);
  bool Done() const { return done_; }
  const cal::CalendarDate& Date() const { return r_.DueDate; }
  cal::DayNumber Number() const { return r_.DueNumber; }
  // One occurrence on.
  void Next();
  // On to the first occurrence on or after `day` (at once over the steps a rule
  // makes by whole days or by months where no month end clamps the day).
  void SkipTo(cal::DayNumber day);
  // Days from this occurrence to every next one while the rule moves by whole
  // days (a daily rule from today on, the weekly kinds); 0 where steps differ.
  int DayStep() const;

 private:
  bool Jump(cal::DayNumber day);
  void Check();
  ev::EventRecord r_;  // the schedule only: no texts
  bool done_ = false;
};

// Every date of e from `from` to `to` (inclusive) in order, added to out.
void AppendOccurrences(const ev::EventRecord& e, cal::DayNumber from, cal::DayNumber to,
                       std::vector<cal::CalendarDate>& out);
std::vector<cal::CalendarDate> OccurrencesBetween(const ev::EventRecord& e, cal::DayNumber from,
                                                  cal::DayNumber to);

// What an agenda over [from, to] lists of an event brought up to date on `today`.
// Days before today are past: the list holds no occurrence there. A sticky event
// whose date passed unexpired stays due from day to day until it is expired: it
// is listed once, missed, on today or on the range's first day when the range
// starts later; its later occurrences (those from today on, as expiring it would
// leave them) are listed as well.
struct ListedOccurrence {
  cal::CalendarDate Date;
  cal::DayNumber Number = 0;
  bool Missed = false;  // the missed date of a sticky event, shown on Date
};
void AppendListedOccurrences(const ev::EventRecord& e, cal::DayNumber today, cal::DayNumber from,
                             cal::DayNumber to, std::vector<ListedOccurrence>& out);

// The days of a range listed for many events: each day's date and day number
// made once, a day known by its place from the first.
struct RangeDays {
  RangeDays(cal::DayNumber first, cal::DayNumber last);
  std::size_t Size() const { return Dates.size(); }
  std::int64_t Origin = 0;  // the Gregorian day of the first
  std::vector<cal::CalendarDate> Dates;
  std::vector<cal::DayNumber> Numbers;
};
// What AppendListedOccurrences lists of e over the range of `days` (a range from
// today on): the places of the occurrences, in order, added to out; true when e
// is listed missed on the first day as well. An even rule's dates are counted
// out in days rather than stepped.
bool AppendListedPlaces(const ev::EventRecord& e, cal::DayNumber today, const RangeDays& days,
                        std::vector<std::uint32_t>& out);

}  // namespace lv::occ
