// The recurrence engine: fixed steps by days, months and years, and floating days.
#include "core/recurrence.hpp"

#include <algorithm>

namespace lv::rec {

using cal::DaysInMonth;

int FloatWeekdayOf(int month, int day, int year) {
  // WeekdayOf counts Sunday as 1; floating codes count Monday as 1.
  const int w = cal::WeekdayOf(month, day, year);
  return w == 1 ? 7 : w - 1;
}

void NextDay(int& month, int& day, int& year) {
  if (++day > DaysInMonth(month, year)) {
    day = 1;
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
}

void PreviousDay(int& month, int& day, int& year) {
  if (--day < 1) {
    if (--month < 1) {
      month = 12;
      --year;
    }
    day = DaysInMonth(month, year);
  }
}

namespace {

// The o-th weekday w, counting from day 1 of month/year; past a month's end the
// search goes on in the month that nextMonth chooses, with the count reset.
template <typename NextMonth>
void NthWeekday(int& month, int& day, int& year, int o, int w, NextMonth nextMonth) {
  // Within a month the weekday steps by one a day: the first w falls on
  // 1 + (w - weekday of day 1) mod 7, the o-th seven days on per occurrence.
  for (;;) {
    const int first = 1 + ((w - FloatWeekdayOf(month, 1, year)) % 7 + 7) % 7;
    day = first + 7 * (o - 1);
    if (o >= 1 && day <= DaysInMonth(month, year)) return;
    nextMonth(month, year);
  }
}

}  // namespace

void NthWeekdayRolling(int& month, int& day, int& year, int o, int w) {
  NthWeekday(month, day, year, o, w, [](int& m, int& y) {
    if (++m > 12) {
      m = 1;
      ++y;
    }
  });
}

void NthWeekdayYearly(int& month, int& day, int& year, int o, int w) {
  NthWeekday(month, day, year, o, w, [](int&, int& y) { ++y; });
}

void LastWeekdayOfMonth(int month, int& day, int year, int w) {
  day = DaysInMonth(month, year);
  // At most six days back; a weekday outside 1-7 never matches and ends on day 1.
  if (w < 1 || w > 7) {
    day = 1;
    return;
  }
  day -= ((FloatWeekdayOf(month, day, year) - w) % 7 + 7) % 7;
}

void PlaceFloatingDay(int& month, int& day, int& year, int o, int w, int f) {
  if (o >= 1 && w <= 7) {
    if (f == 0)
      NthWeekdayRolling(month, day, year, o, w);
    else
      NthWeekdayYearly(month, day, year, o, w);
  } else if (o == 0 && w <= 7) {
    LastWeekdayOfMonth(month, day, year, w);
  } else if (o == 0 && w == 9) {
    day = DaysInMonth(month, year);
  } else {
    // Business days: the last, or the o-th, Monday-to-Friday day of the month.
    day = o == 0 ? DaysInMonth(month, year) : 1;
    for (;;) {
      const int wd = FloatWeekdayOf(month, day, year);
      if (wd >= 6) {
        if (o == 0)
          PreviousDay(month, day, year);
        else
          NextDay(month, day, year);
        continue;
      }
      if (o > 0) {
        --o;
        if (o > 0) NextDay(month, day, year);
      }
      if (o == 0) return;
    }
  }
}

void PlaceFloatingDay(cal::CalendarDate& date, int o, int w, int f) {
  int m = date.Month, d = date.Day, y = date.Year;
  PlaceFloatingDay(m, d, y, o, w, f);
  date = cal::CalendarDate{static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(d),
                           static_cast<std::int16_t>(y)};
}

cal::CalendarDate FirstFloatingDate(const ev::Frequency& f, const cal::CalendarDate& from) {
  int month = from.Month, day = 1, year = from.Year;
  if (f.FloatMonth != 0) {
    // One reading of the clock for this year and this month.
    const cal::CalendarDate today = cal::TodayDate();
    month = f.FloatMonth;
    year = today.Year;
    if (f.FloatMonth < today.Month) ++year;
  }
  PlaceFloatingDay(month, day, year, f.FloatOccurrence, f.FloatWeekday, f.FloatMonth);
  return cal::CalendarDate{static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day),
                           static_cast<std::int16_t>(year)};
}

bool IsFloatingOccurrence(const ev::Frequency& f, const cal::CalendarDate& date) {
  if (f.FloatMonth != 0 && date.Month != f.FloatMonth) return false;
  cal::CalendarDate placed{date.Month, 1, date.Year};
  PlaceFloatingDay(placed, f.FloatOccurrence, f.FloatWeekday, f.FloatMonth);
  return placed == date;
}

void CatchUpAsDailyRuns(EventRecord& r, cal::DayNumber savedDay, cal::DayNumber today) {
  if (r.Deleted || r.Frequency != ev::Daily || r.EveryN < 2 || r.DueNumber >= today) return;
  if (r.Sticky && !r.StickyAcknowledged) return;
  const std::int64_t now = cal::GregorianDay(cal::DateOfDayNumber(today));
  const std::int64_t n = r.EveryN;
  // The first run after the date (or the first since the file was written)
  // restarts the event on its own day, due n - 1 days on; each run on the day
  // after a due date does the same again, so the dates go on n days apart.
  std::int64_t run = cal::GregorianDay(r.DueDate) + 1;
  if (savedDay <= today) run = std::max(run, cal::GregorianDay(cal::DateOfDayNumber(savedDay)));
  std::int64_t due = std::min(run, now) + n - 1;
  if (due < now) due += (now - due + n - 1) / n * n;
  r.DueDate = cal::GregorianDate(due);
  r.DueNumber = cal::DayNumberOf(r.DueDate);
  ev::ComputeWarnStart(r);
}

bool LeavesHistory(const EventRecord& r) { return (!r.Sticky || r.StickyAcknowledged) && !r.Deleted; }

namespace {

void AddMonths(int& month, int& year, int n) {
  month += n;
  while (month > 12) {
    month -= 12;
    ++year;
  }
}

}  // namespace

cal::CalendarDate FloatingDateOnOrAfter(const ev::Frequency& f, const cal::CalendarDate& from) {
  cal::CalendarDate d = FirstFloatingDate(f, from);
  const int step = f.FloatMonth != 0 ? 12 : f.FloatPeriod != 0 ? f.FloatPeriod : 1;
  // The month FirstFloatingDate placed the rule in (a fifth weekday may have moved on).
  int baseMonth = from.Month, baseYear = from.Year;
  if (f.FloatMonth != 0) {
    const cal::CalendarDate today = cal::TodayDate();
    baseMonth = f.FloatMonth;
    baseYear = today.Year + (f.FloatMonth < today.Month ? 1 : 0);
  }
  const cal::DayNumber start = cal::DayNumberOf(from);
  for (int i = 0; i < 24 && cal::DayNumberOf(d) < start; ++i) {
    AddMonths(baseMonth, baseYear, step);
    int month = baseMonth, day = 1, year = baseYear;
    PlaceFloatingDay(month, day, year, f.FloatOccurrence, f.FloatWeekday, f.FloatMonth);
    d = cal::CalendarDate{static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day),
                          static_cast<std::int16_t>(year)};
  }
  return d;
}

