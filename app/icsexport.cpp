// The iCalendar export, built and written by libical.
#include "app/icsexport.hpp"

#include <libical/ical.h>

#include <ctime>
#include <unordered_map>

#include "app/settings.hpp"
#include "core/category.hpp"
#include "core/recurrence.hpp"
#include "platform/console.hpp"
#include "platform/file.hpp"
#include "platform/fs.hpp"
#include "platform/process.hpp"
#include "text/cp437.hpp"
#include "text/text.hpp"

namespace lv::app {

namespace {

constexpr const char* IcsWeekdays[8] = {"", "MO", "TU", "WE", "TH", "FR", "SA", "SU"};

std::string Utf8(std::string_view cp437) { return text::Cp437ToUtf8(text::Trim(cp437)); }

icaltimetype IcalDate(const cal::CalendarDate& d) {
  icaltimetype t = icaltime_null_date();
  t.year = d.Year;
  t.month = d.Month;
  t.day = d.Day;
  t.is_date = 1;
  return t;
}

std::string IcsDateText(const cal::CalendarDate& d) {
  return cal::ZeroPad(d.Year, 4) + cal::ZeroPad(d.Month, 2) + cal::ZeroPad(d.Day, 2);
}

// Months of one step of a fixed monthly or yearly frequency (0 for the others).
int StepMonths(const ev::EventRecord& e) {
  static constexpr int months[11] = {0, 0, 0, 0, 0, 1, 2, 3, 6, 12, 24};
  return e.Frequency < 11 ? months[e.Frequency] : 0;
}

// Whether every month that steps of this many months pass through (those of
// "every n" included) has the day, February counted with 28 days.
bool EveryMonthHasDay(int month, int day, int step) {
  for (int j = 0; j < 12; ++j) {
    const int m = (month - 1 + j * step) % 12 + 1;
    if (day > (m == 2 ? 28 : cal::DaysInMonth(m, 2001))) return false;
  }
  return true;
}

}  // namespace

cal::CalendarDate FirstDate(const ev::EventRecord& e) {
  return e.Sticky && !e.StickyAcknowledged ? e.StickyDate : e.DueDate;
}

IcsRecurrence RecurrenceOf(const ev::EventRecord& e, cal::DayNumber today) {
  IcsRecurrence r;
  if (e.Frequency == ev::Once || e.Frequency > ev::FloatingFrequency) return r;
  if (e.Frequency != ev::FloatingFrequency && e.EveryN < 1) return r;
  r.Repeats = true;
  const cal::CalendarDate first = FirstDate(e);
  const auto interval = [](int n) { return n > 1 ? ";INTERVAL=" + std::to_string(n) : std::string(); };

  if (e.Frequency == ev::FloatingFrequency) {
    const int w = e.FloatWeekday, o = e.FloatOccurrence;
    const int period = e.FloatPeriod ? e.FloatPeriod : 1;
    std::string rule = e.FloatMonth ? "FREQ=YEARLY;BYMONTH=" + std::to_string(e.FloatMonth)
                                    : "FREQ=MONTHLY" + interval(period);
    if (w >= 1 && w <= 7) {
      // A fifth weekday missing from a month moves to the next month that has one:
      // every such month when the rule is monthly (or yearly in its month), but off
      // the rule's step for every two, three or six months.
      if (o == 5 && !e.FloatMonth && period > 1) return r;
      rule += ";BYDAY=" + (o == 0 ? std::string("-1") : std::to_string(o)) + IcsWeekdays[w];
    } else if (w == 8) {
      rule += ";BYDAY=MO,TU,WE,TH,FR;BYSETPOS=" + (o == 0 ? std::string("-1") : std::to_string(o));
    } else if (w == 9) {
      rule += ";BYMONTHDAY=-1";
    } else {
      return r;
    }
    r.Rule = rule;
    return r;
  }
  if (e.Frequency == ev::Daily) {
    // A daily event in the past jumps to today at its first step.
    if (cal::DayNumberOf(first) >= today) r.Rule = "FREQ=DAILY" + interval(e.EveryN);
    return r;
  }
  if (e.Frequency <= ev::QuadWeekly) {
    static constexpr int weeks[5] = {0, 0, 1, 2, 4};
    r.Rule = "FREQ=WEEKLY" + interval(weeks[e.Frequency] * e.EveryN);
    return r;
  }
  // Monthly to two-yearly: a day past the 28th is clamped at the first shorter
  // month it passes and stays there, which no rule says; only a day that every
  // month on the way has (the 31st of January and July, every six months) keeps it.
  const int step = StepMonths(e);
  if (!EveryMonthHasDay(first.Month, first.Day, step)) return r;
  const int months = step * e.EveryN;
  r.Rule = months % 12 == 0 ? "FREQ=YEARLY" + interval(months / 12) : "FREQ=MONTHLY" + interval(months);
  return r;
}

std::vector<cal::CalendarDate> OccurrenceDates(const ev::EventRecord& e, cal::DayNumber last) {
  std::vector<cal::CalendarDate> dates;
  ev::EventRecord r = e;
  r.Prev = r.Next = nullptr;
  r.DueDate = FirstDate(e);
  r.DueNumber = cal::DayNumberOf(r.DueDate);
  // Each step as the expire command makes it: the occurrence is done with.
  r.Sticky = false;
  r.StickyAcknowledged = false;
  r.Deleted = false;
  const rec::HistoryWriter noHistory = [](const ev::EventRecord&) {};
  const cal::DayNumber stop = std::min(last, e.EndNumber);
  while (r.DueNumber <= stop && !r.Deleted) {
    dates.push_back(r.DueDate);
    const cal::DayNumber before = r.DueNumber;
    rec::AdvanceOccurrence(r, noHistory, false);
    if (r.DueNumber <= before) break;
  }
  return dates;
}

cal::DayNumber ExplicitDatesEnd(cal::DayNumber today) {
  const cal::CalendarDate t = cal::DateOfDayNumber(today);
  const int year = t.Year + ExplicitDateYears;
  return cal::DayNumberOf(t.Month, std::min<int>(t.Day, cal::DaysInMonth(t.Month, year)), year);
}

SettledRecurrence SettledRecurrenceOf(const ev::EventRecord& e, const std::vector<cal::CalendarDate>& dates,
                                      cal::DayNumber today) {
  SettledRecurrence s;
  if (dates.size() < 3 || e.EveryN < 1) return s;
  const cal::CalendarDate first = dates.front();
  const cal::DayNumber start = cal::DayNumberOf(first);
  const cal::DayNumber stop = cal::DayNumberOf(dates.back());
  const auto interval = [](int n) { return n > 1 ? ";INTERVAL=" + std::to_string(n) : std::string(); };
  std::string rule;
  std::vector<cal::DayNumber> ruleDates;  // what the rule gives from the first date to the last listed
  if (e.Frequency == ev::Daily) {
    // A missed daily date jumps to today at the first of the days of its step and
    // goes on by days from there: when that lands on the steps from the first date,
    // the days skipped are the exceptions.
    if (start >= today || cal::DaysBetween(start, today) % e.EveryN != 1 % e.EveryN) return s;
    rule = "FREQ=DAILY" + interval(e.EveryN);
    for (int year = first.Year, month = first.Month, day = first.Day;;) {
      const cal::DayNumber d = cal::DayNumberOf(month, day, year);
      if (d > stop) break;
      ruleDates.push_back(d);
      for (day += e.EveryN; day > cal::DaysInMonth(month, year);) {
        day -= cal::DaysInMonth(month, year);
        if (++month > 12) {
          month = 1;
          ++year;
        }
      }
    }
  } else if (const int step = StepMonths(e); step > 0) {
    // A day clamped at a month end settles on the day of the last date listed
    // once every month the steps pass through has it: from there the rule's day
    // of the month is the program's, for ever.
    const int months = step * e.EveryN;
    const int day = dates.back().Day;
    if (!EveryMonthHasDay(dates.back().Month, day, months)) return s;
    rule = "FREQ=MONTHLY" + interval(months) + ";BYMONTHDAY=" + std::to_string(day);
    for (int k = 0;; k += months) {
      const int index = first.Month - 1 + k;
      const int year = first.Year + index / 12, month = index % 12 + 1;
      if (day > cal::DaysInMonth(month, year)) continue;
      const cal::DayNumber d = cal::DayNumberOf(month, day, year);
      if (d > stop) break;
      if (d >= start) ruleDates.push_back(d);
    }
  } else {
    return s;
  }
  // The listed dates against the rule's, both in order: those only listed are
  // added, those only the rule gives are excluded.
  std::vector<cal::DayNumber> listed;
  listed.reserve(dates.size());
  for (const cal::CalendarDate& d : dates) listed.push_back(cal::DayNumberOf(d));
  // The rule must end as the list ends, or it says nothing for the years after.
  if (ruleDates.empty() || ruleDates.back() != listed.back()) return s;
  std::size_t i = 1, j = 0;
  while (j < ruleDates.size() && ruleDates[j] <= start) ++j;
  while (i < listed.size() || j < ruleDates.size()) {
    if (j == ruleDates.size() || (i < listed.size() && listed[i] < ruleDates[j])) {
      s.Added.push_back(cal::DateOfDayNumber(listed[i++]));
    } else if (i == listed.size() || ruleDates[j] < listed[i]) {
      s.Excluded.push_back(cal::DateOfDayNumber(ruleDates[j++]));
    } else {
      ++i;
      ++j;
    }
  }
  // Worth it only when it takes fewer lines than the list.
  if (s.Added.size() + s.Excluded.size() + 1 >= dates.size() - 1) return {};
  s.Rule = rule;
  return s;
}

std::string LorvetRuleValue(const ev::EventRecord& e) {
  const cal::CalendarDate d = FirstDate(e);
  std::string v = cal::DateText(d) + " " + ev::FormatFrequencyText(e) + (e.Sticky ? "+" : "") + " " +
                  cal::ZeroPad(e.WarningDays, 4) + (e.WarnInWeekdays ? "W" : "");
  if (e.EndNumber != cal::NoEndDate) v += " To:" + cal::DateText(e.EndDate);
  return v;
}

std::vector<std::string> EventUids(const std::vector<const ev::EventRecord*>& events) {
  std::vector<std::string> uids;
  uids.reserve(events.size());
  std::unordered_map<std::uint64_t, int> seen;
  seen.reserve(events.size());
  for (const ev::EventRecord* e : events) {
    std::uint64_t h = platform::HashBytes(platform::HashSeed, e->Text);
    h = platform::HashBytes(platform::HashBytes(h, "\x1F"), ev::FormatFrequencyText(*e));
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    const int n = seen[h]++;
    uids.push_back(std::string(hex) + (n ? "-" + std::to_string(n) : "") + "@lorvet");
  }
  return uids;
}

namespace {

// libical's text of a component, which is freed.
std::string Serialized(icalcomponent* c) {
  char* text = icalcomponent_as_ical_string_r(c);
  std::string out = text ? text : "";
  icalmemory_free_buffer(text);
  icalcomponent_free(c);
  return out;
}

// A file that does not exist, is empty, or begins as a calendar does.
bool IsCalendarOrEmpty(const std::string& path) {
  platform::File file;
  platform::FileStatus status;
  {
    platform::OpenModeGuard mode(0, 4);
    status = platform::OpenFile(path, file);
  }
  if (status == platform::FileStatus::NotFound) return true;
  if (status != platform::FileStatus::Ok) return false;
  platform::LineReader reader(file);
  std::string line;
  if (!reader.Next(line)) return !reader.Failed() && file.Size() == 0;
  return line == "BEGIN:VCALENDAR";
}

}  // namespace

std::string ExportCalendar(const std::vector<const ev::EventRecord*>& events, cal::DayNumber today) {
  icalcomponent* calendar = icalcomponent_new_vcalendar();
  icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
  icalcomponent_add_property(calendar, icalproperty_new_prodid("-//Lorvet//Lorvet 3.1//EN"));
  // Each VEVENT is built and serialised on its own and goes in before the
  // calendar's END line: one calendar of thousands of events would be rebuilt in
  // libical's growing buffers many times over.
  std::string out = Serialized(calendar);
  const std::string end = "END:VCALENDAR\r\n";
  if (out.size() < end.size() || out.compare(out.size() - end.size(), end.size(), end) != 0) return {};
  out.resize(out.size() - end.size());
  const icaltimetype stamp =
      icaltime_from_timet_with_zone(std::time(nullptr), 0, icaltimezone_get_utc_timezone());
  const std::vector<std::string> uids = EventUids(events);
  const cal::DayNumber horizon = ExplicitDatesEnd(today);
  // Many events share a rule: libical reads each rule's text once. A rule that
  // holds allocated parts (none of ours do) is read anew each time.
  std::unordered_map<std::string, icalrecurrencetype> rules;
  const auto ruleProperty = [&rules](const std::string& text) {
    auto it = rules.find(text);
    if (it == rules.end()) {
      const icalrecurrencetype rule = icalrecurrencetype_from_string(text.c_str());
      if (rule.rscale) return icalproperty_new_rrule(rule);
      it = rules.emplace(text, rule).first;
    }
    return icalproperty_new_rrule(it->second);
  };

  // The VEVENTs of events [from, to), one after another.
  const auto eventsText = [&](std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to; ++i) {
      const ev::EventRecord& e = *events[i];
      const cal::CalendarDate first = FirstDate(e);
      // Due only after its end date: the event is dropped before it ever comes due.
      if (cal::DayNumberOf(first) > e.EndNumber) continue;
      icalcomponent* event = icalcomponent_new_vevent();
      icalcomponent_add_property(event, icalproperty_new_uid(uids[i].c_str()));
      icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));
      icalcomponent_add_property(event, icalproperty_new_dtstart(IcalDate(first)));
      icalcomponent_add_property(event, icalproperty_new_summary(Utf8(e.Text).c_str()));
      icalproperty* own = icalproperty_new_x(LorvetRuleValue(e).c_str());
      icalproperty_set_x_name(own, LorvetRuleProperty);
      icalcomponent_add_property(event, own);

