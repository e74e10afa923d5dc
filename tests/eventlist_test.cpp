// The event list: records and counters, bringing events up to date with history,
// the activity test and the sort.
#include "core/eventlist.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "core/enginereset.hpp"
#include "core/history.hpp"
#include "core/recordline.hpp"
#include "core/recurrence.hpp"
#include "fakelistui.hpp"
#include "platform/clock.hpp"
#include "platform/file.hpp"
#include "testutil.hpp"

namespace lv::evlist {

using cal::CalendarDate;
using cal::DayNumberOf;
using testing::FakeListUI;
using testing::ScratchDir;

namespace {

// Appends a record and fills it from one record line. AppendRecord leaves EventCount alone, so the
// count is raised here once the parse has run. When capacity is exhausted it returns nullptr after
// recording a test failure.
EventRecord* Add(const std::string& line) {
  EventRecord* r = AppendRecord();
  EXPECT_NE(r, nullptr);
  if (!r) return nullptr;
  EXPECT_FALSE(rec::ParseRecordLine(line, *r).Failed) << line;
  ++List.EventCount;
  return r;
}

// Collects texts in list order. Deleted records stay linked until the list is released, so they
// are skipped unless withDeleted asks for them.
std::vector<std::string> Texts(bool withDeleted = false) {
  std::vector<std::string> out;
  for (EventRecord* r = List.First; r; r = r->Next)
    if (withDeleted || !r->Deleted) out.push_back(r->Text);
  return out;
}

// The links agree in both directions with First and Last.
void ExpectLinked() {
  // Walks forward only, so a broken Next would also show up as a wrong count. AllocatedCount
  // includes Deleted records, which is why every linked record is counted.
  int n = 0;
  const EventRecord* prev = nullptr;
  for (EventRecord* r = List.First; r; r = r->Next) {
    EXPECT_EQ(r->Prev, prev);
    prev = r;
    ++n;
  }
  EXPECT_EQ(List.Last, prev);
  EXPECT_EQ(n, List.AllocatedCount);
}

}  // namespace

// Each test starts on a fixed Monday, 15 June 1992, with no capacity override and freshly reset
// run state. History is written into the test's scratch directory.
class EventListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetFixedClock(1992, 6, 15);  // a Monday
    unsetenv("LORVET_CAPACITY");
    core::ResetRunState();
    hist::History.HistoryFileName = dir / "LORVETER.HST";
  }
  void TearDown() override {
    core::ResetRunState();
    unsetenv("LORVET_CAPACITY");
    // A null clock hands the date back to the real clock.
    platform::SetClock(nullptr);
  }
  std::string HistoryText() const { return testing::ReadFile(dir / "LORVETER.HST"); }

  ScratchDir dir;
  FakeListUI ui;
  // Passed by reference to BringUpToDate, which can clear it when the history file cannot be
  // opened.
  bool useHistory = true;
};

// --- records and counters ---

TEST_F(EventListTest, AppendLinksAtTheEndAndCountsAllocatedOnly) {
  EventRecord* a = AppendRecord();
  EventRecord* b = AppendRecord();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(List.First, a);
  EXPECT_EQ(List.Last, b);
  EXPECT_EQ(List.AllocatedCount, 2);
  EXPECT_EQ(List.EventCount, 0);  // raised by the caller once the record is filled
  // A new record counts as Deleted until it is filled, so an unfilled record is never treated as
  // an event.
  EXPECT_TRUE(a->Deleted);
  EXPECT_EQ(a->EndNumber, cal::NoEndDate);
  EXPECT_EQ(a->Category, '@');
  ExpectLinked();
}

