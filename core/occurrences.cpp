// Every occurrence of an event over a range: the recurrence engine stepped.
#include "core/occurrences.hpp"

#include <algorithm>

#include "core/eventline.hpp"
#include "core/recurrence.hpp"

namespace lv::occ {

namespace {

// Past this year no date can be written or entered.
constexpr int LastYear = 9999;

// Months of one engine step of a fixed frequency by months or years (0 for others).
int StepMonths(std::uint8_t frequency) {
  switch (frequency) {
    case ev::Monthly:
      return 1;
    case ev::BiMonthly:
      return 2;
    case ev::Quarterly:
      return 3;
    case ev::SemiAnnual:
      return 6;
    case ev::Yearly:
      return 12;
    case ev::BiAnnual:
      return 24;
    default:
      return 0;
  }
}

int StepDays(std::uint8_t frequency) {
  switch (frequency) {
    case ev::Weekly:
      return 7;
    case ev::BiWeekly:
      return 14;
    case ev::QuadWeekly:
      return 28;
    default:
      return 0;
  }
}

cal::CalendarDate DateOf(int month, int day, int year) {
  return cal::CalendarDate{static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day),
                           static_cast<std::int16_t>(year)};
}

bool ValidDate(const cal::CalendarDate& d) {
  return d.Month >= 1 && d.Month <= 12 && d.Day >= 1 && d.Day <= cal::DaysInMonth(d.Month, d.Year);
}

}  // namespace

cal::CalendarDate FirstDate(const ev::EventRecord& e) {
  return e.Sticky && !e.StickyAcknowledged ? e.StickyDate : e.DueDate;
}

OccurrenceStepper::OccurrenceStepper(const ev::EventRecord& e) {
  r_.DueDate = FirstDate(e);
  r_.DueNumber = cal::DayNumberOf(r_.DueDate);
  r_.EndDate = e.EndDate;
  r_.EndNumber = e.EndNumber;
  r_.Frequency = e.Frequency;
  r_.EveryN = e.EveryN;
  r_.FloatOccurrence = e.FloatOccurrence;
  r_.FloatWeekday = e.FloatWeekday;
  r_.FloatMonth = e.FloatMonth;
  r_.FloatPeriod = e.FloatPeriod;
  // Each step as the expire command makes it: the occurrence is done with.
  r_.Sticky = false;
  r_.StickyAcknowledged = false;
  r_.Deleted = e.Deleted;
  Check();
}

void OccurrenceStepper::Check() {
  if (r_.Deleted || r_.DueNumber > r_.EndNumber || r_.DueDate.Year > LastYear) done_ = true;
}

void OccurrenceStepper::Next() {
  if (done_) return;
  const cal::DayNumber before = r_.DueNumber;
  rec::AdvanceOccurrence(r_, rec::HistoryWriter(), false);
  // A rule that cannot move the date (a count below 1) has no next occurrence.
  if (r_.DueNumber <= before) done_ = true;
  Check();
}

bool OccurrenceStepper::Jump(cal::DayNumber day) {
  cal::CalendarDate& d = r_.DueDate;
  if (!ValidDate(d) || r_.EveryN < 1) return false;
  const cal::CalendarDate target = cal::DateOfDayNumber(day);
  cal::CalendarDate landed;
  if (const int days = r_.Frequency == ev::Daily ? 1 : StepDays(r_.Frequency); days > 0) {
    const std::int64_t step = DayStep();
    if (step == 0) return false;
    const std::int64_t from = cal::GregorianDay(d);
    const std::int64_t k = (cal::GregorianDay(target) - from) / step;
    if (k <= 0) return false;
    landed = cal::GregorianDate(from + k * step);
  } else if (const int months = StepMonths(r_.Frequency); months > 0) {
    // A day every month has is never clamped: the steps are whole months.
    if (d.Day > 28 && (months % 12 != 0 || d.Month == 2)) return false;
    const int step = months * r_.EveryN;
    const int from = d.Year * 12 + d.Month - 1;
    int k = (target.Year * 12 + target.Month - 1 - from) / step;
    if (k > 0 && cal::DayNumberOf(DateOf((from + k * step) % 12 + 1, d.Day, (from + k * step) / 12)) > day)
      --k;
    if (k <= 0) return false;
    landed = DateOf((from + k * step) % 12 + 1, d.Day, (from + k * step) / 12);
  } else if (r_.Frequency == ev::FloatingFrequency && (r_.FloatOccurrence != 5 || r_.FloatWeekday > 7)) {
    // A floating day that every month has: each step places the day in the month
    // (or the year) the step reaches, whatever the date before it.
    const int period = r_.FloatMonth != 0 ? 12 : r_.FloatPeriod == 0 ? 1 : r_.FloatPeriod;
    const int from = d.Year * 12 + d.Month - 1;
    // One month before the target's month, so that the day placed stays before it.
    const int k = (target.Year * 12 + target.Month - 2 - from) / period;
    if (k <= 1) return false;
    // k - 1 steps here and the last one by the engine, from the month it starts in.
    int at = from + (k - 1) * period;
    if (r_.FloatMonth != 0) at = (d.Year + k - 1) * 12 + r_.FloatMonth - 1;
    landed = DateOf(at % 12 + 1, 1, at / 12);
    rec::PlaceFloatingDay(landed, r_.FloatOccurrence, r_.FloatWeekday, r_.FloatMonth);
  } else {
    return false;
  }
  r_.DueDate = landed;
  r_.DueNumber = cal::DayNumberOf(landed);
  Check();
  return true;
}