      std::string memos;
      for (const std::string& m : {e.Memo1.str(), e.Memo2.str(), e.Memo3.str()}) {
        if (text::Trim(m).empty()) continue;
        if (!memos.empty()) memos += '\n';
        memos += Utf8(m);
      }
      if (!memos.empty()) icalcomponent_add_property(event, icalproperty_new_description(memos.c_str()));
      if (const int position = cat::CategoryPosition(e.Category);
          position && e.Category != cat::UncategorizedCode)
        icalcomponent_add_property(
            event, icalproperty_new_categories(Utf8(cat::CategoryDescription(position)).c_str()));

      const IcsRecurrence rec = RecurrenceOf(e, today);
      if (rec.Repeats && !rec.Rule.empty()) {
        std::string rule = rec.Rule;
        if (e.EndNumber != cal::NoEndDate) rule += ";UNTIL=" + IcsDateText(e.EndDate);
        icalcomponent_add_property(event, ruleProperty(rule));
      } else if (rec.Repeats) {
        const std::vector<cal::CalendarDate> dates = OccurrenceDates(e, horizon);
        const SettledRecurrence settled = SettledRecurrenceOf(e, dates, today);
        const auto addDate = [event](const cal::CalendarDate& d) {
          icaldatetimeperiodtype rdate{};
          rdate.time = IcalDate(d);
          rdate.period = icalperiodtype_null_period();
          icalcomponent_add_property(event, icalproperty_new_rdate(rdate));
        };
        if (settled.Rule.empty()) {
          for (std::size_t k = 1; k < dates.size(); ++k) addDate(dates[k]);
        } else {
          std::string rule = settled.Rule;
          if (e.EndNumber != cal::NoEndDate) rule += ";UNTIL=" + IcsDateText(e.EndDate);
          icalcomponent_add_property(event, ruleProperty(rule));
          for (const cal::CalendarDate& d : settled.Added) addDate(d);
          for (const cal::CalendarDate& d : settled.Excluded)
            icalcomponent_add_property(event, icalproperty_new_exdate(IcalDate(d)));
        }
      }