// RemoveRecord returns the record after the removed one, or its predecessor when it was the last.
// It returns nullptr once the list is empty or when given null. EventCount drops only for records
// that were not Deleted.
TEST_F(EventListTest, RemoveReturnsTheFollowerOrThePredecessor) {
  EventRecord* a = Add("06/20/1992 M 0 A");
  EventRecord* b = Add("06/21/1992 M 0 B");
  EventRecord* c = AppendRecord();  // never filled: Deleted
  EventRecord* d = Add("06/22/1992 M 0 D");
  ASSERT_EQ(List.EventCount, 3);

  EXPECT_EQ(RemoveRecord(b), c);
  EXPECT_EQ(List.EventCount, 2);
  EXPECT_EQ(RemoveRecord(c), d);
  EXPECT_EQ(List.EventCount, 2);  // a Deleted record was not counted
  EXPECT_EQ(List.AllocatedCount, 2);
  EXPECT_EQ(RemoveRecord(d), a);  // the last: its predecessor
  ExpectLinked();
  EXPECT_EQ(RemoveRecord(a), nullptr);
  EXPECT_EQ(List.First, nullptr);
  EXPECT_EQ(List.Last, nullptr);
  EXPECT_EQ(List.EventCount, 0);
  EXPECT_EQ(RemoveRecord(nullptr), nullptr);
}

// The variable is read with surrounding spaces allowed and is used only when it is from 1 to
// 31999. Zero, negatives, 32000 and above, non-numbers and an empty value all give the default.
TEST_F(EventListTest, CapacityComesFromTheEnvironmentWhenSmaller) {
  const struct {
    const char* value;
    int capacity;
  } cases[] = {{"3", 3},
               {" 7 ", 7},
               {"31999", 31999},
               {"32000", DefaultRecordCapacity},
               {"40000", DefaultRecordCapacity},
               {"0", DefaultRecordCapacity},
               {"-5", DefaultRecordCapacity},
               {"abc", DefaultRecordCapacity},
               {"", DefaultRecordCapacity}};
  for (const auto& c : cases) {
    setenv("LORVET_CAPACITY", c.value, 1);
    EXPECT_EQ(ComputeRecordCapacity(), c.capacity) << '"' << c.value << '"';
  }
}

TEST_F(EventListTest, AppendRefusesBeyondCapacity) {
  setenv("LORVET_CAPACITY", "3", 1);
  // The capacity is read again here, so the override only takes effect after the reset.
  ResetList();
  ASSERT_EQ(List.RecordCapacity, 3);
  for (int i = 0; i < 3; ++i) EXPECT_NE(AppendRecord(), nullptr);
  EXPECT_EQ(AppendRecord(), nullptr);
  EXPECT_EQ(List.AllocatedCount, 3);
  // Room again once a record is gone.
  RemoveRecord(List.First);
  EXPECT_NE(AppendRecord(), nullptr);
}

// Releasing also puts the flags back to their starting state; FirstUpdate goes back to true.
TEST_F(EventListTest, ReleaseFreesEverythingAndResets) {
  Add("06/20/1992 M 0 A");
  Add("06/21/1992 M 0 B");
  List.ListChanged = true;
  List.AnyActive = true;
  List.FirstUpdate = false;
  List.Incomplete = true;
  List.RejectedLines.push_back("x");
  ReleaseList(true);
  EXPECT_EQ(List.First, nullptr);
  EXPECT_EQ(List.EventCount, 0);
  EXPECT_EQ(List.AllocatedCount, 0);
  EXPECT_FALSE(List.ListChanged);
  EXPECT_FALSE(List.AnyActive);
  EXPECT_TRUE(List.FirstUpdate);
  EXPECT_FALSE(List.Incomplete);
  EXPECT_TRUE(List.RejectedLines.empty());
}

