// The iCalendar import: libical reads the calendar and expands its rules; each
// event becomes the LORVET rules that give exactly its dates, or is reported.
#include "app/icsimport.hpp"

#include <algorithm>
#include <ctime>
#include <numeric>
#include <optional>
#include <unordered_set>

#include "app/agenda.hpp"
#include "app/icsexport.hpp"
#include "app/rundefaults.hpp"
#include "core/category.hpp"
#include "core/eventappend.hpp"
#include "core/eventlist.hpp"
#include "core/filemerge.hpp"
#include "core/recordline.hpp"
#include "core/recurrence.hpp"
#include "platform/console.hpp"
#include "platform/file.hpp"
#include "text/cp437.hpp"
#include "text/text.hpp"

namespace lv::app {

using cal::CalendarDate;
using cal::DayNumber;

namespace {

// libical ends each BY-list array at the first element equal to this value, so every reader and
// writer of those lists below stops at it or writes it after the last value.
constexpr short ArrayEnd = ICAL_RECURRENCE_ARRAY_MAX;

// Every separator splits, and empty pieces are kept: "a,,b" gives "a", "", "b", and an empty input
// gives one empty string. The last piece runs to the end of the text.
std::vector<std::string> SplitAt(std::string_view s, char sep) {
  std::vector<std::string> out;
  for (std::size_t at = 0;;) {
    const std::size_t end = s.find(sep, at);
    out.emplace_back(s.substr(at, end == std::string_view::npos ? s.size() - at : end - at));
    if (end == std::string_view::npos) return out;
    at = end + 1;
  }
}

// Reads at most `size` values and stops earlier at the end marker, so a full array with no marker
// is still read safely to its size.
std::vector<short> Values(const short* a, std::size_t size) {
  std::vector<short> v;
  for (std::size_t i = 0; i < size && a[i] != ArrayEnd; ++i) v.push_back(a[i]);
  return v;
}

// Copies at most `size` values; the end marker follows only when there is room for it. An empty
// `v` empties the list, which is how BY-lists are cleared below.
void SetValues(short* a, std::size_t size, const std::vector<short>& v) {
  std::size_t i = 0;
  for (; i < v.size() && i < size; ++i) a[i] = v[i];
  if (i < size) a[i] = ArrayEnd;
}

// Takes the date fields as they stand; the time of day and the zone play no part.
DayNumber DayOf(const icaltimetype& t) { return cal::DayNumberOf(t.month, t.day, t.year); }

// A date-only value for the iterator's DTSTART and for weekday lookups.
icaltimetype IcalDate(const CalendarDate& d) {
  icaltimetype t = icaltime_null_date();
  // The null date's time fields are -1, which the iterator does not step well.
  t.hour = t.minute = t.second = 0;
  t.year = d.Year;
  t.month = d.Month;
  t.day = d.Day;
  t.is_date = 1;
  return t;
}

// The fields are narrowed without a check; starts are checked with ValidDate before they come
// here.
CalendarDate DateOf(const icaltimetype& t) {
  return CalendarDate{static_cast<std::uint8_t>(t.month), static_cast<std::uint8_t>(t.day),
                      static_cast<std::int16_t>(t.year)};
}

// The range the import accepts for a start: the years 1000 to 9999, with the month's real length
// (the 29th of February only in leap years).
bool ValidDate(int year, int month, int day) {
  return year >= 1000 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= cal::DaysInMonth(month, year);
}

// A date so many years on (the 29th of February becomes the 28th).
DayNumber YearsOn(DayNumber d, int years) {
  // The year is capped at 9999. Example: 02/29/2024 one year on is 02/29/2025, which does not
  // exist, so the day becomes 28 and the result is 02/28/2025.
  const CalendarDate c = cal::DateOfDayNumber(d);
  const int y = std::min(9999, c.Year + years);
  return cal::DayNumberOf(c.Month, std::min<int>(c.Day, cal::DaysInMonth(c.Month, y)), y);
}

// Goes through the Gregorian day count, so a negative `days` moves back and month and year ends
// are crossed correctly.
DayNumber DaysOn(DayNumber d, int days) {
  return cal::DayNumberOf(cal::GregorianDate(cal::GregorianDay(cal::DateOfDayNumber(d)) + days));
}

// The weekday of libical's encoding (1 Sunday) in the floating codes' (1 Monday).
int FloatWeekday(int icalWeekday) { return (icalWeekday + 5) % 7 + 1; }

// A start whole steps of the rule later, on or before `from`, from which the
// rule gives the same dates from `from` on: the iterator then need not walk the
// years before. (libical's own way to start later loops for ever on some weekly
// rules.) A rule with COUNT counts from its first date and is not moved.
CalendarDate LaterStart(const icalrecurrencetype& rule, const CalendarDate& start, DayNumber from) {
  const DayNumber first = cal::DayNumberOf(start);
  // A rule with COUNT, or a `from` on or before the start, keeps its own start.
  if (rule.count > 0 || from <= first) return start;
  // An interval below 1 counts as 1.
  const int n = std::max<int>(1, rule.interval);
  const std::int64_t a = cal::GregorianDay(start), b = cal::GregorianDay(cal::DateOfDayNumber(from));
  switch (rule.freq) {
    case ICAL_DAILY_RECURRENCE:
    case ICAL_WEEKLY_RECURRENCE: {
      // Daily and weekly rules move by whole steps of days. Example: a step of 14 days and a
      // `from` 30 days after the start give 30 / 14 * 14 = 28, so the start moves 28 days, still
      // on or before `from`.
      const std::int64_t step = rule.freq == ICAL_DAILY_RECURRENCE ? n : 7LL * n;
      return cal::GregorianDate(a + (b - a) / step * step);
    }
    case ICAL_MONTHLY_RECURRENCE:
    case ICAL_YEARLY_RECURRENCE: {
      const cal::CalendarDate to = cal::DateOfDayNumber(from);
      // One month fewer than the months between the two dates, so the moved start stays before
      // `from` even when its day comes later in the month. Example: start 01/15/2020, from
      // 03/10/2021 gives 12 + 2 - 1 = 13.
      const int months = (to.Year - start.Year) * 12 + (to.Month - start.Month) - 1;
      // Whole steps that land on a month with the day (a day past the 28th: whole years).
      int step = rule.freq == ICAL_YEARLY_RECURRENCE ? 12 * n : n;
      // A day past the 28th is missing from some months, so the step is widened to whole years. A
      // monthly step of 1 becomes 12, a step of 5 becomes 60.
      if (start.Day > 28) step = std::lcm(step, 12);
      // The 29th of February comes only in leap years and is never moved.
      if (start.Month == 2 && start.Day == 29) return start;
      // Less than one whole step apart: nothing to skip.
      if (months < step) return start;
      // Whole steps only. Example: monthly, step 1, start 01/15/2020, 13 months: k is 13, the
      // month index 0 + 13 gives month 2 of 2021, so the start becomes 02/15/2021, before
      // 03/10/2021.
      const int k = months / step * step;
      const int index = start.Month - 1 + k;
      return cal::CalendarDate{static_cast<std::uint8_t>(index % 12 + 1), start.Day,
                               static_cast<std::int16_t>(start.Year + index / 12)};
    }
    // Rules within a day (and any other frequency) keep their start.
    default:
      return start;
  }
}

// The dates the iterator gave, by rule, start and span: a calendar holds many
// events of one rule, and a start moved on by whole steps (LaterStart) lands on
// few dates, so most events of a rule find their dates here.
using RuleDatesCache = std::unordered_map<std::string, std::vector<DayNumber>>;

// Everything of a rule the iterator reads, and where and how far it goes.
std::string RuleDatesKey(const icalrecurrencetype& r, const CalendarDate& begin, DayNumber from,
                         DayNumber last, std::size_t max) {
  // Each number is followed by a comma and each list by a semicolon, so an empty list at one place
  // cannot be confused with an empty list at another.
  std::string key;
  const auto add = [&](long long v) {
    key += std::to_string(v);
    key += ',';
  };
  const auto addList = [&](const short* a, std::size_t size) {
    for (std::size_t i = 0; i < size && a[i] != ArrayEnd; ++i) add(a[i]);
    key += ';';
  };
  // The rule's frequency, count, interval, week start, skip and UNTIL fields, then where the
  // iterator starts and what it keeps: two runs share a cache entry only when all of these agree.
  for (long long v :
       {static_cast<long long>(r.freq), static_cast<long long>(r.count), static_cast<long long>(r.interval),
        static_cast<long long>(r.week_start), static_cast<long long>(r.skip),
        static_cast<long long>(r.until.year), static_cast<long long>(r.until.month),
        static_cast<long long>(r.until.day), static_cast<long long>(r.until.hour),
        static_cast<long long>(r.until.minute), static_cast<long long>(r.until.second),
        static_cast<long long>(r.until.is_date), static_cast<long long>(begin.Year),
        static_cast<long long>(begin.Month), static_cast<long long>(begin.Day), static_cast<long long>(from),
        static_cast<long long>(last), static_cast<long long>(max)})
    add(v);
  // The UNTIL zone is named by its TZID; a value with no zone adds an empty name.
  const char* zone = r.until.zone ? icaltimezone_get_tzid(const_cast<icaltimezone*>(r.until.zone)) : nullptr;
  key += zone ? zone : "";
  key += ';';
  addList(r.by_second, ICAL_BY_SECOND_SIZE);
  addList(r.by_minute, ICAL_BY_MINUTE_SIZE);
  addList(r.by_hour, ICAL_BY_HOUR_SIZE);
  addList(r.by_day, ICAL_BY_DAY_SIZE);
  addList(r.by_month_day, ICAL_BY_MONTHDAY_SIZE);
  addList(r.by_year_day, ICAL_BY_YEARDAY_SIZE);
  addList(r.by_week_no, ICAL_BY_WEEKNO_SIZE);
  addList(r.by_month, ICAL_BY_MONTH_SIZE);
  addList(r.by_set_pos, ICAL_BY_SETPOS_SIZE);
  // RSCALE ends the key; a rule without it adds nothing.
  key += r.rscale ? r.rscale : "";
  return key;
}

// The iterator's dates from `begin` (its DTSTART) kept from `from` up to `last`, at most max.
std::vector<DayNumber> RunIterator(const icalrecurrencetype& rule, const CalendarDate& begin, DayNumber from,
                                   DayNumber last, std::size_t max) {
  std::vector<DayNumber> out;
  // When libical cannot start an iterator for the rule, no dates are returned.
  icalrecur_iterator* it = icalrecur_iterator_new(rule, IcalDate(begin));
  if (!it) return out;
  // A bound on the steps, whatever the rule: the import never hangs.
  for (long steps = 0; steps < 400000; ++steps) {
    const icaltimetype t = icalrecur_iterator_next(it);
    // A null time ends the rule's dates; a year past 9999 also stops, as such dates cannot be
    // held.
    if (icaltime_is_null_time(t) || t.year > 9999) break;
    const DayNumber d = DayOf(t);
    // Stops at the first date past `last`; dates before `from` are walked over but not kept.
    if (d > last) break;
    if (d >= from) out.push_back(d);
    // `max` counts only the kept dates, so a `max` of 1 gives the first date on or after `from`.
    if (out.size() >= max) break;
  }
  // The iterator is freed on every path once it was made.
  icalrecur_iterator_free(it);
  return out;
}

// Days by which a rule's dates all move with its start: a daily or weekly rule
// whose only list is of plain weekdays, with no UNTIL (0 for any other rule).
int ShiftPeriod(const icalrecurrencetype& r) {
  // Monthly and yearly rules return 0: their dates do not move day by day with the start.
  if (r.freq != ICAL_DAILY_RECURRENCE && r.freq != ICAL_WEEKLY_RECURRENCE) return 0;
  // An UNTIL fixes a last date, and RSCALE or an interval below 1 makes the steps unclear, so
  // these rules return 0.
  if (!icaltime_is_null_time(r.until) || (r.rscale && *r.rscale) || r.interval < 1) return 0;
  // Any list other than BYDAY ties the dates to the calendar and not to the start.
  for (const auto& [a, size] : {std::pair<const short*, std::size_t>{r.by_second, ICAL_BY_SECOND_SIZE},
                                {r.by_minute, ICAL_BY_MINUTE_SIZE},
                                {r.by_hour, ICAL_BY_HOUR_SIZE},
                                {r.by_month_day, ICAL_BY_MONTHDAY_SIZE},
                                {r.by_year_day, ICAL_BY_YEARDAY_SIZE},
                                {r.by_week_no, ICAL_BY_WEEKNO_SIZE},
                                {r.by_month, ICAL_BY_MONTH_SIZE},
                                {r.by_set_pos, ICAL_BY_SETPOS_SIZE}})
    if (!Values(a, size).empty()) return 0;
  const std::vector<short> days = Values(r.by_day, ICAL_BY_DAY_SIZE);
  // A numbered weekday such as 2MO depends on the month, so any one returns 0.
  for (short d : days)
    if (icalrecurrencetype_day_position(d) != 0) return 0;
  // A weekly rule repeats after its interval in weeks: every 2 weeks gives 14 days.
  if (r.freq == ICAL_WEEKLY_RECURRENCE) return 7 * r.interval;
  // Daily without weekdays repeats after its interval. With plain weekdays the pattern repeats
  // after both the step and the week come round: every 3 days on some weekdays gives lcm(7, 3) =
  // 21 days.
  return days.empty() ? r.interval : std::lcm(7, static_cast<int>(r.interval));
}

// The rule's own dates (DTSTART not added) from `from` up to `last`, at most max.
std::vector<DayNumber> IteratorDates(const icalrecurrencetype& rule, const CalendarDate& start,
                                     DayNumber from, DayNumber last, std::size_t max = 100000,
                                     RuleDatesCache* cache = nullptr) {
  // The start is moved on first, so the iterator does not walk the years before `from`.
  const CalendarDate begin = LaterStart(rule, start, from);
  // Without a cache the iterator runs each time.
  if (!cache) return RunIterator(rule, begin, from, last, max);
  // A rule whose dates move with its start is run from a start moved back by
  // whole periods to the first after a fixed day, and its dates moved on again:
  // events of one rule on many dates share a few runs.
  const auto gregorian = [](DayNumber d) { return cal::GregorianDay(cal::DateOfDayNumber(d)); };
  const auto moved = [](std::int64_t g, std::int64_t days) {
    return cal::DayNumberOf(cal::GregorianDate(g + days));
  };
  // The fixed day to which movable rules are moved back.
  const std::int64_t fixedDay = cal::GregorianDay(CalendarDate{1, 1, 2001});
  std::int64_t shift = 0;
  // Only rules whose dates move with their start, and only when `last` lies within the calendar,
  // are moved.
  if (const int period = ShiftPeriod(rule); period > 0 && last <= cal::DayNumberOf(12, 31, 9999)) {
    // Neither the start nor `from` moves before the fixed day.
    const std::int64_t g = std::min(cal::GregorianDay(begin), gregorian(from));
    // Whole periods only, so the dates keep their weekdays and steps. Example: a period of 7 days
    // and 100 days past the fixed day give a shift of 98 days.
    if (g >= fixedDay) shift = (g - fixedDay) / period * period;
  }
  // Start and `from` move back together; their distance, and so the dates found, stay the same.
  const CalendarDate runBegin = shift ? cal::GregorianDate(cal::GregorianDay(begin) - shift) : begin;
  const DayNumber runFrom = shift ? moved(gregorian(from), -shift) : from;
  // The last day of all stays: the dates past `last` once moved on are dropped.
  const DayNumber end = cal::DayNumberOf(12, 31, 9999);
  // The end of the calendar cannot be moved back, so it is kept and the run then goes further than
  // needed.
  const DayNumber runLast = shift && last < end ? moved(gregorian(last), -shift) : last;
  // The key holds the moved values, so events of one rule whose starts differ by whole periods
  // share one run.
  const std::string key = RuleDatesKey(rule, runBegin, runFrom, runLast, max);
  auto found = cache->find(key);
  // A run missing from the cache is made once and stored.
  if (found == cache->end())
    found = cache->emplace(key, RunIterator(rule, runBegin, runFrom, runLast, max)).first;
  if (!shift) return found->second;
  std::vector<DayNumber> out;
  // The dates are moved on by the same shift; those past `last` come only from the kept end of the
  // calendar and are dropped.
  for (DayNumber d : found->second)
    if (const DayNumber on = moved(gregorian(d), shift); on <= last) out.push_back(on);
  return out;
}

// The rule's first date on or after `from`, looked for in the next 40 years; none when the rule
// gives no date in that span.
std::optional<DayNumber> FirstDate(const icalrecurrencetype& rule, const CalendarDate& start, DayNumber from,
                                   RuleDatesCache* cache) {
  // With a `max` of 1 the run ends at the first kept date.
  const auto d = IteratorDates(rule, start, from, YearsOn(from, 40), 1, cache);
  if (d.empty()) return std::nullopt;
  return d.front();
}

// A frequency of a fixed step: the code and how many of its steps between dates.
ev::Frequency Fixed(std::uint8_t code, int everyN) {
  ev::Frequency f;
  f.Code = code;
  f.EveryN = static_cast<std::int16_t>(everyN);
  return f;
}

// A floating day: which occurrence of which weekday, in one month or every `period` months. The
// fields are narrowed to bytes.
ev::Frequency Floating(int occurrence, int weekday, int month, int period) {
  ev::Frequency f;
  f.Code = ev::FloatingFrequency;
  f.FloatOccurrence = static_cast<std::uint8_t>(occurrence);
  f.FloatWeekday = static_cast<std::uint8_t>(weekday);
  f.FloatMonth = static_cast<std::uint8_t>(month);
  f.FloatPeriod = static_cast<std::uint8_t>(period);
  return f;
}

// The months a monthly rule of `step` months from `month` passes through, each once.
std::vector<int> MonthsVisited(int month, int step) {
  // Twelve steps reach every month of the cycle. Example: from month 11 by 5 gives 11, 4, 9, 2, 7,
  // 12, 5, 10, 3, 8, 1, 6; from month 2 by 3 gives 2, 5, 8, 11; a step of 0 gives only the first
  // month.
  std::vector<int> months;
  for (int k = 0; k < 12; ++k) {
    const int m = (month - 1 + k * step) % 12 + 1;
    if (std::find(months.begin(), months.end(), m) == months.end()) months.push_back(m);
  }
  return months;
}

}  // namespace

// Two and four weeks have codes of their own; any other number of weeks is Weekly with that step.
ev::Frequency WeeksFrequency(int weeks) {
  if (weeks == 2) return Fixed(ev::BiWeekly, 1);
  if (weeks == 4) return Fixed(ev::QuadWeekly, 1);
  return Fixed(ev::Weekly, weeks);
}

// Steps of 2, 3, 6, 12 and 24 months have codes of their own.
ev::Frequency MonthsFrequency(int months) {
  switch (months) {
    case 2:
      return Fixed(ev::BiMonthly, 1);
    case 3:
      return Fixed(ev::Quarterly, 1);
    case 6:
      return Fixed(ev::SemiAnnual, 1);
    case 12:
      return Fixed(ev::Yearly, 1);
    case 24:
      return Fixed(ev::BiAnnual, 1);
    default:
      // Other whole years become Yearly with a step: 36 months give Yearly every 3. Anything else
      // stays Monthly with its step: 18 months give Monthly every 18.
      return months % 12 == 0 ? Fixed(ev::Yearly, months / 12) : Fixed(ev::Monthly, months);
  }
}

namespace {

std::vector<DayNumber> CachedRuleDates(const icalrecurrencetype& rule, const CalendarDate& start,
                                       DayNumber from, DayNumber last, RuleDatesCache* cache) {
  // The rule's dates alone, from the cache when a run of the same rule and span is stored.
  std::vector<DayNumber> out = IteratorDates(rule, start, from, last, 100000, cache);
  const DayNumber first = cal::DayNumberOf(start);
  // DTSTART is an event's first date even off its rule, so it is added when it lies in the span;
  // lower_bound keeps the dates in order.
  if (first >= from && first <= last && (out.empty() || out.front() != first))
    out.insert(std::lower_bound(out.begin(), out.end(), first), first);
  return out;
}

RuleMapping CachedMapRecurrence(const icalrecurrencetype& in, const CalendarDate& start, DayNumber from,
                                RuleDatesCache* cache) {
  // The mapping is made from a copy: COUNT and UNTIL are dropped, as the caller ends the events
  // with an end date, and the interval is at least 1.
  RuleMapping m;
  icalrecurrencetype r = in;
  r.count = 0;
  r.until = icaltime_null_time();
  const int n = std::max<int>(1, r.interval);
  r.interval = static_cast<short>(n);

  // A BYDAY value: the weekday in the floating codes, the number before it (0 when plain, -1 for
  // the last) and libical's own value, which narrowed rules are rebuilt from.
  struct Day {
    int weekday;  // floating code: 1 Monday ... 7 Sunday
    int position;
    short raw;
  };
  std::vector<Day> days;
  for (short v : Values(r.by_day, ICAL_BY_DAY_SIZE))
    days.push_back(
        {FloatWeekday(icalrecurrencetype_day_day_of_week(v)), icalrecurrencetype_day_position(v), v});
  const std::vector<short> monthDays = Values(r.by_month_day, ICAL_BY_MONTHDAY_SIZE);
  std::vector<short> months = Values(r.by_month, ICAL_BY_MONTH_SIZE);
  const std::vector<short> setPos = Values(r.by_set_pos, ICAL_BY_SETPOS_SIZE);
  // More than one value in a list.
  const auto many = [](const short* a, std::size_t size) { return Values(a, size).size() > 1; };

  // The nearest rule, for --approximate: the step of the frequency from the first date.
  const auto nearest = [&]() {
    // A single part whose step follows the rule's frequency, capped where the codes have a limit.
    std::vector<RulePart> parts;
    // A rule within a day is not walked: its nearest rule starts on the first day wanted.
    const bool withinDay = r.freq == ICAL_SECONDLY_RECURRENCE || r.freq == ICAL_MINUTELY_RECURRENCE ||
                           r.freq == ICAL_HOURLY_RECURRENCE;
    // The first date wanted: the start when not before `from`; else the original rule's first date
    // from `from` on; for a rule within a day, `from` itself.
    const DayNumber startDay = cal::DayNumberOf(start);
    std::vector<DayNumber> first;
    if (startDay >= from)
      first.push_back(startDay);
    else if (!withinDay)
      first = IteratorDates(in, start, from, YearsOn(from, 40), 1, cache);
    else
      first.push_back(from);
    // When the rule gives no date, the start is used.
    const CalendarDate at = first.empty() ? start : cal::DateOfDayNumber(first.front());
    ev::Frequency f;
    switch (r.freq) {
      case ICAL_WEEKLY_RECURRENCE:
        f = WeeksFrequency(std::min(n, ev::MaxEveryN));
        break;
      case ICAL_MONTHLY_RECURRENCE:
        f = MonthsFrequency(std::min(n, ev::MaxEveryN));
        break;
      case ICAL_YEARLY_RECURRENCE:
        // Yearly steps are capped before they are turned into months.
        f = MonthsFrequency(12 * std::min(n, 83));
        break;
      case ICAL_DAILY_RECURRENCE:
        f = Fixed(ev::Daily, std::min(n, ev::MaxEveryN));
        break;
      default:
        f = Fixed(ev::Daily, 1);
        break;
    }
    parts.push_back({f, at});
    return parts;
  };
  // Marks the rule as not exact with its reason and gives the nearest rule as its only part.
  const auto inexact = [&](std::string reason) {
    m.Fit = RuleFit::Inexact;
    m.Reason = std::move(reason);
    m.Parts = nearest();
    return m;
  };

  // A rule on another calendar cannot be mapped.
  if (r.rscale && *r.rscale) return inexact("its rule follows another calendar (RSCALE)");
  switch (r.freq) {
    case ICAL_SECONDLY_RECURRENCE:
    case ICAL_MINUTELY_RECURRENCE:
    case ICAL_HOURLY_RECURRENCE:
      return inexact("it repeats within a day (" + std::string(icalrecur_freq_to_string(r.freq)) + ")");
    case ICAL_NO_RECURRENCE:
      return inexact("its rule has no frequency");
    default:
      break;
  }
  // Weeks and days of the year have no LORVET rule.
  if (!Values(r.by_week_no, ICAL_BY_WEEKNO_SIZE).empty())
    return inexact("its rule counts weeks of the year (BYWEEKNO)");
  if (!Values(r.by_year_day, ICAL_BY_YEARDAY_SIZE).empty())
    return inexact("its rule counts days of the year (BYYEARDAY)");
  // One time of day is allowed; several would give several events on one day.
  if (many(r.by_hour, ICAL_BY_HOUR_SIZE) || many(r.by_minute, ICAL_BY_MINUTE_SIZE) ||
      many(r.by_second, ICAL_BY_SECOND_SIZE))
    return inexact("it repeats several times a day");
  // One time of day changes no date.
  SetValues(r.by_hour, ICAL_BY_HOUR_SIZE, {});
  SetValues(r.by_minute, ICAL_BY_MINUTE_SIZE, {});
  SetValues(r.by_second, ICAL_BY_SECOND_SIZE, {});

  std::vector<RulePart> parts;
  // A part: the first date on or after `from` of the rule narrowed to it.
  const auto addPart = [&](const icalrecurrencetype& sub, const ev::Frequency& f) {
    if (const auto d = FirstDate(sub, start, from, cache)) parts.push_back({f, cal::DateOfDayNumber(*d)});
  };
  // Parts of a rule that repeats after `period` (a number of days, or of years
  // when years is set): each of its dates in the first period begins one.
  const auto addWindow = [&](const icalrecurrencetype& sub, const ev::Frequency& f, int period, bool years) {
    // The period counts from the first date on or after `from`, so each date in it starts a part
    // of the same step.
    const auto first = FirstDate(sub, start, from, cache);
    if (!first) return;
    const DayNumber end = years ? YearsOn(*first, period) : DaysOn(*first, period);
    // Dates on the period's last day belong to the next period and are not taken. Example: every 2
    // weeks on Monday and Thursday gives the two dates of the first 14 days, each a part every 2
    // weeks.
    for (DayNumber d : IteratorDates(sub, start, *first, end, 100000, cache))
      if (d < end) parts.push_back({f, cal::DateOfDayNumber(d)});
  };
  const auto withDays = [&](std::vector<short> byDay, std::vector<short> byMonth,
                            std::vector<short> byMonthDay) {
    // The rule with its three day and month lists replaced; everything else stays.
    icalrecurrencetype s = r;
    SetValues(s.by_day, ICAL_BY_DAY_SIZE, byDay);
    SetValues(s.by_month, ICAL_BY_MONTH_SIZE, byMonth);
    SetValues(s.by_month_day, ICAL_BY_MONTHDAY_SIZE, byMonthDay);
    return s;
  };
  // True also when there are no weekdays.
  const bool plainDays = std::all_of(days.begin(), days.end(), [](const Day& d) { return d.position == 0; });
  // Every listed weekday has a number, as in 2TU or -1FR.
  const bool positioned =
      !days.empty() && std::none_of(days.begin(), days.end(), [](const Day& d) { return d.position == 0; });
  // Five plain weekdays, each of them Monday to Friday: what a BYSETPOS business-day rule lists.
  const bool businessDays =
      days.size() == 5 && plainDays &&
      std::all_of(days.begin(), days.end(), [](const Day& d) { return d.weekday <= 5; });

  // Returns false only when the step is longer than the codes allow.
  const auto weeklyParts = [&](int weeks) {
    // Every listed weekday, every `weeks` weeks: a weekly event for each.
    if (weeks > ev::MaxEveryN) return false;
    icalrecurrencetype s = r;
    s.freq = ICAL_WEEKLY_RECURRENCE;
    s.interval = static_cast<short>(weeks);
    std::vector<short> byDay;
    for (const Day& d : days) byDay.push_back(d.raw);
    // Without BYDAY the rule repeats on the start's weekday, taken in libical's encoding.
    if (byDay.empty()) byDay.push_back(static_cast<short>(icaltime_day_of_week(IcalDate(start))));
    SetValues(s.by_day, ICAL_BY_DAY_SIZE, byDay);
    // Month and month-day lists are cleared; the callers send only rules without them.
    SetValues(s.by_month, ICAL_BY_MONTH_SIZE, {});
    SetValues(s.by_month_day, ICAL_BY_MONTHDAY_SIZE, {});
    // One part for each weekday found in the first `weeks` weeks.
    addWindow(s, WeeksFrequency(weeks), 7 * weeks, false);
    return true;
  };

  // A floating day (weekday 1-7, 8 business day, 9 day of the month) of the
  // narrowed rule: in every month, every few months, or once a year in a month.
  const auto addFloat = [&](const icalrecurrencetype& sub, int occurrence, int weekday, int monthsStep,
                            const std::vector<short>& inMonths) -> std::string {
    // In listed months: a yearly floating part for each month, starting on its first date on or
    // after `from`.
    if (!inMonths.empty()) {
      for (short month : inMonths) {
        icalrecurrencetype s = sub;
        SetValues(s.by_month, ICAL_BY_MONTH_SIZE, {month});
        addPart(s, Floating(occurrence, weekday, month, 0));
      }
      return {};
    }
    // Once a year: in the month of the first date.
    if (monthsStep == 12) {
      if (const auto d = FirstDate(sub, start, from, cache))
        parts.push_back(
            {Floating(occurrence, weekday, cal::DateOfDayNumber(*d).Month, 0), cal::DateOfDayNumber(*d)});
      return {};
    }
    // Only steps of 1, 2, 3 and 6 months are written as floating days.
    if (monthsStep != 1 && monthsStep != 2 && monthsStep != 3 && monthsStep != 6)
      return "it repeats every " + std::to_string(monthsStep) + " months on a floating day";
    // A fifth weekday missing from a month moves to the next month that has one,
    // off the step of every few months.
    if (occurrence == 5 && weekday <= 7 && monthsStep > 1)
      return "a fifth weekday every few months falls in months off its step";
    // A period of 0 means every month.
    addPart(sub, Floating(occurrence, weekday, 0, monthsStep == 1 ? 0 : monthsStep));
    return {};
  };
  // Positioned weekdays, or the business day of BYSETPOS.
  const auto floatingParts = [&](int monthsStep, const std::vector<short>& inMonths) -> std::string {
    // Only one BYSETPOS value over the five business days is named: -1 is the last business day
    // (occurrence 0), 1 to 5 the first to fifth. Example: BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1 gives
    // occurrence 0 of weekday 8.
    if (!setPos.empty()) {
      if (!businessDays || setPos.size() != 1) return "its BYSETPOS picks from days LORVET cannot name";
      const int p = setPos.front();
      if (p != -1 && (p < 1 || p > 5)) return "its BYSETPOS picks a business day LORVET cannot name";
      return addFloat(withDays(Values(r.by_day, ICAL_BY_DAY_SIZE), {}, {}), p == -1 ? 0 : p, 8, monthsStep,
                      inMonths);
    }
    // Each numbered weekday becomes its own floating part: 2TU is occurrence 2 of weekday 2, -1FR
    // occurrence 0 of weekday 5. Other counts from the end are refused.
    for (const Day& d : days) {
      if (d.position != -1 && (d.position < 1 || d.position > 5))
        return "its rule names a weekday from the end other than the last";
      if (std::string e = addFloat(withDays({d.raw}, {}, {}), d.position == -1 ? 0 : d.position, d.weekday,
                                   monthsStep, inMonths);
          !e.empty())
        return e;
    }
    return {};
  };

  // Days of the month: every `monthsStep` months from the first date, or once a
  // year in each listed month.
  const auto monthDayParts = [&](int monthsStep, const std::vector<short>& inMonths,
                                 std::vector<short> mdays) -> std::string {
    // Without BYMONTHDAY the rule repeats on the start's day of the month.
    if (mdays.empty()) mdays.push_back(start.Day);
    for (short md : mdays) {
      // The last day of the month is floating code 9 with occurrence 0.
      if (md == -1) {
        if (std::string e = addFloat(withDays({}, {}, {-1}), 0, 9, monthsStep, inMonths); !e.empty())
          return e;
        continue;
      }
      if (md < 1) return "its rule counts days from the end of the month";
      if (!inMonths.empty()) {
        for (short month : inMonths) {
          // The 29th of February is refused; a day a month never has (the 31st of April) is left
          // out, as the rule never gives it. 2001 is a year that is not a leap year.
          if (month == 2 && md == 29) return "the 29th of February comes only in leap years";
          if (md > cal::DaysInMonth(month, 2001)) continue;  // never
          // A step of whole years, at least one: 24 months give every 2 years.
          const int years = monthsStep / 12 ? monthsStep / 12 : 1;
          addPart(withDays({}, {month}, {md}), MonthsFrequency(12 * years));
        }
        continue;
      }
      const icalrecurrencetype s = withDays({}, {}, {md});
      // No date in the next 40 years: the day gives no part.
      const auto first = FirstDate(s, start, from, cache);
      if (!first) continue;
      const int firstMonth = cal::DateOfDayNumber(*first).Month;
      // A step of whole years visits only the first month.
      const std::vector<int> visited = MonthsVisited(firstMonth, monthsStep % 12);
      bool all = true, february = false;
      for (int month : visited) {
        // February counts as 28 days here, so the 29th is treated as missing from it.
        all = all && md <= (month == 2 ? 28 : cal::DaysInMonth(month, 2001));
        february = february || month == 2;
      }
      // Each visited month has the day: one part that steps `monthsStep` months.
      if (all) {
        if (monthsStep > ev::MaxEveryN) return "its step is too long";
        parts.push_back({MonthsFrequency(monthsStep), cal::DateOfDayNumber(*first)});
      } else if (february && md == 29) {
        return "the 29th of February comes only in leap years";
      } else {
        // Months without the day are skipped: the dates come back after the
        // months' cycle, a yearly event for each month that has it.
        const int years = std::lcm(monthsStep, 12) / 12;
        addWindow(s, MonthsFrequency(12 * years), years, true);
      }
    }
    return {};
  };

  std::string why;
  switch (r.freq) {
    case ICAL_DAILY_RECURRENCE:
      // Daily rules narrowed by months, days or positions are not mapped.
      if (!months.empty() || !monthDays.empty() || !setPos.empty())
        return inexact("a daily rule limited to some months or days");
      // Without weekdays: daily every `n` days.
      if (days.empty()) {
        if (n > ev::MaxEveryN) return inexact("its step is too long");
        addPart(r, Fixed(ev::Daily, n));
      } else if (n == 1 && plainDays) {
        weeklyParts(1);
      } else {
        return inexact("it repeats every few days on some weekdays");
      }
      break;
    case ICAL_WEEKLY_RECURRENCE:
      if (!months.empty() || !monthDays.empty() || !setPos.empty())
        return inexact("a weekly rule limited to some months or days");
      // Numbered weekdays mean nothing in a weekly rule that LORVET can write.
      if (!plainDays) return inexact("a weekly rule with numbered weekdays");
      if (!weeklyParts(n)) return inexact("its step is too long");
      break;
    case ICAL_MONTHLY_RECURRENCE:
      // Listed months are mapped only for a monthly step of 1.
      if (!months.empty() && n != 1) return inexact("it repeats every few months in some months");
      // Every such weekday of every month is the same as every such weekday of every week.
      if (!days.empty() && plainDays && setPos.empty()) {
        if (n != 1 || !months.empty() || !monthDays.empty())
          return inexact("every such weekday in some months only");
        weeklyParts(1);
      } else if (!days.empty() && !monthDays.empty()) {
        return inexact("its rule needs a weekday and a day of the month at once");
      } else if (!days.empty()) {
        if (!positioned && !(businessDays && !setPos.empty()))
          return inexact("its rule mixes numbered and plain weekdays");
        why = floatingParts(n, months);
      } else {
        if (!setPos.empty()) return inexact("its BYSETPOS picks from days LORVET cannot name");
        why = monthDayParts(n, months, monthDays);
      }
      break;
    case ICAL_YEARLY_RECURRENCE:
      // Plain weekdays of every year are mapped as weekly parts; numbered weekdays need months.
      if (!days.empty()) {
        if (plainDays && setPos.empty()) {
          if (n != 1 || !months.empty() || !monthDays.empty())
            return inexact("every such weekday in some months only");
          weeklyParts(1);
          break;
        }
        if (months.empty()) return inexact("its rule counts weekdays of the year");
        if (!monthDays.empty()) return inexact("its rule needs a weekday and a day of the month at once");
        if (n != 1) return inexact("it repeats every few years on a floating day");
        why = floatingParts(12, months);
        break;
      }
      if (!setPos.empty()) return inexact("its BYSETPOS picks from days LORVET cannot name");
      // Without BYMONTH a yearly rule repeats in its start's month.
      if (months.empty()) months.push_back(start.Month);
      // The same cap on yearly steps as the nearest rule.
      if (n * 12 > 12 * 83) return inexact("its step is too long");
      why = monthDayParts(12 * n, months, monthDays);
      break;
    default:
      return inexact("its rule cannot be read");
  }
  // A reason from the floating or month-day parts makes the rule inexact.
  if (!why.empty()) return inexact(why);

  // DTSTART is the event's first date even off its rule: a one-off event of its own.
  const DayNumber startDay = cal::DayNumberOf(start);
  if (startDay >= from) {
    // Whether the rule itself gives the start: it is looked for from the start's own day on.
    const auto own = FirstDate(r, start, startDay, cache);
    if (!own || *own != startDay) parts.insert(parts.begin(), {Fixed(ev::Once, 1), start});
  }
  // The parts are sorted by their first dates.
  std::sort(parts.begin(), parts.end(), [](const RulePart& a, const RulePart& b) {
    return cal::DayNumberOf(a.First) < cal::DayNumberOf(b.First);
  });
  m.Parts = std::move(parts);
  // More than one part is a split; one part, or none when the rule gives no date from `from` on,
  // counts as exact.
  m.Fit = m.Parts.size() > 1 ? RuleFit::Split : RuleFit::Exact;
  return m;
}

}  // namespace

// The rule's dates with DTSTART, without a cache.
std::vector<DayNumber> RuleDates(const icalrecurrencetype& rule, const CalendarDate& start, DayNumber from,
                                 DayNumber last) {
  return CachedRuleDates(rule, start, from, last, nullptr);
}

// The mapping without a cache.
RuleMapping MapRecurrence(const icalrecurrencetype& in, const CalendarDate& start, DayNumber from) {
  return CachedMapRecurrence(in, start, from, nullptr);
}

// ---------------------------------------------------------------------------
// The command line.

bool ReadImportRequest(const std::string& commandTail, ImportRequest& r) {
  // A command without --import-ics is not an import: false, and the request is left as it was.
  const std::vector<std::string> words = CommandWords(commandTail);
  if (std::find(words.begin(), words.end(), "--import-ics") == words.end()) return false;
  // The request is reset only for an import command.
  r = ImportRequest{};
  bool haveFile = false;
  std::string rest;
  // The first error ends the reading.
  for (std::size_t i = 0; i < words.size() && r.Error.empty(); ++i) {
    const std::string& w = words[i];
    if (w == "--import-ics") {
      // The file name is the next word; a second --import-ics, or none after it, is an error.
      if (haveFile || i + 1 >= words.size()) {
        r.Error = haveFile ? "--import-ics is given twice"
                           : "--import-ics needs a calendar file (- for standard input)";
        break;
      }
      r.IcsFile = words[++i];
      haveFile = true;
    } else if (w == "--dry-run") {
      r.DryRun = true;
    } else if (w == "--approximate") {
      r.Approximate = true;
    } else if (w == "--include-past") {
      r.IncludePast = true;
    } else if (w == "--category") {
      // A single character, upper-cased, that is a category code.
      if (i + 1 >= words.size() || words[i + 1].size() != 1 ||
          !ev::IsCategoryCode(text::UpCase(words[i + 1][0]))) {
        r.Error = "--category needs a category code (@, *, 0-9 or A-Z)";
        break;
      }
      r.Category = text::UpCase(words[++i][0]);
    } else if (w.size() > 2 && w.compare(0, 2, "--") == 0) {
      r.Error = "unknown option " + w + " for --import-ics";
    } else {
      // The other words are quoted again and handed on for the output settings, which name the
      // event file.
      if (!rest.empty()) rest += ' ';
      rest += QuotedWord(w);
    }
  }
  r.OptionText = rest;
  return true;
}

// ---------------------------------------------------------------------------
// Reading the calendar.

namespace {

// The local date and time of a start: dates and floating times as written, times
// in a zone (UTC or TZID) as the clock of this machine shows them.
struct LocalTime {
  CalendarDate Date;
  bool Timed = false;
  int Hour = 0, Minute = 0;
};

LocalTime ToLocal(const icaltimetype& t) {
  // The date as written, with no time, when the value is a date.
  LocalTime l;
  l.Date = DateOf(t);
  if (t.is_date) return l;
  l.Timed = true;
  l.Hour = t.hour;
  l.Minute = t.minute;
  // A floating time (no zone, not UTC) is kept as written.
  if (!t.zone && !icaltime_is_utc(t)) return l;
  // A zoned or UTC time goes through a time_t and this machine's local clock; the local date can
  // then differ from the written one near midnight.
  const time_t when = icaltime_as_timet_with_zone(t, t.zone ? t.zone : icaltimezone_get_utc_timezone());
  std::tm tm{};
  // When localtime_r fails, the written date and time stay.
  if (!localtime_r(&when, &tm)) return l;
  l.Date = CalendarDate{static_cast<std::uint8_t>(tm.tm_mon + 1), static_cast<std::uint8_t>(tm.tm_mday),
                        static_cast<std::int16_t>(tm.tm_year + 1900)};
  l.Hour = tm.tm_hour;
  l.Minute = tm.tm_min;
  return l;
}

// The text in code page 437 on one line: controls become blanks; unmapped counts
// characters the code page lacks.
std::string Cp437Line(std::string_view utf8, bool& unmapped) {
  std::string s = text::Utf8ToCp437(utf8);
  // Question marks already in the text are counted; more in the result means characters the code
  // page lacks were written as "?". The flag is only ever set, so it holds for all of an event's
  // texts.
  std::size_t marks = std::count(utf8.begin(), utf8.end(), '?');
  if (static_cast<std::size_t>(std::count(s.begin(), s.end(), '?')) > marks) unmapped = true;
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  return text::Trim(s);
}

std::string Cut(std::string s, std::size_t max, bool& cut) {
  // The length counts code page 437 bytes, one for each character. The flag is only ever set.
  if (s.size() > max) {
    s.resize(max);
    cut = true;
  }
  return text::Trim(s);
}

std::string PropertyText(icalcomponent* c, icalproperty_kind kind) {
  icalproperty* p = icalcomponent_get_first_property(c, kind);
  // An empty text when the property is absent.
  if (!p) return {};
  const char* v = icalproperty_get_value_as_string(p);
  // SUMMARY and DESCRIPTION are read through their own getters; other kinds keep the value as a
  // string.
  if (kind == ICAL_SUMMARY_PROPERTY) v = icalproperty_get_summary(p);
  if (kind == ICAL_DESCRIPTION_PROPERTY) v = icalproperty_get_description(p);
  // A null value reads as empty.
  return v ? v : "";
}

// The first problem libical noted while reading, other than an empty X- property
// (which it drops and which carries nothing the import reads).
std::string FirstParseError(icalcomponent* c) {
  // libical writes what it could not read as X-LIC-ERROR properties of the component.
  for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY); p;
       p = icalcomponent_get_next_property(c, ICAL_XLICERROR_PROPERTY)) {
    const char* v = icalproperty_get_xlicerror(p);
    const std::string text = v ? v : "";
    if (text.rfind("No value for X property", 0) == 0) continue;
    return text;
  }
  // Then the sub-components, depth first: the first note found anywhere is returned.
  for (icalcomponent* k = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); k;
       k = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
    if (std::string e = FirstParseError(k); !e.empty()) return e;
  return {};
}