int OccurrenceStepper::DayStep() const {
  if (done_ || !ValidDate(r_.DueDate) || r_.EveryN < 1) return 0;
  const int days = r_.Frequency == ev::Daily ? 1 : StepDays(r_.Frequency);
  // A daily step before today jumps to today: only steps from today on are even.
  if (days == 0 || (r_.Frequency == ev::Daily && r_.DueNumber < cal::Today())) return 0;
  return days * r_.EveryN;
}

void OccurrenceStepper::SkipTo(cal::DayNumber day) {
  while (!done_ && r_.DueNumber < day)
    if (!Jump(day)) Next();
}

void AppendOccurrences(const ev::EventRecord& e, cal::DayNumber from, cal::DayNumber to,
                       std::vector<cal::CalendarDate>& out) {
  OccurrenceStepper s(e);
  s.SkipTo(from);
  for (; !s.Done() && s.Number() <= to; s.Next()) out.push_back(s.Date());
}

std::vector<cal::CalendarDate> OccurrencesBetween(const ev::EventRecord& e, cal::DayNumber from,
                                                  cal::DayNumber to) {
  std::vector<cal::CalendarDate> out;
  AppendOccurrences(e, from, to, out);
  return out;
}

void AppendListedOccurrences(const ev::EventRecord& e, cal::DayNumber today, cal::DayNumber from,
                             cal::DayNumber to, std::vector<ListedOccurrence>& out) {
  if (e.Deleted) return;
  const cal::DayNumber first = std::max(from, today);
  if (first > to) return;
  if (ev::IsOverdueSticky(e, today)) out.push_back({cal::DateOfDayNumber(first), first, true});
  OccurrenceStepper s(e);
  s.SkipTo(first);
  for (; !s.Done() && s.Number() <= to; s.Next()) out.push_back({s.Date(), s.Number(), false});
}

RangeDays::RangeDays(cal::DayNumber first, cal::DayNumber last) {
  Origin = cal::GregorianDay(cal::DateOfDayNumber(first));
  const std::int64_t end = cal::GregorianDay(cal::DateOfDayNumber(last));
  for (std::int64_t g = Origin; g <= end; ++g) {
    Dates.push_back(cal::GregorianDate(g));
    Numbers.push_back(cal::DayNumberOf(Dates.back()));
  }
}

bool AppendListedPlaces(const ev::EventRecord& e, cal::DayNumber today, const RangeDays& days,
                        std::vector<std::uint32_t>& out) {
  if (e.Deleted || days.Size() == 0) return false;
  const cal::DayNumber first = days.Numbers.front(), to = days.Numbers.back();
  const bool missed = ev::IsOverdueSticky(e, today);
  const std::int64_t size = static_cast<std::int64_t>(days.Size());
  const auto place = [&](const cal::CalendarDate& d) {
    out.push_back(static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(cal::GregorianDay(d) - days.Origin, 0, size - 1)));
  };
  OccurrenceStepper s(e);
  s.SkipTo(std::max(first, today));
  if (s.Done() || s.Number() > to) return missed;
  if (const int step = s.DayStep(); step > 0) {
    // Counted out: the engine's steps of whole days, up to the end date.
    const cal::DayNumber last = std::min(to, e.EndNumber);
    const std::int64_t end =
        std::upper_bound(days.Numbers.begin(), days.Numbers.end(), last) - days.Numbers.begin();
    for (std::int64_t at = cal::GregorianDay(s.Date()) - days.Origin; at < end; at += step)
      out.push_back(static_cast<std::uint32_t>(at));
    return missed;
  }
  for (; !s.Done() && s.Number() <= to; s.Next()) place(s.Date());
  return missed;
}

}  // namespace lv::occ