// A record is active when WarnStart <= today <= DueNumber and it is not Deleted. A warning that
// starts tomorrow, or a due date of yesterday, both count as inactive.
TEST_F(EventListTest, ActiveMeansInsideTheWarningPeriod) {
  const cal::DayNumber today = cal::Today();
  const struct {
    cal::DayNumber warnStart, due;
    bool deleted, active;
  } cases[] = {
      {today, today, false, true},          {today - 5, today + 3, false, true},
      {today + 1, today + 3, false, false}, {today - 5, today - 1, false, false},
      {today, today, true, false},
  };
  for (const auto& c : cases) {
    EventRecord r;
    r.WarnStart = c.warnStart;
    r.DueNumber = c.due;
    r.Deleted = c.deleted;
    EXPECT_EQ(IsActive(r), c.active) << c.warnStart << ".." << c.due;
  }
}

// The verb fills the title and the question, and its capitalised form becomes the help topic. The
// text is wrapped in double quotes.
TEST_F(EventListTest, RemovalQuestionTexts) {
  EventRecord r;
  r.Text = "Pay the rent";
  const RemovalQuestion expire = RemovalQuestionFor("expire", r);
  EXPECT_EQ(expire.Title, "Confirm expire request");
  EXPECT_EQ(expire.Question, "Do you really want to expire this event?");
  EXPECT_EQ(expire.Quoted, "\"Pay the rent\"");
  EXPECT_EQ(expire.HelpTopic, "Expire");
  EXPECT_EQ(RemovalQuestionFor("delete", r).HelpTopic, "Delete");
}

// --- bringing events up to date ---

// Fifteen days overdue, a weekly event passes three occurrences (15, 8 and 1 days
// ago) before it lands 6 days ahead.
TEST_F(EventListTest, WeeklyFifteenDaysOverdueWritesEachPassedOccurrence) {
  // Due 31 May and today 15 June: the record steps to 7 June, 14 June, then 21 June. Each date
  // left behind (31 May, 7 and 14 June) is written to history before moving on. With 7 warning
  // days the warning starts 14 June, so the event is active.
  EventRecord* r = Add("05/31/1992 W 0007 Water plants");
  BringUpToDate(ui, useHistory);

  EXPECT_EQ(r->DueDate, (CalendarDate{6, 21, 1992}));  // 6 days ahead
  EXPECT_EQ(r->DueNumber, DayNumberOf(r->DueDate));
  EXPECT_EQ(r->WarnStart, DayNumberOf(6, 14, 1992));
  EXPECT_TRUE(IsActive(*r));
  EXPECT_TRUE(List.AnyActive);
  EXPECT_TRUE(List.ListChanged);
  EXPECT_EQ(ui.MessagesWith("Updating"),
            (std::vector<std::string>{" Updating event 1 to 06/07/1992", " Updating event 1 to 06/14/1992",
                                      " Updating event 1 to 06/21/1992"}));
  EXPECT_EQ(ui.Messages.back(), " Events updated to current date.");
  EXPECT_EQ(hist::History.HistoryCount, 3);
  // CommitHistory reports the same three lines as added.
  EXPECT_EQ(hist::CommitHistory().Added, 3);
  EXPECT_EQ(HistoryText(),
            "05/31/1992 W    0007 Water plants\r\n"
            "06/07/1992 W    0007 Water plants\r\n"
            "06/14/1992 W    0007 Water plants\r\n");
}

// Each event's lines carry its own text, frequency and continuation line, also
// when the events follow each other and when an event is changed between catch-ups.
TEST_F(EventListTest, EachPassedOccurrenceLineIsItsOwnEvents) {
  // The first catch-up writes the passed lines event by event, in list order. Water has 1 and 8
  // June, Gym has 2 and 9 June with its .Cat line each time, and Swim has 3 June before jumping to
  // 17 June. Water is then edited back to 8 June, so the second catch-up writes one line carrying
  // the new text and the new warning of 0001.
  EventRecord* water = Add("06/01/1992 W 0007 Water plants");
  EventRecord* gym = Add("06/02/1992 W 0 Gym");
  rec::ParseContinuationLine(".Cat:G", *gym);
  Add("06/03/1992 2W 0003W Swim");
  BringUpToDate(ui, useHistory);
  water->Text = "Water the garden";
  water->WarningDays = 1;
  water->DueDate = CalendarDate{6, 8, 1992};
  water->DueNumber = DayNumberOf(water->DueDate);
  BringUpToDate(ui, useHistory);

  hist::CommitHistory();
  EXPECT_EQ(HistoryText(),
            "06/01/1992 W    0007 Water plants\r\n"
            "06/08/1992 W    0007 Water plants\r\n"
            "06/02/1992 W    0000 Gym\r\n.Cat:G\r\n"
            "06/09/1992 W    0000 Gym\r\n.Cat:G\r\n"
            "06/03/1992 2W   0003W Swim\r\n"
            "06/08/1992 W    0001 Water the garden\r\n");
}