// Checks of the raw text before libical reads it: one clear error for what is
// not a calendar at all.
std::string RawTextError(const std::string& text) {
  // A NUL byte marks binary data.
  if (text.find('\0') != std::string::npos) return "it holds binary data, not an iCalendar text";
  std::size_t lineNo = 0;
  // Lines are split at LF; any line longer than MaxIcsLineBytes ends the import with its line
  // number. The limit is shown in MB by shifting 20 bits.
  for (std::size_t at = 0; at < text.size(); ++lineNo) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (end - at > MaxIcsLineBytes)
      return "line " + std::to_string(lineNo + 1) + " is longer than " +
             std::to_string(MaxIcsLineBytes >> 20) + " MB";
    at = end + 1;
  }
  std::size_t b = 0;
  // A UTF-8 byte order mark is skipped.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) b = 3;
  b = text.find_first_not_of(" \t\r\n", b);
  // Only blanks and line ends: empty.
  if (b == std::string::npos) return "it is empty";
  // The first 15 characters are compared in upper case, so "begin:vcalendar" is accepted.
  std::string head = text.substr(b, 15);
  for (char& c : head) c = text::UpCase(c);
  if (head != "BEGIN:VCALENDAR") return "it does not begin with BEGIN:VCALENDAR";
  return {};
}

