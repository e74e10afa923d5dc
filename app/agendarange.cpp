// lorvet --agenda over a range of days: every occurrence of every event, by day.
#include "app/agendarange.hpp"

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>

#include "app/monthgrid.hpp"
#include "core/category.hpp"
#include "core/eventline.hpp"
#include "core/listfilter.hpp"
#include "platform/console.hpp"
#include "text/cp437.hpp"
#include "text/text.hpp"
#include "tui/form.hpp"

namespace lv::app {

namespace {

constexpr int MinYear = 1000, MaxYear = 9999;
// The most days a range may span (about 100 years).
constexpr int MaxRangeDays = 36600;

// Event texts as UTF-8, their control bytes as the glyphs the full screen shows.
std::string Shown(std::string_view cp437) { return text::Cp437ToUtf8(cp437, true); }

std::string RightTrimmed(std::string s) {
  const std::size_t end = s.find_last_not_of(' ');
  s.resize(end == std::string::npos ? 0 : end + 1);
  return s;
}

bool Digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

cal::CalendarDate DateOf(int month, int day, int year) {
  return cal::CalendarDate{static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day),
                           static_cast<std::int16_t>(year)};
}

bool InYears(const cal::CalendarDate& d) { return d.Year >= MinYear && d.Year <= MaxYear; }

std::string IsoText(const cal::CalendarDate& d) {
  return cal::ZeroPad(d.Year, 4) + "-" + cal::ZeroPad(d.Month, 2) + "-" + cal::ZeroPad(d.Day, 2);
}

// Days left to the occurrence, or (negative) days a missed sticky event is overdue.
std::int32_t DaysLeft(const RangeRow& row, cal::DayNumber today) {
  return row.Missed ? -cal::DaysBetween(row.Event->StickyNumber, today) : cal::DaysBetween(today, row.Number);
}

std::vector<std::string> Memos(const ev::EventRecord& e) {
  std::vector<std::string> memos;
  for (const std::string& m : {e.Memo1.str(), e.Memo2.str(), e.Memo3.str()})
    if (!text::Trim(m).empty()) memos.push_back(Shown(RightTrimmed(m)));
  return memos;
}

bool HasMemos(const ev::EventRecord& e) { return !e.Memo1.empty() || !e.Memo2.empty() || !e.Memo3.empty(); }

}  // namespace

bool ParseDateWord(const std::string& word, cal::DayNumber today, cal::CalendarDate& date) {
  const cal::CalendarDate t = cal::DateOfDayNumber(today);
  if (word == "*") {
    date = t;
    return true;
  }
  // "+", "-", "+N", "-N": days from today, as the form's + and - keys step.
  if ((word[0] == '+' || word[0] == '-') && (word.size() == 1 || (Digits(word.substr(1)) && word.size() <= 6))) {
    const int n = word.size() == 1 ? 1 : text::TextToInt(word.substr(1));
    date = cal::GregorianDate(cal::GregorianDay(t) + (word[0] == '+' ? n : -n));
    return InYears(date);
  }
  // YYYY-MM-DD.
  if (word.size() == 10 && word[4] == '-' && word[7] == '-' && Digits(word.substr(0, 4)) &&
      Digits(word.substr(5, 2)) && Digits(word.substr(8, 2))) {
    const int y = text::TextToInt(word.substr(0, 4)), m = text::TextToInt(word.substr(5, 2)),
              d = text::TextToInt(word.substr(8, 2));
    if (m < 1 || m > 12 || d < 1 || d > cal::DaysInMonth(m, y)) return false;
    date = DateOf(m, d, y);
    return InYears(date);
  }
  std::string value = word;
  if (!tui::CompleteDateValue(value)) return false;
  date = cal::SplitDateText(value);
  return InYears(date);
}

