// Reading and writing the record and continuation lines of the event file.
#include "core/recordline.hpp"

#include <algorithm>
#include <cstring>

#include "core/recurrence.hpp"
#include "text/text.hpp"

namespace lv::rec {

namespace {

DataError ErrorAt(int column, int carets) { return DataError{true, column, carets}; }

// Blanks cut from both ends, as text::Trim does, without a copy.
std::string_view TrimView(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return s.substr(b, e - b);
}

// The first words of a line found in one pass: where each starts (0-based) and its text.
struct Words {
  static constexpr int Wanted = 4;
  std::size_t Start[Wanted] = {};
  std::string_view Text[Wanted];
  int Found = 0;
  explicit Words(std::string_view s) {
    // A saved line begins with the ten characters of its date and a blank: that
    // word is taken whole, and the scan goes on after it.
    std::size_t from = 0;
    if (s.size() > 10 && s[10] == ' ' && s[0] != ' ' && !std::memchr(s.data() + 1, ' ', 9)) {
      Start[0] = 0;
      Text[0] = s.substr(0, 10);
      Found = 1;
      from = 11;
    }
    text::ForEachWord(s.substr(from), [&](std::string_view word, std::size_t b) {
      Start[Found] = from + b;
      Text[Found++] = word;
      return Found < Wanted - 1;
    });
    // Of the last one, the text, only its start is wanted: it is not read through.
    if (Found == Wanted - 1) {
      const std::size_t b = s.find_first_not_of(' ', Start[Found - 1] + Text[Found - 1].size());
      if (b != std::string_view::npos) {
        Start[Found] = b;
        Text[Found++] = s.substr(b);
      }
    }
  }
  // 1-based column of word n (1-4), or 0 when the line has fewer words.
  int Position(int n) const { return n <= Found ? static_cast<int>(Start[n - 1]) + 1 : 0; }
  // Word n (1-3); the fourth is the rest of the line from its start.
  std::string_view Word(int n) const { return n <= Found ? Text[n - 1] : std::string_view(); }
};

}  // namespace

bool ParseWarningField(std::string_view word, int& days, bool& weekdays) {
  std::string_view w = word;
  weekdays = !w.empty() && text::UpCase(w.back()) == 'W';
  if (weekdays) w.remove_suffix(1);
  // The saved form: four digits, read at once (four digits never pass the largest count).
  if (w.size() == 4) {
    const auto digit = [&](std::size_t i) { return static_cast<unsigned>(w[i] - '0'); };
    const unsigned a = digit(0), b = digit(1), c = digit(2), d = digit(3);
    if (a > 9 || b > 9 || c > 9 || d > 9) return false;
    days = static_cast<int>(a * 1000 + b * 100 + c * 10 + d);
    static_assert(ev::MaxWarningDays >= 9999);
    return true;
  }
  long long v = 0;
  for (char c : w) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    if (v > ev::MaxWarningDays) return false;
  }
  days = static_cast<int>(v);
  return true;
}

