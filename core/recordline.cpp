// Reading and writing the record and continuation lines of the event file.
#include "core/recordline.hpp"

#include "core/recurrence.hpp"
#include "text/text.hpp"

namespace lv::rec {

namespace {

DataError ErrorAt(int column, int carets) { return DataError{true, column, carets}; }

}  // namespace

bool ParseWarningField(std::string_view word, int& days, bool& weekdays) {
  std::string w(word);
  weekdays = !w.empty() && text::UpCase(w.back()) == 'W';
  if (weekdays) w.pop_back();
  if (!text::TextIsOfClass(w, 'W')) return false;
  long long v = 0;
  for (char c : w) {
    v = v * 10 + (c - '0');
    if (v > ev::MaxWarningDays) return false;
  }
  days = static_cast<int>(v);
  return true;
}

DataError ParseRecordLine(std::string_view line, EventRecord& r) {
  using text::GetWord;
  using text::WordPosition;
  const int len = static_cast<int>(line.size());
  if (len <= 14) return ErrorAt(len + 1, 15 - len);

  const std::string w1 = GetWord(line, 1);
  if (!cal::ParseDateText(w1, r.DueDate)) return ErrorAt(WordPosition(line, 1), static_cast<int>(w1.size()));
  r.StickyDate = r.DueDate;
  r.DueNumber = r.StickyNumber = cal::DayNumberOf(r.DueDate);

  ev::Frequency f;
  const ev::FrequencyReading reading = ev::ParseFrequencyText(GetWord(line, 2), f);
  if (reading == ev::FrequencyReading::Invalid) return ErrorAt(WordPosition(line, 2), 1);
  ev::ApplyFrequency(r, f);
  if (reading == ev::FrequencyReading::Floating) {
    // A floating event stands on its day, whatever the date said.
    r.DueDate = r.StickyDate = FirstFloatingDate(f, r.DueDate);
    r.DueNumber = r.StickyNumber = cal::DayNumberOf(r.DueDate);
  }

  int days = 0;
  bool weekdays = false;
  if (!ParseWarningField(GetWord(line, 3), days, weekdays)) return ErrorAt(WordPosition(line, 3), 2);
  r.WarnInWeekdays = weekdays;
  r.WarningDays = static_cast<std::int16_t>(days);
  ev::ComputeWarnStart(r);

  const int p4 = WordPosition(line, 4);
  SplitTextAndMemos(line.substr(p4 > 0 ? p4 - 1 : 0), r);
  r.Deleted = false;
  return {};
}

DataError ParseContinuationLine(std::string_view line, EventRecord& r) {
  const std::string rest(line.substr(line.empty() ? 0 : 1));
  const int n = text::WordCount(rest);
  for (int i = 1; i <= n; ++i) {
    const std::string word = text::UpperCase(text::GetWord(rest, i));
    bool ok = false;
    if (word.compare(0, 3, "TO:") == 0) {
      cal::CalendarDate end;
      if (cal::ParseDateText(std::string_view(word).substr(3, 10), end)) {
        r.EndDate = end;
        r.EndNumber = cal::DayNumberOf(end);
        ok = true;
      }
    } else if (word.compare(0, 4, "CAT:") == 0) {
      if (word.size() == 5 && ev::IsCategoryCode(word[4])) {
        r.Category = word[4];
        ok = true;
      }
    }
    if (!ok) return ErrorAt(text::WordPosition(rest, i), static_cast<int>(word.size()));
  }
  return {};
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
  s.reserve(26 + r.Text.size() + r.Memo1.size() + r.Memo2.size() + r.Memo3.size() + 3);
  AppendRecordLine(s, r);
  return s;
}

bool AppendContinuationLine(std::string& out, const EventRecord& r) {
  const bool end = r.EndNumber != cal::NoEndDate, category = r.Category != ev::UncategorizedCode;
  if (!end && !category) return false;
  char buf[32];
  char* p = buf;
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
  out.append(buf, p);
  return true;
}

std::string FormatContinuationLine(const EventRecord& r) {
  std::string s;
  AppendContinuationLine(s, r);
  return s;
}

void SplitTextAndMemos(std::string_view text, EventRecord& r) {
  std::string remaining(text);
  std::string* pieces[4] = {&r.Text, &r.Memo1, &r.Memo2, &r.Memo3};
  for (std::string* piece : pieces) {
    const std::size_t sep = remaining.find(MemoSeparator);
    if (sep != std::string::npos) {
      *piece = text::Trim(std::string_view(remaining).substr(0, sep)).substr(0, ev::MaxTextLength);
      remaining = text::Trim(std::string_view(remaining).substr(sep + 1));
    } else {
      remaining = text::Trim(remaining);
      if (remaining.size() >= ev::MaxTextLength + 1) {
        *piece = remaining.substr(0, ev::MaxTextLength);
        remaining.erase(0, ev::MaxTextLength);
      } else {
        *piece = remaining;
        remaining.clear();
      }
    }
  }
}

void AppendTextAndMemos(std::string& out, const EventRecord& r) {
  out.reserve(out.size() + r.Text.size() + r.Memo1.size() + r.Memo2.size() + r.Memo3.size() + 3);
  out += r.Text;
  for (const std::string* memo : {&r.Memo1, &r.Memo2, &r.Memo3}) {
    if (memo->empty()) continue;
    out += MemoSeparator;
    out += *memo;
  }
}

std::string JoinTextAndMemos(const EventRecord& r) {
  std::string s;
  s.reserve(r.Text.size() + r.Memo1.size() + r.Memo2.size() + r.Memo3.size() + 3);
  AppendTextAndMemos(s, r);
  return s;
}

}  // namespace lv::rec
