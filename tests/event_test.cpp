// Frequency texts: fixed and floating codes, the sticky mark, writing them back.
#include "core/event.hpp"

#include <gtest/gtest.h>

namespace lv::ev {

// Each row gives a text, whether it must parse, then code, count, occurrence, weekday, month,
// period and the sticky mark. The four float columns are checked only when the parsed code is
// FloatingFrequency.
TEST(Frequency, ReadsFixedAndFloatingTexts) {
  struct Case {
    const char* text;
    bool ok;
    // The defaults let a rejected row give only its text and false.
    int code = 0, everyN = 0, occ = 0, wd = 0, month = 0, period = 0;
    bool sticky = false;
  };
  // Case decides the reading: "1SA" is the fixed semi-annual code, while "1Sa" and "1sa" are
  // floating, and "L" reads as occurrence 0. A '+' before or after the code sets Sticky, a second
  // '+' is rejected, and "S" alone is Once with Sticky set. Counts run from 1 to 999: "0D", "000W"
  // and "1000D" fail.
  const Case cases[] = {
      {"S", true, Once, 1, 0, 0, 0, 0, true},
      {"S+", false},
      {"O", true, Once, 1, 0, 0, 0, 0, false},
      {"3W", true, Weekly, 3, 0, 0, 0, 0, false},
      {"W", true, Weekly, 1, 0, 0, 0, 0, false},
      {"1M", true, Monthly, 1, 0, 0, 0, 0, false},
      {"12QW", true, QuadWeekly, 12, 0, 0, 0, 0, false},
      {"2SA", true, SemiAnnual, 2, 0, 0, 0, 0, false},
      {"1SA", true, SemiAnnual, 1, 0, 0, 0, 0, false},
      {"1Sa", true, FloatingFrequency, 1, 1, 6, 0, 0, false},
      {"1sa", true, FloatingFrequency, 1, 1, 6, 0, 0, false},
      {"2Sa", true, FloatingFrequency, 1, 2, 6, 0, 0, false},
      {"LDa", true, FloatingFrequency, 1, 0, 9, 0, 0, false},
      {"2Da", false},
      {"1MoSEP", true, FloatingFrequency, 1, 1, 1, 9, 0, false},
      {"1mosep", true, FloatingFrequency, 1, 1, 1, 9, 0, false},
      {"1MoSEPT", false},
      {"3Bu+", true, FloatingFrequency, 1, 3, 8, 0, 0, true},
      {"LFrQ", true, FloatingFrequency, 1, 0, 5, 0, 3, false},
      {"2TuBM", true, FloatingFrequency, 1, 2, 2, 0, 2, false},
      {"LBuSA", true, FloatingFrequency, 1, 0, 8, 0, 6, false},
      {"m", false},
      {"M+", true, Monthly, 1, 0, 0, 0, 0, true},
      {"+M", true, Monthly, 1, 0, 0, 0, 0, true},
      {"M++", false},
      {"12", false},  // the last character is never part of the count
      {"6Mo", false},
      {"", false},
      {"BA", true, BiAnnual, 1, 0, 0, 0, 0, false},
      {"999D", true, Daily, 999, 0, 0, 0, 0, false},
      // Counts that would never move the event or overflow the counter.
      {"0D", false},
      {"000W", false},
      {"1000D", false},
      {"40000D", false},
      {"65536D", false},
      {"99999999999D", false},
  };
  for (const Case& c : cases) {
    Frequency f;
    // ASSERT stops the test at the first row whose acceptance differs, so fields of a text that
    // failed to parse are never compared.
    ASSERT_EQ(ParseFrequencyText(c.text, f) != FrequencyReading::Invalid, c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(f.Code, c.code) << c.text;
    EXPECT_EQ(f.EveryN, c.everyN) << c.text;
    EXPECT_EQ(f.Sticky, c.sticky) << c.text;
    if (f.Code == FloatingFrequency) {
      EXPECT_EQ(f.FloatOccurrence, c.occ) << c.text;
      EXPECT_EQ(f.FloatWeekday, c.wd) << c.text;
      EXPECT_EQ(f.FloatMonth, c.month) << c.text;
      EXPECT_EQ(f.FloatPeriod, c.period) << c.text;
    }
  }
}

TEST(Frequency, SaysWhichReadingItTook) {
  // Fixed codes are read first and case-sensitively; everything else is a floating day.
  const std::pair<const char*, FrequencyReading> cases[] = {
      {"2SA", FrequencyReading::Fixed},    {"2Sa", FrequencyReading::Floating},
      {"2sa", FrequencyReading::Floating}, {"S", FrequencyReading::Fixed},
      {"m", FrequencyReading::Invalid},    {"LDa+", FrequencyReading::Floating},
      {"3QW+", FrequencyReading::Fixed},   {"1MoSep", FrequencyReading::Floating},
      {"2SAx", FrequencyReading::Invalid},
  };
  // "2SAx" shows that characters after a fixed code make the whole text Invalid rather than a
  // floating reading.
  for (const auto& [text, reading] : cases) {
    Frequency f;
    EXPECT_EQ(ParseFrequencyText(text, f), reading) << text;
  }
}

// Each pair is an input and what FormatFrequencyText writes after ApplyFrequency. A count of 1
// before a fixed code is dropped ("1M" gives "M"), floating names take their mixed-case form, the
// sticky mark is left out ("3Bu+" gives "3Bu") and "S" is written as "O".
TEST(Frequency, WritesTheCanonicalText) {
  const char* texts[][2] = {{"1M", "M"},          {"3W", "3W"},      {"12QW", "12QW"},   {"LFrQ", "LFrQ"},
                            {"1mosep", "1MoSep"}, {"lda", "LDa"},    {"2tubm", "2TuBM"}, {"3Bu+", "3Bu"},
                            {"S", "O"},           {"LBuSA", "LBuSA"}};
  for (auto& t : texts) {
    Frequency f;
    ASSERT_NE(ParseFrequencyText(t[0], f), FrequencyReading::Invalid) << t[0];
    EventRecord r;
    ApplyFrequency(r, f);
    EXPECT_EQ(FormatFrequencyText(r), t[1]) << t[0];
  }
  EventRecord r;
  Frequency f;
  // The short form keeps only the occurrence and "Mo" of a month-of-year text: "1MoSep" gives
  // "1Mo".
  ParseFrequencyText("1MoSep", f);
  ApplyFrequency(r, f);
  EXPECT_EQ(FormatShortFrequencyText(r), "1Mo");
}

TEST(Frequency, WarnStartInDaysOrWeekdays) {
  EventRecord r;
  r.DueNumber = cal::DayNumberOf(1, 8, 1992);  // Wednesday
  // Three calendar days before the Wednesday is the Sunday. Counted in weekdays, they go back
  // Tuesday, Monday, then Friday, skipping the weekend.
  r.WarningDays = 3;
  ComputeWarnStart(r);
  EXPECT_EQ(r.WarnStart, cal::DayNumberOf(1, 5, 1992));
  r.WarnInWeekdays = true;
  ComputeWarnStart(r);
  EXPECT_EQ(r.WarnStart, cal::DayNumberOf(1, 3, 1992));
  EXPECT_TRUE(IsYesText("yes"));
  EXPECT_FALSE(IsYesText(""));
  EXPECT_EQ(YesNoText(false), "N");
}

}  // namespace lv::ev
