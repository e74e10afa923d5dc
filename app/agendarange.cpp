// lorvet --agenda over a range of days: every occurrence of every event, by day.
#include "app/agendarange.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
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

// Every date word is refused outside these years, and a --to computed past 9999 is clamped to the
// last day of 9999.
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

// Digits of any length pass; each caller bounds the length itself (+N to five digits, --months to
// three).
bool Digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The narrowing casts rely on callers having already checked the month, day and a four-digit year.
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
  for (int i = 1; i <= text::MemoLines::Count; ++i) {
    const std::string_view m = e.Memos.line(i);
    if (!text::Trim(m).empty()) memos.push_back(Shown(RightTrimmed(std::string(m))));
  }
  return memos;
}

bool HasMemos(const ev::EventRecord& e) { return !e.Memos.empty(); }

}  // namespace

// The word must not be empty, since word[0] is read. The forms are tried in order: "*", signed day
// steps, ISO, then the form's own date completion. Every accepted date must still fall in years
// 1000 to 9999.
bool ParseDateWord(const std::string& word, cal::DayNumber today, cal::CalendarDate& date) {
  const cal::CalendarDate t = cal::DateOfDayNumber(today);
  if (word == "*") {
    date = t;
    return true;
  }
  // "+", "-", "+N", "-N": days from today, as the form's + and - keys step.
  if ((word[0] == '+' || word[0] == '-') &&
      (word.size() == 1 || (Digits(word.substr(1)) && word.size() <= 6))) {
    // A lone sign means one day. At most five digits may follow, so "+99999" is the farthest step,
    // and a result outside the allowed years is refused.
    const int n = word.size() == 1 ? 1 : text::TextToInt(word.substr(1));
    date = cal::GregorianDate(cal::GregorianDay(t) + (word[0] == '+' ? n : -n));
    return InYears(date);
  }
  // YYYY-MM-DD.
  if (word.size() == 10 && word[4] == '-' && word[7] == '-' && Digits(word.substr(0, 4)) &&
      Digits(word.substr(5, 2)) && Digits(word.substr(8, 2))) {
    const int y = text::TextToInt(word.substr(0, 4)), m = text::TextToInt(word.substr(5, 2)),
              d = text::TextToInt(word.substr(8, 2));
    // The day is checked against the month's length in that year, so February 29 fails in a year
    // that is not a leap year.
    if (m < 1 || m > 12 || d < 1 || d > cal::DaysInMonth(m, y)) return false;
    date = DateOf(m, d, y);
    return InYears(date);
  }
  // Any other word goes through the form's date completion, so short forms such as "3/15" that the
  // form accepts work here too.
  std::string value = word;
  if (!tui::CompleteDateValue(value)) return false;
  date = cal::SplitDateText(value);
  return InYears(date);
}

