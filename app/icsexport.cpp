// The iCalendar export, built and written by libical.
#include "app/icsexport.hpp"

#include <libical/ical.h>

#include <ctime>
#include <unordered_map>

#include "app/rundefaults.hpp"
#include "core/category.hpp"
#include "core/occurrences.hpp"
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

cal::CalendarDate FirstDate(const ev::EventRecord& e) { return occ::FirstDate(e); }

std::vector<cal::CalendarDate> OccurrenceDates(const ev::EventRecord& e, cal::DayNumber last,
                                               std::size_t limit) {
  std::vector<cal::CalendarDate> dates;
  for (occ::OccurrenceStepper step(e); !step.Done() && step.Number() <= last && dates.size() < limit;
       step.Next())
    dates.push_back(step.Date());
  return dates;
}

IcsRecurrence RecurrenceOf(const ev::EventRecord& e, cal::DayNumber today) {
  IcsRecurrence r;
  r.Start = FirstDate(e);
  if (e.Frequency == ev::Once || e.Frequency > ev::FloatingFrequency) return r;
  if (e.Frequency != ev::FloatingFrequency && e.EveryN < 1) return r;
  r.Repeats = true;
  const cal::CalendarDate first = r.Start;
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
    // A missed date (of a sticky event) jumps to today at the first step and goes
    // on by days from there: the rule starts at the date after the missed one.
    if (cal::DayNumberOf(first) < today) {
      const std::vector<cal::CalendarDate> dates = OccurrenceDates(e, cal::NoEndDate, 2);
      if (dates.size() < 2) return r;
      r.Before.push_back(dates[0]);
      r.Start = dates[1];
    }
    r.Rule = "FREQ=DAILY" + interval(e.EveryN);
    return r;
  }
  if (e.Frequency <= ev::QuadWeekly) {
    static constexpr int weeks[5] = {0, 0, 1, 2, 4};
    r.Rule = "FREQ=WEEKLY" + interval(weeks[e.Frequency] * e.EveryN);
    return r;
  }
  // Monthly to two-yearly: a day past the 28th is clamped at the first shorter
  // month it passes and stays there. Once every month the steps pass through has
  // the day, nothing is clamped again: from that date the plain rule gives the
  // program's dates for ever. The day drops at most three times (31, 30, 29, 28),
  // each within one cycle of steps (at most twelve) where it drops at all.
  // "Every n" makes n single steps, each clamped: every month a single step
  // reaches counts.
  const int step = StepMonths(e), months = step * e.EveryN;
  const std::vector<cal::CalendarDate> dates = EveryMonthHasDay(first.Month, first.Day, step)
                                                   ? std::vector<cal::CalendarDate>{first}
                                                   : OccurrenceDates(e, cal::NoEndDate, 3 * 12 + 1);
  for (std::size_t k = 0; k < dates.size(); ++k) {
    if (!EveryMonthHasDay(dates[k].Month, dates[k].Day, step)) continue;
    r.Start = dates[k];
    r.Before.assign(dates.begin(), dates.begin() + static_cast<std::ptrdiff_t>(k));
    r.Rule = months % 12 == 0 ? "FREQ=YEARLY" + interval(months / 12) : "FREQ=MONTHLY" + interval(months);
    return r;
  }
  return r;
}

cal::DayNumber ExplicitDatesEnd(cal::DayNumber today) {
  const cal::CalendarDate t = cal::DateOfDayNumber(today);
  const int year = t.Year + ExplicitDateYears;
  return cal::DayNumberOf(t.Month, std::min<int>(t.Day, cal::DaysInMonth(t.Month, year)), year);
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

// Appends the lines of `in` folded (see FoldContentLines).
void AppendFolded(std::string& out, std::string_view in) {
  std::size_t at = 0;
  while (at < in.size()) {
    std::size_t end = in.find("\r\n", at);
    if (end == std::string_view::npos) end = in.size();
    // 75 octets on the first line, a blank and 74 on each continuation line; a
    // fold goes before the first byte of a character, never inside one.
    std::size_t width = 75, p = at;
    while (end - p > width) {
      std::size_t cut = p + width;
      while (cut > p && (static_cast<unsigned char>(in[cut]) & 0xC0) == 0x80) --cut;
      if (cut == p) cut = p + width;
      out.append(in.substr(p, cut - p));
      out += "\r\n ";
      p = cut;
      width = 74;
    }
    out.append(in.substr(p, end - p));
    if (end < in.size()) out += "\r\n";
    at = end + 2;
  }
}

}  // namespace

std::string FoldContentLines(std::string_view in) {
  std::string out;
  out.reserve(in.size() + in.size() / 24);
  AppendFolded(out, in);
  return out;
}