DataError ParseRecordLine(std::string_view line, EventRecord& r) {
  const int len = static_cast<int>(line.size());
  if (len <= 14) return ErrorAt(len + 1, 15 - len);
  const Words words(line);

  const std::string_view w1 = words.Word(1);
  if (!cal::ParseDateText(w1, r.DueDate)) return ErrorAt(words.Position(1), static_cast<int>(w1.size()));
  r.StickyDate = r.DueDate;
  r.DueNumber = r.StickyNumber = cal::DayNumberOf(r.DueDate);

  ev::Frequency f;
  const ev::FrequencyReading reading = ev::ParseFrequencyText(words.Word(2), f);
  if (reading == ev::FrequencyReading::Invalid) return ErrorAt(words.Position(2), 1);
  ev::ApplyFrequency(r, f);
  if (reading == ev::FrequencyReading::Floating) {
    // A floating event stands on one of its days. A date that is one stays: a
    // once-a-year event saved for next year, or missed while sticky, would
    // otherwise come back to this year's day at every load, passed again (and
    // written to the history again) or missed for good. Any other date is placed.
    if (!IsFloatingOccurrence(f, r.DueDate)) {
      r.DueDate = r.StickyDate = FirstFloatingDate(f, r.DueDate);
      r.DueNumber = r.StickyNumber = cal::DayNumberOf(r.DueDate);
    }
  }

  int days = 0;
  bool weekdays = false;
  if (!ParseWarningField(words.Word(3), days, weekdays)) return ErrorAt(words.Position(3), 2);
  r.WarnInWeekdays = weekdays;
  r.WarningDays = static_cast<std::int16_t>(days);
  ev::ComputeWarnStart(r);

  // Without a fourth word the whole line is the text, as it always was.
  const int p4 = words.Position(4);
  SplitTextAndMemos(line.substr(p4 > 0 ? p4 - 1 : 0), r);
  r.Deleted = false;
  return {};
}

DataError ParseContinuationLine(std::string_view line, EventRecord& r) {
  const std::string_view rest = line.substr(line.empty() ? 0 : 1);
  const auto up = [](char c) { return text::UpCase(c); };
  DataError error;
  text::ForEachWord(rest, [&](std::string_view word, std::size_t start) {
    // Keywords in any case; a date's digits are the same in either.
    bool ok = false;
    if (word.size() >= 3 && up(word[0]) == 'T' && up(word[1]) == 'O' && word[2] == ':') {
      cal::CalendarDate end;
      if (cal::ParseDateText(word.substr(3, 10), end)) {
        r.EndDate = end;
        r.EndNumber = cal::DayNumberOf(end);
        ok = true;
      }
    } else if (word.size() >= 4 && up(word[0]) == 'C' && up(word[1]) == 'A' && up(word[2]) == 'T' &&
               word[3] == ':') {
      if (word.size() == 5 && ev::IsCategoryCode(up(word[4]))) {
        r.Category = up(word[4]);
        ok = true;
      }
    }
    if (!ok) error = ErrorAt(static_cast<int>(start) + 1, static_cast<int>(word.size()));
    return ok;
  });
  return error;
}

char* PutFrequencyColumn(char* p, const EventRecord& r, bool shortForm, std::size_t width) {
  // Frequency texts hold no blanks, so there is nothing to trim: cut or fill.
  char* const start = p;
  p = ev::PutFrequencyText(p, r, shortForm);
  if (r.Sticky) *p++ = '+';
  while (static_cast<std::size_t>(p - start) < width) *p++ = ' ';
  return start + width;
}

void AppendRecordLine(std::string& out, const EventRecord& r) {
  const bool missed = r.Sticky && !r.StickyAcknowledged;
  // Everything before the text in one piece (at most 16 + 1 + 13 + 11 + 2).
  char buf[48];
  char* p = cal::PutDateText(buf, missed ? r.StickyDate : r.DueDate);
  *p++ = ' ';
  p = PutFrequencyColumn(p, r, false, 8);
  p = cal::PutZeroPad(p, r.WarningDays, 4);
  *p++ = r.WarnInWeekdays ? 'W' : ' ';
  *p++ = ' ';
  out.append(buf, p);
  AppendTextAndMemos(out, r);
}

std::string FormatRecordLine(const EventRecord& r) {
  std::string s;
  s.reserve(26 + TextAndMemosSize(r));
  AppendRecordLine(s, r);
  return s;
}

char* PutContinuationLine(char* p, const EventRecord& r) {
  const bool end = r.EndNumber != cal::NoEndDate, category = r.Category != ev::UncategorizedCode;
  if (!end && !category) return p;
  *p++ = '.';
  if (end) {
    *p++ = 'T';
    *p++ = 'o';
    *p++ = ':';
    p = cal::PutDateText(p, r.EndDate);
    *p++ = ' ';
  }
  if (category) {
    for (const char c : {'C', 'a', 't', ':', r.Category}) *p++ = c;
  }
  return p;
}

