// The event record, the frequency codes and the text form of a frequency.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/calendar.hpp"
#include "text/compacttext.hpp"
#include "text/memolines.hpp"

namespace lv::ev {

using cal::CalendarDate;
using cal::DayNumber;

inline constexpr int MaxTextLength = 54;
inline constexpr std::uint8_t FloatingFrequency = 11;
inline constexpr char UncategorizedCode = '@';
// The largest count of a fixed frequency ("every n"); larger counts are invalid.
inline constexpr int MaxEveryN = 999;
// Warning fields are at most four digits.
inline constexpr int MaxWarningDays = 9999;

enum FrequencyCode : std::uint8_t {
  Once,
  Daily,
  Weekly,
  BiWeekly,
  QuadWeekly,
  Monthly,
  BiMonthly,
  Quarterly,
  SemiAnnual,
  Yearly,
  BiAnnual
};

extern const char* const FrequencyCodes[11];       // "O" ... "BA"
extern const char* const FrequencyNames[11];       // "Once" ... "BiAnnual"
extern const char* const FloatWeekdayCodes[10];    // index 1-9: "Mo" ... "Da"
extern const char* const FloatWeekdayNames[10];    // index 1-9: "Monday" ... "Day"
extern const char* const FloatOccurrenceNames[6];  // "Last", "1st" ... "5th"

struct EventRecord {
  EventRecord* Prev = nullptr;
  EventRecord* Next = nullptr;
  CalendarDate DueDate;
  DayNumber DueNumber = 0;
  CalendarDate StickyDate;
  DayNumber StickyNumber = 0;
  DayNumber WarnStart = 0;
  CalendarDate EndDate;
  DayNumber EndNumber = cal::NoEndDate;
  // The small fields stand together, so that the record has no gaps (80 bytes).
  std::int16_t EveryN = 0;
  std::int16_t WarningDays = 0;
  std::uint8_t Frequency = 0;
  std::uint8_t FloatOccurrence = 0;
  std::uint8_t FloatWeekday = 0;
  std::uint8_t FloatMonth = 0;
  std::uint8_t FloatPeriod = 0;
  bool Sticky = false;
  bool StickyAcknowledged = false;
  bool Deleted = true;  // until filled successfully
  text::CompactText Text;  // the event text; one pointer in the record
  // Memo1, Memo2 and Memo3 as lines 1-3 of one block; nothing beyond the pointer
  // while all three are empty, which most events leave them.
  text::MemoLines Memos;
  bool SearchMatch = false;
  bool WarnInWeekdays = false;
  char Category = UncategorizedCode;
  // The user stored this record with the event form in this run: when another
  // program changed the same event in the file meanwhile, both versions are kept.
  bool EditedInRun = false;
  // The record's entry in the list's table of the lines it had in the file, or -1
  // for a record that did not come from the file (added in this run).
  std::int32_t LoadIndex = -1;
};
static_assert(sizeof(void*) != 8 || sizeof(EventRecord) == 80, "the record is 80 bytes, without gaps");

// The recurrence rule of a frequency text.
struct Frequency {
  std::uint8_t Code = 0;  // index 0-10, or FloatingFrequency
  std::int16_t EveryN = 1;
  std::uint8_t FloatOccurrence = 0;
  std::uint8_t FloatWeekday = 0;
  std::uint8_t FloatMonth = 0;
  std::uint8_t FloatPeriod = 0;
  bool Sticky = false;
};

// Which reading a frequency text took.
enum class FrequencyReading : std::uint8_t { Invalid, Fixed, Floating };

// The one reader of frequency texts, as the event file stores them: the "S"
// shorthand and the first "+" (sticky), then a fixed frequency with its count
// (case-sensitive, so "2SA" is every second half-year), else a floating day (any
// case, so "2Sa" and "2sa" are the second Saturday). f is set unless Invalid.
FrequencyReading ParseFrequencyText(std::string_view text, Frequency& f);
std::string FormatFrequencyText(const EventRecord& r);
// Floating frequencies without their month or period suffix (history lines).
std::string FormatShortFrequencyText(const EventRecord& r);
// Either text written at p (room for 12 characters); returns its end.
char* PutFrequencyText(char* p, const EventRecord& r, bool shortForm);

void ComputeWarnStart(EventRecord& r);

// Puts the rule into the record (the frequency fields and the sticky flag).
void ApplyFrequency(EventRecord& r, const Frequency& f);

std::string YesNoText(bool flag);
bool IsYesText(std::string_view text);

// "*", "0"-"9", "@", "A"-"Z".
bool IsCategoryCode(char c);

}  // namespace lv::ev