      if (e.WarningDays > 0) {
        // Warning weekdays become the calendar days they span before the first date.
        const cal::DayNumber start = cal::DayNumberOf(first);
        const int days = e.WarnInWeekdays
                             ? cal::DaysBetween(cal::SubtractWeekdays(e.WarningDays, start), start)
                             : e.WarningDays;
        icalcomponent* alarm = icalcomponent_new_valarm();
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        icalcomponent_add_property(alarm, icalproperty_new_description(Utf8(e.Text).c_str()));
        const std::string trigger = "-P" + std::to_string(days) + "D";
        icalcomponent_add_property(alarm,
                                   icalproperty_new_trigger(icaltriggertype_from_string(trigger.c_str())));
        icalcomponent_add_component(event, alarm);
      }
      text += Serialized(event);
    }
    return text;
  };
  // A large calendar is made in two halves at once where a second processor is
  // free; the text is the same either way.
  const std::size_t half = events.size() >= ExportSplitAt ? events.size() / 2 : events.size();
  std::string firstHalf, secondHalf;
  const bool split =
      half < events.size() && platform::RunBesideInCopy([&] { return eventsText(half, events.size()); },
                                                        [&] { firstHalf = eventsText(0, half); }, secondHalf);
  if (half == events.size()) firstHalf = eventsText(0, half);
  if (!split) secondHalf = eventsText(half, events.size());
  out += firstHalf;
  out += secondHalf;
  out += end;
  return out;
}