bool AppendContinuationLine(std::string& out, const EventRecord& r) {
  char buf[ContinuationLineRoom];
  char* const end = PutContinuationLine(buf, r);
  if (end == buf) return false;
  out.append(buf, end);
  return true;
}

void AppendSavedLines(std::string& out, const EventRecord& r, const std::vector<std::string>* rejected) {
  AppendRecordLine(out, r);
  const std::size_t end = out.size();
  out += '\n';
  if (!AppendContinuationLine(out, r)) out.resize(end);
  if (rejected)
    for (const std::string& line : *rejected) out.append("\n").append(line);
}

DataError ApplyContinuationLine(std::string_view raw, EventRecord& r, bool apply) {
  EventRecord scratch = r;
  const DataError e = raw.size() > MaxLineLength
                          ? DataError{true, static_cast<int>(MaxLineLength), 1}
                          : ParseContinuationLine(raw.substr(0, MaxLineLength), scratch);
  if (!e.Failed && apply) {
    r.EndDate = scratch.EndDate;
    r.EndNumber = scratch.EndNumber;
    r.Category = scratch.Category;
  }
  return e;
}

std::string FormatContinuationLine(const EventRecord& r) {
  std::string s;
  AppendContinuationLine(s, r);
  return s;
}

void SplitTextAndMemos(std::string_view text, EventRecord& r) {
  // The usual line: a text alone, no longer than a text may be.
  if (text.find(MemoSeparator) == std::string_view::npos) {
    const std::string_view alone = TrimView(text);
    if (alone.size() <= ev::MaxTextLength) {
      r.Text.assign(alone);
      r.Memos.clear();
      return;
    }
  }
  std::string_view remaining = text;
  // The text, then the three memo lines, each cut at the text length.
  std::string_view pieces[4];
  for (std::string_view& piece : pieces) {
    const std::size_t sep = remaining.find(MemoSeparator);
    if (sep != std::string_view::npos) {
      piece = TrimView(remaining.substr(0, sep)).substr(0, ev::MaxTextLength);
      remaining = TrimView(remaining.substr(sep + 1));
    } else {
      remaining = TrimView(remaining);
      if (remaining.size() >= ev::MaxTextLength + 1) {
        piece = remaining.substr(0, ev::MaxTextLength);
        remaining.remove_prefix(ev::MaxTextLength);
      } else {
        piece = remaining;
        remaining = {};
      }
    }
  }
  r.Text.assign(pieces[0]);
  r.Memos.assign(pieces[1], pieces[2], pieces[3]);
}

std::size_t TextAndMemosSize(const EventRecord& r) {
  std::size_t n = r.Text.size();
  if (r.Memos.empty()) return n;
  for (int i = 1; i <= text::MemoLines::Count; ++i)
    if (const std::size_t m = r.Memos.line(i).size()) n += 1 + m;
  return n;
}

char* PutTextAndMemos(char* p, const EventRecord& r) {
  const std::string_view t = r.Text.view();
  p = std::copy(t.begin(), t.end(), p);
  if (r.Memos.empty()) return p;
  // An empty memo line is skipped: the lines after it move up when read back.
  for (int i = 1; i <= text::MemoLines::Count; ++i) {
    const std::string_view m = r.Memos.line(i);
    if (m.empty()) continue;
    *p++ = MemoSeparator;
    p = std::copy(m.begin(), m.end(), p);
  }
  return p;
}

void AppendTextAndMemos(std::string& out, const EventRecord& r) {
  const std::size_t at = out.size();
  out.resize(at + TextAndMemosSize(r));
  PutTextAndMemos(out.data() + at, r);
}

std::string JoinTextAndMemos(const EventRecord& r) {
  std::string s;
  s.reserve(TextAndMemosSize(r));
  AppendTextAndMemos(s, r);
  return s;
}

}  // namespace lv::rec