// W+ holds the event on today's date and keeps the missed date in StickyDate. It writes no
// history, and the history file is never even created. The message names event 2 because the once
// event is first in the list. Sorting by the missed date puts Pay bills ahead of the event that is
// simply due today.
TEST_F(EventListTest, StickyOverdueStaysDueTodayWithTheMissedDate) {
  Add("06/15/1992 O 0 Aaa due today");
  EventRecord* r = Add("05/31/1992 W+ 0 Pay bills");
  BringUpToDate(ui, useHistory);

  EXPECT_EQ(r->DueDate, (CalendarDate{6, 15, 1992}));
  EXPECT_EQ(r->DueNumber, cal::Today());
  EXPECT_EQ(r->StickyDate, (CalendarDate{5, 31, 1992}));
  EXPECT_TRUE(IsActive(*r));
  EXPECT_FALSE(hist::History.HistoryOpen);
  EXPECT_FALSE(testing::Exists(dir / "LORVETER.HST"));
  EXPECT_EQ(ui.MessagesWith("Updating"), (std::vector<std::string>{" Updating event 2 to 06/15/1992"}));

  SortEvents(ui);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Pay bills", "Aaa due today"}));
}

// A once event that has passed is written to history and marked Deleted. It leaves EventCount but
// stays linked.
TEST_F(EventListTest, PassedOnceEventLeavesHistoryAndIsDeleted) {
  EventRecord* once = Add("06/14/1992 O 0 Dentist");
  Add("06/20/1992 M 0 Rent");
  BringUpToDate(ui, useHistory);

  EXPECT_TRUE(once->Deleted);
  EXPECT_EQ(List.EventCount, 1);
  EXPECT_EQ(List.AllocatedCount, 2);  // stays linked until the list is released
  hist::CommitHistory();
  EXPECT_EQ(HistoryText(), "06/14/1992 O    0000 Dentist\r\n");
}

// An end date of yesterday unlinks the event outright, with no history line, so AllocatedCount
// drops too. An end date of today keeps it; its .To continuation line is written with each passed
// occurrence, including a trailing space.
TEST_F(EventListTest, EndDateYesterdayRemovesWithoutHistoryEndDateTodayStays) {
  EventRecord* gym = Add("06/01/1992 W 0 Gym");
  rec::ParseContinuationLine(".To:06/14/1992", *gym);
  EventRecord* swim = Add("06/01/1992 W 0 Swim");
  rec::ParseContinuationLine(".To:06/15/1992", *swim);
  BringUpToDate(ui, useHistory);

  EXPECT_EQ(Texts(), (std::vector<std::string>{"Swim"}));
  EXPECT_EQ(List.EventCount, 1);
  EXPECT_EQ(List.AllocatedCount, 1);
  EXPECT_EQ(swim->DueDate, (CalendarDate{6, 15, 1992}));
  hist::CommitHistory();
  // Only Swim's passed occurrences: the removed event wrote nothing.
  EXPECT_EQ(HistoryText(),
            "06/01/1992 W    0000 Swim\r\n.To:06/15/1992 \r\n"
            "06/08/1992 W    0000 Swim\r\n.To:06/15/1992 \r\n");
}