RangeListing ListRange(const evlist::EventList& list, cal::DayNumber today, char category,
                       cal::DayNumber from, cal::DayNumber to) {
  RangeListing listing;
  // Days before today are never listed: first is the later of from and today. A range wholly in
  // the past yields an empty listing.
  const cal::DayNumber first = std::max(from, today);
  if (first > to) return listing;
  // Within a day the main list orders events by text, then by type, then as they
  // stand in the file: the events are taken in that order, and each day's rows
  // gathered in it.
  struct Key {
    std::pair<std::uint64_t, std::uint64_t> order;
    std::uint32_t place;  // in the file, for events that order alike
    const ev::EventRecord* record;
  };
  std::vector<Key> events;
  for (const ev::EventRecord* e = list.First; e; e = e->Next)
    if (!e->Deleted && evlist::InCategory(category, e->Category))
      events.push_back(
          {evlist::TextOrder(evlist::OrderKeyOf(*e)), static_cast<std::uint32_t>(events.size()), e});
  // Ties in text order fall back to place, the file position, so this sort gives the same result
  // as a stable one.
  std::sort(events.begin(), events.end(), [](const Key& a, const Key& b) {
    return a.order != b.order ? a.order < b.order : a.place < b.place;
  });
  listing.Events.reserve(events.size());
  for (const Key& k : events) listing.Events.push_back(k.record);

  const occ::RangeDays days(first, to);
  // The days of each event's occurrences found event by event (places[ends[i - 1]]
  // to places[ends[i]] for event i), then the rows placed by day in the order
  // found (a counting sort).
  std::vector<std::uint32_t> missed;
  std::vector<std::uint32_t> places;
  places.reserve(listing.Events.size() * 8);
  std::vector<std::uint32_t> ends(listing.Events.size());
  for (std::uint32_t i = 0; i < listing.Events.size(); ++i) {
    // AppendListedPlaces appends the day indexes of the event's occurrences in the range. When it
    // returns true, the event is also noted as missed.
    if (occ::AppendListedPlaces(*listing.Events[i], today, days, places)) missed.push_back(i);
    ends[i] = static_cast<std::uint32_t>(places.size());
  }
  std::vector<std::uint32_t> start(days.Size() + 1, 0);
  // Counts are shifted by one and then summed, which gives each day's first slot. With places
  // (0,2) for event 0 and (0) for event 1, counts are [0,2,0,1] and the sums are [0,2,2,3].
  for (std::uint32_t d : places) ++start[d + 1];
  for (std::size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
  // Missed sticky events lead their day (the first), by their missed dates.
  std::stable_sort(missed.begin(), missed.end(), [&](std::uint32_t a, std::uint32_t b) {
    return listing.Events[a]->StickyNumber < listing.Events[b]->StickyNumber;
  });
  const std::uint32_t lead = static_cast<std::uint32_t>(missed.size());
  listing.Rows.resize(lead + places.size());
  // Missed rows carry the MissedRow bit and come before all others, so they fall inside the first
  // day's rows.
  for (std::uint32_t k = 0; k < lead; ++k) listing.Rows[k] = missed[k] | RangeListing::MissedRow;
  for (std::uint32_t i = 0, k = 0; i < listing.Events.size(); ++i)
    for (; k < ends[i]; ++k) listing.Rows[lead + start[places[k]]++] = i;
  // start[d] now ends day d.
  listing.Days.resize(days.Size());
  for (std::size_t d = 0; d < days.Size(); ++d)
    listing.Days[d] = {days.Dates[d], days.Numbers[d], lead + start[d]};
  return listing;
}

std::vector<RangeRow> RangeRows(const evlist::EventList& list, cal::DayNumber today, char category,
                                cal::DayNumber from, cal::DayNumber to) {
  return RowsOf(ListRange(list, today, category, from, to));
}

// Walks the days in order, each taking rows up to its End, so days without rows add nothing. The
// MissedRow bit is split off into the Missed flag and the event index.
std::vector<RangeRow> RowsOf(const RangeListing& listing) {
  std::vector<RangeRow> rows;
  rows.reserve(listing.Rows.size());
  std::uint32_t r = 0;
  for (const RangeListing::Day& day : listing.Days)
    for (; r < day.End; ++r) {
      const std::uint32_t event = listing.Rows[r] & ~RangeListing::MissedRow;
      rows.push_back({listing.Events[event], day.Date, day.Number,
                      (listing.Rows[r] & RangeListing::MissedRow) != 0, event});
    }
  return rows;
}

// The inverse of RowsOf, for rows already grouped by day. A new day starts whenever Number
// changes, so only days with rows appear. Events is sized to the largest EventIndex, and any slots
// not named stay value-initialized.
RangeListing ListingOf(const std::vector<RangeRow>& rows) {
  RangeListing listing;
  for (const RangeRow& row : rows) {
    if (row.EventIndex >= listing.Events.size()) listing.Events.resize(row.EventIndex + 1);
    listing.Events[row.EventIndex] = row.Event;
    if (listing.Days.empty() || listing.Days.back().Number != row.Number)
      listing.Days.push_back({row.Date, row.Number, 0});
    listing.Rows.push_back(row.EventIndex | (row.Missed ? RangeListing::MissedRow : 0));
    listing.Days.back().End = static_cast<std::uint32_t>(listing.Rows.size());
  }
  return listing;
}

// Each event stands on its due day, except that a missed sticky event stands on today. EventIndex
// follows the given order.
std::vector<RangeRow> AgendaRows(const std::vector<const ev::EventRecord*>& events, cal::DayNumber today) {
  std::vector<RangeRow> rows;
  rows.reserve(events.size());
  for (const ev::EventRecord* e : events) {
    const bool missed = ev::IsOverdueSticky(*e, today);
    rows.push_back({e, missed ? cal::DateOfDayNumber(today) : e->DueDate, missed ? today : e->DueNumber,
                    missed, static_cast<std::uint32_t>(rows.size())});
  }
  return rows;
}

namespace {

// The part of an event's row from the type column on, the same on every day: cut
// where the main list's last column ends, with the memo mark there, UTF-8.
std::string RowTail(const ev::EventRecord& e, bool memoMark) {
  // The width runs from the type column to one short of the line width. The text gets whatever
  // room PutTypeColumn left, cut to fit, and blanks fill the rest.
  constexpr std::size_t width = ev::EventLineWidth - 1 - ev::EventLineTypeColumn;
  char line[width];
  char* p = ev::PutTypeColumn(line, e);
  const std::string_view text = e.Text.view().substr(0, static_cast<std::size_t>(line + width - p));
  p = std::copy(text.begin(), text.end(), p);
  std::fill(p, line + width, ' ');
  // The memo mark overwrites the last column, even over text that reached it.
  if (memoMark && HasMemos(e)) line[width - 1] = '*';
  std::string_view tail(line, width);
  // When the tail is all blanks, find_last_not_of gives npos and npos + 1 wraps to 0, so the
  // result is empty.
  return Shown(tail.substr(0, tail.find_last_not_of(' ') + 1));
}

void AppendRow(std::string& out, const RangeRow& row, cal::DayNumber today, const std::string& tail) {
  char lead[32];
  char* end = ev::PutOccurrenceColumns(lead, *row.Event, row.Date, row.Missed, today);
  // With an empty tail, the lead's trailing blanks are cut so the line never ends in blanks.
  if (tail.empty())
    while (end > lead && end[-1] == ' ') --end;
  out.append(lead, end);
  out += tail;
}

// Output gathered in pieces of about this size for the writer.
constexpr std::size_t PieceBytes = 1 << 16;

// The piece being gathered: room is made for a row's bytes, which are put at a pointer.
class PieceBuffer {
 public:
  // Starts at twice PieceBytes so a row still fits after the gathered bytes pass the flush mark.
  // The writer is held by reference and must outlive the buffer; the destructor hands on what is
  // left.
  explicit PieceBuffer(const PieceWriter& write)
      : write_(write), size_(2 * PieceBytes), buf_(new char[size_]) {}
  ~PieceBuffer() { Flush(); }
  // Room for n more bytes, the piece so far handed on when it is full.
  char* Room(std::size_t n) {
    // When n bytes will not fit, the gathered bytes go out first. The buffer is replaced only when
    // n alone exceeds its size, so the new buffer is exactly n bytes.
    if (used_ + n > size_) {
      Flush();
      if (n > size_) {
        size_ = n;
        buf_.reset(new char[size_]);
      }
    }
    return buf_.get() + used_;
  }
  // The caller must have written no more than the room it asked for. Once PieceBytes is reached,
  // the piece is handed on at once.
  void Used(const char* end) {
    used_ = static_cast<std::size_t>(end - buf_.get());
    if (used_ >= PieceBytes) Flush();
  }
  static char* Put(char* p, std::string_view s) {
    std::memcpy(p, s.data(), s.size());
    return p + s.size();
  }
  void Append(std::string_view s) { Used(Put(Room(s.size()), s)); }
  void Flush() {
    if (used_) write_(std::string_view(buf_.get(), used_));
    used_ = 0;
  }

 private:
  const PieceWriter& write_;
  std::size_t size_, used_ = 0;
  std::unique_ptr<char[]> buf_;
};

// Texts made once per event, however many days it comes due on, kept in one store.
class EventTexts {
 public:
  EventTexts(std::size_t events, std::size_t perEvent)
      : per_(perEvent), spans_(events * perEvent), made_(events, false) {}
  // Whether the event's texts are made (and from now on, that they will be).
  bool Made(std::uint32_t event) {
    if (made_[event]) return true;
    made_[event] = true;
    return false;
  }
  void Set(std::uint32_t event, std::size_t k, std::string_view text) {
    // All events and parts share one string, addressed by 32-bit offset and size pairs. Appending
    // never moves earlier spans, because they are offsets rather than pointers.
    spans_[event * per_ + k] = {static_cast<std::uint32_t>(store_.size()),
                                static_cast<std::uint32_t>(text.size())};
    store_.append(text);
  }
  std::string_view Get(std::uint32_t event, std::size_t k) const {
    const auto [at, size] = spans_[event * per_ + k];
    return std::string_view(store_).substr(at, size);
  }

 private:
  std::size_t per_;
  std::string store_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spans_;
  std::vector<bool> made_;
};

std::uint32_t EventOf(std::uint32_t row) { return row & ~RangeListing::MissedRow; }
bool IsMissed(std::uint32_t row) { return (row & RangeListing::MissedRow) != 0; }

}  // namespace

// One row's complete line, built fresh each time. WriteRangeText builds the same line but reuses
// each event's tail.
std::string RowLine(const RangeRow& row, cal::DayNumber today, bool memoMark) {
  std::string line;
  AppendRow(line, row, today, RowTail(*row.Event, memoMark));
  return line;
}

// Each non-blank memo line, indented under the text column and newline-ended; empty when the event
// has none.
std::string RowMemoLines(const RangeRow& row) {
  // Under the text column of the line.
  const std::string indent(26, ' ');
  std::string out;
  for (const std::string& m : Memos(*row.Event)) out += indent + m + '\n';
  return out;
}

void WriteRangeText(const RangeListing& listing, cal::DayNumber today, bool memos, const PieceWriter& write) {
  // Each event's row from the type column on, with its line end and memo lines,
  // made once: where it is in the store, and whether its tail is empty (then the
  // lead is cut at its last character).
  struct Rest {
    std::uint32_t At = 0, Size = 0;
    bool Made = false, Empty = false;
  };
  std::vector<Rest> rests(listing.Events.size());
  std::string store;
  PieceBuffer out(write);
  std::uint32_t r = 0;
  for (const RangeListing::Day& day : listing.Days) {
    // Days without rows get no header at all.
    if (r == day.End) continue;
    std::string header = cal::WeekdayNames[cal::WeekdayOf(day.Date.Month, day.Date.Day, day.Date.Year)];
    header += ' ';
    cal::AppendDateText(header, day.Date);
    header += '\n';
    out.Append(header);
    // The columns after the category are the same for every row of the day.
    char dayLead[32];
    // The lead is built once per day from the day's first event, as not missed. Its first byte,
    // the category, is dropped, and each row puts its own category in front.
    const char* dayLeadEnd =
        ev::PutOccurrenceColumns(dayLead, *listing.Events[EventOf(listing.Rows[r])], day.Date, false, today);
    const std::string_view lead(dayLead + 1, static_cast<std::size_t>(dayLeadEnd - dayLead - 1));
    for (; r < day.End; ++r) {
      const std::uint32_t event = EventOf(listing.Rows[r]);
      const ev::EventRecord& e = *listing.Events[event];
      Rest& rest = rests[event];
      if (!rest.Made) {
        const RangeRow row{&e, day.Date, day.Number, false, event};
        // The memo mark is shown only when memo lines are not being printed under the row.
        std::string tail = RowTail(e, !memos);
        rest.Made = true;
        rest.Empty = tail.empty();
        tail += '\n';
        if (memos) tail += RowMemoLines(row);
        rest.At = static_cast<std::uint32_t>(store.size());
        rest.Size = static_cast<std::uint32_t>(tail.size());
        store += tail;
      }
      // The 32 bytes are the room the lead columns are built in, the same as dayLead, followed by
      // the stored tail.
      char* p = out.Room(32 + rest.Size);
      // Missed rows need their own columns, and rows with an empty tail need the lead's trailing
      // blanks cut, so both are built in full rather than from the shared lead.
      if (IsMissed(listing.Rows[r]) || rest.Empty) {
        char* end = ev::PutOccurrenceColumns(p, e, day.Date, IsMissed(listing.Rows[r]), today);
        if (rest.Empty)
          while (end > p && end[-1] == ' ') --end;
        p = end;
      } else {
        *p++ = e.Category;
        p = PieceBuffer::Put(p, lead);
      }
      out.Used(PieceBuffer::Put(p, std::string_view(store.data() + rest.At, rest.Size)));
    }
  }
}

// Collects the whole listing into one string through a writer that appends every piece.
std::string RangeText(const std::vector<RangeRow>& rows, cal::DayNumber today, bool memos) {
  std::string all;
  WriteRangeText(ListingOf(rows), today, memos, [&](std::string_view piece) { all += piece; });
  return all;
}

void WriteRangeJson(const RangeListing& listing, cal::DayNumber today, const PieceWriter& write) {
  // The agenda's object for each event, dated at each occurrence and written as
  // the JSON library writes an array of them with an indent of 2. The members
  // that differ by day come between the event's own, in the order of their names.
  static const char* const dayMembers[] = {"date", "days_left", "missed", "missed_date", "weekday"};
  // One slot before each day member and one after the last, six per event.
  constexpr std::size_t Parts = std::size(dayMembers) + 1;
  EventTexts parts(listing.Events.size(), Parts);
  // A member: its name as the library writes it, then its value.
  const auto name = [](const std::string& n) { return "    " + nlohmann::json(n).dump() + ": "; };
  const auto member = [](std::string& out, const std::string& named, std::string_view value) {
    out += named;
    out += value;
    out += ",\n";
  };
  std::string dayNamed[std::size(dayMembers)];
  for (std::size_t k = 0; k < std::size(dayMembers); ++k) dayNamed[k] = name(dayMembers[k]);
  std::string out;
  out.reserve(PieceBytes + 4096);
  // any records whether an object has been written. With none, the output is "[]" and a newline,
  // as dump(2) gives for an empty array.
  out += '[';
  bool any = false;
  std::uint32_t r = 0;
  for (const RangeListing::Day& day : listing.Days) {
    if (r == day.End) continue;
    const std::string date = nlohmann::json(IsoText(day.Date)).dump();
    const std::string weekday =
        nlohmann::json(cal::WeekdayNames[cal::WeekdayOf(day.Date.Month, day.Date.Day, day.Date.Year)]).dump();
    const std::string daysLeft = std::to_string(cal::DaysBetween(today, day.Number));
    for (; r < day.End; ++r) {
      const std::uint32_t event = EventOf(listing.Rows[r]);
      const ev::EventRecord& e = *listing.Events[event];
      if (!parts.Made(event)) {
        std::string text[Parts];
        const nlohmann::json object = AgendaJsonObject(e, today);
        for (const auto& [key, value] : object.items()) {
          std::size_t k = 0;
          while (k < std::size(dayMembers) && key > dayMembers[k]) ++k;
          // The event's own date, days_left, missed and weekday are dropped, because each row
          // writes its day's values instead.
          if (k < std::size(dayMembers) && key == dayMembers[k]) continue;
          // A nested value's lines are indented under its member.
          std::string v = value.dump(2);
          // dump(2) indents a nested value's inner lines from column zero. Four more spaces after
          // each newline put them under the member, as with the memos array.
          for (std::size_t at = v.find('\n'); at != std::string::npos; at = v.find('\n', at + 1))
            v.insert(at + 1, 4, ' ');
          member(text[k], name(key), v);
        }
        for (std::size_t k = 0; k < Parts; ++k) parts.Set(event, k, text[k]);
      }
      const bool missed = IsMissed(listing.Rows[r]);
      out += any ? ",\n  {\n" : "\n  {\n";
      any = true;
      out += parts.Get(event, 0);
      member(out, dayNamed[0], date);
      out += parts.Get(event, 1);
      // A missed row counts back from its sticky day rather than using the day's shared count.
      member(out, dayNamed[1], missed ? std::to_string(-cal::DaysBetween(e.StickyNumber, today)) : daysLeft);
      out += parts.Get(event, 2);
      member(out, dayNamed[2], missed ? "true" : "false");
      out += parts.Get(event, 3);
      // missed_date appears only on missed rows, and it falls between slots 3 and 4 as its name
      // sorts.
      if (missed) member(out, dayNamed[3], nlohmann::json(IsoText(e.StickyDate)).dump());
      out += parts.Get(event, 4);
      member(out, dayNamed[4], weekday);
      out += parts.Get(event, 5);
      // The last member has no comma.
      out.resize(out.size() - 2);
      out += "\n  }";
      // Pieces are handed on once PieceBytes is reached; whatever remains goes out with the
      // closing bracket.
      if (out.size() >= PieceBytes) {
        write(out);
        out.clear();
      }
    }
  }
  out += any ? "\n]\n" : "]\n";
  write(out);
}

std::string RangeJson(const std::vector<RangeRow>& rows, cal::DayNumber today) {
  std::string all;
  WriteRangeJson(ListingOf(rows), today, [&](std::string_view piece) { all += piece; });
  return all;
}

// A name's index is its field number. The first four fields belong to the day, and the trailing
// nullptr ends the name search in ReadTemplate.
const char* const TemplateFields[] = {"date",  "iso",   "weekday", "left",     "type",        "text", "memo1",
                                      "memo2", "memo3", "memos",   "category", "description", nullptr};

namespace {

// The fields in the order of TemplateFields; those from TypeField on belong to the
// event (the same on each of its days), the others to the day.
enum TemplateField { DateField, IsoField, WeekdayField, LeftField, TypeField, FieldCount = 12 };
// Adding a field name means raising FieldCount with it, or this check fails.
static_assert(std::size(TemplateFields) == FieldCount + 1);

// A template read: text pieces, each followed by a field (or none, -1).
struct Piece {
  std::string text;
  int field = -1;
};

// Text collects into the last piece until a field closes it and opens the next. For example,
// "{date} {text}" gives ("", date), (" ", text), ("", none). "{{" and "}}" are literal braces, and
// \t and \n become a tab and a newline. An unknown name or a lone brace fails with error set.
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
    case DateField:
      return cal::DateText(row.Date);
    case IsoField:
      return IsoText(row.Date);
    case WeekdayField:
      return cal::WeekdayNames[cal::WeekdayOf(row.Date.Month, row.Date.Day, row.Date.Year)];
    case LeftField:
      return std::to_string(DaysLeft(row, today));
    case TypeField:
      // The list's type column.
      return text::Trim(ev::FormatEventLine(e, today).substr(ev::EventLineTypeColumn, 5));
    case TypeField + 1:
      return Shown(RightTrimmed(e.Text.str()));
    case TypeField + 2:
    case TypeField + 3:
    case TypeField + 4:
      return Shown(RightTrimmed(std::string(e.Memos.line(field - (TypeField + 1)))));
    case TypeField + 5: {
      std::string all;
      // Only non-blank memos are joined, with " / " between them.
      for (const std::string& m : Memos(e)) all += (all.empty() ? "" : " / ") + m;
      return all;
    }
    case TypeField + 6:
      return std::string(1, e.Category);
    case TypeField + 7: {
      const int position = cat::CategoryPosition(e.Category);
      return position ? Shown(cat::CategoryDescription(position)) : std::string();
    }
    default:
      return {};
  }
}

}  // namespace

