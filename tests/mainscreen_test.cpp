// The main screen on the headless terminal: layout, event rows and their
// colours, views and categories, scrolling, expire and delete, the day change,
// the mouse, and the line mode.
#include "screens/mainscreen.hpp"

#include <gtest/gtest.h>

#include "core/eventline.hpp"
#include "core/paths.hpp"
#include "core/recordline.hpp"
#include "tests/mainscreen_fixture.hpp"
#include "text/text.hpp"
#include "tui/colors.hpp"
#include "tui/screen.hpp"

namespace lv::mainscreen {
namespace {

using testing::Exists;
using testing::ReadFile;
using testing::WriteFile;
using tui::KeyCode;

// Helpers for lists of events all due on the fixture's day, 15 March 2024, named "Event 01"
// upward.
class MainScreen : public lv::testing::MainScreenTest {
 protected:
  // n events due today, "Event 01" ... in order, all active.
  static std::vector<std::string> TodayEvents(int n) {
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i) lines.push_back("03/15/2024 O 0 Event " + cal::ZeroPad(i, 2));
    return lines;
  }
  static std::string EventNo(int i) { return "Event " + cal::ZeroPad(i, 2); }
  // Every row of the page is checked: rows 1 to count show events first to first+count-1 and the
  // rest must be empty, so ExpectPage(31, 10) means events 31-40 on rows 1-10.
  void ExpectPage(int first, int count) {
    for (int r = 1; r <= ListPageSize; ++r)
      EXPECT_EQ(ListText(r), r <= count ? EventNo(first + r - 1) : "") << "list row " << r;
  }
};

// A row of 80 columns; s is UTF-8, so its glyphs are counted, not its bytes.
std::string Pad(const std::string& s) {
  // Bytes of the form 10xxxxxx continue a UTF-8 glyph and are not counted: "│" is three bytes but
  // one column. s must hold at most 80 glyphs.
  int glyphs = 0;
  for (unsigned char c : s) glyphs += (c & 0xC0) != 0x80;
  return s + std::string(static_cast<std::size_t>(80 - glyphs), ' ');
}

TEST_F(MainScreen, LayoutOfTheWholeScreen) {
  Show({"03/15/2024 W 0 Weekly today", "03/20/2024 M 7 Rent", "04/20/2024 Y 0 Far away"});
  EXPECT_EQ(Row(1), text::CenterText("Lorvet  Version 3.1", 80));
  EXPECT_EQ(Attr(1, 1), 0x30) << "banner in the LEGEND colours";
  EXPECT_EQ(Text(2, 1, 8), "File:   ");
  EXPECT_EQ(Text(2, 9, 48), text::PadRight(paths::ShortenPath(FileName(), 40), 40));
  EXPECT_EQ(Text(2, 50, 80), "    Today is: Friday 3/15/2024 ");
  // Attr and ListAttr take the column first, unlike Row and Text: this is column 60 of row 2.
  EXPECT_EQ(Attr(60, 2), 0x03) << "FILE colours";
  EXPECT_EQ(TodayColumn, 54);
  EXPECT_EQ(Text(3, 1, 12), "Memory: 0.0%");
  EXPECT_EQ(Text(3, 31, 47), "  Active Events  ");
  EXPECT_EQ(Attr(31, 3), 0x30);
  EXPECT_EQ(Text(3, 54, 80), "Events:   3 on file        ");
  EXPECT_EQ(Attr(54, 3), 0x0A) << "MEMORY colours";
  EXPECT_EQ(Text(4, 1, 22), "                 Days ");
  EXPECT_EQ(Text(4, 31, 47), "  Uncategorized  ");
  EXPECT_EQ(Text(4, 54, 73), "History:  No entries");
  EXPECT_EQ(Row(5), Pad(" C│ Event Date  │Left│Type│Lorveter"));
  // The rule is 27 glyphs before the run of 52 "═", 79 in all, and column 80 is blank.
  std::string rule = " ═╪═════════════╪════╪════╪";
  for (int i = 0; i < 52; ++i) rule += "═";
  EXPECT_EQ(Row(6), rule + " ");
  EXPECT_EQ(Attr(2, 5), 0x0C) << "TITLES colours";
  // The list fills rows 7 to 21, 15 rows, and the message row follows at 22.
  EXPECT_EQ(ListTop, 7);
  EXPECT_EQ(MessageRow, 22);
  EXPECT_EQ(ListPageSize, 15);
  EXPECT_EQ(Row(23), Pad(" ▲ ▼ PgUp PgDn Home End    Tab:Category   AltF:File   AltP:Print  AltO:Options"));
  EXPECT_EQ(Row(24), Pad(" F1:Help    F2:All/Active   F3:Exit&Save    F4:Quit     F5:Add      F6:Update"));
  EXPECT_EQ(Row(25), Pad(" F7:DOS     F8:Search       F9:Expire    AltF9:Delete   F10:Re-Sort ^L:LastSrch"));
  EXPECT_EQ(Attr(80, 25), 0x30);
  // The two active events, the one due today first.
  EXPECT_EQ(ListText(1), "Weekly today");
  EXPECT_EQ(ListText(2), "Rent");
  EXPECT_EQ(ListText(3), "");
}

TEST_F(MainScreen, PlainTitleLinesWhenSolidTitleIsOff) {
  settings::Settings.SolidTitle = false;
  Show({});
  EXPECT_EQ(Row(5), Pad(" C  Event Date   Left Type Lorveter"));
  EXPECT_EQ(Row(6), Pad(" - ------------- ---- ---- " + std::string(52, '-')));
  // With no events on file the count reads 0 and carries (NEW).
  EXPECT_EQ(Text(3, 54, 80), "Events:   0 on file (NEW)  ");
}

struct LineCase {
  const char* line;
  const char* date;  // weekday and date shown
  const char* days;
  const char* type;
};

TEST_F(MainScreen, SummaryLineColumns) {
  // Each case gives the weekday and date at line[2..14], the days at line[16..20] with "-" after a
  // past date and 999 as the cap either way, and the type cut to five characters at line[21..25].
  const LineCase cases[] = {
      {"03/15/2024 W 0 Weekly", "Fr 03/15/2024", "  0  ", "W    "},
      {"03/20/2024 10W 0 Ten weeks", "We 03/20/2024", "  5  ", "10W  "},
      {"03/16/2024 3D 0 Three days", "Sa 03/16/2024", "  1  ", "3D   "},
      {"03/16/2024 QW+ 0 Four weeks", "Sa 03/16/2024", "  1  ", "QW+  "},
      // The last Friday of the quarter from January: missed on 26 January, 49 days ago.
      {"01/01/2024 LFrQ+ 0 Quarter", "Fr 01/26/2024", " 49- ", "LFrQ+"},
      // Second Tuesday of January, placed in next January.
      {"02/13/2024 2TuJan+ 0 January", "Tu 01/14/2025", "305  ", "2TuJ+"},
      {"12/25/2027 Y 0 Far", "Sa 12/25/2027", "999+ ", "Y    "},
      {"03/15/2021 W+ 0 Old sticky", "Mo 03/15/2021", "999- ", "W+   "},
      {"03/16/2024 LBuSA 0 Last business day", "Fr 03/29/2024", " 14  ", "LBuS "},
  };
  for (const LineCase& c : cases) {
    Load({c.line});
    ASSERT_NE(evlist::List.First, nullptr) << c.line;
    // The formatted line is 80 characters: a category mark, a blank, then the columns; the mark is
    // "@" where no .Cat line follows the record.
    const std::string line = ev::FormatEventLine(*evlist::List.First, cal::Today());
    ASSERT_EQ(line.size(), 80u);
    EXPECT_EQ(line.substr(0, 2), "@ ") << c.line;
    EXPECT_EQ(line.substr(2, 13), c.date) << c.line;
    EXPECT_EQ(line.substr(16, 5), c.days) << c.line;
    EXPECT_EQ(line.substr(21, 5), c.type) << c.line;
  }
}

TEST_F(MainScreen, TextFillsTheLineAndMemoMarksColumn80) {
  const std::string text54(54, 'x');
  Load({"03/15/2024 M 0 " + text54, ".Cat:B"});
  const std::string line = ev::FormatEventLine(*evlist::List.First, cal::Today());
  // The .Cat:B continuation puts B in the first column.
  EXPECT_EQ(line[0], 'B');
  // The text starts at line[26] and its 54 characters fill the line to the end.
  EXPECT_EQ(line.substr(26), text54);

  // Byte 0x1C ends the text shown; what follows only marks column 80 with "*".
  Show({"03/15/2024 M 0 " + text54,
        "03/15/2024 M 0 Note\x1c"
        "call Bob"});
  // The screen puts a mark in column 1 and the line from column 2 on, so screen column c shows
  // line[c-2]: the text starts at column 28 and only 53 of the 54 characters fit.
  EXPECT_EQ(Text(ListTop, 28, 80), "Note" + std::string(48, ' ') + "*");
  EXPECT_EQ(Text(ListTop, 1, 2), "»@");
  EXPECT_EQ(Text(ListTop + 1, 28, 80), std::string(53, 'x')) << "the 54th character is not shown";
}

TEST_F(MainScreen, RowColoursAndMarks) {
  // A missed sticky event (past), one due today and one in its warning period.
  Show({"03/15/2024 O 0 Today", "03/01/2024 W+ 0 Missed", "03/18/2024 O 5 Soon"});
  ASSERT_EQ(ListText(1), "Missed") << "a missed sticky event sorts by its missed date";
  // 03/01 is 14 days before 03/15, shown as 14-; the missed and the today row carry the » mark,
  // the row ahead a blank.
  EXPECT_EQ(Text(ListTop, 1, 22), "»@ Fr 03/01/2024  14- ");
  EXPECT_EQ(ListAttr(1), 0x30) << "selection bar";
  EXPECT_EQ(Text(ListTop + 1, 1, 1), "»");
  EXPECT_EQ(ListAttr(2), 0x0A) << "TODAY colours";
  EXPECT_EQ(Text(ListTop + 2, 1, 1), " ");
  EXPECT_EQ(ListAttr(3), 0x0F) << "FUTURE colours";
  EXPECT_EQ(ListAttr(4, 1), tui::AttributeOf(tui::ColorTable[tui::BLANK]));

  // With the bar gone, row 1 shows its own colours across the whole row, column 1 included.
  RunCommand(tui::KeyDown);
  EXPECT_EQ(ListAttr(1), 0x0E) << "PAST colours once the bar has left";
  EXPECT_EQ(ListAttr(1, 1), 0x0E);
  EXPECT_EQ(ListAttr(2), 0x30);
  EXPECT_EQ(Text(ListTop + 1, 1, 1), "»") << "the mark stays under the bar";
}

// Without colours every state shows alike: the bar row is reverse video, wherever it
// stands, so the event F9 or Del acts on can be seen.
TEST_F(MainScreen, OnAMonochromeDisplayTheBarIsReverseVideo) {
  // Colour is off and every role is kept as it is.
  tui::ColorDisplay = false;
  tui::SetColorRoles(tui::KeepColor, tui::KeepColor, tui::KeepColor, tui::KeepColor, tui::KeepColor,
                     tui::KeepColor, tui::KeepColor, tui::KeepColor);
  Show({"03/15/2024 O 0 Today", "03/01/2024 W+ 0 Missed", "03/18/2024 O 5 Soon"});
  // The bar goes down one row per pass, so each of the three rows is checked once under the bar,
  // at columns 1, 10 and 80.
  for (int bar = 1; bar <= 3; ++bar) {
    for (int row = 1; row <= 3; ++row)
      for (int col : {1, 10, 80})
        EXPECT_EQ(ListAttr(row, col) == 0x70, row == bar)
            << "bar on " << bar << ", row " << row << ", col " << col;
    RunCommand(tui::KeyDown);
  }
}

TEST_F(MainScreen, ViewsAndTheNoEventsNotice) {
  // Both events lie beyond their warning days, so the Active view has none.
  Show({"04/20/2024 Y 0 Far away", "05/01/2024 M 0 Later"});
  EXPECT_FALSE(evlist::List.AnyActive);
  const std::string notice = "««« There are no events currently active »»»";
  // The notice, 44 glyphs, sits on the fifth list row from column 15 with blanks before it.
  EXPECT_EQ(Text(ListTop + 4, 15, 58), notice);
  EXPECT_EQ(Attr(15, ListTop + 4), 0x30);
  EXPECT_EQ(Text(ListTop + 4, 1, 14), std::string(14, ' '));

  // Nothing to move, open, expire or delete: the screen stays as it is.
  bool formOpened = false;
  Dialogs.EventForm = [&](EventRecord*) { formOpened = true; };
  const auto before = platform::Page().Cells();
  // Keys that move the bar, expire, delete or open the selected event; with no event shown none of
  // them may change a cell or open the form.
  for (KeyCode k : {tui::KeyUp, tui::KeyDown, tui::KeyHome, tui::KeyEnd, tui::KeyF9, tui::KeyAltF9,
                    tui::KeyF6, KeyCode{'e'}, KeyCode{'D'}})
    RunCommand(k);
  EXPECT_EQ(platform::Page().Cells(), before);
  EXPECT_FALSE(formOpened);
  EXPECT_EQ(evlist::List.EventCount, 2);

  // F2 switches to All Events, which shows both with the bar on the first.
  RunCommand(tui::KeyF2);
  EXPECT_EQ(Text(3, 31, 47), "    All Events   ");
  EXPECT_EQ(ListText(1), "Far away");
  EXPECT_EQ(ListText(2), "Later");
  EXPECT_EQ(ListAttr(1), 0x30);
  RunCommand(tui::KeyF2);
  EXPECT_EQ(Text(3, 31, 47), "  Active Events  ");
  EXPECT_EQ(Text(ListTop + 4, 15, 58), notice);
}

TEST_F(MainScreen, TabAndShiftTabWalkTheCategories) {
  cat::AppendCategory('B', "Bills");
  // The event with .Cat:* belongs to every category and shows in each view, Bills and
  // Uncategorized included.
  Show({"03/15/2024 O 0 Plain", "03/15/2024 O 0 Bill", ".Cat:B", "03/15/2024 O 0 Everywhere", ".Cat:*"});
  auto shown = [] {
    std::vector<std::string> v;
    for (int r = 1; r <= ListPageSize && !ListText(r).empty(); ++r) v.push_back(ListText(r));
    return v;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(Text(4, 31, 47), "  Uncategorized  ");
  EXPECT_EQ(shown(), (V{"Everywhere", "Plain"}));
  RunCommand(tui::KeyTab);
  EXPECT_EQ(Text(4, 31, 47), "  All Categories ");
  EXPECT_EQ(shown(), (V{"Bill", "Everywhere", "Plain"}));
  RunCommand(tui::KeyTab);
  EXPECT_EQ(Text(4, 31, 47), "      Bills      ");
  EXPECT_EQ(shown(), (V{"Bill", "Everywhere"}));
  RunCommand(tui::KeyTab);
  // After three Tabs the walk has passed Uncategorized, All Categories and Bills and returns to
  // the first entry.
  EXPECT_EQ(CategoryIndex, 1) << "Tab on the last category wraps to the first";
  RunCommand(tui::KeyShiftTab);
  EXPECT_EQ(CategoryIndex, 3) << "Shift-Tab on the first wraps to the last";
}

TEST_F(MainScreen, TheWheelMovesTheBarThreeLinesANotch) {
  Show(TodayEvents(40));
  tui::InitMouse();
  // SGR mouse reports at column 40, row 10: two with button 65 move the bar down and one with 64
  // moves it up, three lines each, so 1+3+3-3 gives row 4.
  term->PushBytes("\x1b[<65;40;10M\x1b[<65;40;10M\x1b[<64;40;10M");
  // RunKeys with no keys runs the loop over the queued mouse input and ends it on F4.
  RunKeys({});
  EXPECT_EQ(CursorRow, 4) << "down six lines, up three";
  ExpectPage(1, 15);
}

TEST_F(MainScreen, ScrollingAtPageAndListEnds) {
  // 40 events make pages 1-15, 16-30 and 31-40.
  Show(TodayEvents(40));
  ExpectPage(1, 15);
  // Up on the first row of the first page changes nothing.
  RunCommand(tui::KeyUp);
  EXPECT_EQ(CursorRow, 1);
  ExpectPage(1, 15);

  RunCommand(tui::KeyPgDn);
  ExpectPage(16, 15);
  RunCommand(tui::KeyPgDn);
  ExpectPage(31, 10);
  // Two Downs put the bar on row 3 of the short last page before the PgDn.
  RunCommand(tui::KeyDown);
  RunCommand(tui::KeyDown);
  RunCommand(tui::KeyPgDn);
  EXPECT_EQ(CursorRow, 1) << "a page that is not full does not scroll; the bar goes to its top";
  ExpectPage(31, 10);
  RunCommand(tui::KeyEnd);
  EXPECT_EQ(CursorRow, 10);
  RunCommand(tui::KeyDown);
  EXPECT_EQ(CursorRow, 10) << "nothing after the last event";
  ExpectPage(31, 10);

  RunCommand(tui::KeyPgUp);
  ExpectPage(16, 15);
  RunCommand(tui::KeyPgUp);
  ExpectPage(1, 15);
  RunCommand(tui::KeyPgUp);
  ExpectPage(1, 15);

  // End works in two steps: first to the bottom row of the page shown, then to the last event,
  // shown on the bottom row with events 26-40.
  RunCommand(tui::KeyEnd);
  EXPECT_EQ(CursorRow, 15);
  ExpectPage(1, 15);
  RunCommand(tui::KeyEnd);
  EXPECT_EQ(CursorRow, 15);
  ExpectPage(26, 15);
  EXPECT_EQ(ListAttr(15), 0x30) << "the last event on the last row, selected";

  // Home likewise: first the top row, then the first page.
  RunCommand(tui::KeyHome);
  EXPECT_EQ(CursorRow, 1);
  ExpectPage(26, 15);
  RunCommand(tui::KeyHome);
  ExpectPage(1, 15);

  // Fourteen Downs reach row 15; the fifteenth scrolls by one, to events 2-16, keeping the bar on
  // row 15.
  for (int i = 0; i < 15; ++i) RunCommand(tui::KeyDown);
  EXPECT_EQ(CursorRow, 15);
  ExpectPage(2, 15);
  EXPECT_EQ(ListText(15), EventNo(16));
  EXPECT_EQ(ListAttr(15), 0x30);
  // Row 14 is back in TODAY colours once the bar has left it.
  EXPECT_EQ(ListAttr(14), 0x0A);
  for (int i = 0; i < 15; ++i) RunCommand(tui::KeyUp);
  EXPECT_EQ(CursorRow, 1);
  ExpectPage(1, 15);
}

TEST_F(MainScreen, ExpireOnceEventWritesHistoryAndRemovesIt) {
  Show({"03/15/2024 O 0 Dentist", "03/16/2024 O 1 Other"});
  const std::string file = ReadFile(FileName());
  // 'E' expires like F9: a once event is removed, counted out and logged under its due date.
  RunCommand('E');
  EXPECT_EQ(evlist::List.EventCount, 1);
  EXPECT_TRUE(evlist::List.ListChanged);
  EXPECT_EQ(ListText(1), "Other");
  EXPECT_EQ(Text(4, 54, 73), "History:  1 entry   ");
  EXPECT_EQ(Text(3, 54, 72), "Events:   1 on file");
  ASSERT_EQ(HistoryLines().size(), 1u);
  EXPECT_EQ(HistoryLines()[0].substr(0, 11), "03/15/2024 ");
  EXPECT_EQ(ReadFile(FileName()), file) << "nothing reaches the event file before a save";
}

TEST_F(MainScreen, ExpireRecurringEventMovesItOneStep) {
  Show({"03/15/2024 W 0 Club", "03/16/2024 O 1 Other"});
  // A weekly event moves seven days, 03/15 to 03/22, with its sticky date; with zero warning days
  // it leaves the Active view.
  RunCommand(tui::KeyF9);
  const EventRecord* club = evlist::List.First;
  ASSERT_EQ(club->Text, "Club");
  EXPECT_EQ(cal::DateText(club->DueDate), "03/22/2024");
  EXPECT_EQ(cal::DateText(club->StickyDate), "03/22/2024");
  ASSERT_EQ(HistoryLines().size(), 1u);
  EXPECT_EQ(HistoryLines()[0].substr(0, 11), "03/15/2024 ");
  EXPECT_EQ(ListText(1), "Other") << "no longer active";
}

TEST_F(MainScreen, ExpireAfterTheLoadMovedTheEventLeavesOnlyTodaysOccurrence) {
  // Read with a date two weeks back: the load wrote 03/01 and 03/08 to the
  // history and moved the event to today.
  Show({"03/01/2024 W 0 Club"});
  ASSERT_EQ(HistoryLines().size(), 2u);
  // The expiry adds only today's occurrence to the two written by the load.
  RunCommand(tui::KeyF9);
  EXPECT_EQ(cal::DateText(evlist::List.First->DueDate), "03/22/2024");
  const auto h = HistoryLines();
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[0].substr(0, 10), "03/01/2024");
  EXPECT_EQ(h[1].substr(0, 10), "03/08/2024");
  EXPECT_EQ(h[2].substr(0, 10), "03/15/2024");
}

TEST_F(MainScreen, ExpireMissedStickyEventLeavesEveryMissedOccurrence) {
  // 02/29 to 03/15 in 2024 is 15 days, shown as 15-.
  Show({"02/29/2024 W+ 0 Pills", "03/20/2024 O 9 Other"});
  EXPECT_FALSE(Exists(HistoryName())) << "a missed sticky occurrence waits for the user";
  ASSERT_EQ(ListText(1), "Pills");
  EXPECT_EQ(Text(ListTop, 18, 22), " 15- ");
  // Expiring logs every missed occurrence, 02/29, 03/07 and 03/14, moves the event to the first
  // weekly date after today, 03/21, and marks it acknowledged.
  RunCommand(tui::KeyF9);
  const EventRecord* pills = nullptr;
  for (const EventRecord* e = evlist::List.First; e; e = e->Next)
    if (e->Text == "Pills") pills = e;
  ASSERT_NE(pills, nullptr);
  EXPECT_EQ(cal::DateText(pills->DueDate), "03/21/2024");
  EXPECT_EQ(cal::DateText(pills->StickyDate), "03/21/2024");
  EXPECT_TRUE(pills->StickyAcknowledged);
  const auto h = HistoryLines();
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[0].substr(0, 17), "02/29/2024 W+   0");
  EXPECT_EQ(h[1].substr(0, 10), "03/07/2024");
  EXPECT_EQ(h[2].substr(0, 10), "03/14/2024");
  RunCommand(tui::KeyF2);
  EXPECT_EQ(ListText(1), "Pills") << "expiring does not sort";
  // Six days ahead now, the row carries no » mark.
  EXPECT_EQ(Text(ListTop, 1, 22), " @ Th 03/21/2024   6  ");
  EXPECT_EQ(ListText(2), "Other");
}