// An instance that another VEVENT of the same UID changes or cancels, by its original date.
struct Override {
  DayNumber Original;  // RECURRENCE-ID
  bool Cancelled;
};

// The summary in double quotes for the report.
std::string Quoted(const std::string& summary) { return "\"" + summary + "\""; }

// Warning days from the alarms: the earliest trigger before the start, in whole days.
int WarningDaysOf(icalcomponent* event, const icaltimetype& start) {
  int days = 0;
  for (icalcomponent* a = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT); a;
       a = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT)) {
    icalproperty* p = icalcomponent_get_first_property(a, ICAL_TRIGGER_PROPERTY);
    if (!p) continue;
    const icaltriggertype t = icalproperty_get_trigger(p);
    // An alarm after the start, or one with a trigger of 0, adds no warning.
    long long seconds = 0;
    if (!icaltime_is_null_time(t.time)) {
      // An absolute trigger counts the days between its date and the start's date.
      const DayNumber alarm = DayOf(t.time), on = DayOf(start);
      if (alarm < on) seconds = -86400LL * cal::DaysBetween(alarm, on);
    } else {
      // A relative trigger counts its duration in seconds; negative means before.
      seconds = icaldurationtype_as_int(t.duration);
    }
    // Rounded up to whole days, the largest of all alarms: 25 hours before (-90000 s) gives (90000
    // + 86399) / 86400 = 2 days.
    if (seconds < 0) days = std::max<long long>(days, (-seconds + 86399) / 86400);
  }
  // Capped at the most warning days a record holds.
  return std::min(days, ev::MaxWarningDays);
}