std::vector<RangeRow> RangeRows(const evlist::EventList& list, cal::DayNumber today, char category,
                                cal::DayNumber from, cal::DayNumber to) {
  const cal::DayNumber first = std::max(from, today);
  if (first > to) return {};
  // Within a day the main list orders events by text, then by type, then as they
  // stand in the file: the events are taken in that order, and each day's rows
  // gathered in it.
  std::vector<evlist::OrderKey> events;
  for (const ev::EventRecord* e = list.First; e; e = e->Next)
    if (!e->Deleted && evlist::InCategory(category, e->Category)) events.push_back(evlist::OrderKeyOf(*e));
  std::stable_sort(events.begin(), events.end(), [](evlist::OrderKey a, evlist::OrderKey b) {
    a.Date = b.Date = 0;
    return evlist::Before(a, b);
  });
  // Found occurrences are kept small (the event and the day) until they are
  // placed: a year of a large file has hundreds of thousands.
  const std::int64_t origin = cal::GregorianDay(cal::DateOfDayNumber(first));
  const std::size_t days =
      static_cast<std::size_t>(cal::GregorianDay(cal::DateOfDayNumber(to)) - origin + 1);
  struct Found {
    std::uint32_t event, day;
  };
  std::vector<RangeRow> missed;
  std::vector<Found> found;
  std::vector<occ::ListedOccurrence> dates;
  for (std::size_t i = 0; i < events.size(); ++i) {
    dates.clear();
    occ::AppendListedOccurrences(*events[i].Record, today, from, to, dates);
    for (const occ::ListedOccurrence& o : dates) {
      if (o.Missed) {
        missed.push_back({events[i].Record, o.Date, o.Number, true, static_cast<std::uint32_t>(i)});
        continue;
      }
      const std::int64_t day = std::clamp<std::int64_t>(cal::GregorianDay(o.Date) - origin, 0,
                                                        static_cast<std::int64_t>(days) - 1);
      found.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(day)});
    }
  }
  // Missed sticky events lead their day, by their missed dates.
  std::stable_sort(missed.begin(), missed.end(), [](const RangeRow& a, const RangeRow& b) {
    return a.Event->StickyNumber < b.Event->StickyNumber;
  });
  // The rest by day, each day's rows in the order found (a counting sort).
  std::vector<std::size_t> start(days + 1, 0);
  for (const Found& f : found) ++start[f.day + 1];
  for (std::size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
  std::vector<cal::CalendarDate> dayDates(days);
  for (std::size_t d = 0; d < days; ++d) dayDates[d] = cal::GregorianDate(origin + static_cast<std::int64_t>(d));
  std::vector<RangeRow> rows(missed.size() + found.size());
  std::copy(missed.begin(), missed.end(), rows.begin());
  for (const Found& f : found) {
    const cal::CalendarDate& date = dayDates[f.day];
    rows[missed.size() + start[f.day]++] = {events[f.event].Record, date, cal::DayNumberOf(date), false, f.event};
  }
  return rows;
}

std::vector<RangeRow> AgendaRows(const std::vector<const ev::EventRecord*>& events, cal::DayNumber today) {
  std::vector<RangeRow> rows;
  rows.reserve(events.size());
  for (const ev::EventRecord* e : events) {
    const bool missed = ev::IsOverdueSticky(*e, today);
    rows.push_back({e, missed ? cal::DateOfDayNumber(today) : e->DueDate, missed ? today : e->DueNumber, missed,
                    static_cast<std::uint32_t>(rows.size())});
  }
  return rows;
}

namespace {

// The part of an event's row from the type column on, the same on every day: cut
// where the main list's last column ends, with the memo mark there, UTF-8.
std::string RowTail(const ev::EventRecord& e, cal::DayNumber today, bool memoMark) {
  std::string line = ev::FormatEventLine(e, today);
  line.resize(ev::EventLineWidth - 1);
  if (memoMark && HasMemos(e)) line.back() = '*';
  return Shown(RightTrimmed(line.substr(ev::EventLineTypeColumn)));
}

void AppendRow(std::string& out, const RangeRow& row, cal::DayNumber today, const std::string& tail) {
  char lead[32];
  char* end = ev::PutOccurrenceColumns(lead, *row.Event, row.Date, row.Missed, today);
  if (tail.empty())
    while (end > lead && end[-1] == ' ') --end;
  out.append(lead, end);
  out += tail;
}

}  // namespace

std::string RowLine(const RangeRow& row, cal::DayNumber today, bool memoMark) {
  std::string line;
  AppendRow(line, row, today, RowTail(*row.Event, today, memoMark));
  return line;
}

std::string RowMemoLines(const RangeRow& row) {
  // Under the text column of the line.
  const std::string indent(26, ' ');
  std::string out;
  for (const std::string& m : Memos(*row.Event)) out += indent + m + '\n';
  return out;
}