TEST_F(MainScreen, ExpireAsksFirstWhenConfirmOnExpireIsOn) {
  settings::Settings.ConfirmExpire = true;
  Show({"03/15/2024 O 0 Dentist"});
  // Answer gives one key per wait; N leaves the event and the changed flag as they were.
  Answer({'N'});
  RunCommand(tui::KeyF9);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_TRUE(Shown(0, "Confirm expire request"));
  EXPECT_TRUE(Shown(0, "Do you really want to expire this event?"));
  EXPECT_TRUE(Shown(0, "\"Dentist\""));
  EXPECT_EQ(evlist::List.EventCount, 1);
  EXPECT_FALSE(evlist::List.ListChanged);
  EXPECT_EQ(ListText(1), "Dentist") << "the window is gone";

  // Y goes on with the expiry, which writes history.
  Answer({'Y'});
  RunCommand(tui::KeyF9);
  EXPECT_EQ(evlist::List.EventCount, 0);
  EXPECT_EQ(HistoryLines().size(), 1u);
}

TEST_F(MainScreen, DeleteAsksAndWritesNoHistory) {
  Show({"03/15/2024 O 0 Dentist", "03/15/2024 O 0 Other"});
  Answer({'N'});
  // 'd' and Del both ask first; N keeps both events.
  RunCommand('d');
  EXPECT_TRUE(Shown(0, "Confirm delete request"));
  EXPECT_EQ(evlist::List.EventCount, 2);

  Answer({'Y'});
  RunCommand(tui::KeyDel);
  EXPECT_TRUE(Shown(0, "Do you really want to delete this event?"));
  EXPECT_EQ(evlist::List.EventCount, 1);
  EXPECT_TRUE(evlist::List.ListChanged);
  EXPECT_EQ(ListText(1), "Other");
  // Deleting writes no history file at all.
  EXPECT_FALSE(Exists(HistoryName()));
}