char CategoryOf(icalcomponent* event) {
  for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_CATEGORIES_PROPERTY); p;
       p = icalcomponent_get_next_property(event, ICAL_CATEGORIES_PROPERTY)) {
    // A CATEGORIES property without a value is passed over.
    const char* v = icalproperty_get_categories(p);
    if (!v) continue;
    bool unused = false;
    // libical gives the list as written, values separated by commas.
    for (const std::string& value : SplitAt(v, ',')) {
      // Compared in upper case on code page 437 text with each category's trimmed description; the
      // first match gives that category's code.
      const std::string want = text::UpperCase(Cp437Line(value, unused));
      // Categories are counted from 1; their codes from 0.
      for (int i = 1; i <= cat::CategoryCount(); ++i)
        if (!want.empty() && text::UpperCase(text::Trim(cat::CategoryDescription(i))) == want)
          return cat::CategoryCodes[static_cast<std::size_t>(i - 1)];
    }
  }
  // No value matches any category: uncategorized.
  return ev::UncategorizedCode;
}

// The dates on which the calendar and the LORVET rules differ in [from, last].
std::vector<DayNumber> Differences(const std::vector<DayNumber>& calendar, const std::vector<RulePart>& parts,
                                   const ev::EventRecord& model, DayNumber from, DayNumber last) {
  // The dates each part gives as an event, built the way the import writes it.
  std::vector<DayNumber> ours;
  for (const RulePart& p : parts) {
    ev::EventRecord e = model;
    ev::ApplyFrequency(e, p.Freq);
    e.DueDate = e.StickyDate = p.First;
    e.DueNumber = e.StickyNumber = cal::DayNumberOf(p.First);
    // The event's dates up to `last`; those before `from` do not count.
    for (const CalendarDate& d : OccurrenceDates(e, last))
      if (cal::DayNumberOf(d) >= from) ours.push_back(cal::DayNumberOf(d));
  }
  std::sort(ours.begin(), ours.end());
  // Parts may give the same date; each counts once.
  ours.erase(std::unique(ours.begin(), ours.end()), ours.end());
  std::vector<DayNumber> diff;
  // Both lists are sorted and unique: the dates in only one of them.
  std::set_symmetric_difference(calendar.begin(), calendar.end(), ours.begin(), ours.end(),
                                std::back_inserter(diff));
  return diff;
}

