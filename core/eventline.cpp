// The 80-character summary line of an event.
#include "core/eventline.hpp"

#include "text/text.hpp"

namespace lv::ev {

namespace {

// Cut or blank-filled to exactly width characters; blanks already there stay.
std::string Fit(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

std::string TypeColumn(const EventRecord& e) {
  std::string t;
  if (e.Frequency == FloatingFrequency) {
    if (e.FloatOccurrence <= 5) t += FloatOccurrenceNames[e.FloatOccurrence][0];
    if (e.FloatWeekday >= 1 && e.FloatWeekday <= 9) t += FloatWeekdayCodes[e.FloatWeekday];
    if (e.FloatMonth >= 1 && e.FloatMonth <= 12)
      t += cal::MonthNames[e.FloatMonth][0];
    else if (e.FloatPeriod == 2)
      t += 'B';
    else if (e.FloatPeriod == 3)
      t += 'Q';
    else if (e.FloatPeriod == 6)
      t += 'S';
  } else {
    if (e.EveryN >= 2) t += text::IntToText(e.EveryN);
    if (e.Frequency < 11) t += FrequencyCodes[e.Frequency];
  }
  if (e.Sticky) t += '+';
  return Fit(t, 5);
}

std::string DaysColumn(const EventRecord& e, DayNumber today) {
  std::string d;
  if (IsOverdueSticky(e, today)) {
    const std::int32_t n = cal::DaysBetween(e.StickyNumber, today);
    d = n < 1000 ? text::PadLeft(text::IntToText(n), 3) + "- " : "999- ";
  } else {
    const std::int32_t n = cal::DaysBetween(today, e.DueNumber);
    d = n < 1000 ? text::PadLeft(text::IntToText(n), 3) + "  " : "999+ ";
  }
  return Fit(d, 5);
}

}  // namespace

bool IsOverdueSticky(const EventRecord& e, DayNumber today) {
  return e.Sticky && !e.StickyAcknowledged && e.StickyNumber < today;
}

std::string FormatEventLine(const EventRecord& e, DayNumber today) {
  const bool stickyShown = e.Sticky && !e.StickyAcknowledged;
  const cal::CalendarDate& d = stickyShown ? e.StickyDate : e.DueDate;
  std::string line;
  line.reserve(EventLineWidth);
  line += e.Category;
  line += ' ';
  line += std::string(cal::WeekdayName(d.Month, d.Day, d.Year)).substr(0, 2);
  line += ' ';
  line += cal::ZeroPad(d.Month, 2) + "/" + cal::ZeroPad(d.Day, 2) + "/" + cal::ZeroPad(d.Year, 4);
  line += ' ';
  line += DaysColumn(e, today);
  line += TypeColumn(e);
  line += e.Text;
  return Fit(std::move(line), EventLineWidth);
}

}  // namespace lv::ev