TEST_F(MainScreen, DeletingTheLastShownEventOfThePageShowsTheEventsBefore) {
  // 16 events due today and one not active: the second page holds event 16 alone.
  std::vector<std::string> lines = TodayEvents(16);
  lines.push_back("05/01/2024 O 0 Not active");
  Show(lines);
  RunCommand(tui::KeyPgDn);
  ExpectPage(16, 1);
  Answer({'Y'});
  // With its only event deleted, the page shows the events before it, 1-15, with the bar on top.
  RunCommand(tui::KeyAltF9);
  ExpectPage(1, 15);
  EXPECT_EQ(ListAttr(1), 0x30);
}

TEST_F(MainScreen, ResortPutsAnExpiredEventInItsPlace) {
  Show({"03/15/2024 W 0 Alpha", "03/18/2024 O 0 Beta"});
  // All Events keeps the expired Alpha in view after its move to 03/22.
  RunCommand(tui::KeyF2);
  RunCommand(tui::KeyF9);
  EXPECT_EQ(ListText(1), "Alpha") << "expiring does not sort";
  // 'r' sorts again: Beta on 03/18 now comes before Alpha on 03/22.
  RunCommand('r');
  EXPECT_EQ(ListText(1), "Beta");
  EXPECT_EQ(ListText(2), "Alpha");
}