std::string DateList(const std::vector<DayNumber>& dates) {
  std::string s;
  // At most eight dates are written: ten dates give eight and then "and 2 more".
  const std::size_t shown = std::min<std::size_t>(dates.size(), 8);
  for (std::size_t i = 0; i < shown; ++i)
    s += (i ? ", " : "") + cal::DateText(cal::DateOfDayNumber(dates[i]));
  if (dates.size() > shown) s += " and " + std::to_string(dates.size() - shown) + " more";
  return s;
}

}  // namespace

std::string PresenceForm(std::string_view line, DayNumber today) {
  ev::EventRecord r;
  // A line that is not a record has an empty form.
  if (rec::ParseRecordLine(line, r).Failed) return {};
  // Brought up to today as the next start of lorvet would, without history.
  const rec::HistoryWriter none = [](const ev::EventRecord&) {};
  // The file holds records already moved on by the program, the calendar records at their first
  // dates; bringing both up to today lets them be compared. The loop stops when a step does not
  // move the date.
  for (int guard = 0; guard < 100000 && !r.Sticky && !r.Deleted && r.DueNumber < today; ++guard) {
    const DayNumber before = r.DueNumber;
    rec::AdvanceOccurrence(r, none, false);
    if (r.DueNumber <= before) break;
  }
  // A one-off event past today keeps its date rather than being deleted.
  if (r.Deleted) r.Deleted = false;  // a past one-off event keeps its date
  return rec::FormatRecordLine(r);
}