void WriteRangeText(const std::vector<RangeRow>& rows, cal::DayNumber today, bool memos,
                    const std::function<void(std::string&)>& write) {
  // Each event's tail is made once, however many days it comes due on.
  std::uint32_t events = 0;
  for (const RangeRow& row : rows) events = std::max(events, row.EventIndex + 1);
  std::vector<std::string> tails(events);
  std::vector<bool> made(events);
  // Written a piece at a time: a long range never stands whole in memory.
  constexpr std::size_t Piece = 1 << 16;
  std::string out;
  out.reserve(Piece + 4096);
  cal::DayNumber day = 0;
  for (const RangeRow& row : rows) {
    if (row.Number != day) {
      day = row.Number;
      out += cal::WeekdayNames[cal::WeekdayOf(row.Date.Month, row.Date.Day, row.Date.Year)];
      out += ' ';
      cal::AppendDateText(out, row.Date);
      out += '\n';
    }
    std::string& tail = tails[row.EventIndex];
    if (!made[row.EventIndex]) {
      tail = RowTail(*row.Event, today, !memos);
      made[row.EventIndex] = true;
    }
    AppendRow(out, row, today, tail);
    out += '\n';
    if (memos) out += RowMemoLines(row);
    if (out.size() >= Piece) {
      write(out);
      out.clear();
    }
  }
  if (!out.empty()) write(out);
}

std::string RangeText(const std::vector<RangeRow>& rows, cal::DayNumber today, bool memos) {
  std::string all;
  WriteRangeText(rows, today, memos, [&](std::string& piece) { all += piece; });
  return all;
}

std::string RangeJson(const std::vector<RangeRow>& rows, cal::DayNumber today) {
  nlohmann::json array = nlohmann::json::array();
  for (const RangeRow& row : rows) {
    // The agenda's object for the event, dated at this occurrence.
    nlohmann::json o = AgendaJsonObject(*row.Event, today);
    o["date"] = IsoText(row.Date);
    o["weekday"] = cal::WeekdayNames[cal::WeekdayOf(row.Date.Month, row.Date.Day, row.Date.Year)];
    o["days_left"] = DaysLeft(row, today);
    o["missed"] = row.Missed;
    if (row.Missed) o["missed_date"] = IsoText(row.Event->StickyDate);
    array.push_back(std::move(o));
  }
  return array.dump(2) + "\n";
}

const char* const TemplateFields[] = {"date", "iso",   "weekday", "left",  "type",     "text",
                                      "memo1", "memo2", "memo3",  "memos", "category", "description",
                                      nullptr};

namespace {

// The fields in the order of TemplateFields; those from TypeField on belong to the
// event (the same on each of its days), the others to the day.
enum TemplateField { DateField, IsoField, WeekdayField, LeftField, TypeField, FieldCount = 12 };
static_assert(std::size(TemplateFields) == FieldCount + 1);

// A template read: text pieces, each followed by a field (or none, -1).
struct Piece {
  std::string text;
  int field = -1;
};

bool ReadTemplate(const std::string& t, std::vector<Piece>& pieces, std::string& error) {
  pieces.assign(1, Piece{});
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if ((c == '{' || c == '}') && i + 1 < t.size() && t[i + 1] == c) {
      pieces.back().text += c;
      ++i;
    } else if (c == '\\' && i + 1 < t.size() && (t[i + 1] == 't' || t[i + 1] == 'n')) {
      pieces.back().text += t[i + 1] == 't' ? '\t' : '\n';
      ++i;
    } else if (c == '{') {
      const std::size_t end = t.find('}', i);
      if (end == std::string::npos) {
        error = "--format: \"{\" without \"}\"";
        return false;
      }
      const std::string_view name(t.data() + i + 1, end - i - 1);
      int field = 0;
      while (TemplateFields[field] && name != TemplateFields[field]) ++field;
      if (!TemplateFields[field]) {
        error = "--format: unknown field {" + std::string(name) + "}";
        return false;
      }
      pieces.back().field = field;
      pieces.emplace_back();
      i = end;
    } else if (c == '}') {
      error = "--format: \"}\" without \"{\" (write \"}}\")";
      return false;
    } else {
      pieces.back().text += c;
    }
  }
  return true;
}