TEST_F(MainScreen, LockedHistoryFileTurnsHistoryOffAndTheExpiryGoesOn) {
  hist::LockWaitMs = 50;  // held for the whole test
  WriteFile(HistoryName(), "");
  platform::File lock;
  {
    // The guard sets the exclusive mode for this open only; lock stays open, and the file locked,
    // to the end of the test.
    platform::OpenModeGuard mode(platform::ReadWriteExclusive);
    ASSERT_EQ(platform::OpenFile(HistoryName(), lock), platform::FileStatus::Ok);
  }
  Show({"03/15/2024 O 0 Dentist"});
  // Enter dismisses the error message.
  Answer({tui::KeyEnter});
  RunCommand(tui::KeyF9);
  EXPECT_TRUE(Shown(0, "Error opening history file"));
  EXPECT_TRUE(Shown(0, "History option disabled"));
  EXPECT_FALSE(settings::Settings.UseHistory);
  // History is switched off and the event is still removed.
  EXPECT_EQ(evlist::List.EventCount, 0);
  EXPECT_EQ(Text(4, 54, 73), "History:  Not Active");
  // LockWaitMs is shared by every test, so it is set back here.
  hist::LockWaitMs = 3000;
}

TEST_F(MainScreen, QuickModeWithNothingActiveEndsAtOnce) {
  // In quick mode with nothing active the main screen is never drawn and exit is requested at
  // once.
  settings::QuickModeActive = true;
  Load({"04/20/2024 Y 0 Far away"});
  EnterMainScreen();
  EXPECT_TRUE(ExitRequested);
  EXPECT_NE(Row(1), text::CenterText("Lorvet  Version 3.1", 80)) << "no main screen";

  // With an active event the screen is drawn and quick mode is switched off.
  Load({"03/15/2024 O 0 Today"});
  EnterMainScreen();
  EXPECT_FALSE(ExitRequested);
  EXPECT_FALSE(settings::QuickModeActive);
  EXPECT_EQ(ListText(1), "Today");
}