TEST_F(EventListTest, HistoryOffOrSuppressedWritesNothingButEventsMove) {
  // Mode 0 turns history off through the argument; mode 1 asks for history but sets
  // SuppressHistory. Either way the event still moves to 15 June and no file appears.
  for (int mode = 0; mode < 2; ++mode) {
    ReleaseList(false);
    bool use = mode == 1;
    hist::SuppressHistory = mode == 1;
    EventRecord* r = Add("06/01/1992 W 0 Gym");
    BringUpToDate(ui, use);
    EXPECT_EQ(r->DueDate, (CalendarDate{6, 15, 1992})) << mode;
    EXPECT_FALSE(hist::History.HistoryOpen) << mode;
    EXPECT_FALSE(testing::Exists(dir / "LORVETER.HST")) << mode;
    EXPECT_TRUE(ui.HistoryErrors.empty());
  }
}

// Without history to write, weekly events go over their passed steps at once: they
// land where stepping one week at a time lands, across month, year and century ends
// (2100 has no 29 February).
TEST_F(EventListTest, WithoutHistoryWeeklyEventsLandWhereTheStepsLand) {
  // Compares the catch-up done without history against a reference built by stepping one
  // occurrence at a time. Due dates are drawn from the four years up to each today and are always
  // valid days of their month. Lines combine a multiplier of 1 to 4, one of three frequency codes,
  // and a warning of 0 to 8, sometimes with a W suffix.
  std::mt19937 random(11);
  const CalendarDate todays[] = {{3, 10, 2100}, {1, 1, 2026}, {2, 28, 2100}, {12, 31, 2099}};
  for (const CalendarDate& t : todays) {
    platform::SetFixedClock(t.Year, t.Month, t.Day);
    // Today() is set again from the new fixed clock before the list is built.
    cal::InitToday();
    ReleaseList(false);
    std::vector<EventRecord> stepped;
    for (int i = 0; i < 400; ++i) {
      const int year = t.Year - static_cast<int>(random() % 4), month = 1 + static_cast<int>(random() % 12);
      const CalendarDate due{static_cast<std::uint8_t>(month),
                             static_cast<std::uint8_t>(1 + random() % cal::DaysInMonth(month, year)),
                             static_cast<std::int16_t>(year)};
      const char* codes[] = {"W", "B", "QW"};
      const std::string line = cal::DateText(due) + " " + std::to_string(1 + random() % 4) +
                               codes[random() % 3] + " " + std::to_string(random() % 9) +
                               (random() % 2 ? "W" : "") + " Event";
      EventRecord* r = Add(line);
      ASSERT_NE(r, nullptr);
      // Steps a copy, so the list record is left for BringUpToDate to move.
      EventRecord e = *r;
      while (e.DueNumber < cal::Today())
        rec::AdvanceOccurrence(
            e, [](const EventRecord&) {}, false);
      ev::ComputeWarnStart(e);
      stepped.push_back(e);
    }
    bool off = false;
    // Needs an lvalue because BringUpToDate takes the flag by reference.
    BringUpToDate(ui, off);
    std::size_t k = 0;
    // BringUpToDate keeps list order, so the k-th record pairs with the k-th reference.
    for (EventRecord* r = List.First; r; r = r->Next, ++k) {
      SCOPED_TRACE(cal::DateText(t) + " " + std::to_string(k));
      EXPECT_EQ(r->DueDate, stepped[k].DueDate);
      EXPECT_EQ(r->DueNumber, stepped[k].DueNumber);
      EXPECT_EQ(r->WarnStart, stepped[k].WarnStart);
    }
  }
}