// The pieces are thrown away; only the error is kept, empty when the template reads cleanly.
std::string CheckTemplate(const std::string& tmpl) {
  std::vector<Piece> pieces;
  std::string error;
  ReadTemplate(tmpl, pieces, error);
  return error;
}

void WriteTemplateText(const RangeListing& listing, cal::DayNumber today, const std::string& tmpl,
                       const PieceWriter& write) {
  std::vector<Piece> pieces;
  std::string error;
  // A template that fails to read writes nothing here. RunAgendaRange calls CheckTemplate before
  // loading, so the error has already been reported.
  if (!ReadTemplate(tmpl, pieces, error)) return;
  // The event's fields are made once, however many days it comes due on, and the
  // day's once for all its rows (but the days left of a missed event).
  EventTexts fields(listing.Events.size(), FieldCount - TypeField);
  std::string dayFields[TypeField];
  PieceBuffer out(write);
  std::uint32_t r = 0;
  for (const RangeListing::Day& day : listing.Days) {
    if (r == day.End) continue;
    // Day fields come from the day's first event, taken as not missed, because date, iso, weekday
    // and left then depend only on the day.
    const RangeRow dayRow{listing.Events[EventOf(listing.Rows[r])], day.Date, day.Number, false, 0};
    for (const Piece& p : pieces)
      if (p.field >= 0 && p.field < TypeField) dayFields[p.field] = FieldValue(p.field, dayRow, today);
    for (; r < day.End; ++r) {
      const std::uint32_t event = EventOf(listing.Rows[r]);
      const RangeRow row{listing.Events[event], day.Date, day.Number, IsMissed(listing.Rows[r]), event};
      // An event's fields are made on its first row, and only those the template uses; the others
      // are stored empty.
      if (!fields.Made(event))
        for (int f = TypeField; f < FieldCount; ++f)
          fields.Set(event, static_cast<std::size_t>(f - TypeField),
                     std::any_of(pieces.begin(), pieces.end(), [&](const Piece& p) { return p.field == f; })
                         ? FieldValue(f, row, today)
                         : std::string());
      for (const Piece& p : pieces) {
        out.Append(p.text);
        if (p.field >= TypeField)
          out.Append(fields.Get(event, static_cast<std::size_t>(p.field - TypeField)));
        else if (p.field == LeftField && row.Missed)
          out.Append(FieldValue(p.field, row, today));
        else if (p.field >= 0)
          out.Append(dayFields[p.field]);
      }
      // Every row ends with a newline after its last piece, even when the template ends in text.
      out.Append("\n");
    }
  }
}

