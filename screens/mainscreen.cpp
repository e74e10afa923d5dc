// The main screen and the command loop.
#include "screens/mainscreen.hpp"

#include <cstdio>

#include "core/calendar.hpp"
#include "core/category.hpp"
#include "core/eventline.hpp"
#include "core/eventlist.hpp"
#include "core/history.hpp"
#include "core/listfilter.hpp"
#include "core/paths.hpp"
#include "core/recurrence.hpp"
#include "platform/clock.hpp"
#include "screens/listdialogs.hpp"
#include "screens/savechanges.hpp"
#include "screens/settingsrecord.hpp"
#include "text/text.hpp"
#include "tui/colors.hpp"
#include "tui/cursor.hpp"
#include "tui/mouse.hpp"
#include "tui/prompt.hpp"
#include "tui/screen.hpp"
#include "tui/window.hpp"

namespace lv::mainscreen {

// This file is made of the toolkit's drawing calls.
using namespace lv::tui;

// DrawMainScreen sets these four from the drawn layout: ListTop is the row under the column
// headings, MessageRow is ScreenRows − 3 and ListPageSize is their difference, so on 25 rows with
// headings ending at row 6 the list has 22 − 7 = 15 rows.
int ListTop = 7;
int MessageRow = 22;
int ListPageSize = 15;
// DrawToday sets TodayColumn and StatusRow, and DrawStatusLines writes its two lines at that
// column, starting on that row, so that they line up under the date.
int TodayColumn = 53;
int StatusRow = 3;

// Slot 0 is never used; rows are 1-based. ListRows[1] is the page start that DrawEventList refills
// the other rows from, so changing the page means changing slot 1 and redrawing.
std::array<EventRecord*, MaxListRows + 1> ListRows{};
// The bar's row inside the list window; RowsFilled counts the filled slots from 1 on.
int CursorRow = 1;
int RowsFilled = 0;
bool ViewActive = true;
// AddCommand and UpdateCommand clear EventSaved before the event form runs and re-sort the list
// only when it is set afterwards.
bool EventSaved = false;
bool RepeatSearch = false;
// Each hook may be empty; every caller checks it before the call.
DialogHooks Dialogs;

namespace {

constexpr std::uint8_t CharRightGuillemet = 0xAF;  // »
constexpr std::uint8_t CharLeftGuillemet = 0xAE;   // «
constexpr std::uint8_t CharUpTriangle = 0x1E;      // ▲
constexpr std::uint8_t CharDownTriangle = 0x1F;    // ▼

// The local date at the last day-change check.
cal::CalendarDate g_lastDate;

evlist::EventList& List() { return evlist::List; }
evlist::ListUI& UI() { return listdialogs::ScreenUI(); }
bool& UseHistory() { return settings::Settings.UseHistory; }

// The Active Events view with nothing active: the list only shows its notice.
bool NothingToShow() { return ViewActive && !List().AnyActive; }

// Row 1 of this window is screen row ListTop, so list row n sits on screen row ListTop + n − 1.
void SetListWindow() { SetTextWindow(1, ListTop, ScreenCols, MessageRow); }
void SetWholeScreen() { SetTextWindow(1, 1, ScreenCols, ScreenRows); }

bool OverdueSticky(const EventRecord& e) { return ev::IsOverdueSticky(e, cal::Today()); }

// Fills ListRows with the shown events from start on.
void FillRows(EventRecord* start) {
  // Slots past the last shown event stay null, and DrawRow paints those rows blank; the
  // pre-increment leaves slot 0 empty.
  ListRows.fill(nullptr);
  int n = 0;
  for (EventRecord* e = start; e && n < ListPageSize; e = e->Next)
    if (IsEventShown(e)) ListRows[static_cast<std::size_t>(++n)] = e;
  RowsFilled = n;
}

// The event that begins a page ending with the last shown event before from:
// walks back over up to ListPageSize shown events.
EventRecord* PageStartBefore(EventRecord* from, int& passed) {
  // Stops on a shown event once ListPageSize have been counted, or on the first record, which may
  // itself be hidden (FillRows skips it). passed tells how many shown events lay before from; 0
  // means none.
  passed = 0;
  EventRecord* e = from;
  while (e && e->Prev && passed < ListPageSize) {
    e = e->Prev;
    if (IsEventShown(e)) ++passed;
  }
  return e;
}

void DrawRow(int row, bool selected) {
  // Null rows are cleared in the blank colour. The two toggles around a selected row put
  // CursorColorOn back as it was.
  const EventRecord* e = ListRows[static_cast<std::size_t>(row)];
  GotoXY(1, row);
  if (!e) {
    SetNormalColor(ColorTable[BLANK]);
    ClearToEndOfLine();
    return;
  }
  if (selected) ToggleCursorColor();
  DrawEventRow(e);
  if (selected) ToggleCursorColor();
}

// Moves the selection bar within the page: only the two rows are redrawn.
void MoveBar(int row) {
  if (row == CursorRow) return;
  // The list window must be current so that GotoXY in DrawRow counts rows from ListTop.
  SetListWindow();
  const int old = CursorRow;
  CursorRow = row;
  DrawRow(old, false);
  DrawRow(CursorRow, true);
}

// Takes a record out of the list and out of the rows; a page that began with it
// begins with the record that took its place.
void RemoveFromList(EventRecord* e) {
  // Only slot 1 takes the following record, because DrawEventList refills every other slot from
  // it; no slot is left naming the removed record.
  EventRecord* following = evlist::RemoveRecord(e);
  for (std::size_t i = 1; i < ListRows.size(); ++i)
    if (ListRows[i] == e) ListRows[i] = i == 1 ? following : nullptr;
}

bool InList(const EventRecord* e) {
  // Walks the whole list; a null pointer is never found, so a null page start also counts as gone.
  for (const EventRecord* r = List().First; r; r = r->Next)
    if (r == e) return true;
  return false;
}

// Bringing events up to date removes events past their end date; a page that
// began with one of them begins at the top of the list instead.
void BringListUpToDate() {
  // A drop in AllocatedCount is the only sign that records went, and only then is the page start
  // looked up.
  const int before = List().AllocatedCount;
  evlist::BringUpToDate(UI(), UseHistory());
  if (List().AllocatedCount < before && !InList(ListRows[1])) {
    ListRows.fill(nullptr);
    ListRows[1] = List().First;
  }
}

// Expires a recurring event: it leaves the occurrence it stands on (for a
// sticky event whose date was missed, the missed one) and every later one that
// is before today, each written to the history file.
void AdvancePastToday(EventRecord& e) {
  // missed must be read before the flag is set, or a sticky event would never be seen as missed.
  const bool missed = e.Sticky && !e.StickyAcknowledged;
  if (e.Sticky) e.StickyAcknowledged = true;
  // Only a missed sticky occurrence lies behind the due date; for any other
  // event the schedule stands on its due date, which bringing it up to date
  // may have moved past the date read from the file.
  if (missed) {
    e.DueDate = e.StickyDate;
    e.DueNumber = e.StickyNumber;
  }
  // Each occurrence left behind goes to the history file, and the last callback marks the list as
  // changed so that it is saved.
  const rec::HistoryWriter history = [](const EventRecord& r) {
    hist::WriteHistoryRecord(r, UseHistory(), UI());
  };
  rec::LeavePassedOccurrences(e, cal::Today(), history, true, [] { List().ListChanged = true; });
}

// Runs even when the user said no, so the screen always ends redrawn and up to date.
void AfterRemoval() {
  BringListUpToDate();
  DrawStatusLines();
  DrawEventList();
}

void ExpireCommand() {
  if (!NothingToShow()) {
    EventRecord* e = ListRows[static_cast<std::size_t>(CursorRow)];
    // With ConfirmExpire off, no question is asked. A one-time event is written to history and
    // removed; a recurring one stays and moves on to its next occurrence.
    if (e && (!settings::Settings.ConfirmExpire || UI().ConfirmRemoval("expire", *e))) {
      if (e->Frequency == ev::Once) {
        hist::WriteHistoryRecord(*e, UseHistory(), UI());
        RemoveFromList(e);
        List().ListChanged = true;
      } else {
        AdvancePastToday(*e);
      }
    }
  }
  AfterRemoval();
}

void DeleteCommand() {
  if (!NothingToShow()) {
    EventRecord* e = ListRows[static_cast<std::size_t>(CursorRow)];
    // Delete always asks, and unlike expire writes nothing to the history file.
    if (e && UI().ConfirmRemoval("delete", *e)) {
      RemoveFromList(e);
      List().ListChanged = true;
    }
  }
  AfterRemoval();
}

void FromTop() {
  // FillRows skips any hidden records at the head of the list, so the bar lands on the first shown
  // event.
  ListRows[1] = List().First;
  CursorRow = 1;
}

void SortCommand() {
  evlist::SortEvents(UI());
  FromTop();
  DrawEventList();
}

void LeaveCommand(tui::KeyCode key) {
  // Esc and F4 make SaveChanges ask. F4 also clears both change flags, so there is nothing left to
  // save. SaveChanges can clear ExitRequested again, as SwitchToRequestedFile checks, and the loop
  // then goes on.
  SaveWithoutAsking = key == KeyF3;
  if (key == KeyF4) {
    // Quitting saves nothing, not even the updates made at load.
    AutoUpdated = false;
    List().ListChanged = false;
  }
  ExitRequested = true;
  savechanges::SaveChanges();
}

void AddCommand() {
  if (!Dialogs.EventForm) return;
  SetWholeScreen();
  EventSaved = false;
  // The form gets no record here, and the sort afterwards returns the page to the top.
  Dialogs.EventForm(nullptr);
  DrawStatusLines();
  if (EventSaved) SortCommand();
}

void UpdateCommand() {
  if (!Dialogs.EventForm) return;
  SetWholeScreen();
  EventSaved = false;
  // With only the no-events notice on screen there is no row to edit, so the form is skipped.
  if (!NothingToShow()) Dialogs.EventForm(ListRows[static_cast<std::size_t>(CursorRow)]);
  DrawStatusLines();
  if (EventSaved) {
    evlist::SortEvents(UI());
    // In the All Events view, or with nothing active, the page start is kept after the sort.
    if (ViewActive && List().AnyActive) FromTop();
    DrawEventList();
  }
}

void SearchCommand(tui::KeyCode key) {
  if (!Dialogs.SearchEvents) return;
  // Key code 12 is the ^L key of the legend, which asks for the last search again.
  RepeatSearch = key == 12;
  SetWholeScreen();
  Dialogs.SearchEvents();
  SetListWindow();
  DrawEventList();
}

// Saves what is pending and has the run sequence load RequestedFileName.
void SwitchToRequestedFile() {
  if (RequestedFileName.empty()) return;
  // ExitRequested is set before SaveChanges, and a cancelled save clears it; the file is then kept
  // as it is.
  ExitRequested = true;
  savechanges::SaveChanges();
  if (!ExitRequested) return;
  // SwitchFile tells the run sequence to load the new name. The list is emptied here, and the
  // history file name follows the new event file according to SepHist.
  SwitchFile = true;
  std::string& name = settings::Settings.EventFileName;
  name = paths::LocateFile(RequestedFileName);
  evlist::ResetList();
  SaveWithoutAsking = false;
  hist::History.HistoryFileName = hist::HistoryFileFor(name, settings::Settings.SepHist);
}

void CallHook(const std::function<void()>& hook) {
  if (hook) hook();
}

// Mouse: a press on the selection bar (past column 1) drags it up and down the
// list for as long as the button stays down.
void DragScroll() {
  if (NothingToShow() || !IsButtonDown(1)) return;
  const int pressCol = MouseColumn(Mouse.pressX), pressRow = MouseRow(Mouse.pressY);
  // A press in column 1 belongs to ListClick, which opens the event, so dragging needs column 2 or
  // beyond.
  if (pressRow != CursorRow || pressCol < 2 || pressCol > ScreenCols) return;
  // The pointer as last read counts before the next reading is taken.
  do {
    const int col = MouseColumn(Mouse.x), row = MouseRow(Mouse.y);
    // Row 0 and rows below the list keep the drag going: with ListPageSize 15, row 16 scrolls down
    // from the bottom row, rows 17–19 hold still, and anything further ends the drag.
    if (col < 1 || col > ScreenCols || row < 0 || row > ListPageSize + 4) break;
    if (row < CursorRow) {
      // The pointer is hidden while rows are redrawn and shown again after.
      HideMouse();
      CursorUp();
      ShowMouse();
    } else if (row > CursorRow && row <= ListPageSize + 1) {
      HideMouse();
      CursorDown();
      ShowMouse();
    }
  } while (IsButtonDown(1));
}

// The event last clicked in the list, for the double click that opens it.
const EventRecord* g_clickEvent = nullptr;
// Tick count at the last click, measured from midnight; a click just after midnight gives a
// negative gap, so it never counts as a double click.
std::int32_t g_clickTicks = 0;

// A click on a list row selects it; a click in column 1, or a second click on the
// same event within 1 to 6 ticks (as in pick lists), opens the event.
void ListClick() {
  if (NothingToShow() || InputEvent != InputClick || !IsButtonDown(1)) return;
  const int col = MouseColumn(Mouse.pressX), row = MouseRow(Mouse.pressY);
  if (col < 1 || col > ScreenCols || row < 1 || row > ListPageSize) return;
  if (!ListRows[static_cast<std::size_t>(row)]) return;
  MoveBar(row);
  // A click that only selects is used up here, so the command loop keeps waiting.
  InputEvent = InputNone;
  const std::int32_t now = platform::TicksSinceMidnight();
  const EventRecord* e = ListRows[static_cast<std::size_t>(row)];
  const bool twice = e == g_clickEvent && now - g_clickTicks >= 1 && now - g_clickTicks <= 6;
  // After a double click the event is forgotten, so a third click starts a new pair.
  g_clickEvent = twice ? nullptr : e;
  g_clickTicks = now;
  if (col == 1 || twice) {
    // Opening goes through the same path as the keyboard: the click becomes F6, which
    // UpdateCommand handles.
    InputEvent = InputKey;
    LastKey = KeyF6;
  }
}

tui::KeyCode TranslateKey(tui::KeyCode key) {
  // Letters are folded to capitals first, so 'e' and 'E' both give F9; every other key code passes
  // through unchanged.
  if (key >= 'a' && key <= 'z') key = static_cast<tui::KeyCode>(key - 'a' + 'A');
  switch (key) {
    case KeyIns:
    case 'A':
      return KeyF5;
    case 'C':
      return KeyAltF2;
    case KeyDel:
    case 'D':
      return KeyAltF9;
    case 'E':
      return KeyF9;
    case 'R':
      return KeyF10;
    case 'S':
      return KeyF8;
    case KeyAltS:
      return 12;
    case KeyEnter:
    case 'U':
      return KeyF6;
    default:
      return key;
  }
}

std::string SolidHeading(const std::string& line, const std::string& rule, bool ruleLine) {
  // For a rule of "=== ==" the rule line becomes three ═, one ╪ and two ═; the heading line gets │
  // at that same fourth column, as long as the heading is that long.
  std::string out = ruleLine ? rule : line;
  for (std::size_t i = 0; i < rule.size(); ++i) {
    const bool gap = rule[i] == ' ';
    if (ruleLine)
      out[i] = static_cast<char>(gap ? 0xD8 : 0xCD);  // ╪ and ═
    else if (gap && i < out.size())
      out[i] = static_cast<char>(0xB3);  // │
  }
  return out;
}

}  // namespace

void ToggleCursorColor() {
  // Calls come in pairs; DrawEventRow reads CursorColorOn to choose the cursor-bar variant of each
  // colour.
  if (!CursorColorOn)
    SetReverseColor(ColorTable[CURSOR]);
  else
    SetNormalColor(ColorTable[FUTURE]);
  CursorColorOn = !CursorColorOn;
}

void DrawEventRow(const EventRecord* e) {
  if (!e) return;
  // The leading blank is the marker column that » overwrites, and the cut to 79 limits the row to
  // 80 characters.
  std::string line = " " + ev::FormatEventLine(*e, cal::Today()).substr(0, 79);
  SetNormalColor(ColorTable[CursorColorOn ? CURSORF : FUTURE]);
  if (e->DueNumber == cal::Today()) {
    line[0] = static_cast<char>(CharRightGuillemet);
    SetHighColor(ColorTable[CursorColorOn ? CURSORT : TODAY]);
  }
  // This test comes after the today test, so an overdue sticky event takes the past colour even
  // when it is also due today.
  if (OverdueSticky(*e)) {
    line[0] = static_cast<char>(CharRightGuillemet);
    SetAccentColor(ColorTable[CursorColorOn ? CURSORP : PAST]);
  }
  if (!e->Memos.empty()) line[79] = '*';
  // Without colours every state shows in the same normal pair; the bar row is reverse
  // video so that the event F9 or Del acts on can be seen.
  if (CursorColorOn && !ColorDisplay) SetReverseColor(KeepColor, KeepColor);
  GotoXY(1, WhereY());
  WriteText(line);
}

bool IsEventShown(const EventRecord* e) {
  // In All Events with ShowMatches set, only search matches show and the category is not checked.
  // An index outside 1 to the number of codes, 0 for example, shows every category; index 2 tests
  // codes[1].
  if (!e || e->Deleted) return false;
  if (!ViewActive) {
    if (ShowMatches) return e->SearchMatch;
  } else if (!evlist::ShownInActiveView(*e, cal::Today(), List().AnyActive)) {
    return false;
  }
  const std::string& codes = cat::CategoryCodes;
  if (CategoryIndex < 1 || CategoryIndex > static_cast<int>(codes.size())) return true;
  return evlist::InCategory(codes[static_cast<std::size_t>(CategoryIndex - 1)], e->Category);
}

void DrawEventList() {
  SetListWindow();
  // With the notice shown, only the page start is kept; RowsFilled 0 stops CursorEnd from moving
  // the bar.
  if (NothingToShow()) {
    SetNormalColor(ColorTable[BLANK]);
    ClearWindow();
    GotoXY(15, 5);
    ToggleCursorColor();
    WriteLine(std::string(3, static_cast<char>(CharLeftGuillemet)) +
              " There are no events currently active " +
              std::string(3, static_cast<char>(CharRightGuillemet)));
    ToggleCursorColor();
    // The page start stays for later; the other rows would only go stale.
    EventRecord* start = ListRows[1];
    ListRows.fill(nullptr);
    ListRows[1] = start;
    RowsFilled = 0;
    return;
  }
  EventRecord* start = ListRows[1];
  FillRows(start);
  // With 15 rows, if the only shown event from the page start on was removed, the page becomes the
  // up to 15 shown events before it.
  if (RowsFilled == 0 && start) {
    // Nothing shown from here on (the last event of the page went): show the
    // page that ends with the last shown event instead of an empty one.
    int passed = 0;
    EventRecord* earlier = PageStartBefore(start, passed);
    if (passed > 0) FillRows(earlier);
  }
  // The bar falls back to the last filled row when its own row is now empty.
  if (!ListRows[static_cast<std::size_t>(CursorRow)] && RowsFilled > 0) CursorRow = RowsFilled;
  // Every row is drawn, so rows that were left empty are cleared.
  for (int row = 1; row <= ListPageSize; ++row) DrawRow(row, row == CursorRow);
}

void ScrollUpOne() {
  EventRecord* e = ListRows[1];
  if (!e) return;
  // The page moves back by one shown event; hidden records in between are skipped.
  for (e = e->Prev; e && !IsEventShown(e); e = e->Prev) {
  }
  if (!e) return;
  ListRows[1] = e;
  DrawEventList();
}

void ScrollDownOne() {
  EventRecord* e = ListRows[static_cast<std::size_t>(ListPageSize)];
  // Scrolls only when the bottom row is filled and a shown event follows it. The bar keeps its
  // row, so the new event comes up under it.
  if (!e) return;
  for (e = e->Next; e && !IsEventShown(e); e = e->Next) {
  }
  if (!e) return;
  // Every row moves up by one: the page now starts with the second row's event.
  ListRows[1] = ListRows[2];
  DrawEventList();
}

void CursorUp() {
  if (NothingToShow()) return;
  if (CursorRow >= 2)
    MoveBar(CursorRow - 1);
  else
    ScrollUpOne();
}

void CursorDown() {
  if (NothingToShow()) return;
  // The bar moves down only onto a filled row; otherwise the page scrolls, and at the end of the
  // list nothing happens.
  if (CursorRow < ListPageSize && ListRows[static_cast<std::size_t>(CursorRow + 1)])
    MoveBar(CursorRow + 1);
  else
    ScrollDownOne();
}

void PageUp() {
  // No NothingToShow test here; DrawEventList shows the notice instead.
  CursorRow = 1;
  if (ListRows[1]) {
    int passed = 0;
    ListRows[1] = PageStartBefore(ListRows[1], passed);
  }
  DrawEventList();
}

void PageDown() {
  CursorRow = 1;
  // When no shown event follows the bottom row, the page stays as it is and only the bar returns
  // to row 1.
  EventRecord* e = ListRows[static_cast<std::size_t>(ListPageSize)];
  if (e) {
    for (e = e->Next; e && !IsEventShown(e); e = e->Next) {
    }
    if (e) ListRows[1] = e;
  }
  DrawEventList();
}

void CursorHome() {
  if (NothingToShow()) return;
  // A first Home moves the bar to the top row; a second Home goes to the top of the whole list.
  if (CursorRow == 1) {
    ListRows[1] = List().First;
    DrawEventList();
  } else {
    MoveBar(1);
  }
}

void CursorEnd() {
  if (NothingToShow()) return;
  if (CursorRow != RowsFilled) {
    if (RowsFilled > 0) MoveBar(RowsFilled);
    return;
  }
  // A short page, or one whose bottom row is the last record, is already at the end.
  const EventRecord* last = ListRows[static_cast<std::size_t>(ListPageSize)];
  if (!last || !last->Next) return;
  int passed = 0;
  // PageStartBefore(Last) counts shown events before Last only, so that page ends one short of it;
  // putting the bar on the bottom row and calling CursorDown scrolls Last into view.
  ListRows[1] = PageStartBefore(List().Last, passed);
  CursorRow = ListPageSize;
  DrawEventList();
  CursorDown();
}

void DrawToday() {
  SetNormalColor(ColorTable[tui::FILE]);
  const std::string today = "Today is: " + cal::TodayWeekdayName() + " " + cal::TodayShortText();
  // The text is right-aligned in the last 30 columns, so on 80 columns a 26-character text starts
  // at column 54, which is what TodayColumn gets. WriteLine leaves the cursor on the next row,
  // which becomes StatusRow.
  GotoXY(ScreenCols - 30, 2);
  WriteLine(text::PadLeft(today, 30));
  TodayColumn = ScreenCols - static_cast<int>(today.size());
  StatusRow = WhereY();
}

void DrawStatusLines() {
  SetWholeScreen();
  PushColor();
  SetExactColor(ColorTable[MEMORY].fg, ColorTable[MEMORY].bg);
  const evlist::EventList& l = List();

  // Only the right-hand 30 columns are cleared before each status line is rewritten, so the rest
  // of the row stays.
  GotoXY(ScreenCols - 30, StatusRow);
  ClearToEndOfLine();
  GotoXY(TodayColumn, StatusRow);
  WriteText("Events:   " + text::IntToText(l.EventCount) + " on file" + (l.EventCount == 0 ? " (NEW)" : ""));

  GotoXY(ScreenCols - 30, StatusRow + 1);
  ClearToEndOfLine();
  GotoXY(TodayColumn, StatusRow + 1);
  std::string history = "Not Active";
  if (UseHistory()) {
    const int n = hist::History.HistoryCount;
    history = n == 0 ? "No entries" : n == 1 ? "1 entry" : text::IntToText(n) + " entries";
  }
  WriteText("History:  " + history);

  GotoXY(1, StatusRow);
  char memory[32];
  // 150 of 1000 records gives "15.0"; with no capacity it shows 0.0 rather than dividing by zero.
  const double percent = l.RecordCapacity > 0 ? l.AllocatedCount * 100.0 / l.RecordCapacity : 0.0;
  std::snprintf(memory, sizeof memory, "%3.1f", percent);
  WriteText(std::string("Memory: ") + memory + "%");

  PopColor();
  // Callers go on drawing list rows, so the list window is made current again.
  SetListWindow();
}

void DrawListTitle() {
  PushColor();
  SetReverseColor(ColorTable[LEGEND]);
  // All three titles are 17 characters wide; on 80 columns they start at column 31.
  const char* title = ViewActive    ? "  Active Events  "
                      : ShowMatches ? "   Show Matches  "
                                    : "    All Events   ";
  const int col = (ScreenCols - 17) / 2;
  PutText(col, 3, title, TextAttr);
  PutText(col, 4, text::CenterText(cat::CategoryDescription(CategoryIndex), 17), TextAttr);
  PopColor();
}

// Each label gets the next mouse region number and covers its own width on the row, so a click on
// it feeds its key; the cursor then moves past the label and the gap.
void AddLegendItem(std::string_view label, int gap, tui::KeyCode key, int& counter) {
  const int x = WhereX(), y = WhereY();
  WriteText(label);
  ++counter;
  const int width = static_cast<int>(label.size());
  SetMouseRegion(counter, x, x + width - 1, y, y, key);
  GotoXY(x + width + gap, y);
}

void DrawMainScreen() {
  const settings::SettingsRecord& s = settings::Settings;
  // SkipDenseSwitch holds for one drawing only and is cleared at once.
  if (s.VgaMode && !SkipDenseSwitch) SetDenseLineMode();
  SkipDenseSwitch = false;

  SetNormalColor(KeepColor, KeepColor);
  SetWholeScreen();
  ClearWindow();
  ShowMessageLine("");

  SetReverseColor(ColorTable[LEGEND]);
  GotoXY(1, 1);
  WriteText(text::CenterText(settings::ProgramTitle, ScreenCols));

  SetNormalColor(ColorTable[tui::FILE]);
  GotoXY(1, 2);
  ClearToEndOfLine();
  const int fileStart = WhereX();
  WriteText("File:   " + paths::ShortenPath(s.EventFileName, 40));
  const int fileEnd = WhereX() - 1;

  DrawToday();

  HideCursor();
  SetHighColor(ColorTable[TITLES]);
  ClearToEndOfLine();
  const std::array<std::string, 4>& h = ColumnHeadings;
  for (int i = 0; i < 4; ++i) {
    std::string line = h[static_cast<std::size_t>(i)];
    // The third and fourth headings become a solid column heading and rule when SolidTitle is set.
    if (s.SolidTitle && (i == 2 || i == 3)) line = SolidHeading(h[2], h[3], i == 3);
    WriteText(" " + line);
    NewLine();
    ClearToEndOfLine();
  }

  // The list begins right under the headings, which is why the size is worked out only after they
  // are drawn.
  ListTop = WhereY();
  MessageRow = ScreenRows - 3;
  ListPageSize = MessageRow - ListTop;

  struct LegendItem {
    std::string_view text;
    int gap;
    tui::KeyCode key;
  };
  static const std::string up(1, static_cast<char>(CharUpTriangle)),
      down(1, static_cast<char>(CharDownTriangle));
  // Shorter rows are padded with empty items, and the loop below skips those.
  const LegendItem rows[3][10] = {
      {{up, 1, KeyUp},
       {down, 1, KeyDown},
       {"PgUp", 1, KeyPgUp},
       {"PgDn", 1, KeyPgDn},
       {"Home", 1, KeyHome},
       {"End", 4, KeyEnd},
       {"Tab:Category", 3, KeyTab},
       {"AltF:File", 3, KeyAltF},
       {"AltP:Print", 2, KeyAltP},
       {"AltO:Options", 0, KeyAltO}},
      {{"F1:Help", 4, KeyF1},
       {"F2:All/Active", 3, KeyF2},
       {"F3:Exit&Save", 4, KeyF3},
       {"F4:Quit", 5, KeyF4},
       {"F5:Add", 6, KeyF5},
       {"F6:Update", 0, KeyF6}},
      {{"F7:DOS", 5, KeyF7},
       {"F8:Search", 7, KeyF8},
       {"F9:Expire", 4, KeyF9},
       {"AltF9:Delete", 3, KeyAltF9},
       {"F10:Re-Sort", 1, KeyF10},
       {"^L:LastSrch", 0, 12}},
  };
  SetReverseColor(ColorTable[LEGEND]);
  ClearMouseRegions();
  int counter = 0;
  for (int r = 0; r < 3; ++r) {
    // The legend fills the last three screen rows, under MessageRow.
    GotoXY(1, ScreenRows - 2 + r);
    ClearToEndOfLine();
    GotoXY(2, ScreenRows - 2 + r);
    for (const LegendItem& item : rows[r])
      if (!item.text.empty()) AddLegendItem(item.text, item.gap, item.key, counter);
  }

  SetNormalColor(KeepColor, KeepColor);
  DrawListTitle();

  const int titleCol = (ScreenCols - 17) / 2;
  // After the legend items come two more regions: a click on the category line picks a category,
  // and a click on the file name reloads the file.
  SetMouseRegion(++counter, titleCol, titleCol + 14, 4, 4, KeyAltF2);
  SetMouseRegion(++counter, fileStart, fileEnd, 2, 2, KeyAltF3);

  DrawStatusLines();

  // ToggleDenseLines clears MouseReady, so the mouse is set up again after a mode change.
  if (!MouseReady) InitMouse();
  SetMouseArea(1, 1, ScreenCols, ScreenRows);
}

void RefreshMainScreen() {
  SetWholeScreen();
  DrawToday();
  DrawStatusLines();
  // A refresh always leaves the search-match view, and only the Active Events view removes events
  // past their end date.
  ShowMatches = false;
  DrawListTitle();
  SetListWindow();
  if (ViewActive) BringListUpToDate();
  FromTop();
  DrawEventList();
}

void ShowChangedList() {
  SetWholeScreen();
  DrawStatusLines();
  SetListWindow();
  FromTop();
  DrawEventList();
}

void ApplyMergeResult(const evfile::MergeResult& merged, bool redrawAll) {
  // Merges the file made on its own count as automatic updates, which mark the list for saving.
  if (merged.Automatic) AutoUpdated = true;
  if (redrawAll) {
    DrawMainScreen();
    ListRows[1] = List().First;
    CursorRow = 1;
    DrawEventList();
  } else if (merged.Changed) {
    ShowChangedList();
  }
  // The message is shown only when something was merged, after the list is drawn.
  if (merged.Merged() > 0) UI().ShowMessage(evfile::MergedText(merged));
}

void ToggleDenseLines() {
  if (!EgaPresent && !VgaPresent) return;
  bool& vga = settings::Settings.VgaMode;
  vga = !vga;
  // The mode is built from the low byte of the start-up mode: modes 0 and 1 become 2 and 3, and
  // DenseModeFlag is added for dense lines.
  int mode = StartupVideoMode & 0xFF;
  if (mode < 2) mode += 2;
  if (vga) mode += DenseModeFlag;
  SetTextMode(mode);
  SetWholeScreen();
  ClearWindow();
  MouseReady = false;
  DrawMainScreen();
  // Going back to fewer rows starts the page at the top again.
  if (!vga) FromTop();
  DrawEventList();
}

void ShowMainHelp() { listdialogs::ShowHelpTopic("MAIN"); }

bool CheckDayChange() {
  const cal::CalendarDate now = cal::TodayDate();
  if (now == g_lastDate) return false;
  g_lastDate = now;
  // The redraw only happens later, in the command loop, once no key is waiting.
  LastTick = platform::TicksSinceMidnight();
  RedrawPending = true;
  return true;
}

void EnterMainScreen() {
  // In quick mode with nothing active, the program prints one line and leaves without drawing the
  // screen.
  if (settings::QuickModeActive && !List().AnyActive) {
    ExitRequested = true;
    PushColor();
    SetExactColor(LIGHTRED, BLACK);
    WriteLine("No events currently active.");
    PopColor();
    return;
  }
  settings::QuickModeActive = false;
  ViewActive = true;
  DrawMainScreen();
  FromTop();
  DrawEventList();
  Beep();
  ExitRequested = false;
  // The date is recorded here so that the first check does not trigger a redraw.
  g_lastDate = cal::TodayDate();
  RedrawPending = false;
}

void RunCommand(tui::KeyCode key) {
  // F1 is handled before the key is translated.
  if (key == KeyF1) {
    ShowMainHelp();
    return;
  }
  key = TranslateKey(key);
  switch (key) {
    case KeyF2:
      ViewActive = !ViewActive;
      RefreshMainScreen();
      break;
    case KeyAltF2:
      if (!Dialogs.SelectCategoryDisplay) break;
      Dialogs.SelectCategoryDisplay();
      RefreshMainScreen();
      break;
    case KeyTab:
    case KeyShiftTab: {
      const int count = cat::CategoryCount();
      // The index wraps around: with 5 categories, Tab from 5 goes to 1 and Shift-Tab from 1 goes
      // to 5.
      CategoryIndex += key == KeyTab ? 1 : -1;
      if (CategoryIndex > count) CategoryIndex = 1;
      if (CategoryIndex < 1) CategoryIndex = count;
      RefreshMainScreen();
      break;
    }
    case KeyF3:
    case KeyF4:
    case KeyEsc:
      LeaveCommand(key);
      break;
    case KeyF5:
      AddCommand();
      break;
    case KeyF6:
      UpdateCommand();
      break;
    case KeyF7:
      CallHook(Dialogs.DosShell);
      break;
    case KeyF8:
    case 12:
      SearchCommand(key);
      break;
    case KeyF9:
      ExpireCommand();
      break;
    case KeyAltF9:
      DeleteCommand();
      break;
    case KeyF10:
      SortCommand();
      break;
    case KeyAltV:
      ToggleDenseLines();
      break;
    case KeyAltF:
      if (!Dialogs.NewFileDialog) break;
      SaveWithoutAsking = false;
      Dialogs.NewFileDialog();
      SwitchToRequestedFile();
      break;
    case KeyAltF3:
      // Alt-F3 reloads the current file and saves pending changes without asking.
      SaveWithoutAsking = true;
      RequestedFileName = settings::Settings.EventFileName;
      SwitchToRequestedFile();
      break;
    case KeyAltO:
      CallHook(Dialogs.OptionsDialog);
      break;
    case KeyAltP:
      CallHook(Dialogs.PrintEvents);
      break;
    case KeyHome:
      CursorHome();
      break;
    case KeyEnd:
      CursorEnd();
      break;
    case KeyPgUp:
      PageUp();
      break;
    case KeyPgDn:
      PageDown();
      break;
    case KeyUp:
      CursorUp();
      break;
    case KeyDown:
      CursorDown();
      break;
    default:
      break;
  }
  // The loop and the drawing routines expect the list window to be current after every command.
  SetListWindow();
}

void MainCommandLoop() {
  while (!ExitRequested) {
    SetNormalColor(KeepColor, KeepColor);
    SetListWindow();
    ShowMouse();
    for (;;) {
      // DragScroll runs before GetKey so that a press on the bar is followed while the button is
      // held. ListClick may turn a click into F6, and any input ends the wait.
      DragScroll();
      GetKey(true);
      ListClick();
      CheckDayChange();
      if (InputEvent != InputNone) break;
      // A day-change redraw waits until no key is pending, so typed-ahead commands are served
      // first.
      if (RedrawPending && !KeyWaiting()) {
        RefreshMainScreen();
        RedrawPending = false;
      }
    }
    HideMouse();
    RunCommand(LastKey);
  }
}

}  // namespace lv::mainscreen