// The history file is held open exclusively for the whole test, and the lock wait is cut to 50 ms.
// The test checks three things. The error is reported exactly once with the file name. useHistory
// is cleared. Events still move and expire, while the held file stays empty.
TEST_F(EventListTest, LockedHistoryIsReportedOnceAndTurnedOffWhileExpiryGoesOn) {
  hist::LockWaitMs = 50;  // held for the whole test
  platform::File holder;
  {
    // The guard sets the mode only for this open; holder stays open after the guard is gone.
    platform::OpenModeGuard mode(platform::ReadWriteExclusive);
    ASSERT_EQ(platform::OpenOrCreate(dir / "LORVETER.HST", holder), platform::FileStatus::Ok);
  }
  EventRecord* a = Add("06/01/1992 W 0 Gym");
  EventRecord* b = Add("06/14/1992 O 0 Dentist");
  BringUpToDate(ui, useHistory);

  EXPECT_EQ(ui.HistoryErrors, (std::vector<std::string>{dir / "LORVETER.HST"}));
  EXPECT_FALSE(useHistory);
  EXPECT_FALSE(hist::History.HistoryOpen);
  EXPECT_EQ(a->DueDate, (CalendarDate{6, 15, 1992}));
  EXPECT_TRUE(b->Deleted);
  EXPECT_EQ(List.EventCount, 1);
  EXPECT_EQ(testing::ReadFile(dir / "LORVETER.HST"), "");
  hist::LockWaitMs = 3000;
}

// History ends at 4 lines: Water writes 31 May, 7 and 14 June, the passed once event writes one,
// and the sticky D+ event writes none. A second run on the same day moves nothing, shows no
// message and leaves ListChanged false.
TEST_F(EventListTest, SecondUpdateOnTheSameDayChangesNothing) {
  Add("05/31/1992 W 0007 Water plants");
  Add("06/01/1992 D+ 0 Call");
  Add("06/10/1992 O 0 Gone");
  BringUpToDate(ui, useHistory);
  List.ListChanged = false;
  ui.Messages.clear();
  BringUpToDate(ui, useHistory);
  EXPECT_FALSE(List.ListChanged);
  EXPECT_TRUE(ui.Messages.empty());
  EXPECT_EQ(hist::History.HistoryCount, 4);  // 3 weekly, 1 once, none sticky
}

TEST_F(EventListTest, ARuleThatCannotMoveDoesNotLoopForever) {
  EventRecord* r = Add("06/01/1992 W 0 Stuck");
  // With a step of zero the rule never advances. BringUpToDate stops and leaves the date and the
  // Deleted flag as they were.
  r->EveryN = 0;
  BringUpToDate(ui, useHistory);
  EXPECT_EQ(r->DueDate, (CalendarDate{6, 1, 1992}));
  EXPECT_FALSE(r->Deleted);
}

TEST_F(EventListTest, NothingActiveLeavesAnyActiveClear) {
  // Due 20 June with 3 warning days gives a warning from 17 June, still ahead. Nothing moved, so
  // ListChanged also stays false.
  Add("06/20/1992 M 0003 Later");  // warning from the 17th
  BringUpToDate(ui, useHistory);
  EXPECT_FALSE(List.AnyActive);
  EXPECT_FALSE(List.ListChanged);
  Add("06/20/1992 M 0005 Soon");  // warning from the 15th
  BringUpToDate(ui, useHistory);
  EXPECT_TRUE(List.AnyActive);
}

// --- sorting ---

TEST_F(EventListTest, SortByDateThenTextStartCaseSensitiveThenFrequency) {
  // The order is: date first, then the text bytewise, so capitals come before lower case. Equal
  // texts then go by frequency: Once, Monthly, Yearly, then the floating 2Tu rule. A smaller date
  // wins even against a larger text.
  Add("07/14/1992 Y 0 Rent");
  Add("07/14/1992 2Tu 0 Rent");  // the second Tuesday: 14 July 1992
  Add("07/14/1992 O 0 Rent");
  Add("07/14/1992 M 0 Rent");
  Add("07/14/1992 O 0 apple");
  Add("07/14/1992 O 0 Banana");
  Add("07/14/1992 O 0 Apple pie");
  Add("07/01/1992 O 0 zzz earlier");
  SortEvents(ui);

  std::vector<std::string> texts;
  std::vector<int> freqs;
  for (EventRecord* r = List.First; r; r = r->Next) {
    texts.push_back(r->Text);
    freqs.push_back(r->Frequency);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"zzz earlier", "Apple pie", "Banana", "Rent", "Rent", "Rent",
                                             "Rent", "apple"}));
  EXPECT_EQ(freqs, (std::vector<int>{0, 0, 0, ev::Once, ev::Monthly, ev::Yearly, ev::FloatingFrequency, 0}));
  EXPECT_TRUE(List.ListChanged);
  ExpectLinked();
}

