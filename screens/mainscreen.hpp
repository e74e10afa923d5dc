// The main screen: banner, file and date, status lines, the list of events with
// its selection bar, the key legend, and the command loop that dispatches every
// command of the program.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "core/event.hpp"
#include "core/filemerge.hpp"
#include "screens/mainscreenstate.hpp"
#include "tui/keyboard.hpp"

namespace lv::mainscreen {

using ev::EventRecord;

// Screen geometry, recomputed by DrawMainScreen.
extern int ListTop;       // first row of the list (7)
extern int MessageRow;    // ScreenRows - 3; the list window spans ListTop..MessageRow
extern int ListPageSize;  // MessageRow - ListTop: 15, 33 or 40 rows
extern int TodayColumn;   // where "Today is: " starts on row 2; the status lines start there
extern int StatusRow;     // row of "Memory:" and "Events:" (3)

// The list on the screen.
inline constexpr int MaxListRows = 50;
// ListRows[1..ListPageSize]: the event shown on each row (index 0 is not used).
extern std::array<EventRecord*, MaxListRows + 1> ListRows;
extern int CursorRow;    // row of the selection bar, 1-based in the list window
extern int RowsFilled;   // rows that hold an event
extern bool ViewActive;  // Active Events view; false: All Events

// Set by the event form when it stored an event.
extern bool EventSaved;
// The search repeats the last search without its form.
extern bool RepeatSearch;

// The dialogs of other screens that the command loop opens, set at start-up in
// one place. A command whose dialog is not there does nothing.
struct DialogHooks {
  std::function<void(EventRecord*)> EventForm;  // none: add a new event
  std::function<void()> SearchEvents;
  std::function<void()> SelectCategoryDisplay;
  std::function<void()> PrintEvents;
  std::function<void()> NewFileDialog;  // leaves its choice in RequestedFileName
  std::function<void()> DosShell;
  std::function<void()> OptionsDialog;
};
extern DialogHooks Dialogs;

// The screen after loading: quick mode with nothing active ends the run here
// (ExitRequested); otherwise the Active Events view from the first event.
void EnterMainScreen();
// Reads keys and clicks and runs commands until ExitRequested.
void MainCommandLoop();
// One command, as the loop runs it after reading LastKey (letters translated).
void RunCommand(tui::KeyCode key);

void DrawMainScreen();
void DrawToday();
void DrawStatusLines();
void DrawListTitle();

// The filter of the current view and category.
bool IsEventShown(const EventRecord* e);
// Rebuilds ListRows from its first entry onward and draws every list row.
void DrawEventList();
// Draws the event at column 1 of the cursor's row, in the colour of its state.
void DrawEventRow(const EventRecord* e);

void ToggleCursorColor();
void CursorUp();
void CursorDown();
void ScrollUpOne();
void ScrollDownOne();
void PageUp();
void PageDown();
void CursorHome();
void CursorEnd();
void RefreshMainScreen();
// The list changed under the screen (another program's changes merged): the
// status lines and the list are drawn again from the first event.
void ShowChangedList();
// Shows what merging another program's changes did: the Auto Updated mark when
// bringing the merged events up to date changed the list, the list drawn again (the
// whole screen with redrawAll, after programs drew over it) and the count of events
// merged in the message line.
void ApplyMergeResult(const evfile::MergeResult& merged, bool redrawAll);
void ToggleDenseLines();
void ShowMainHelp();

// Writes one legend word at the cursor and makes it a mouse region that gives
// the key; counter numbers the regions.
void AddLegendItem(std::string_view text, int gap, tui::KeyCode key, int& counter);

// The idle check for a new day: true (and RedrawPending set) when the local
// date differs from the one seen at the last check.
bool CheckDayChange();

}  // namespace lv::mainscreen