TEST_F(MainScreen, DenseLinesToggleBetween50And25Rows) {
  // A terminal 50 rows tall; the date is set again after the terminal starts.
  Start(80, 50);
  SetDate(2024, 3, 15);
  settings::Settings.VgaMode = true;
  Show(TodayEvents(45));
  EXPECT_EQ(tui::ScreenRows, 50);
  // Both heights keep 10 rows outside the list: 25 rows give 15 list rows, 50 give 40.
  EXPECT_EQ(ListPageSize, 40);
  EXPECT_EQ(ListText(40), EventNo(40));
  RunCommand(tui::KeyEnd);
  // Alt-V goes back to 25 rows and puts the bar on row 1 of the first page, though End had moved
  // it.
  RunCommand(tui::KeyAltV);
  EXPECT_FALSE(settings::Settings.VgaMode);
  EXPECT_EQ(tui::ScreenRows, 25);
  EXPECT_EQ(ListPageSize, 15);
  EXPECT_EQ(CursorRow, 1);
  ExpectPage(1, 15);
  // The legend moves to the last row of each height.
  EXPECT_EQ(Text(25, 2, 7), "F7:DOS");
  RunCommand(tui::KeyAltV);
  EXPECT_EQ(tui::ScreenRows, 50);
  EXPECT_EQ(Text(50, 2, 7), "F7:DOS");
  EXPECT_EQ(ListText(40), EventNo(40));
}