std::string FieldValue(int field, const RangeRow& row, cal::DayNumber today) {
  const ev::EventRecord& e = *row.Event;
  switch (field) {
    case DateField: return cal::DateText(row.Date);
    case IsoField: return IsoText(row.Date);
    case WeekdayField: return cal::WeekdayNames[cal::WeekdayOf(row.Date.Month, row.Date.Day, row.Date.Year)];
    case LeftField: return std::to_string(DaysLeft(row, today));
    case TypeField:
      // The list's type column.
      return text::Trim(ev::FormatEventLine(e, today).substr(ev::EventLineTypeColumn, 5));
    case TypeField + 1: return Shown(RightTrimmed(e.Text.str()));
    case TypeField + 2: return Shown(RightTrimmed(e.Memo1.str()));
    case TypeField + 3: return Shown(RightTrimmed(e.Memo2.str()));
    case TypeField + 4: return Shown(RightTrimmed(e.Memo3.str()));
    case TypeField + 5: {
      std::string all;
      for (const std::string& m : Memos(e)) all += (all.empty() ? "" : " / ") + m;
      return all;
    }
    case TypeField + 6: return std::string(1, e.Category);
    case TypeField + 7: {
      const int position = cat::CategoryPosition(e.Category);
      return position ? Shown(cat::CategoryDescription(position)) : std::string();
    }
    default: return {};
  }
}

}  // namespace

std::string CheckTemplate(const std::string& tmpl) {
  std::vector<Piece> pieces;
  std::string error;
  ReadTemplate(tmpl, pieces, error);
  return error;
}

std::string TemplateText(const std::vector<RangeRow>& rows, cal::DayNumber today, const std::string& tmpl) {
  std::vector<Piece> pieces;
  std::string error;
  if (!ReadTemplate(tmpl, pieces, error)) return {};
  // The event's fields are made once, however many days it comes due on.
  std::uint32_t events = 0;
  for (const RangeRow& row : rows) events = std::max(events, row.EventIndex + 1);
  std::vector<std::vector<std::string>> eventFields(events);
  std::string out;
  for (const RangeRow& row : rows) {
    std::vector<std::string>& fields = eventFields[row.EventIndex];
    if (fields.empty()) {
      fields.resize(FieldCount - TypeField);
      for (const Piece& p : pieces)
        if (p.field >= TypeField) fields[static_cast<std::size_t>(p.field - TypeField)] = FieldValue(p.field, row, today);
    }
    for (const Piece& p : pieces) {
      out += p.text;
      if (p.field >= TypeField)
        out += fields[static_cast<std::size_t>(p.field - TypeField)];
      else if (p.field >= 0)
        out += FieldValue(p.field, row, today);
    }
    out += '\n';
  }
  return out;
}

bool UsesRange(const OutputRequest& request) {
  const RangeRequest& r = request.Range;
  return r.Month || r.Range() || r.HasFormat;
}

std::string RangeRequestError(const OutputRequest& request) {
  const RangeRequest& r = request.Range;
  if (request.Export && (UsesRange(request) || r.Months != 1))
    return "--from, --to, --format, --month and --months go with --agenda";
  if (r.Months != 1 && !r.Month) return "--months goes with --month";
  if (r.Month && (r.Range() || r.HasFormat || request.Json || request.Days >= 0))
    return "--month takes --months, --memos and --category (not --from, --to, --days, --json or --format)";
  if (!r.To.empty() && request.Days >= 0) return "--to and --days cannot be combined";
  if (r.HasFormat && request.Json) return "--format and --json cannot be combined";
  return {};
}