ImportReport ReadCalendar(const std::string& text, const ImportRequest& request, DayNumber today) {
  ImportReport out;
  // A text that is no calendar at all is refused before libical reads it.
  if (std::string e = RawTextError(text); !e.empty()) {
    out.Error = e;
    return out;
  }
  // No component at all: libical could not read a whole calendar.
  icalcomponent* root = icalparser_parse_string(text.c_str());
  if (!root) {
    out.Error = "it is not a complete iCalendar file (a BEGIN without its END)";
    return out;
  }
  // Any note libical made ends the whole import; the parsed tree is freed first.
  if (std::string e = FirstParseError(root); !e.empty()) {
    icalcomponent_free(root);
    out.Error = "libical cannot read it: " + e;
    return out;
  }
  std::vector<icalcomponent*> calendars;
  // The root may itself be a VCALENDAR or hold several of them.
  if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) calendars.push_back(root);
  for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT); c;
       c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
    calendars.push_back(c);

  // Instances that other VEVENTs change (RECURRENCE-ID), by UID.
  std::unordered_map<std::string, std::vector<Override>> overrides;
  std::vector<icalcomponent*> events;
  for (icalcomponent* vcal : calendars) {
    for (icalcomponent* c = icalcomponent_get_first_component(vcal, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(vcal, ICAL_ANY_COMPONENT)) {
      const icalcomponent_kind k = icalcomponent_isa(c);
      // To-dos and journal entries are counted as ignored; only VEVENTs are read.
      if (k == ICAL_VTODO_COMPONENT || k == ICAL_VJOURNAL_COMPONENT) ++out.Ignored;
      if (k != ICAL_VEVENT_COMPONENT) continue;
      events.push_back(c);
      // A VEVENT with RECURRENCE-ID changes an instance of another event: its original date, in
      // local time, is kept under the UID (empty when there is none).
      if (icalproperty* rid = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY)) {
        const char* uid = icalcomponent_get_uid(c);
        const LocalTime t = ToLocal(icalproperty_get_recurrenceid(rid));
        overrides[uid ? uid : ""].push_back(
            {cal::DayNumberOf(t.Date), icalcomponent_get_status(c) == ICAL_STATUS_CANCELLED});
      }
    }
  }

  // The dates of the next year are those the reports and the event's own rule are checked against.
  const DayNumber yearOn = YearsOn(today, 1);
  // One cache for the whole calendar, so events of the same rule share iterator runs.
  RuleDatesCache cache;
  // The same record lines made twice from this calendar are added once.
  std::unordered_set<std::string> seen;  // the forms already taken from this calendar
  for (icalcomponent* event : events) {
    bool unmapped = false;
    const std::string summaryUtf8 = text::Trim(PropertyText(event, ICAL_SUMMARY_PROPERTY));
    const bool isOverride = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY) != nullptr;
    // Cancelled events and cancelled instances are counted and skipped.
    if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED) {
      ++out.Cancelled;
      continue;
    }
    icalproperty* dtstartProp = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    const std::string label = Quoted(summaryUtf8.empty() ? "(no summary)" : summaryUtf8);
    if (!dtstartProp) {
      out.NotImported.push_back(label + ": it has no start date");
      continue;
    }
    const icaltimetype dtstart = icalcomponent_get_dtstart(event);
    // A start that is no valid date ends the whole import: the report is cleared and only the
    // error is kept.
    if (icaltime_is_null_time(dtstart) || !ValidDate(dtstart.year, dtstart.month, dtstart.day)) {
      icalcomponent_free(root);
      out = ImportReport{};
      out.Error = "event " + label + " has a start date that is not a valid date in the years 1000 to 9999";
      return out;
    }
    const LocalTime local = ToLocal(dtstart);
    // A start valid as written may fall outside the years on this machine's clock: that event
    // alone is not imported.
    if (!ValidDate(local.Date.Year, local.Date.Month, local.Date.Day)) {
      out.NotImported.push_back(label + ": its start lies outside the years 1000 to 9999");
      continue;
    }
    // The rule runs on the dates as written in the event's own zone.
    const CalendarDate start = DateOf(dtstart);
    // The start's day here, for the past test and the report.
    const DayNumber startDay = cal::DayNumberOf(local.Date);
    const std::string where = label + " (" + cal::DateText(local.Date) + ")";

    // Text, memo lines, category, warning.
    ev::EventRecord model;
    model.Deleted = false;
    bool cut = false;
    std::string summary = Cp437Line(summaryUtf8, unmapped);
    // A timed event shows its local time before its summary, within the text's length.
    if (local.Timed)
      summary = cal::ZeroPad(local.Hour, 2) + ":" + cal::ZeroPad(local.Minute, 2) + " " + summary;
    model.Text = Cut(summary, ev::MaxTextLength, cut);
    std::vector<std::string> memos;
    // Each line of the description is cut into pieces of the text's length; more than three memo
    // lines in all are dropped and marked as cut.
    for (const std::string& line : SplitAt(PropertyText(event, ICAL_DESCRIPTION_PROPERTY), '\n')) {
      std::string l = Cp437Line(line, unmapped);
      while (!l.empty()) {
        if (memos.size() == 3) {
          cut = true;
          break;
        }
        std::size_t take = std::min<std::size_t>(l.size(), ev::MaxTextLength);
        memos.push_back(text::Trim(l.substr(0, take)));
        l = text::Trim(l.substr(take));
      }
    }
    // Memo lines are numbered from 1.
    for (std::size_t i = 0; i < memos.size(); ++i) model.Memos.set(static_cast<int>(i) + 1, memos[i]);
    // A category given on the command line takes the place of the event's own.
    model.Category = request.Category ? request.Category : CategoryOf(event);
    // Alarms are read against the start as written.
    model.WarningDays = static_cast<std::int16_t>(WarningDaysOf(event, dtstart));

    // The calendar's own dates beyond the rule: extra dates, excluded dates and
    // changed instances.
    std::vector<DayNumber> rdates, exdates, changed;
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
      const icaldatetimeperiodtype v = icalproperty_get_rdate(p);
      // An RDATE may be a period: its start is taken.
      const icaltimetype t = icaltime_is_null_time(v.time) ? v.period.start : v.time;
      if (!icaltime_is_null_time(t)) rdates.push_back(cal::DayNumberOf(ToLocal(t).Date));
    }
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY))
      exdates.push_back(cal::DayNumberOf(ToLocal(icalproperty_get_exdate(p)).Date));
    const char* uid = icalcomponent_get_uid(event);
    // Instances of this UID that other VEVENTs cancel become excluded dates; those they change are
    // noted. An override itself gets none.
    if (!isOverride)
      if (auto it = overrides.find(uid ? uid : ""); it != overrides.end())
        for (const Override& o : it->second) (o.Cancelled ? exdates : changed).push_back(o.Original);
    // Sorted for the set operations below.
    std::sort(rdates.begin(), rdates.end());
    std::sort(exdates.begin(), exdates.end());

    // An override is read as a single date, never with a rule.
    icalproperty* rruleProp =
        isOverride ? nullptr : icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
    std::optional<icalrecurrencetype> rule;
    DayNumber endDay = cal::NoEndDate;
    if (rruleProp) {
      rule = icalproperty_get_rrule(rruleProp);
      // With COUNT, every date is walked to find the last, which becomes the end date; a rule that
      // gives none ends on its start.
      if (rule->count > 0) {
        const auto all =
            CachedRuleDates(*rule, start, cal::DayNumberOf(start), cal::DayNumberOf(12, 31, 9999), &cache);
        endDay = all.empty() ? cal::DayNumberOf(start) : all.back();
      } else if (!icaltime_is_null_time(rule->until)) {
        const icaltimetype u = rule->until;
        // A date, or a time not in UTC, is taken as written; a UTC time as this machine's clock
        // shows it.
        endDay = cal::DayNumberOf((u.is_date || icaltime_is_utc(u) == 0) ? DateOf(u) : ToLocal(u).Date);
      }
    }
    // The last date of the event: its end, its last extra date, or its start.
    DayNumber lastDay = rule ? endDay : startDay;
    for (DayNumber d : rdates) lastDay = std::max(lastDay, d);
    const bool past = lastDay < today;
    // Past events are counted and skipped unless --include-past is given.
    if (past && !request.IncludePast) {
      ++out.Past;
      continue;
    }
    // A past event is mapped from its start; another from today or its start, whichever comes
    // later.
    const DayNumber from = past ? startDay : std::max(today, cal::DayNumberOf(start));

    std::vector<RulePart> parts;
    RuleFit fit = RuleFit::Exact;
    std::string reason;
    // The event's own rule, as the export wrote it, when the dates still agree.
    bool own = false;
    // The event's X-LORVET-RULE, when it has one, is tried before the rule is mapped.
    if (icalproperty* x = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); x) {
      for (; x; x = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
        const char* name = icalproperty_get_x_name(x);
        if (!name || std::string(name) != LorvetRuleProperty) continue;
        const char* v = icalproperty_get_x(x);
        const std::string value = v ? v : "";
        ev::EventRecord e = model;
        // The first three words of the value, followed by a text word, are read as a record line;
        // a value that does not parse leaves the rule to be mapped.
        if (rec::ParseRecordLine(text::GetWords(value, 1, 3) + " x", e).Failed) break;
        const std::string to = text::GetWord(value, 4);
        // The fourth word, an end such as "To:12/31/2027", is read as a continuation line.
        if (!to.empty()) {
          if (rec::ParseContinuationLine("." + to, e).Failed) break;
        }
        // The date as written: the loader would place a once-a-year floating day in this year.
        if (cal::CalendarDate written; cal::ParseDateText(text::GetWord(value, 1), written)) {
          e.DueDate = e.StickyDate = written;
          e.DueNumber = e.StickyNumber = cal::DayNumberOf(written);
        }
        // A sticky event not yet acknowledged starts on its sticky date.
        const CalendarDate first = e.Sticky && !e.StickyAcknowledged ? e.StickyDate : e.DueDate;
        const DayNumber firstDay = cal::DayNumberOf(first);
        // With a rule the dates are compared for the next year; without one, up to the last extra
        // date or the start.
        const DayNumber checkEnd = rule ? yearOn : (rdates.empty() ? startDay : rdates.back());
        std::vector<DayNumber> theirs = rule ? CachedRuleDates(*rule, start, firstDay, checkEnd, &cache)
                                             : std::vector<DayNumber>{cal::DayNumberOf(start)};
        for (DayNumber d : rdates)
          if (d >= firstDay && d <= checkEnd) theirs.push_back(d);
        std::sort(theirs.begin(), theirs.end());
        theirs.erase(std::unique(theirs.begin(), theirs.end()), theirs.end());
        // The calendar's dates with the excluded dates taken out.
        std::vector<DayNumber> kept;
        std::set_difference(theirs.begin(), theirs.end(), exdates.begin(), exdates.end(),
                            std::back_inserter(kept));
        std::vector<DayNumber> ours;
        for (const CalendarDate& d : OccurrenceDates(e, checkEnd)) ours.push_back(cal::DayNumberOf(d));
        // The rule is taken when it gives exactly the calendar's dates, or when a sticky event and
        // the calendar both begin on its first date.
        if (ours == kept || (e.Sticky && !ours.empty() && ours.front() == firstDay && kept.size() &&
                             kept.front() == firstDay)) {
          // The event's text, memos and category come from the calendar; its dates, frequency,
          // warning and end from its own rule.
          e.Text = model.Text;
          e.Memos = model.Memos;
          e.Category = model.Category;
          model = e;
          model.Deleted = false;
          own = true;
        }
        // Only the first X-LORVET-RULE is looked at.
        break;
      }
    }

    std::vector<std::string> records;
    if (own) {
      std::string lines = rec::FormatRecordLine(model);
      records.push_back(lines);
      // An event with an end or memos has a continuation line after its record, in the same entry.
      if (const std::string c = rec::FormatContinuationLine(model); !c.empty()) records.back() += "\n" + c;
    } else {
      if (!rule) {
        // Without a rule, one date: any extra date not yet past makes it inexact.
        parts.push_back({Fixed(ev::Once, 1), local.Date});
        if (std::any_of(rdates.begin(), rdates.end(), [&](DayNumber d) { return d >= from; })) {
          fit = RuleFit::Inexact;
          reason = "it lists extra dates (RDATE)";
        }
      } else {
        // Only a timed start in a zone or in UTC can move to another day here.
        if (local.Timed && (dtstart.zone || icaltime_is_utc(dtstart))) {
          // A time near midnight can fall on another day here than in its own zone.
          icaltimetype later = dtstart;
          icaltime_adjust(&later, 182, 0, 0, 0);
          // The start and the time 182 days on are both checked; either on another day here makes
          // the event inexact.
          if (!(local.Date == DateOf(dtstart)) || !(ToLocal(later).Date == DateOf(later))) {
            fit = RuleFit::Inexact;
            reason = "its time zone puts some dates on another day here";
          }
        }
        const RuleMapping mapped = CachedMapRecurrence(*rule, start, from, &cache);
        parts = mapped.Parts;
        // A time zone reason comes first; otherwise the mapping's fit and reason hold.
        if (fit == RuleFit::Exact) {
          fit = mapped.Fit;
          reason = mapped.Reason;
        }
        // The first of the dates that falls from `from` through the end date, or 0 when none does.
        const auto future = [&](const std::vector<DayNumber>& v) {
          for (DayNumber d : v)
            if (d >= from && d <= endDay) return d;
          return DayNumber(0);
        };
        // An exact or split mapping cannot show excluded dates, changed instances or extra dates
        // to come: the first found makes it inexact, in that order.
        if (fit != RuleFit::Inexact) {
          if (const DayNumber d = future(exdates)) {
            fit = RuleFit::Inexact;
            reason = "a date is left out on " + cal::DateText(cal::DateOfDayNumber(d)) + " (EXDATE)";
          } else if (const DayNumber c = future(changed)) {
            fit = RuleFit::Inexact;
            reason =
                "an instance is changed on " + cal::DateText(cal::DateOfDayNumber(c)) + " (RECURRENCE-ID)";
          } else if (std::any_of(rdates.begin(), rdates.end(), [&](DayNumber d) { return d >= from; })) {
            fit = RuleFit::Inexact;
            reason = "it lists extra dates (RDATE)";
          }
        }
      }
      // The events end on the calendar's last date; parts that would begin after it are dropped.
      if (endDay != cal::NoEndDate) {
        model.EndDate = cal::DateOfDayNumber(endDay);
        model.EndNumber = endDay;
        parts.erase(std::remove_if(parts.begin(), parts.end(),
                                   [&](const RulePart& p) { return cal::DayNumberOf(p.First) > endDay; }),
                    parts.end());
      }
      if (fit == RuleFit::Inexact) {
        // Without --approximate, or without a nearest rule, the event is reported and not
        // imported.
        if (!request.Approximate || parts.empty()) {
          out.NotImported.push_back(where + ": " + reason);
          continue;
        }
        // The calendar's dates in the next year: rule or start, extra dates, less excluded and
        // changed dates; these are compared with the parts' dates to show what differs.
        std::vector<DayNumber> theirs =
            rule ? CachedRuleDates(*rule, start, today, yearOn, &cache) : std::vector<DayNumber>{};
        if (!rule && startDay >= today && startDay <= yearOn) theirs.push_back(startDay);
        for (DayNumber d : rdates)
          if (d >= today && d <= yearOn) theirs.push_back(d);
        std::sort(theirs.begin(), theirs.end());
        theirs.erase(std::unique(theirs.begin(), theirs.end()), theirs.end());
        std::vector<DayNumber> kept;
        std::set_difference(theirs.begin(), theirs.end(), exdates.begin(), exdates.end(),
                            std::back_inserter(kept));
        for (DayNumber c : changed)
          if (c >= today && c <= yearOn) kept.erase(std::remove(kept.begin(), kept.end(), c), kept.end());
        // The comparison ends at the end date when it comes within the year.
        const std::vector<DayNumber> diff = Differences(kept, parts, model, today, std::min(yearOn, endDay));
        out.Approximated.push_back(where + ": " + reason + "; " +
                                   (diff.empty() ? std::string("no date differs in the next year")
                                                 : "dates that differ in the next year: " + DateList(diff)));
      }
      // Each part becomes a record: its frequency, with due and sticky dates on the part's first
      // date.
      for (const RulePart& p : parts) {
        ev::EventRecord e = model;
        ev::ApplyFrequency(e, p.Freq);
        e.DueDate = e.StickyDate = p.First;
        e.DueNumber = e.StickyNumber = cal::DayNumberOf(p.First);
        std::string lines = rec::FormatRecordLine(e);
        if (const std::string c = rec::FormatContinuationLine(e); !c.empty()) lines += "\n" + c;
        records.push_back(lines);
      }
      // A split event counts once, and the records it became are added to the total.
      if (fit == RuleFit::Split) {
        ++out.Split;
        out.SplitInto += static_cast<int>(records.size());
        out.SplitNotes.push_back(where + ": " + std::to_string(records.size()) + " events");
      }
    }
    // An event taken by its own rule also counts as exact.
    if (fit != RuleFit::Split && fit != RuleFit::Inexact) ++out.Exact;
    if (unmapped) ++out.Unmapped;
    if (cut) ++out.CutTexts;
    for (std::string& lines : records) {
      // Record lines already taken from this calendar are skipped.
      if (!seen.insert(lines).second) continue;
      // Each record is kept with its continuation line, if any, as separate lines.
      std::vector<std::string> split = SplitAt(lines, '\n');
      out.Records.push_back(std::move(split));
    }
  }
  icalcomponent_free(root);
  return out;
}