TEST_F(MainScreen, DenseLinesNeedATallTerminal) {
  Show({});
  // On the 25-row terminal Alt-V leaves the setting off and the height unchanged.
  RunCommand(tui::KeyAltV);
  EXPECT_FALSE(settings::Settings.VgaMode);
  EXPECT_EQ(tui::ScreenRows, 25);
}

TEST_F(MainScreen, DialogKeysCallTheirDialogs) {
  Show({"03/15/2024 O 0 First", "03/15/2024 O 0 Second"});
  std::vector<std::string> opened;
  // The form gets the selected event, or null for a new one.
  Dialogs.EventForm = [&](EventRecord* e) { opened.push_back(e ? e->Text : "new"); };
  Dialogs.SearchEvents = [&] { opened.push_back(RepeatSearch ? "repeat search" : "search"); };
  // With the bar on Second, the keys that open the selected event open Second.
  RunCommand(tui::KeyDown);
  // a, Ins and F5 open a new event; Enter and u the selected one; F8 and s search; Ctrl-L (12) and
  // Alt-S repeat the last search.
  for (KeyCode k : {KeyCode{'a'}, tui::KeyIns, tui::KeyF5, tui::KeyEnter, KeyCode{'u'}, tui::KeyF8,
                    KeyCode{'s'}, KeyCode{12}, tui::KeyAltS})
    RunCommand(k);
  EXPECT_EQ(opened, (std::vector<std::string>{"new", "new", "new", "Second", "Second", "search", "search",
                                              "repeat search", "repeat search"}));
}