int RunExport(const OutputRequest& request) {
  if (!LoadForOutput(request.OptionText)) return OutputError;
  platform::MergeFreedBlocksAtOnce();
  std::vector<const ev::EventRecord*> events;
  for (const ev::EventRecord* e = evlist::List.First; e; e = e->Next)
    if (!e->Deleted) events.push_back(e);
  const std::string calendar = ExportCalendar(events, cal::Today());
  if (request.IcsFile.empty()) {
    platform::ConsoleWriteRaw(calendar);
    platform::ConsoleFlush();
    return OutputListed;
  }
  // Only a calendar is ever replaced: a FILE that names the event file or any
  // other file with contents (the event file name given where FILE belongs, say)
  // is refused and stays as it was.
  if (const std::string target = platform::ExpandPath(request.IcsFile);
      target == platform::ExpandPath(Settings.EventFileName) || !IsCalendarOrEmpty(target)) {
    platform::ErrorWriteLine("lorvet: " + request.IcsFile + " is not an iCalendar file; it is left as it is");
    return OutputError;
  }
  // Written whole or not at all.
  platform::Rewrite out;
  out.HashContent(false);
  platform::FileStatus status = out.Begin(request.IcsFile);
  if (status == platform::FileStatus::Ok) {
    out.Write(calendar);
    status = out.Commit();
  }
  if (status != platform::FileStatus::Ok) {
    platform::ErrorWriteLine("lorvet: cannot write " + request.IcsFile);
    return OutputError;
  }
  return OutputListed;
}

}  // namespace lv::app