TEST_F(EventListTest, SortIsStableBeyondTheFirstTenCharacters) {
  // The three texts share their first ten characters, "Meeting at". They therefore compare equal
  // and keep their input order.
  Add("07/14/1992 W 0 Meeting at 10");
  Add("07/14/1992 W 0 Meeting at 09");
  Add("07/14/1992 W 0 Meeting at 08");
  Add("07/01/1992 W 0 First");
  SortEvents(ui);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"First", "Meeting at 10", "Meeting at 09", "Meeting at 08"}));
}

TEST_F(EventListTest, SortingASortedListChangesNothing) {
  Add("07/01/1992 O 0 A");
  Add("07/01/1992 O 0 A");
  Add("07/02/1992 O 0 B");
  SortEvents(ui);
  EXPECT_FALSE(List.ListChanged);
  // Nothing was moved, so the only message is the empty one that ends the sort.
  EXPECT_EQ(ui.Messages, (std::vector<std::string>{""}));
}

// Sorting relinks the records themselves, so a pointer taken before the sort still points at the
// same event, now the last. A 100% progress line is followed by an empty message.
TEST_F(EventListTest, SortShowsProgressAndKeepsReferencesOnTheirEvents) {
  EventRecord* banana = Add("07/03/1992 O 0 Banana");
  Add("07/02/1992 O 0 Apple");
  Add("07/01/1992 O 0 Cherry");
  SortEvents(ui);
  EXPECT_EQ(banana->Text, "Banana");
  EXPECT_EQ(List.Last, banana);
  ASSERT_GE(ui.Messages.size(), 2u);
  EXPECT_EQ(ui.Messages[ui.Messages.size() - 2], " Sorting lorveter records - 100% complete...");
  EXPECT_EQ(ui.Messages.back(), "");
}

// When the list is already in order, a Deleted record stays where it is and ListChanged stays
// false. Once a real move is needed, Deleted records are placed after all live ones.
TEST_F(EventListTest, DeletedRecordsGoBehindAndDoNotCountAsChanges) {
  Add("07/01/1992 O 0 A");
  EventRecord* dead = AppendRecord();  // a line that failed to load
  dead->Text = "0";
  Add("07/02/1992 O 0 B");
  SortEvents(ui);
  EXPECT_FALSE(List.ListChanged);
  EXPECT_EQ(Texts(true), (std::vector<std::string>{"A", "0", "B"}));  // untouched

  Add("06/30/1992 O 0 C");
  SortEvents(ui);
  EXPECT_TRUE(List.ListChanged);
  EXPECT_EQ(Texts(true), (std::vector<std::string>{"C", "A", "B", "0"}));
  ExpectLinked();
}

TEST_F(EventListTest, EmptyListIsNotSorted) {
  // With EventCount at 0 the sort shows nothing and changes nothing.
  AppendRecord();  // Deleted only: EventCount is 0
  SortEvents(ui);
  EXPECT_TRUE(ui.Messages.empty());
  EXPECT_FALSE(List.ListChanged);
}