std::string TemplateText(const std::vector<RangeRow>& rows, cal::DayNumber today, const std::string& tmpl) {
  std::string all;
  WriteTemplateText(ListingOf(rows), today, tmpl, [&](std::string_view piece) { all += piece; });
  return all;
}

bool UsesRange(const OutputRequest& request) {
  const RangeRequest& r = request.Range;
  // A --format given alone also takes the range path, though its rows then come from the agenda's
  // own selection.
  return r.Month || r.Range() || r.HasFormat;
}

std::string RangeRequestError(const OutputRequest& request) {
  const RangeRequest& r = request.Range;
  // The rules are checked in order, and only the first one that fails is reported. Months defaults
  // to 1, so any other value means --months was given.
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
      platform::ErrorWriteLine("lorvet: " + error +
                               " (fields: {date} {iso} {weekday} {left} {type} {text} "
                               "{memo1} {memo2} {memo3} {memos} {category} {description})");
      return OutputError;
    }
  }
  // The date words are read before the file, so that a wrong one costs no load;
  // the load takes its day from the same clock.
  cal::InitToday();
  const cal::DayNumber today = cal::Today();
  // Both ends start at today; a range that gives only --to therefore starts today.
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
      platform::ErrorWriteLine("lorvet: --to: no date in \"" + r.To +
                               "\" (MM/DD/YYYY, 3/15, *, +7, -1 or YYYY-MM-DD)");
      return OutputError;
    }
    if (r.To.empty()) {
      // Without --to, the range ends at from + Days, with a missing --days (-1) taken as 0, so
      // --from alone lists a single day. A result past 9999 is clamped to its last day.
      const int days = std::max(request.Days, 0);
      to = cal::GregorianDate(cal::GregorianDay(from) + days);
      if (!InYears(to)) to = DateOf(12, 31, MaxYear);
    }
    const std::int64_t span = cal::GregorianDay(to) - cal::GregorianDay(from);
    if (span < 0) {
      platform::ErrorWriteLine("lorvet: --to is before --from");
      return OutputError;
    }
    // The span is the end minus the start, so a span of exactly MaxRangeDays still passes.
    if (span > MaxRangeDays) {
      platform::ErrorWriteLine("lorvet: a range spans at most " + std::to_string(MaxRangeDays) + " days");
      return OutputError;
    }
  }

  if (!LoadForOutput(request.OptionText)) return OutputError;
  const char category = AgendaCategory(request.Category);
  // Month and range requests list every occurrence day by day. A --format alone takes the agenda's
  // events, each on its due day, or on today when missed.
  const RangeListing listing =
      r.Month || r.Range()
          ? ListRange(evlist::List, today, category, cal::DayNumberOf(from), cal::DayNumberOf(to))
          : ListingOf(AgendaRows(AgendaEvents(evlist::List, today, category, request.Days), today));

  const PieceWriter write = [](std::string_view piece) { platform::ConsoleWriteRaw(piece); };
  if (r.Month) {
    // Colour is used only on a terminal that is not monochrome. The month grid is followed by the
    // same per-day text the plain range prints.
    const bool styled = platform::ConsoleIsTerminal() && !platform::MonochromeTerminal();
    platform::ConsoleWriteRaw(MonthsText(from, r.Months, listing, today, OutputColumns(), styled));
    WriteRangeText(listing, today, request.Memos, write);
  } else if (r.HasFormat) {
    WriteTemplateText(listing, today, r.Format, write);
  } else if (request.Json) {
    WriteRangeJson(listing, today, write);
  } else {
    WriteRangeText(listing, today, request.Memos, write);
  }
  // Only flushed here; RunAgenda passes the result through EndDataOutput, which closes the output
  // and checks for write errors.
  platform::ConsoleFlush();
  // The exit code follows rows listed rather than bytes written, so a month grid with no events
  // still gives OutputNone.
  return listing.Rows.empty() ? OutputNone : OutputListed;
}

// True when the word is a range word, with i moved past any value it took; error is set when that
// value is missing or bad. False leaves i and r untouched.
bool ReadRangeWord(const std::vector<std::string>& words, std::size_t& i, RangeRequest& r,
                   std::string& error) {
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
    // The month word is optional; when the next word is not one, MonthText stays empty and that
    // word is read on its own.
    if (hasNext && IsMonthWord(words[i + 1])) r.MonthText = words[++i];
    return true;
  }
  if (w == "--months") {
    // At most three digits and a value from 1 to MaxMonths, checked before the value is stored.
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
