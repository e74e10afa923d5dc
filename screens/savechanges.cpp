// The save step: question, rewrite of the event file, history commit and counts.
#include "screens/savechanges.hpp"

#include "core/eventfile.hpp"
#include "core/eventlist.hpp"
#include "core/history.hpp"
#include "core/paths.hpp"
#include "platform/terminal.hpp"
#include "screens/listdialogs.hpp"
#include "screens/mainscreen.hpp"
#include "screens/mainscreenstate.hpp"
#include "screens/settingsrecord.hpp"
#include "tui/buttonbar.hpp"
#include "tui/colors.hpp"
#include "tui/dialog.hpp"
#include "tui/keyboard.hpp"
#include "tui/prompt.hpp"
#include "tui/screen.hpp"
#include "tui/window.hpp"

namespace lv::savechanges {

// This file is made of the toolkit's drawing calls.
using namespace lv::tui;

namespace {

// How long the history count stays in view (a key ends the pause).
constexpr int HistoryCountPauseMs = 500;

void CloseSaveWindow() { CloseDialog(); }

// The list has been saved or given up: nothing is left for an ending from
// outside to save (the updates made at load went with the list).
void ListDone() { mainscreen::AutoUpdated = false; }

}  // namespace

void SaveChanges() {
  evlist::EventList& list = evlist::List;
  const settings::SettingsRecord& s = settings::Settings;
  const std::string& fileName = s.EventFileName;
  if (evfile::SaveIsDiscarded(list.AnyActive, settings::QuickModeActive, list.ListChanged,
                              mainscreen::AutoUpdated)) {
    evlist::ReleaseList(s.UseHistory);
    ListDone();
    return;
  }

  const ColorPair box = ColorTable[EXITBOX];
  const bool autoNote = mainscreen::AutoUpdated && !s.AutoSave;
  OpenDialog({.X1 = 5,
              .Y1 = 7,
              .X2 = ScreenCols - 5,
              .Y2 = autoNote ? 19 : 15,
              .Title = "Save Changes",
              .Colors = {box.fg, box.bg},
              .Coloring = DialogColoring::Exact});
  WriteLine();

  if (!mainscreen::SaveWithoutAsking) {
    SetAccentColor(box);
    if (autoNote) {
      WriteLine(list.ListChanged ? "    In addition to the changes you made while in LORVET, some"
                                 : "    Although you did not make any changes while in LORVET, some");
      WriteLine("    events have been automatically updated to the current date.");
      WriteLine();
    }
    SetHighColor(box);
    if (autoNote || list.ListChanged) {
      const int row = WhereY();
      WriteLine("           Save updated file " + paths::ShortenPath(fileName, 32) + "? ");
      WriteLine();
      ButtonBar bar("YNC", 'Y');
      bar.RunButtonBar();
      if (LastKey == 'N') {
        CloseSaveWindow();
        evlist::ReleaseList(s.UseHistory);
        ListDone();
        return;
      }
      if (LastKey != 'Y') {
        CloseSaveWindow();
        mainscreen::ExitRequested = false;
        return;
      }
      SetNormalColor(box);
      GotoXY(1, row + 2);
      ClearToEndOfLine();
      GotoXY(1, row);
      ClearToEndOfLine();
    }
  }

  // The new file is written beside the old one and replaces it only when it is
  // complete, so a failure at any point leaves the old file as it was.
  const int row = WhereY();
  WriteText(evfile::UpdatingText(fileName));
  const int countColumn = WhereX();
  listdialogs::ScreenListUI& ui = listdialogs::ScreenUI();
  ui.SaveCountColumn = countColumn;
  evfile::SaveOutcome outcome;
  {
    // A signal that asks for the end waits until the save is complete.
    const platform::EndingDeferred whileSaving;
    outcome = evfile::SaveEventFile(fileName, s.Backup, ui, &settings::Settings.UseHistory);
  }
  if (outcome.HistoryFailed) {
    ui.ReportHistoryWriteError(hist::History.HistoryFileName);
    settings::Settings.UseHistory = false;
  }
  ui.SaveCountColumn = 0;

  if (!outcome.File.Ok()) {
    GotoXY(1, row);
    ClearToEndOfLine();
    NewLine();
    PushColor();
    SetAlertColor(box.bg == RED ? WHITE : RED, box.bg);
    WriteText(evfile::RewriteErrorText(fileName));
    PopColor();
    PromptOk();
    CloseSaveWindow();
    mainscreen::ExitRequested = false;
    // Another program's changes were merged before the write failed: the list the
    // user returns to is the merged one.
    mainscreen::ApplyMergeResult(outcome.Merge, false);
    return;
  }

  ListDone();
  GotoXY(countColumn - 2, row);
  ClearToEndOfLine();
  NewLine();
  WriteLine(evfile::SavedCountText(outcome.File.Saved));
  if (outcome.HistoryWasOpen) {
    WriteText(evfile::HistoryAddedText(outcome.HistoryAdded));
    PauseShown(HistoryCountPauseMs);
  }
  WriteLine();
  CloseSaveWindow();
}

}  // namespace lv::savechanges