// An unacknowledged sticky record sorts by its missed date, 1 May, which puts it before 1 June.
// Once acknowledged it sorts by its due date, 15 June, and falls behind.
TEST_F(EventListTest, StickyKeyIsTheMissedDateUntilAcknowledged) {
  EventRecord a, b;
  a.Sticky = true;
  a.StickyNumber = DayNumberOf(5, 1, 1992);
  a.DueNumber = DayNumberOf(6, 15, 1992);
  b.DueNumber = DayNumberOf(6, 1, 1992);
  EXPECT_TRUE(InOrder(a, b));
  EXPECT_FALSE(InOrder(b, a));
  a.StickyAcknowledged = true;
  EXPECT_FALSE(InOrder(a, b));
  EXPECT_TRUE(InOrder(b, a));
}

// The order is exactly the one of exchanging neighbours that are not InOrder.
TEST_F(EventListTest, SortMatchesTheExchangeOrderOnRandomLists) {
  // The texts include pairs that differ only after ten characters, and about one line in four is
  // sticky. The expected order comes from an insertion sort that swaps neighbours while they are
  // not InOrder. That makes it stable, so SortEvents must also keep the input order of equal keys.
  std::mt19937 rng(7);
  const char* texts[] = {"Alpha", "alpha", "Beta", "Alpha two", "Beta 1234567", "Beta 1234568"};
  const char* freqs[] = {"O", "D", "W", "M", "Y", "3W", "LBu"};
  for (int round = 0; round < 5; ++round) {
    ReleaseList(false);
    std::vector<EventRecord*> reference;
    for (int i = 0; i < 400; ++i) {
      const int day = 1 + static_cast<int>(rng() % 5);
      std::string line = "07/0" + std::to_string(day) + "/1992 " + freqs[rng() % 7] +
                         (rng() % 4 == 0 ? "+" : "") + " 0 " + texts[rng() % 6];
      EventRecord* r = Add(line);
      r->Memos.set(1, std::to_string(i));
      reference.push_back(r);
    }
    // Each record moves left only past predecessors that are not InOrder with it, so equal keys
    // never cross.
    for (std::size_t i = 1; i < reference.size(); ++i)
      for (std::size_t j = i; j > 0 && !InOrder(*reference[j - 1], *reference[j]); --j)
        std::swap(reference[j - 1], reference[j]);
    SortEvents(ui);
    std::vector<EventRecord*> got;
    for (EventRecord* r = List.First; r; r = r->Next) got.push_back(r);
    EXPECT_EQ(got, reference) << "round " << round;
    ExpectLinked();
  }
}

// TextOrder orders keys of one date as Before does: texts that begin alike,
// shorter texts, bytes past 127, a NUL byte, and the frequency after the text.
TEST(TextOrderTest, AgreesWithBefore) {
  // The texts cover a shared prefix, shorter texts, an embedded NUL, bytes above 127, and
  // ten-character and longer texts. Each is combined with three frequencies on one date. For every
  // pair, comparing TextOrder values must give the same answer as Before.
  const std::string texts[] = {"",           "a",   "ab",        "abc",        std::string("ab\0", 3),
                               "ab\x01",     "b",   "\x82t\xe9", "abcdefghij", "abcdefghi",
                               "abcdefghiz", "ABC", "ab ",       "zzzzzzzzzz"};
  std::vector<OrderKey> keys;
  for (const std::string& t : texts)
    for (std::uint8_t f : {0, 3, 11}) {
      OrderKey k;
      k.Date = 7;
      k.Frequency = f;
      k.TextLength = static_cast<std::uint8_t>(t.size());
      // The copy writes no terminator; TextLength alone bounds the text.
      t.copy(k.Text, t.size());
      keys.push_back(k);
    }
  for (const OrderKey& a : keys)
    for (const OrderKey& b : keys)
      EXPECT_EQ(TextOrder(a) < TextOrder(b), Before(a, b))
          << std::string(a.Text, a.TextLength) << "/" << int(a.Frequency) << " "
          << std::string(b.Text, b.TextLength) << "/" << int(b.Frequency);
}

}  // namespace lv::evlist