TEST_F(MainScreen, SavedEventIsSortedIn) {
  Show({"03/15/2024 O 0 Beta"});
  // The form appends Alpha, counts it and reports it saved through EventSaved; the screen then
  // sorts it before Beta.
  Dialogs.EventForm = [](EventRecord*) {
    EventRecord* r = evlist::AppendRecord();
    rec::ParseRecordLine("03/15/2024 O 0 Alpha", *r);
    ++evlist::List.EventCount;
    evlist::List.ListChanged = true;
    EventSaved = true;
  };
  RunCommand(tui::KeyF5);
  EXPECT_EQ(ListText(1), "Alpha");
  EXPECT_EQ(ListText(2), "Beta");
  EXPECT_EQ(Text(3, 54, 72), "Events:   2 on file");
}

TEST_F(MainScreen, HelpForTheScreenAndForTheConfirmation) {
  settings::Settings.ConfirmExpire = true;
  Show({"03/15/2024 O 0 Dentist"});
  const auto before = platform::Page().Cells();
  Answer({tui::KeyEsc});
  // Esc closes the help, and the screen must come back cell for cell.
  RunCommand(tui::KeyF1);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(Shown(0, "LORVET keeps your dated events"));
  EXPECT_EQ(platform::Page().Cells(), before) << "the screen comes back as it was";

  // F1 in the confirmation shows its topic; the question stays until answered.
  Answer({tui::KeyF1, tui::KeyEsc, 'N'});
  RunCommand(tui::KeyF9);
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_TRUE(Shown(1, "F9 (or E) expires the selected event"));
  EXPECT_TRUE(Shown(2, "Confirm expire request"));
  EXPECT_EQ(evlist::List.EventCount, 1);
}

// ---- The command loop: keys, clicks, drags and the day change ----

TEST_F(MainScreen, LoopEndsOnF4AndRunsKeysBefore) {
  Show(TodayEvents(20));
  // PgDn shows events 16-20, Down puts the bar on row 2, and F4 ends the loop.
  RunKeys({tui::KeyPgDn, tui::KeyDown});
  EXPECT_TRUE(ExitRequested);
  EXPECT_EQ(ListText(1), EventNo(16));
  EXPECT_EQ(CursorRow, 2);
}

TEST_F(MainScreen, ClicksOnTheListAndTheLegend) {
  Show(TodayEvents(20));
  std::vector<std::string> opened;
  Dialogs.EventForm = [&](EventRecord* e) { opened.push_back(e ? e->Text : "new"); };
  // A click in the text column moves the bar to row 4.
  term->PushClick(30, ListTop + 3);
  // A click in column 1 opens the event on that row, Event 06.
  term->PushClick(1, ListTop + 5);
  // The click on PgDn shows events 16-20 with the bar on top.
  term->PushClick(11, 23);            // PgDn in the legend
  term->PushClick(54, ListTop + 17);  // between two legend words: nothing
  RunKeys({});
  EXPECT_EQ(opened, std::vector<std::string>{EventNo(6)}) << "a click in column 1 opens the event";
  EXPECT_EQ(ListText(1), EventNo(16));
  EXPECT_EQ(CursorRow, 1);
}

TEST_F(MainScreen, ClickOnAnEmptyRowChangesNothing) {
  Show(TodayEvents(3));
  RunCommand(tui::KeyDown);
  // Row 9 is empty with three events, so the bar stays on row 2.
  term->PushClick(30, ListTop + 8);
  RunKeys({});
  EXPECT_EQ(CursorRow, 2);
}