PassedResult LeavePassedOccurrences(EventRecord& r, cal::DayNumber today, const HistoryWriter& history,
                                    bool leaveCurrent, const std::function<void()>& step) {
  PassedResult result;
  bool leave = leaveCurrent;
  while (!r.Deleted && (leave || r.DueNumber < today)) {
    leave = false;
    const cal::DayNumber before = r.DueNumber;
    r.StickyDate = r.DueDate;
    r.StickyNumber = r.DueNumber;
    // The warning start matters only where the event stops: computed once below.
    if (AdvanceOccurrence(r, history, false).Removed) result.Removed = true;
    result.Moved = true;
    if (step) step();
    if (!r.Deleted && r.DueNumber <= before) break;
  }
  if (result.Moved) {
    r.StickyDate = r.DueDate;
    r.StickyNumber = r.DueNumber;
    ev::ComputeWarnStart(r);
  }
  return result;
}

AdvanceResult AdvanceOccurrence(EventRecord& r, const HistoryWriter& history, bool warnStart) {
  AdvanceResult result;
  if (LeavesHistory(r) && history) history(r);
  int m = r.DueDate.Month, d = r.DueDate.Day, y = r.DueDate.Year;
  auto store = [&] {
    r.DueDate = cal::CalendarDate{static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(d),
                                  static_cast<std::int16_t>(y)};
    r.DueNumber = cal::DayNumberOf(r.DueDate);
  };
  switch (r.Frequency) {
    case ev::Once:
      if ((!r.Sticky || r.StickyAcknowledged) && !r.Deleted) {
        r.Deleted = true;
        result.Removed = true;
      }
      break;
    case ev::Daily:
      for (int i = 0; i < r.EveryN; ++i) {
        if (r.DueNumber < cal::Today()) {
          const cal::CalendarDate t = cal::TodayDate();
          m = t.Month;
          d = t.Day;
          y = t.Year;
        } else {
          NextDay(m, d, y);
        }
        store();
      }
      break;
    case ev::Weekly:
    case ev::BiWeekly:
    case ev::QuadWeekly: {
      const int step = r.Frequency == ev::Weekly ? 7 : r.Frequency == ev::BiWeekly ? 14 : 28;
      for (int i = 0; i < r.EveryN; ++i) {
        d += step;
        if (d > DaysInMonth(m, y)) {
          d -= DaysInMonth(m, y);
          AddMonths(m, y, 1);
        }
        store();
      }
      break;
    }
    case ev::Monthly:
    case ev::BiMonthly:
    case ev::Quarterly:
    case ev::SemiAnnual: {
      static const int kMonths[4] = {1, 2, 3, 6};
      for (int i = 0; i < r.EveryN; ++i) {
        AddMonths(m, y, kMonths[r.Frequency - ev::Monthly]);
        if (d > DaysInMonth(m, y)) d = DaysInMonth(m, y);
        store();
      }
      break;
    }
    case ev::Yearly:
    case ev::BiAnnual:
      for (int i = 0; i < r.EveryN; ++i) {
        y += r.Frequency == ev::Yearly ? 1 : 2;
        if (d > DaysInMonth(m, y)) d = DaysInMonth(m, y);
        store();
      }
      break;
    case ev::FloatingFrequency:
      if (r.FloatMonth != 0) {
        m = r.FloatMonth;
        d = 1;
        ++y;
      } else {
        AddMonths(m, y, r.FloatPeriod == 0 ? 1 : r.FloatPeriod);
      }
      PlaceFloatingDay(m, d, y, r.FloatOccurrence, r.FloatWeekday, r.FloatMonth);
      store();
      break;
    default:
      break;
  }
  if (warnStart) ev::ComputeWarnStart(r);
  return result;
}

}  // namespace lv::rec