std::string EscapeText(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 8);
  for (char c : s) {
    if (c == '\\' || c == ';' || c == ',') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

namespace {

// Text of the file as the calendar shows it: UTF-8, trimmed, every control as
// its glyph (a memo separator or an escape sequence in the event file is data).
std::string CalendarText(std::string_view cp437) { return text::VisibleCp437(text::Trim(cp437)); }

// Appends libical's text, which is freed, with libical's folds taken out: it
// folds inside line ends and UTF-8 sequences, so the calendar is folded anew.
void AppendUnfolded(std::string& out, char* text) {
  const std::string_view folded = text ? text : "";
  for (std::size_t at = 0;;) {
    const std::size_t fold = folded.find("\r\n ", at);
    out.append(folded.substr(at, fold == std::string_view::npos ? std::string_view::npos : fold - at));
    if (fold == std::string_view::npos) break;
    at = fold + 3;
  }
  icalmemory_free_buffer(text);
}

// libical's text of a component, which is freed.
std::string Serialized(icalcomponent* c) {
  std::string out;
  AppendUnfolded(out, icalcomponent_as_ical_string_r(c));
  icalcomponent_free(c);
  return out;
}

// libical's content line of a property, which is freed.
std::string SerializedProperty(icalproperty* p) {
  std::string out;
  AppendUnfolded(out, icalproperty_as_ical_string_r(p));
  icalproperty_free(p);
  return out;
}

// The BEGIN and END lines libical writes around a component's content lines.
void Frame(icalcomponent* c, std::string& begin, std::string& end) {
  const std::string text = Serialized(c);
  const std::size_t line = text.find("\r\n");
  const std::size_t cut = line == std::string::npos ? text.size() : line + 2;
  begin = text.substr(0, cut);
  end = text.substr(cut);
}

// libical writes a component as its BEGIN line, the content line of each
// property in turn, its components, and its END line: the VEVENTs are put
// together from content lines libical writes one property at a time. Those that
// many events share (the stamp, a date, a rule, a trigger) are written once
// each; the others go through one property of each kind whose value is replaced,
// not a component tree built and freed for every event.
class EventLines {
 public:
  explicit EventLines(const icaltimetype& stamp)
      : uid_(icalproperty_new_uid("")),
        summary_(icalproperty_new_summary("")),
        description_(icalproperty_new_description("")),
        own_(icalproperty_new_x("")) {
    icalproperty_set_x_name(own_, LorvetRuleProperty);
    Frame(icalcomponent_new_vevent(), EventBegin, EventEnd);
    Frame(icalcomponent_new_valarm(), AlarmBegin, AlarmEnd);
    Stamp = SerializedProperty(icalproperty_new_dtstamp(stamp));
    Action = SerializedProperty(icalproperty_new_action(ICAL_ACTION_DISPLAY));
  }
  ~EventLines() {
    for (icalproperty* p : {uid_, summary_, description_, own_}) icalproperty_free(p);
  }
  EventLines(const EventLines&) = delete;
  EventLines& operator=(const EventLines&) = delete;

  std::string EventBegin, EventEnd, AlarmBegin, AlarmEnd, Stamp, Action;

  void Uid(std::string& out, const char* v) { Append(out, uid_, icalproperty_set_uid, v); }
  void Summary(std::string& out, const char* v) { Append(out, summary_, icalproperty_set_summary, v); }
  void Description(std::string& out, const char* v) {
    Append(out, description_, icalproperty_set_description, v);
  }
  void OwnRule(std::string& out, const char* v) { Append(out, own_, icalproperty_set_x, v); }

  void Start(std::string& out, const cal::CalendarDate& d) {
    out += Cached(starts_, DateKey(d), [&] { return icalproperty_new_dtstart(IcalDate(d)); });
  }
  void Date(std::string& out, const cal::CalendarDate& d) {
    out += Cached(dates_, DateKey(d), [&] {
      icaldatetimeperiodtype rdate{};
      rdate.time = IcalDate(d);
      rdate.period = icalperiodtype_null_period();
      return icalproperty_new_rdate(rdate);
    });
  }
  void Rule(std::string& out, const std::string& text) {
    out += Cached(rules_, text,
                  [&] { return icalproperty_new_rrule(icalrecurrencetype_from_string(text.c_str())); });
  }
  void Trigger(std::string& out, int days) {
    out += Cached(triggers_, days, [&] {
      const std::string trigger = "-P" + std::to_string(days) + "D";
      return icalproperty_new_trigger(icaltriggertype_from_string(trigger.c_str()));
    });
  }

 private:
  static int DateKey(const cal::CalendarDate& d) { return (d.Year * 13 + d.Month) * 32 + d.Day; }

  static void Append(std::string& out, icalproperty* p, void (*set)(icalproperty*, const char*),
                     const char* v) {
    set(p, v);
    AppendUnfolded(out, icalproperty_as_ical_string_r(p));
  }

  template <class Key, class Make>
  static const std::string& Cached(std::unordered_map<Key, std::string>& cache, const Key& key, Make make) {
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, SerializedProperty(make())).first;
    return it->second;
  }

  icalproperty* uid_;
  icalproperty* summary_;
  icalproperty* description_;
  icalproperty* own_;
  std::unordered_map<int, std::string> starts_, dates_, triggers_;
  std::unordered_map<std::string, std::string> rules_;
};

// A calendar holds at least one component: one without events gets a time zone
// that nothing refers to, which readers pass over.
constexpr const char* UnusedTimeZone =
    "BEGIN:VTIMEZONE\r\nTZID:UTC\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
    "TZOFFSETFROM:+0000\r\nTZOFFSETTO:+0000\r\nTZNAME:UTC\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";

// A file that does not exist, is empty, or begins as a calendar does.
bool IsCalendarOrEmpty(const std::string& path) {
  platform::File file;
  platform::FileStatus status;
  {
    platform::OpenModeGuard mode(platform::ReadShared);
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
  // The VEVENTs go in before the calendar's END line: one calendar of thousands
  // of events would be rebuilt in libical's growing buffers many times over.
  std::string out = Serialized(calendar);
  const std::string end = "END:VCALENDAR\r\n";
  if (out.size() < end.size() || out.compare(out.size() - end.size(), end.size(), end) != 0) return {};
  out.resize(out.size() - end.size());
  const icaltimetype stamp =
      icaltime_from_timet_with_zone(std::time(nullptr), 0, icaltimezone_get_utc_timezone());
  const std::vector<std::string> uids = EventUids(events);
  const cal::DayNumber horizon = ExplicitDatesEnd(today);

  // The VEVENTs of events [from, to), one after another.
  const auto eventsText = [&](std::size_t from, std::size_t to) {
    EventLines lines(stamp);
    std::string text, vevent, memos;
    text.reserve((to - from) * 256);
    for (std::size_t i = from; i < to; ++i) {
      const ev::EventRecord& e = *events[i];
      const cal::CalendarDate first = FirstDate(e);
      // Due only after its end date: the event is dropped before it ever comes due.
      if (cal::DayNumberOf(first) > e.EndNumber) continue;
      const IcsRecurrence rec = RecurrenceOf(e, today);
      const bool ruled = rec.Repeats && !rec.Rule.empty() && cal::DayNumberOf(rec.Start) <= e.EndNumber;
      const std::string summary = CalendarText(e.Text);
      vevent = lines.EventBegin;
      // libical writes a category's commas as separators: the value goes in escaped.
      if (const int position = cat::CategoryPosition(e.Category);
          position && e.Category != cat::UncategorizedCode && vevent == "BEGIN:VEVENT\r\n")
        vevent += "CATEGORIES:" + EscapeText(CalendarText(cat::CategoryDescription(position))) + "\r\n";
      lines.Uid(vevent, uids[i].c_str());
      vevent += lines.Stamp;
      lines.Start(vevent, ruled ? rec.Start : first);
      lines.Summary(vevent, summary.c_str());
      lines.OwnRule(vevent, LorvetRuleValue(e).c_str());

      memos.clear();
      for (int i = 1; i <= text::MemoLines::Count; ++i) {
        const std::string_view m = e.Memos.line(i);
        if (text::Trim(m).empty()) continue;
        if (!memos.empty()) memos += '\n';
        memos += CalendarText(m);
      }
      if (!memos.empty()) lines.Description(vevent, memos.c_str());

      if (ruled) {
        std::string rule = rec.Rule;
        if (e.EndNumber != cal::NoEndDate) rule += ";UNTIL=" + IcsDateText(e.EndDate);
        lines.Rule(vevent, rule);
        for (const cal::CalendarDate& d : rec.Before) lines.Date(vevent, d);
      } else if (rec.Repeats) {
        const std::vector<cal::CalendarDate> dates = OccurrenceDates(e, horizon);
        for (std::size_t k = 1; k < dates.size(); ++k) lines.Date(vevent, dates[k]);
      }

      if (e.WarningDays > 0) {
        // Warning weekdays become the calendar days they span before the first date.
        const cal::DayNumber start = cal::DayNumberOf(first);
        const int days = e.WarnInWeekdays
                             ? cal::DaysBetween(cal::SubtractWeekdays(e.WarningDays, start), start)
                             : e.WarningDays;
        vevent += lines.AlarmBegin;
        vevent += lines.Action;
        lines.Description(vevent, summary.c_str());
        lines.Trigger(vevent, days);
        vevent += lines.AlarmEnd;
      }
      vevent += lines.EventEnd;
      AppendFolded(text, vevent);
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
  out = FoldContentLines(out);
  if (firstHalf.empty() && secondHalf.empty()) out += UnusedTimeZone;
  out += firstHalf;
  out += secondHalf;
  out += end;
  return out;
}

int RunExport(const OutputRequest& request) {
  if (request.IcsFile.empty()) platform::UseConsoleForData();
  if (!LoadForOutput(request.OptionText)) return OutputError;
  platform::MergeFreedBlocksAtOnce();
  std::vector<const ev::EventRecord*> events;
  for (const ev::EventRecord* e = evlist::List.First; e; e = e->Next)
    if (!e->Deleted) events.push_back(e);
  const std::string calendar = ExportCalendar(events, cal::Today());
  if (request.IcsFile.empty()) {
    platform::ConsoleWriteRaw(calendar);
    return EndDataOutput(OutputListed);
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
