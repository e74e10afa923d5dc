// The event form on the main screen: adding every kind of event, the descriptions
// beside the fields, the refusals, the calendar, the type picker and the every-n form,
// updating (a missed sticky event, AddNew, the round trip of every kind of record), the
// out-of-memory box and the saved file.
#include "screens/eventform.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "core/category.hpp"
#include "core/recordline.hpp"
#include "screens/search.hpp"
#include "screens/searchcriteria.hpp"
#include "tests/mainscreen_fixture.hpp"

namespace lv::eventform {
namespace {

using namespace lv::mainscreen;
using ev::EventRecord;
using Keys = std::vector<std::uint8_t>;

// The form's window is (4, 4)-(76, 22): its fields' rows and columns are 4 further on.
constexpr int WinRow(int formRow) { return formRow + 4; }
constexpr int WinCol(int formCol) { return formCol + 4; }

Keys Typed(const std::string& s) { return Keys(s.begin(), s.end()); }
Keys Join(std::vector<Keys> parts) {
  Keys all;
  for (const Keys& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Keys that fill fields from field `from` on: Tab to each field given (in ascending
// order), empty it and type its text; a text "\t" toggles a check box instead. A text
// that fills a field that advances by itself has moved on to the next field.
Keys Fill(const std::vector<std::pair<int, std::string>>& fields, int from = 1) {
  // Widths of the fields that advance when full (0: those that do not).
  static const std::size_t advancing[] = {0, 10, 6, 0, 4, 0, 54, 54, 54, 0, 1, 10};
  Keys keys;
  int at = from;
  for (const auto& [n, value] : fields) {
    for (; at < n; ++at) keys.push_back(tui::KeyTab);
    if (value == "\t") {
      keys.push_back(' ');
      continue;
    }
    keys.push_back(tui::KeyCtrlEnd);
    for (char c : value) keys.push_back(static_cast<std::uint8_t>(c));
    if (advancing[n] != 0 && value.size() == advancing[n]) ++at;
  }
  return keys;
}

// In the first list of the picker: down to "Floating" and "Every nth period", and Enter.
const Keys Floating = Join({Keys(11, tui::KeyDown), {tui::KeyEnter}});
const Keys EveryNth = Join({Keys(12, tui::KeyDown), {tui::KeyEnter}});

// Every field of a record but its links.
auto Fields(const EventRecord& r) {
  return std::make_tuple(r.DueDate.Month, r.DueDate.Day, r.DueDate.Year, r.DueNumber, r.StickyDate.Month,
                         r.StickyDate.Day, r.StickyDate.Year, r.StickyNumber, r.WarnStart, r.EndDate.Month,
                         r.EndDate.Day, r.EndDate.Year, r.EndNumber, r.Frequency, r.EveryN, r.WarningDays,
                         r.FloatOccurrence, r.FloatWeekday, r.FloatMonth, r.FloatPeriod, r.Text,
                         std::string(r.Memos.line(1)), std::string(r.Memos.line(2)),
                         std::string(r.Memos.line(3)), r.Sticky, r.StickyAcknowledged, r.Deleted,
                         r.SearchMatch, r.WarnInWeekdays, r.Category);
}

class EventFormTest : public lv::testing::MainScreenTest {
 protected:
  void SetUp() override {
    MainScreenTest::SetUp();
    Dialogs.EventForm = EventForm;
  }
  void TearDown() override {
    unsetenv("LORVET_CAPACITY");
    MainScreenTest::TearDown();
  }

  static EventRecord* Find(const std::string& text) {
    for (EventRecord* r = evlist::List.First; r; r = r->Next)
      if (!r->Deleted && r->Text == text) return r;
    return nullptr;
  }
  // The record line and continuation line of the event with this text.
  static std::string Saved(const std::string& text) {
    const EventRecord* r = Find(text);
    if (!r) return "(none)";
    const std::string more = rec::FormatContinuationLine(*r);
    return rec::FormatRecordLine(*r) + (more.empty() ? "" : " | " + more);
  }
  static int Count() {
    int n = 0;
    for (EventRecord* r = evlist::List.First; r; r = r->Next) n += r->Deleted ? 0 : 1;
    return n;
  }
  bool AnyShown(const std::string& part) const {
    for (std::size_t i = 0; i < asked.size(); ++i)
      if (Shown(i, part)) return true;
    return false;
  }
  // The question at which the screen first shows the text (asked.size() when none).
  std::size_t FirstShowing(const std::string& part) const {
    for (std::size_t i = 0; i < asked.size(); ++i)
      if (Shown(i, part)) return i;
    return asked.size();
  }
  // Columns of a window row at a question, trimmed at the end.
  std::string At(std::size_t n, int formRow, int formCol, int width) const {
    std::string s = AskedCols(n, WinRow(formRow), WinCol(formCol), WinCol(formCol) + width - 1);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  // F5 with these keys for the fields, Ctrl-Enter, then the answer to "Add Event?".
  void Add(const Keys& fields, std::uint8_t answer = 'Y') {
    Answer(Join({fields, {tui::KeyCtrlEnter, answer}}));
    RunCommand(tui::KeyF5);
  }
};

TEST(EventTypeReading, OneReadingOfEveryTypeText) {
  struct Case {
    const char* typed;
    ev::FrequencyReading reading;
    const char* shown;
    const char* description;
  };
  using R = ev::FrequencyReading;
  const Case cases[] = {
      {"M", R::Fixed, "M", "Monthly"},
      {"m", R::Fixed, "M", "Monthly"},
      {" 3d ", R::Fixed, "3D", "3-Daily"},
      {"12QW", R::Fixed, "12QW", "12-QuadWeekly"},
      {"1M", R::Fixed, "1M", "Monthly"},
      {"2SA", R::Fixed, "2SA", "2-SemiAnnual"},
      {"6sa", R::Fixed, "6SA", "6-SemiAnnual"},
      {"2Sa", R::Floating, "2Sa", "2nd Saturday of every month"},
      {"2sa", R::Floating, "2Sa", "2nd Saturday of every month"},
      {"2sA", R::Floating, "2Sa", "2nd Saturday of every month"},
      {"2tujan", R::Floating, "2TuJan", "2nd Tuesday in January"},
      {"lfrq", R::Floating, "LFrQ", "Last Friday, every 3 months"},
      {"lbusa", R::Floating, "LBuSa", "Last Bus. Day, every 6 months"},
      {"1mobm", R::Floating, "1MoBm", "1st Monday, every 2 months"},
      {"1Bu", R::Floating, "1Bu", "1st Bus. Day of every month"},
      {"LDa", R::Floating, "LDa", "Last Day of every month"},
      {"2Da", R::Invalid, "", ""},
      {"M+", R::Invalid, "", ""},
      {"S", R::Invalid, "", ""},
      {"0D", R::Invalid, "", ""},
      {"x", R::Invalid, "", ""},
      {"", R::Invalid, "", ""},
  };
  for (const Case& c : cases) {
    ev::Frequency f;
    std::string shown;
    EXPECT_EQ(ReadTypeText(c.typed, f, shown), c.reading) << c.typed;
    if (c.reading == R::Invalid) continue;
    EXPECT_EQ(shown, c.shown) << c.typed;
    EXPECT_EQ(DescribeType(f), c.description) << c.typed;
    EXPECT_FALSE(f.Sticky) << c.typed;
  }
}

// Each kind of event typed into a new form: the field and its description as the form
// shows them before it is confirmed, and the record stored.
TEST_F(EventFormTest, AddingEachKindOfEvent) {
  struct Case {
    std::string typed;      // into the type field
    const char* shown;      // the type field then
    const char* described;  // beside it
    const char* saved;      // the record line
  };
  // Friday 15 March 2024; the due date typed is Wednesday 20 March.
  const Case cases[] = {
      {"3w", "3W", "3-Weekly", "03/20/2024 3W      0000  A"},
      {"2SA", "2SA", "2-SemiAnnual", "03/20/2024 2SA     0000  A"},
      {"2sa", "2Sa", "2nd Saturday of every month", "04/13/2024 2Sa     0000  A"},
      {"2tujan", "2TuJan", "2nd Tuesday in January", "01/14/2025 2TuJan  0000  A"},
      {"lfrq", "LFrQ", "Last Friday, every 3 months", "03/29/2024 LFrQ    0000  A"},
      {"1moSA", "1MoSa", "1st Monday, every 6 months", "09/02/2024 1MoSA   0000  A"},
      {"3bu", "3Bu", "3rd Bus. Day of every month", "04/03/2024 3Bu     0000  A"},
      {"lda", "LDa", "Last Day of every month", "03/31/2024 LDa     0000  A"},
  };
  for (const Case& c : cases) {
    Show({});
    Add(Fill({{1, "3/20/2024"}, {2, c.typed}, {6, "A"}}));
    const std::size_t last = asked.size() - 1;  // the confirmation
    ASSERT_TRUE(Shown(last, "  Add Event?  ")) << c.typed;
    EXPECT_EQ(At(last, 3, 17, 6), c.shown) << c.typed;
    EXPECT_EQ(At(last, 3, 36, 35), c.described) << c.typed;
    EXPECT_EQ(Saved("A"), c.saved) << c.typed;
    EXPECT_TRUE(EventSaved);
  }
}

TEST_F(EventFormTest, TheDescriptionsBesideTheFields) {
  cat::AppendCategory('H', "Home");
  Show({});
  Add(Fill({{1, "3/20"}, {2, "m"}, {6, "Rent"}, {10, "h"}, {11, "4/1"}}), 'N');
  const std::size_t last = asked.size() - 1;
  EXPECT_EQ(At(last, 2, 17, 10), "03/20/2024");
  EXPECT_EQ(At(last, 2, 36, 35), "Wednesday");
  EXPECT_EQ(At(last, 3, 17, 6), "M");
  EXPECT_EQ(At(last, 3, 36, 35), "Monthly");
  EXPECT_EQ(At(last, 10, 17, 1), "H");
  EXPECT_EQ(At(last, 10, 36, 35), "Home");
  EXPECT_EQ(At(last, 11, 17, 10), "04/01/2024");
  EXPECT_EQ(At(last, 11, 36, 35), "Monday");
  // The labels and the title.
  EXPECT_TRUE(Shown(last, "Add New Event"));
  for (const char* label : {"Due Date:", "Event Type:", "Sticky:", "Warn days:", "Warn in Week Days",
                            "Lorveter:", "  Memo 1:", "  Memo 2:", "  Memo 3:", "Category:", "End Date:"})
    EXPECT_TRUE(Shown(last, label)) << label;
  // NO stores nothing.
  EXPECT_FALSE(EventSaved);
  EXPECT_EQ(Count(), 0);
}

TEST_F(EventFormTest, TheDescriptionsFollowEveryChangeOfTheirField) {
  using tui::KeyTab;
  Show({});
  Answer({'3', '/', '2', '0', KeyTab, tui::KeyShiftTab, tui::KeyCtrlEnd, '7', '/', '4', KeyTab, 'm',
          tui::KeyBackspace, tui::KeyAltX});
  RunCommand(tui::KeyF5);
  // The screen before key n: the weekday of what the date would complete to, the meaning
  // of the type, nothing while the value is neither.
  const auto weekday = [this](std::size_t n) { return At(n, 2, 36, 35); };
  EXPECT_EQ(weekday(1), "Sunday") << "3: the 3rd of this month";
  EXPECT_EQ(weekday(4), "Wednesday");
  EXPECT_EQ(weekday(5), "Wednesday") << "Tab out of the field";
  EXPECT_EQ(weekday(7), "") << "emptied";
  EXPECT_EQ(weekday(10), "Thursday");
  EXPECT_EQ(weekday(11), "Thursday");
  EXPECT_EQ(At(12, 3, 36, 35), "Monthly");
  EXPECT_EQ(At(13, 3, 36, 35), "");
  EXPECT_EQ(Count(), 0);
}

TEST_F(EventFormTest, AFloatingTypeNeverMovesTheTypedDateBack) {
  // Friday 15 March 2024. Typed 20 May: the 1st business day of May lies before it, so the
  // event starts on June's.
  Show({});
  Add(Fill({{1, "5/20/2024"}, {2, "1bu"}, {6, "Pay"}}));
  EXPECT_EQ(Saved("Pay"), "06/03/2024 1Bu     0000  Pay");
  // A sticky event typed for today is not born overdue on the 1st.
  Show({});
  Add(Fill({{1, "3/15/2024"}, {2, "1bu"}, {3, "\t"}, {6, "Bill"}}));
  EXPECT_EQ(Saved("Bill"), "04/01/2024 1Bu+    0000  Bill");
  // A yearly rule whose day this year lies before the typed date: next year's.
  Show({});
  Add(Fill({{1, "3/20/2024"}, {2, "2tumar"}, {6, "Yearly"}}));
  EXPECT_EQ(Saved("Yearly"), "03/11/2025 2TuMar  0000  Yearly");
}

TEST_F(EventFormTest, TheRefusalsKeepTheFormOpen) {
  struct Case {
    std::vector<std::pair<int, std::string>> fields;
    const char* message;
  };
  const Case cases[] = {
      {{{1, "3/20"}, {2, "M"}, {6, "A"}, {11, "3/14/2024"}}, "End Date preceeds today"},
      {{{1, "3/20"}, {2, "M"}, {6, "A"}, {11, "3/19/2024"}}, "End Date preceeds Due Date"},
      {{{1, "3/1"}, {2, "O"}, {6, "A"}}, "*** Invalid Event Due Date ***"},
      {{{1, "3/20"}, {2, "Q+"}, {6, "A"}}, "*** Invalid Event frequency type ***"},
      {{{1, "2/30"}, {2, "M"}, {6, "A"}}, " Invalid Date Entered "},
      {{{1, "3/20"}, {2, "M"}}, " Field requires an entry "},
  };
  for (const Case& c : cases) {
    Show({});
    // The refusal, then Alt-X and the close of the form.
    Answer(Join({Fill(c.fields), {tui::KeyCtrlEnter, tui::KeyAltX}}));
    RunCommand(tui::KeyF5);
    const std::size_t last = asked.size() - 1;
    EXPECT_EQ(AskedCols(last, WinRow(13), WinCol(5),
                        WinCol(5) + static_cast<int>(std::string(c.message).size()) - 1),
              c.message);
    EXPECT_FALSE(AnyShown("  Add Event?  ")) << c.message;
    EXPECT_FALSE(EventSaved);
    EXPECT_EQ(Count(), 0);
  }
  // A one-time event in the past is allowed when it is sticky; an empty end date is no
  // end date.
  Show({});
  Add(Fill({{1, "3/1"}, {2, "O"}, {3, "\t"}, {6, "Past"}}));
  EXPECT_EQ(Saved("Past"), "03/01/2024 O+      0000  Past");
  EXPECT_EQ(Find("Past")->DueNumber, cal::Today());
}

TEST_F(EventFormTest, AnEmptyDueDateOpensTheCalendarAtToday) {
  Show({});
  Answer({tui::KeyEnter, tui::KeyRight, tui::KeyEnter, tui::KeyEsc, tui::KeyAltX});
  RunCommand(tui::KeyF5);
  ASSERT_GE(asked.size(), 4u);
  EXPECT_TRUE(Shown(1, "Select Date"));
  EXPECT_TRUE(Shown(1, "March 2024"));
  EXPECT_EQ(At(3, 2, 17, 10), "03/16/2024");
  EXPECT_EQ(At(3, 2, 36, 35), "Saturday");
  EXPECT_EQ(Count(), 0);
}

TEST_F(EventFormTest, ThePickerChainWithItsLettersAndReturn) {
  Show({});
  // "?" opens the first list; Floating (line 12), then 2nd, Tuesday, January.
  Answer(Join({Fill({{1, "3/20"}, {2, "?"}}), {tui::KeyEnter}, Floating, {'2', '2', '5', tui::KeyAltX}}));
  RunCommand(tui::KeyF5);
  const std::size_t first = FirstShowing("Select Event Type");
  ASSERT_LT(first, asked.size());
  EXPECT_TRUE(Shown(first, "1. Once"));
  EXPECT_TRUE(Shown(first, "7. BiMonthly"));
  EXPECT_TRUE(Shown(first, "Return"));
  const std::size_t second = FirstShowing("Floating Event Occurrence");
  ASSERT_LT(second, asked.size());
  EXPECT_LT(FirstShowing("Floating Event Day (2nd)"), asked.size());
  EXPECT_TRUE(Shown(FirstShowing("Floating Event Month (2ndTu)"), "4. Every 6-months"));
  const std::size_t last = asked.size() - 1;
  EXPECT_EQ(At(last, 3, 17, 6), "2TuJan");
  EXPECT_EQ(At(last, 3, 36, 35), "2nd Tuesday in January");
  EXPECT_EQ(At(last, 2, 17, 10), "01/14/2025");

  // Return from the occurrences goes back to the first list; its letter 6 is Monthly.
  Show({});
  Answer(Join({Fill({{1, "3/20"}, {2, "?"}}),
               {tui::KeyEnter},
               Floating,
               {tui::KeyEsc, tui::KeyHome, tui::KeyHome, '6', tui::KeyAltX}}));
  RunCommand(tui::KeyF5);
  EXPECT_EQ(At(asked.size() - 1, 3, 17, 6), "M");
  EXPECT_EQ(At(asked.size() - 1, 3, 36, 35), "Monthly");

  // The list of days ends with Day only after Last; leaving the first list without a
  // choice refuses.
  for (const char occurrence : {'2', 'L'}) {
    Show({});
    Answer(Join({Fill({{1, "3/20"}, {2, "?"}}),
                 {tui::KeyEnter},
                 Floating,
                 {static_cast<std::uint8_t>(occurrence)},
                 Keys(8, tui::KeyDown),
                 {tui::KeyEnter, tui::KeyEsc, tui::KeyEsc, tui::KeyEsc, tui::KeyEsc, tui::KeyAltX}}));
    RunCommand(tui::KeyF5);
    EXPECT_LT(
        FirstShowing(occurrence == 'L' ? "Floating Event Month (LastDa)" : "Floating Event Month (2ndBu)"),
        asked.size());
    EXPECT_TRUE(AnyShown("*** Enter event type or ? for list ***"));
    EXPECT_EQ(Count(), 0);
  }
}

TEST_F(EventFormTest, EveryNthPeriodAndItsPeriodList) {
  Show({});
  // Every nth period is the last line of the first list; 3 and x, then Week from the list.
  Add(Join({Fill({{1, "3/20"}, {2, "?"}}),
            {tui::KeyEnter},
            EveryNth,
            {tui::KeyCtrlEnd, '3', tui::KeyEnter, 'x', 'W', tui::KeyEnter},
            Fill({{6, "Gym"}}, 3)}));
  const std::size_t form = FirstShowing("Every...");
  ASSERT_LT(form, asked.size());
  EXPECT_TRUE(Shown(form, "Every nth period"));
  EXPECT_TRUE(Shown(form, "Period:"));
  const std::size_t periods = FirstShowing("Q. Quarter");
  ASSERT_LT(periods, asked.size());
  EXPECT_TRUE(Shown(periods, "D. Day"));
  EXPECT_EQ(Saved("Gym"), "03/20/2024 3W      0000  Gym");
  EXPECT_EQ(TypeCountText, "3");
  EXPECT_EQ(TypePeriodText, "W");

  // 1 and m give M.
  Show({});
  Add(Join({Fill({{1, "3/20"}, {2, "?"}}),
            {tui::KeyEnter},
            EveryNth,
            {tui::KeyEnter, 'm', tui::KeyEnter},
            Fill({{6, "Rent"}}, 3)}));
  EXPECT_EQ(Saved("Rent"), "03/20/2024 M       0000  Rent");
}

TEST_F(EventFormTest, UpdatingAMissedStickyEventKeepsTheMissedDate) {
  Show({"03/01/2024 W+ 3 Water plants"});
  ASSERT_EQ(ListText(1), "Water plants");
  Answer({tui::KeyCtrlEnter, 'O'});
  RunCommand('U');
  ASSERT_GE(asked.size(), 2u);
  EXPECT_TRUE(Shown(0, "Update Event"));
  EXPECT_EQ(At(0, 2, 17, 10), "03/01/2024");
  EXPECT_TRUE(Shown(1, "  Replace Event?  "));
  EXPECT_TRUE(Shown(1, "AddNew"));
  const EventRecord* r = Find("Water plants");
  ASSERT_TRUE(r);
  EXPECT_EQ(cal::DateText(r->StickyDate), "03/01/2024");
  EXPECT_EQ(r->DueNumber, cal::Today());
  EXPECT_EQ(Saved("Water plants"), "03/01/2024 W+      0003  Water plants");
  EXPECT_TRUE(EventSaved);
  EXPECT_TRUE(r->EditedInRun);  // kept beside another program's change at the save
}

TEST_F(EventFormTest, AddNewLeavesTheOpenedEventAsItWas) {
  Show({"03/20/2024 M 0 Rent", ".Cat:K"});
  CategoryIndex = cat::CategoryPosition('*');
  RunCommand(tui::KeyF2);  // All Events, all categories
  const EventRecord before = *Find("Rent");
  Answer(Join({Fill({{6, "Rent garage"}}), {tui::KeyCtrlEnter, 'A'}}));
  RunCommand(tui::KeyF6);
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(Fields(*Find("Rent")), Fields(before));
  EXPECT_FALSE(Find("Rent")->EditedInRun);
  EXPECT_EQ(Saved("Rent garage"), "03/20/2024 M       0000  Rent garage | .Cat:K");
}

// Every kind of record opened with F6 and stored again with OK and Replace is the same.
TEST_F(EventFormTest, EveryKindOfRecordRoundTripsUnchanged) {
  const std::vector<std::string> file = {
      "03/15/2024 O       0000  Once",
      "03/16/2024 D       0002W Daily",
      "03/18/2024 3W      0010  Three weekly",
      "03/20/2024 B       0000  Biweekly\x1CMemo one\x1C\x1CMemo three",
      "03/21/2024 QW      0000  Quad",
      "03/31/2024 M       0005W Month end",
      "04/30/2024 BM      0000  Bimonthly",
      "06/30/2024 Q       0000  Quarterly",
      "09/30/2024 SA      0000  Half year",
      "09/30/2024 2SA     0000  Two half years",
      "12/25/2024 Y       0014  Christmas",
      "12/25/2025 BA      0000  Biannual",
      "04/13/2024 2Sa     0000  Second Saturday",
      "01/14/2025 2TuJan  0000  Second Tuesday in January",
      "03/29/2024 LFrQ    0000  Last Friday quarterly",
      "09/02/2024 1MoSA   0000  First Monday half-yearly",
      "04/03/2024 3Bu     0000  Third business day",
      "03/29/2024 LBuBM   0000  Last business day bimonthly",
      "03/31/2024 LDa     0000  Last day",
      "03/01/2024 W+      0003  Missed sticky weekly",
      "02/28/2024 O+      0000  Missed sticky once",
      "03/15/2024 M       0000  Ends and has a category",
      ".To:12/31/2024 Cat:K",
      "03/22/2024 999D    9999W Long",
  };
  Show(file);
  RunCommand(tui::KeyF2);  // All Events
  std::vector<std::string> texts;
  for (EventRecord* r = evlist::List.First; r; r = r->Next) texts.push_back(r->Text);
  ASSERT_EQ(texts.size(), file.size() - 1);
  for (const std::string& text : texts) {
    EventRecord* r = Find(text);
    ASSERT_NE(r, nullptr) << text;
    const auto before = Fields(*r);
    const std::string line = Saved(text);
    // The update opens the event on the cursor row.
    ListRows.fill(nullptr);
    ListRows[1] = r;
    CursorRow = 1;
    Answer({tui::KeyCtrlEnter, 'O'});
    RunCommand(tui::KeyF6);
    ASSERT_TRUE(EventSaved) << text;
    EXPECT_EQ(Fields(*r), before) << text;
    EXPECT_EQ(Saved(text), line) << text;
  }
  EXPECT_EQ(Count(), static_cast<int>(file.size()) - 1);
}

// A second click on the same row soon after the first opens its event, as a click in
// column 1 does; a later one only selects the row.
TEST_F(EventFormTest, ADoubleClickOnARowOpensItsEvent) {
  Show({"03/15/2024 M 0 Rent", "03/15/2024 M 0 Walk"});
  std::vector<std::string> opened;
  Dialogs.EventForm = [&](EventRecord* e) { opened.push_back(e ? e->Text : "new"); };
  int ms = 0;
  platform::SetClock([&] {
    platform::LocalTime t;
    t.year = 2024;
    t.month = 3;
    t.day = 15;
    t.hour = 12;
    t.millisecond = ms;
    return t;
  });
  const int row = ListTop + 1;
  term->PushClick(30, row);
  int idle = 0;
  term->SetIdleHook([&] {
    IdleGuard();
    ++idle;
    if (idle == 1) {
      ms = 200;  // 3 ticks later
      term->PushClick(30, row);
    } else if (idle == 2) {
      ms = 900;
      term->PushClick(30, row);
    } else if (idle == 3) {
      ms = 910;  // the same tick
      term->PushClick(30, row);
    } else if (idle == 4) {
      term->PushKey(tui::KeyF4);
    }
  });
  MainCommandLoop();
  EXPECT_EQ(opened, std::vector<std::string>{"Walk"});
  EXPECT_EQ(CursorRow, 2);
}

TEST_F(EventFormTest, CancellingStoresNothing) {
  Show({"03/20/2024 M 0 Rent"});
  RunCommand(tui::KeyF2);
  const auto before = Fields(*Find("Rent"));
  const std::vector<Keys> ways = {
      {tui::KeyEsc},                                                     // Esc in the first field
      {tui::KeyAltX},                                                    // Alt-X
      Join({Fill({{6, "Changed"}}), {tui::KeyCtrlEnter, tui::KeyEsc}}),  // Esc at the question
      Join({Fill({{6, "Changed"}}), {tui::KeyCtrlEnter, tui::KeyTab, tui::KeyEnter}}),  // CANCEL
  };
  for (const Keys& keys : ways) {
    Answer(keys);
    RunCommand(tui::KeyF6);
    EXPECT_FALSE(EventSaved);
    EXPECT_EQ(Fields(*Find("Rent")), before);
    EXPECT_FALSE(Find("Rent")->EditedInRun);
  }
  Add(Fill({{1, "3/20"}, {2, "M"}, {6, "New"}}), 'N');
  Add(Fill({{1, "3/20"}, {2, "M"}, {6, "New"}}), tui::KeyEsc);
  EXPECT_EQ(Count(), 1);
  EXPECT_FALSE(evlist::List.ListChanged);
}

TEST_F(EventFormTest, AFullListShowsTheNoMemoryBox) {
  setenv("LORVET_CAPACITY", "1", 1);
  Show({"03/20/2024 M 0 Rent"});
  RunCommand(tui::KeyF2);  // All Events
  Answer({tui::KeyEnter});
  RunCommand(tui::KeyF5);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(Shown(0, "*** Error ***"));
  EXPECT_TRUE(Shown(0, "Insufficient memory to add another lorveter"));
  EXPECT_FALSE(EventSaved);
  // The update offers no AddNew then.
  Answer({tui::KeyCtrlEnter, 'Y'});
  RunCommand(tui::KeyF6);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_TRUE(Shown(1, "YES"));
  EXPECT_FALSE(Shown(1, "AddNew"));
  EXPECT_TRUE(EventSaved);
  EXPECT_EQ(Count(), 1);
}

TEST_F(EventFormTest, ANewEventTakesTheDisplayedCategory) {
  Show({});
  CategoryIndex = 2;  // All Categories
  Add(Fill({{1, "3/20"}, {2, "M"}, {6, "Everywhere"}}));
  EXPECT_EQ(Find("Everywhere")->Category, '*');
  CategoryIndex = 99;  // out of range
  Add(Fill({{1, "3/20"}, {2, "M"}, {6, "Nowhere"}}));
  EXPECT_EQ(Find("Nowhere")->Category, '@');
}

TEST_F(EventFormTest, UpdateAfterASearchAndASortChangesThatEventOnly) {
  search::SearchCriteria = search::SearchCriteriaRecord{};
  Dialogs.SearchEvents = search::SearchEvents;
  Show({"03/15/2024 M 0 Alpha", "03/16/2024 M 0 Beta", "03/17/2024 M 0 Gamma"});
  search::SearchCriteria.Keywords = "Gamma";
  RunCommand(12);
  ASSERT_EQ(ListText(CursorRow), "Gamma");
  Answer(Join(
      {Fill({{1, "3/14"}}), Keys(5, tui::KeyTab), {tui::KeyEnd}, Typed(" ray"), {tui::KeyCtrlEnter, 'O'}}));
  RunCommand(tui::KeyF6);
  EXPECT_NE(Find("Alpha"), nullptr);
  EXPECT_NE(Find("Beta"), nullptr);
  EXPECT_EQ(Find("Gamma"), nullptr);
  // The past date of a monthly event moved on; the list re-sorted.
  EXPECT_EQ(cal::DateText(Find("Gamma ray")->DueDate), "04/14/2024");
  RunCommand(tui::KeyF10);
  RunCommand(tui::KeyHome);
  ASSERT_EQ(ListText(CursorRow), "Alpha");
  Answer(Join({Fill({{6, "First"}}), {tui::KeyCtrlEnter, 'O'}}));
  RunCommand(tui::KeyF6);
  EXPECT_NE(Find("First"), nullptr);
  EXPECT_EQ(Find("Alpha"), nullptr);
  EXPECT_NE(Find("Beta"), nullptr);
  EXPECT_NE(Find("Gamma ray"), nullptr);
  search::SearchCriteria = search::SearchCriteriaRecord{};
}

TEST_F(EventFormTest, TheSavedFileAfterAddingAndUpdating) {
  Answer({'O'});  // keep the continuation line that does not load
  Show({"03/20/2024 M 0 Rent", "03/22/2024 Y 0 Birthday", ".Cat:%"});
  ASSERT_EQ(asked.size(), 1u);
  RunCommand(tui::KeyF2);
  ASSERT_NE(Find("Birthday"), nullptr);
  Add(Fill({{1, "3/25"}, {2, "lfrq"}, {4, "7"}, {6, "Report"}, {7, "Send it"}}));
  // The event whose continuation line did not load is defined by the form now.
  ListRows.fill(nullptr);
  ListRows[1] = Find("Birthday");
  CursorRow = 1;
  Answer(Join({Fill({{10, "@"}}), {tui::KeyCtrlEnter, 'O'}}));
  RunCommand(tui::KeyF6);
  ASSERT_TRUE(EventSaved);
  Answer({});
  RunCommand(tui::KeyF3);
  EXPECT_EQ(lv::testing::ReadFile(FileName()),
            Lines({"03/20/2024 M       0000  Rent", "03/22/2024 Y       0000  Birthday",
                   "03/29/2024 LFrQ    0007  Report\x1CSend it"}));
}

}  // namespace
}  // namespace lv::eventform