TEST_F(MainScreen, DraggingTheBarScrollsTheList) {
  Show(TodayEvents(40));
  // Each move steps the bar one row toward the pointer: five moves take it from row 1 to row 6.
  term->PushPress(30, ListTop);
  for (int i = 0; i < 5; ++i) term->PushMove(30, ListTop + 5);
  term->PushRelease(30, ListTop + 5);
  RunKeys({});
  EXPECT_EQ(CursorRow, 6);
  ExpectPage(1, 15);

  // Held below the list, the bar runs on and the list scrolls under it.
  Show(TodayEvents(40));
  RunCommand(tui::KeyEnd);
  // From row 15, each of the four moves below the list scrolls by one, so events 5-19 show with
  // the bar still on row 15.
  term->PushPress(30, ListTop + 14);
  for (int i = 0; i < 4; ++i) term->PushMove(30, ListTop + 15);
  term->PushRelease(30, ListTop + 15);
  RunKeys({});
  EXPECT_EQ(CursorRow, 15);
  ExpectPage(5, 15);

  // Leaving the screen area ends the drag.
  Show(TodayEvents(40));
  term->PushPress(30, ListTop);
  term->PushMove(30, ListTop + 3);
  term->PushMove(30, ListTop + 3);
  // Two moves reach row 3; the move to column 90 lies off the 80-column screen and ends the drag,
  // so the later move and the release change nothing.
  term->PushMove(90, ListTop + 9);
  term->PushMove(30, ListTop + 9);
  term->PushRelease(30, ListTop + 9);
  RunKeys({});
  EXPECT_EQ(CursorRow, 3);
}

TEST_F(MainScreen, ClickOnTheFileNameSavesWithoutAskingAndReloads) {
  Show({"03/15/2024 O 0 Dentist", "03/16/2024 O 1 Other"});
  RunCommand(tui::KeyF9);
  // Column 3 of row 2 lies in the "File:" label; the click saves the list, commits the pending
  // history and asks for the file to be loaded again, and the saved Other record carries its
  // warning as 0001.
  term->PushClick(3, 2);
  MainCommandLoop();
  EXPECT_TRUE(ExitRequested);
  EXPECT_TRUE(SwitchFile);
  EXPECT_FALSE(SaveWithoutAsking);
  EXPECT_EQ(settings::Settings.EventFileName, FileName());
  EXPECT_EQ(evlist::List.EventCount, 0) << "the list is released for the reload";
  EXPECT_EQ(ReadFile(FileName()), "03/16/2024 O       0001  Other\r\n");
  EXPECT_EQ(HistoryLines().size(), 1u) << "committed";
}

TEST_F(MainScreen, SeparateHistoryFollowsTheFileOnReload) {
  settings::Settings.SepHist = true;
  Show({"03/15/2024 O 0 Dentist"});
  // Alt-F3 switches files too; with separate history the history name is taken from the event
  // file's directory.
  RunCommand(tui::KeyAltF3);
  EXPECT_TRUE(SwitchFile);
  EXPECT_EQ(hist::History.HistoryFileName, dir.Path() + "/LORVETER.HST");
}

TEST_F(MainScreen, NewDayRedrawsOnceFromTheTop) {
  Show(TodayEvents(20));
  RunCommand(tui::KeyPgDn);
  int idle = 0;
  // The hook runs each time the loop waits: the date changes on the first wait, a mark is drawn on
  // the tenth, and F4 is pushed on the sixtieth.
  term->SetIdleHook([&] {
    IdleGuard();
    ++idle;
    if (idle == 1) SetDate(2024, 3, 16);                       // midnight passes
    if (idle == 10) tui::PutText(1, ListTop + 14, "X", 0x07);  // a mark only a redraw removes
    if (idle == 60) term->PushKey(tui::KeyF4);
  });
  MainCommandLoop();
  EXPECT_EQ(Text(2, 50, 79), "  Today is: Saturday 3/16/2024");
  ExpectPage(1, 15);
  EXPECT_EQ(Text(ListTop + 14, 1, 1), "X") << "one redraw, not one per poll";
  EXPECT_EQ(Text(ListTop, 18, 22), "  0  ") << "events are judged by the start-up day";
}

TEST_F(MainScreen, NoRedrawWhileTheDateStays) {
  Show(TodayEvents(20));
  RunCommand(tui::KeyPgDn);
  int idle = 0;
  // The mark drawn on the first wait must survive the hour changes within the day, and the page
  // stays on events 16-30.
  term->SetIdleHook([&] {
    IdleGuard();
    ++idle;
    if (idle == 1) tui::PutText(1, ListTop + 14, "X", 0x07);
    if (idle == 10) hour = 11;  // the clock set back within the day (summer time ends)
    if (idle == 20) hour = 23;
    if (idle == 50) term->PushKey(tui::KeyF4);
  });
  MainCommandLoop();
  EXPECT_EQ(Text(ListTop + 14, 1, 1), "X");
  EXPECT_EQ(ListText(1), EventNo(16));
}

TEST_F(MainScreen, DaysSkippedInOneStepRedrawOnce) {
  Show(TodayEvents(3));
  int idle = 0;
  term->SetIdleHook([&] {
    IdleGuard();
    ++idle;
    if (idle == 1) SetDate(2024, 3, 18);  // resumed from a suspend two days later
    if (idle == 10) tui::PutText(1, ListTop + 14, "X", 0x07);
    if (idle == 60) term->PushKey(tui::KeyF4);
  });
  MainCommandLoop();
  EXPECT_EQ(Text(2, 50, 79), "    Today is: Monday 3/18/2024");
  // The mark drawn after the redraw stays, so the jump of two days caused one redraw only.
  EXPECT_EQ(Text(ListTop + 14, 1, 1), "X");
}

}  // namespace
}  // namespace lv::mainscreen
