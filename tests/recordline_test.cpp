// Record and continuation lines: reading with error positions, writing in columns.
#include "core/recordline.hpp"

#include <gtest/gtest.h>

#include "core/recurrence.hpp"
#include "platform/clock.hpp"

namespace lv::rec {

using cal::CalendarDate;

class RecordLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetFixedClock(1992, 6, 15);
    cal::InitToday();
  }
  void TearDown() override { platform::SetClock(nullptr); }
};

TEST_F(RecordLineTest, DataErrorsGiveColumnAndCarets) {
  struct Case {
    const char* line;
    int column, carets;
  };
  const Case cases[] = {
      {"01/15/1992 M 3", 15, 1},
      {"", 1, 15},
      {"01/15/1992", 11, 5},
      {"13/15/1992 M 3 Rent", 1, 10},
      {"  1/5/92 M 3 Rent text", 3, 6},
      {"01/01/1992 m 0 x", 12, 1},
      {"01/01/1992 0D 0 x", 12, 1},
      {"01/01/1992 65536D 0 x", 12, 1},
      {"01/01/1992 S+ 0 x", 12, 1},
      {"01/01/1992 M 1x Rent", 14, 2},
      {"01/01/1992 M 10000 Rent", 14, 2},
      {"01/01/1992 M  WW  Rent", 15, 2},
      {"01/01/1992 M 00a1 Rent", 14, 2},
      {"01/01/19 2 M 3 Rent", 10, 1},  // a blank inside the date's ten characters
  };
  for (const Case& c : cases) {
    EventRecord r;
    const DataError e = ParseRecordLine(c.line, r);
    EXPECT_TRUE(e.Failed) << c.line;
    EXPECT_EQ(e.Column, c.column) << c.line;
    EXPECT_EQ(e.Carets, c.carets) << c.line;
    EXPECT_TRUE(r.Deleted) << c.line;
  }
}

TEST_F(RecordLineTest, ReadsRecordLines) {
  EventRecord r;
  ASSERT_FALSE(ParseRecordLine("01/15/1992 M+      0003W Pay the rent", r).Failed);
  EXPECT_FALSE(r.Deleted);
  EXPECT_EQ(r.DueDate, (CalendarDate{1, 15, 1992}));
  EXPECT_EQ(r.Frequency, ev::Monthly);
  EXPECT_TRUE(r.Sticky);
  EXPECT_EQ(r.WarningDays, 3);
  EXPECT_TRUE(r.WarnInWeekdays);
  EXPECT_EQ(r.WarnStart, cal::DayNumberOf(1, 10, 1992));
  EXPECT_EQ(r.Text, "Pay the rent");
  EXPECT_EQ(r.EndNumber, cal::NoEndDate);
  EXPECT_EQ(r.Category, '@');

  // 15 characters and no fourth word: the whole line is the text.
  EventRecord shortLine;
  ASSERT_FALSE(ParseRecordLine("01/15/1992 M 03", shortLine).Failed);
  EXPECT_EQ(shortLine.Text, "01/15/1992 M 03");

  EventRecord twoDigit;
  ASSERT_FALSE(ParseRecordLine("12/25/91 Y 7 Christmas", twoDigit).Failed);
  EXPECT_EQ(twoDigit.DueDate, (CalendarDate{12, 25, 1991}));
  EXPECT_EQ(twoDigit.Frequency, ev::Yearly);
  EXPECT_EQ(twoDigit.WarningDays, 7);

  EventRecord wide;
  ASSERT_FALSE(ParseRecordLine("01/15/1992  W   0012W   Two  blanks ", wide).Failed);
  EXPECT_EQ(wide.Frequency, ev::Weekly);
  EXPECT_EQ(wide.WarningDays, 12);
  EXPECT_TRUE(wide.WarnInWeekdays);
  EXPECT_EQ(wide.Text, "Two  blanks");

  EventRecord weekdaysOnly;
  ASSERT_FALSE(ParseRecordLine("01/15/1992 W W Every week", weekdaysOnly).Failed);
  EXPECT_EQ(weekdaysOnly.WarningDays, 0);
  EXPECT_TRUE(weekdaysOnly.WarnInWeekdays);
}