int RunAgendaRange(const OutputRequest& request) {
  const RangeRequest& r = request.Range;
  if (r.HasFormat) {
    if (const std::string error = CheckTemplate(r.Format); !error.empty()) {
      platform::ErrorWriteLine("lorvet: " + error + " (fields: {date} {iso} {weekday} {left} {type} {text} "
                               "{memo1} {memo2} {memo3} {memos} {category} {description})");
      return OutputError;
    }
  }
  // The date words are read before the file, so that a wrong one costs no load;
  // the load takes its day from the same clock.
  cal::InitToday();
  const cal::DayNumber today = cal::Today();
  cal::CalendarDate from = cal::DateOfDayNumber(today), to = from;
  if (r.Month) {
    MonthSpan span;
    if (!ReadMonthSpan(r.MonthText, r.Months, today, span)) {
      platform::ErrorWriteLine("lorvet: --month needs a month as MM/YYYY (1000 to 9999)");
      return OutputError;
    }
    from = span.First;
    to = span.Last;
  } else if (r.Range()) {
    if (!r.From.empty() && !ParseDateWord(r.From, today, from)) {
      platform::ErrorWriteLine("lorvet: --from: no date in \"" + r.From +
                               "\" (MM/DD/YYYY, 3/15, *, +7, -1 or YYYY-MM-DD)");
      return OutputError;
    }
    if (!r.To.empty() && !ParseDateWord(r.To, today, to)) {
      platform::ErrorWriteLine("lorvet: --to: no date in \"" + r.To + "\" (MM/DD/YYYY, 3/15, *, +7, -1 or YYYY-MM-DD)");
      return OutputError;
    }
    if (r.To.empty()) {
      const int days = std::max(request.Days, 0);
      to = cal::GregorianDate(cal::GregorianDay(from) + days);
      if (!InYears(to)) to = DateOf(12, 31, MaxYear);
    }
    const std::int64_t span = cal::GregorianDay(to) - cal::GregorianDay(from);
    if (span < 0) {
      platform::ErrorWriteLine("lorvet: --to is before --from");
      return OutputError;
    }
    if (span > MaxRangeDays) {
      platform::ErrorWriteLine("lorvet: a range spans at most " + std::to_string(MaxRangeDays) + " days");
      return OutputError;
    }
  }

  if (!LoadForOutput(request.OptionText)) return OutputError;
  const char category = AgendaCategory(request.Category);
  std::vector<RangeRow> rows;
  if (r.Month || r.Range())
    rows = RangeRows(evlist::List, today, category, cal::DayNumberOf(from), cal::DayNumberOf(to));
  else
    rows = AgendaRows(AgendaEvents(evlist::List, today, category, request.Days), today);

  const auto write = [](std::string& piece) { platform::ConsoleWriteRaw(piece); };
  if (r.Month) {
    const bool styled = platform::ConsoleIsTerminal() && !platform::MonochromeTerminal();
    platform::ConsoleWriteRaw(MonthsText(from, r.Months, rows, today, OutputColumns(), styled));
    WriteRangeText(rows, today, request.Memos, write);
  } else if (r.HasFormat) {
    platform::ConsoleWriteRaw(TemplateText(rows, today, r.Format));
  } else if (request.Json) {
    platform::ConsoleWriteRaw(RangeJson(rows, today));
  } else {
    WriteRangeText(rows, today, request.Memos, write);
  }
  platform::ConsoleFlush();
  return rows.empty() ? OutputNone : OutputListed;
}

bool ReadRangeWord(const std::vector<std::string>& words, std::size_t& i, RangeRequest& r, std::string& error) {
  const std::string& w = words[i];
  const bool hasNext = i + 1 < words.size();
  if (w == "--from" || w == "--to") {
    if (!hasNext) {
      error = w + " needs a date (MM/DD/YYYY, 3/15, *, +7, -1 or YYYY-MM-DD)";
      return true;
    }
    (w == "--from" ? r.From : r.To) = words[++i];
    return true;
  }
  if (w == "--format") {
    // The template is one argument (blanks and all: the command tail keeps it whole).
    if (!hasNext || words[i + 1].compare(0, 2, "--") == 0) {
      error = "--format needs a template, for example \"{date} {text}\"";
      return true;
    }
    r.HasFormat = true;
    r.Format = words[++i];
    return true;
  }
  if (w == "--month") {
    r.Month = true;
    if (hasNext && IsMonthWord(words[i + 1])) r.MonthText = words[++i];
    return true;
  }
  if (w == "--months") {
    if (!hasNext || !Digits(words[i + 1]) || words[i + 1].size() > 3 || text::TextToInt(words[i + 1]) < 1 ||
        text::TextToInt(words[i + 1]) > MaxMonths) {
      error = "--months needs a number of months (1 to " + std::to_string(MaxMonths) + ")";
      return true;
    }
    r.Months = text::TextToInt(words[++i]);
    return true;
  }
  return false;
}

}  // namespace lv::app