std::vector<std::string> ReportLines(const ImportReport& r, const std::string& source,
                                     const std::string& target, bool dryRun) {
  std::vector<std::string> lines;
  // The count with the singular or plural noun.
  const auto count = [](int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  // The records left after those already present were taken out.
  const int added = static_cast<int>(r.Records.size());
  lines.push_back((dryRun ? "Would add " : "Added ") + count(added, "event", "events") + " from " + source +
                  " to " + target + ".");
  lines.push_back("Imported exactly: " + std::to_string(r.Exact) + "; split: " + std::to_string(r.Split) +
                  (r.Split ? " (into " + std::to_string(r.SplitInto) + " events)" : "") +
                  "; already present: " + std::to_string(r.Present) + ".");
  for (const std::string& s : r.SplitNotes) lines.push_back("  split: " + s);
  // The skipped line is written only when something was skipped.
  if (r.Past || r.Cancelled || r.Ignored)
    lines.push_back("Skipped: " + count(r.Past, "past event", "past events") +
                    " (--include-past imports them), " + std::to_string(r.Cancelled) +
                    " cancelled; ignored: " +
                    count(r.Ignored, "to-do or journal entry", "to-dos and journal entries") + ".");
  if (r.Unmapped)
    lines.push_back(count(r.Unmapped, "event has", "events have") +
                    " characters that code page 437 lacks (written as \"?\").");
  if (r.CutTexts)
    lines.push_back(count(r.CutTexts, "event has its text", "events have their texts") +
                    " cut (54 characters, three memo lines).");
  if (!r.NotImported.empty()) {
    lines.push_back("Not imported: " + std::to_string(r.NotImported.size()) +
                    " (--approximate imports them with the nearest rule):");
    for (const std::string& s : r.NotImported) lines.push_back("  " + s);
  }
  if (!r.Approximated.empty()) {
    lines.push_back("Approximated: " + std::to_string(r.Approximated.size()) + ":");
    for (const std::string& s : r.Approximated) lines.push_back("  " + s);
  }
  return lines;
}

// ---------------------------------------------------------------------------
// The command.

namespace {

int Fail(const std::string& message) {
  // Errors go to the error stream with the program's name.
  platform::ErrorWriteLine("lorvet: " + message);
  return ImportError;
}

// Takes the calendar's records that the file does not hold yet.
void SelectNew(ImportReport& report, const std::unordered_set<std::string>& present, DayNumber today) {
  std::vector<std::vector<std::string>> kept;
  for (auto& lines : report.Records) {
    // Only the record line is compared, not its continuation: present in the file as written, or
    // in the form brought up to today.
    const std::string form = PresenceForm(lines.front(), today);
    if (present.count(form) || present.count(lines.front()))
      ++report.Present;
    else
      kept.push_back(std::move(lines));
  }
  report.Records = std::move(kept);
}

}  // namespace

int RunImport(const ImportRequest& request) {
  // The remaining words set the output settings, which give the event file.
  if (!ReadOutputSettings(request.OptionText)) return ImportError;
  const std::string& target = Settings.EventFileName;
  std::string text;
  bool tooLarge = false;
  // The read stops at MaxIcsFileBytes; a larger file is refused whole.
  const platform::FileStatus read = platform::ReadWholeFile(request.IcsFile, text, MaxIcsFileBytes, tooLarge);
  const std::string source = request.IcsFile == "-" ? "standard input" : request.IcsFile;
  if (read != platform::FileStatus::Ok) return Fail("cannot read " + source);
  if (tooLarge)
    return Fail(source + " is larger than " + std::to_string(MaxIcsFileBytes >> 20) +
                " MB; nothing imported");

  const DayNumber today = cal::Today();
  ImportReport report = ReadCalendar(text, request, today);
  // The calendar text is no longer needed once read.
  text.clear();
  text.shrink_to_fit();
  if (!report.Error.empty()) return Fail(source + ": " + report.Error + "; nothing imported");

  std::unordered_set<std::string> present;
  long records = 0;
  // Every record line of the event file (continuation lines start with ".") is counted and
  // remembered as written and in its form brought up to today. Every line is kept.
  const auto keep = [&](std::string_view line) {
    if (!line.empty() && line[0] != '.') {
      ++records;
      present.insert(std::string(line));
      present.insert(PresenceForm(line, today));
    }
    return true;
  };
  const int capacity = evlist::ComputeRecordCapacity();
  bool full = false;
  // A dry run reads the file itself and changes nothing; a missing file holds no records.
  if (request.DryRun) {
    std::string file;
    bool large = false;
    const platform::FileStatus s = platform::ReadWholeFile(target, file, std::size_t(1) << 31, large);
    if (s != platform::FileStatus::Ok && s != platform::FileStatus::NotFound)
      return Fail("cannot read " + target);
    for (const std::string& line : SplitAt(file, '\n')) {
      std::string_view l = line;
      // CR LF lines lose their CR.
      if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
      keep(l);
    }
    SelectNew(report, present, today);
    // The records a run would add are written to the console.
    for (const auto& lines : report.Records)
      for (const std::string& l : lines) platform::ConsoleWriteLine(l);
    platform::ConsoleFlush();
  } else {
    evfile::AppendSteps steps;
    steps.Keep = keep;
    // Called with the file's lines read: the new records are chosen and added after them, unless
    // the file would then hold more records than it can; then false is returned and nothing is
    // added.
    steps.Finish = [&](std::vector<std::string>& added) {
      SelectNew(report, present, today);
      if (records + static_cast<long>(report.Records.size()) > capacity) {
        full = true;
        return false;
      }
      for (const auto& lines : report.Records)
        for (const std::string& l : lines) added.push_back(l);
      return true;
    };
    switch (evfile::RewriteWithAdded(target, evfile::LockWaitMs, steps)) {
      case evfile::AppendOutcome::Written:
      case evfile::AppendOutcome::Unchanged:
        break;
      case evfile::AppendOutcome::Refused:
        // The same sum as the capacity check above.
        return Fail(target + " would hold " +
                    std::to_string(records + static_cast<long>(report.Records.size())) +
                    " events, more than " + std::to_string(capacity) + "; nothing imported");
      case evfile::AppendOutcome::ReadError:
        return Fail("cannot read " + target + " (or it is locked by another program); nothing imported");
      case evfile::AppendOutcome::WriteError:
        return Fail("cannot write " + target + "; nothing imported");
    }
  }
  (void)full;
  // The report goes to the error stream, so a dry run's records alone reach the console output.
  for (const std::string& l : ReportLines(report, source, target, request.DryRun))
    platform::ErrorWriteLine(l);
  // Partly when any event was not imported or only approximated.
  return report.NotImported.empty() && report.Approximated.empty() ? ImportExact : ImportPartly;
}

}  // namespace lv::app