TEST_F(RecordLineTest, FloatingDatesArePlacedWhenRead) {
  EventRecord club;
  ASSERT_FALSE(ParseRecordLine("03/01/1992 2Tu 0 Club meeting", club).Failed);
  EXPECT_EQ(club.DueDate, (CalendarDate{3, 10, 1992}));
  EXPECT_EQ(club.StickyDate, club.DueDate);
  EXPECT_EQ(club.Frequency, ev::FloatingFrequency);

  // Once a year: this year's September (June now), whatever the date said.
  EventRecord labor;
  ASSERT_FALSE(ParseRecordLine("01/01/1980 1MoSep 0 Labor day", labor).Failed);
  EXPECT_EQ(labor.DueDate, (CalendarDate{9, 7, 1992}));
  // A month that has passed this year: next year's.
  EventRecord feb;
  ASSERT_FALSE(ParseRecordLine("01/01/1980 LDaFeb 0 End of February", feb).Failed);
  EXPECT_EQ(feb.DueDate, (CalendarDate{2, 28, 1993}));
}

// A date that is already a day of its rule is kept as read; any other date is
// placed. Today is 15 June 1992.
TEST_F(RecordLineTest, AFloatingDateThatIsADayOfItsRuleIsKept) {
  const struct {
    const char* line;
    CalendarDate due;
  } cases[] = {
      // Once a year: saved for next year, or missed this year (a sticky one).
      {"03/01/1993 1MoMar 0 x", {3, 1, 1993}},
      {"03/02/1992 1MoMar+ 0 x", {3, 2, 1992}},
      {"06/01/1992 1MoJun 0 x", {6, 1, 1992}},    // its own month, its day passed
      {"05/31/1993 LMoMay 0 x", {5, 31, 1993}},
      {"03/14/1994 1MoMar 0 x", {3, 1, 1993}},    // not the first Monday: placed by today
      {"06/08/1992 1MoJun 0 x", {6, 1, 1992}},    // this year's month: this year's day
      {"03/01/1993 1MoSep 0 x", {9, 7, 1992}},    // another month: this year's September
      // Every month or period: the day of the rule in the month read.
      {"03/10/1992 2Tu 0 x", {3, 10, 1992}},
      {"03/11/1992 2Tu 0 x", {3, 10, 1992}},
      {"07/31/1992 LFrQ 0 x", {7, 31, 1992}},
      {"01/31/1992 LBu 0 x", {1, 31, 1992}},
      {"02/05/1992 3Bu 0 x", {2, 5, 1992}},
      {"02/01/1992 3Bu 0 x", {2, 5, 1992}},
      {"02/29/1992 LDa 0 x", {2, 29, 1992}},
      {"06/29/1992 5Mo 0 x", {6, 29, 1992}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EventRecord r;
    ASSERT_FALSE(ParseRecordLine(c.line, r).Failed);
    EXPECT_EQ(r.DueDate, c.due);
    EXPECT_EQ(r.StickyDate, c.due);
    EXPECT_EQ(r.DueNumber, cal::DayNumberOf(c.due));
  }
}

TEST_F(RecordLineTest, ContinuationLines) {
  EventRecord r;
  ASSERT_FALSE(ParseContinuationLine(".to:12/31/1992 cat:b", r).Failed);
  EXPECT_EQ(r.EndDate, (CalendarDate{12, 31, 1992}));
  EXPECT_EQ(r.EndNumber, cal::DayNumberOf(12, 31, 1992));
  EXPECT_EQ(r.Category, 'B');

  struct Case {
    const char* line;
    int column, carets;
  };
  const Case cases[] = {
      {".Cat:BB", 1, 6},
      {".Cat:_", 1, 5},
      {".To:12/31/1992 Cat:BB", 15, 6},
      {".To:13/31/1992", 1, 13},
      {".Cat:A Note", 7, 4},
      {". To:", 2, 3},
  };
  for (const Case& c : cases) {
    EventRecord e;
    const DataError err = ParseContinuationLine(c.line, e);
    EXPECT_TRUE(err.Failed) << c.line;
    EXPECT_EQ(err.Column, c.column) << c.line;
    EXPECT_EQ(err.Carets, c.carets) << c.line;
  }
}

TEST_F(RecordLineTest, WritesTheColumnLayout) {
  EventRecord r;
  ASSERT_FALSE(ParseRecordLine("01/15/1992 M+ 3w Pay the rent", r).Failed);
  EXPECT_EQ(FormatRecordLine(r), "01/15/1992 M+      0003W Pay the rent");
  EXPECT_EQ(FormatContinuationLine(r), "");

  EventRecord xmas;
  ASSERT_FALSE(ParseRecordLine("12/25/91 Y 7 Christmas", xmas).Failed);
  AdvanceOccurrence(xmas, nullptr);
  EXPECT_EQ(FormatRecordLine(xmas), "12/25/1992 Y       0007  Christmas");

  // A sticky occurrence that was missed keeps its missed date in the file.
  EventRecord rent;
  ASSERT_FALSE(ParseRecordLine("01/15/1992 M+ 0 Rent", rent).Failed);
  rent.DueDate = {6, 15, 1992};
  rent.DueNumber = cal::DayNumberOf(rent.DueDate);
  EXPECT_EQ(FormatRecordLine(rent).substr(0, 20), "01/15/1992 M+      0");
  rent.StickyAcknowledged = true;
  EXPECT_EQ(FormatRecordLine(rent).substr(0, 10), "06/15/1992");

  EventRecord every;
  ASSERT_FALSE(ParseRecordLine("01/01/1992 12QW 0 Twelve", every).Failed);
  EXPECT_EQ(FormatRecordLine(every), "01/01/1992 12QW    0000  Twelve");
  EventRecord quarter;
  ASSERT_FALSE(ParseRecordLine("03/01/1992 lfrq 0 Quarter", quarter).Failed);
  EXPECT_EQ(FormatRecordLine(quarter), "03/27/1992 LFrQ    0000  Quarter");

  every.EndDate = {12, 31, 1992};
  every.EndNumber = cal::DayNumberOf(every.EndDate);
  EXPECT_EQ(FormatContinuationLine(every), ".To:12/31/1992 ");
  every.Category = 'H';
  EXPECT_EQ(FormatContinuationLine(every), ".To:12/31/1992 Cat:H");
  every.EndNumber = cal::NoEndDate;
  EXPECT_EQ(FormatContinuationLine(every), ".Cat:H");
}

TEST_F(RecordLineTest, TextAndMemos) {
  EventRecord r;
  SplitTextAndMemos(" Call \x1C  note one \x1C\x1C last ", r);
  EXPECT_EQ(r.Text, "Call");
  EXPECT_EQ(r.Memos.line(1), "note one");
  EXPECT_EQ(r.Memos.line(2), "");
  EXPECT_EQ(r.Memos.line(3), "last");
  EXPECT_EQ(JoinTextAndMemos(r), "Call\x1Cnote one\x1Clast");

  // An empty memo is skipped, so Memo2 comes back as Memo1.
  EventRecord gap;
  gap.Text = "Dentist";
  gap.Memos.set(2, "call Bob");
  EventRecord back;
  SplitTextAndMemos(JoinTextAndMemos(gap), back);
  EXPECT_EQ(back.Memos.line(1), "call Bob");
  EXPECT_EQ(back.Memos.line(2), "");

  // A long text without separators flows on, 54 characters at a time.
  const std::string longText(120, 'x');
  EventRecord flow;
  SplitTextAndMemos(longText, flow);
  EXPECT_EQ(flow.Text, std::string(54, 'x'));
  EXPECT_EQ(flow.Memos.line(1), std::string(54, 'x'));
  EXPECT_EQ(flow.Memos.line(2), std::string(12, 'x'));
  EXPECT_EQ(flow.Memos.line(3), "");
  // Anything after the fourth piece is dropped.
  EventRecord full;
  SplitTextAndMemos(std::string(250, 'y'), full);
  EXPECT_EQ(full.Memos.line(3).size(), 54u);
}

}  // namespace lv::rec
