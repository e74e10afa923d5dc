// The 80-character summary line of an event.
#include "core/eventline.hpp"

#include <cstdio>
#include <cstring>

#include "text/text.hpp"

namespace lv::ev {

namespace {

// The days column (5 wide): days since a missed sticky event's date ("-"), else
// days until the due date; 999 at most.
char* PutDaysColumn(char* p, bool overdue, std::int32_t n) {
  if (n >= 1000) {
    std::memcpy(p, overdue ? "999- " : "999+ ", 5);
    return p + 5;
  }
  // The number's last three characters, right-aligned in three.
  char digits[16];
  char* end = digits + sizeof digits;
  char* q = end;
  std::uint32_t v = n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
  do {
    *--q = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  if (n < 0) *--q = '-';
  const int len = static_cast<int>(end - q);
  const int shown = len < 3 ? len : 3;
  for (int i = shown; i < 3; ++i) *p++ = ' ';
  std::memcpy(p, end - shown, static_cast<std::size_t>(shown));
  p += shown;
  *p++ = overdue ? '-' : ' ';
  *p++ = ' ';
  return p;
}

}  // namespace

bool IsOverdueSticky(const EventRecord& e, DayNumber today) {
  return e.Sticky && !e.StickyAcknowledged && e.StickyNumber < today;
}

// The type column (5 wide, cut or blank-filled): the count and frequency code, or
// the floating rule's occurrence, weekday and month or period letter; "+" sticky.
char* PutTypeColumn(char* p, const EventRecord& e) {
  char t[24];
  char* q = t;
  if (e.Frequency == FloatingFrequency) {
    if (e.FloatOccurrence <= 5) *q++ = FloatOccurrenceNames[e.FloatOccurrence][0];
    if (e.FloatWeekday >= 1 && e.FloatWeekday <= 9) {
      *q++ = FloatWeekdayCodes[e.FloatWeekday][0];
      *q++ = FloatWeekdayCodes[e.FloatWeekday][1];
    }
    if (e.FloatMonth >= 1 && e.FloatMonth <= 12)
      *q++ = cal::MonthNames[e.FloatMonth][0];
    else if (e.FloatPeriod == 2)
      *q++ = 'B';
    else if (e.FloatPeriod == 3)
      *q++ = 'Q';
    else if (e.FloatPeriod == 6)
      *q++ = 'S';
  } else {
    if (e.EveryN >= 2) q += std::snprintf(q, 8, "%d", static_cast<int>(e.EveryN));
    if (e.Frequency < 11)
      for (const char* c = FrequencyCodes[e.Frequency]; *c; ++c) *q++ = *c;
  }
  if (e.Sticky) *q++ = '+';
  for (int i = 0; i < 5; ++i) *p++ = t + i < q ? t[i] : ' ';
  return p;
}

namespace {

char* PutLeadColumns(char* p, const EventRecord& e, const CalendarDate& d, bool overdue, std::int32_t days) {
  *p++ = e.Category;
  *p++ = ' ';
  const char* weekday = cal::WeekdayNames[cal::WeekdayOf(d.Month, d.Day, d.Year)];
  for (int i = 0; i < 2 && weekday[i]; ++i) *p++ = weekday[i];
  *p++ = ' ';
  p = cal::PutDateText(p, d);
  *p++ = ' ';
  return PutDaysColumn(p, overdue, days);
}

std::string EventLineOn(const EventRecord& e, const CalendarDate& d, bool overdue, std::int32_t days) {
  // Category, weekday, date, days and type, then the text, cut or filled to the width.
  char buf[48];
  char* p = PutLeadColumns(buf, e, d, overdue, days);
  p = PutTypeColumn(p, e);
  std::string line;
  line.reserve(EventLineWidth);
  line.append(buf, p);
  line.append(e.Text.view());
  line.resize(EventLineWidth, ' ');
  return line;
}

}  // namespace

std::string FormatEventLine(const EventRecord& e, DayNumber today) {
  const bool stickyShown = e.Sticky && !e.StickyAcknowledged;
  const bool overdue = IsOverdueSticky(e, today);
  return EventLineOn(
      e, stickyShown ? e.StickyDate : e.DueDate, overdue,
      overdue ? cal::DaysBetween(e.StickyNumber, today) : cal::DaysBetween(today, e.DueNumber));
}

std::string FormatOccurrenceLine(const EventRecord& e, const CalendarDate& day, bool missed,
                                 DayNumber today) {
  if (missed) return FormatEventLine(e, today);
  return EventLineOn(e, day, false, cal::DaysBetween(today, cal::DayNumberOf(day)));
}

char* PutOccurrenceColumns(char* p, const EventRecord& e, const CalendarDate& day, bool missed,
                           DayNumber today) {
  if (missed) return PutLeadColumns(p, e, e.StickyDate, true, cal::DaysBetween(e.StickyNumber, today));
  return PutLeadColumns(p, e, day, false, cal::DaysBetween(today, cal::DayNumberOf(day)));
}

}  // namespace lv::ev
