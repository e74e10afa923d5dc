// lorvet's run sequence: start-up, checks, options, the full screen and the end
// of the run.
#include "app/lorvet.hpp"

#include <unistd.h>

#include "app/dialogs.hpp"
#include "app/options.hpp"
#include "app/settings.hpp"
#include "app/startup.hpp"
#include "core/category.hpp"
#include "core/eventfile.hpp"
#include "core/eventlist.hpp"
#include "core/history.hpp"
#include "core/paths.hpp"
#include "platform/console.hpp"
#include "platform/file.hpp"
#include "platform/terminal.hpp"
#include "screens/listdialogs.hpp"
#include "screens/mainscreen.hpp"
#include "screens/mainscreenstate.hpp"
#include "tui/colors.hpp"
#include "tui/cursor.hpp"
#include "tui/prompt.hpp"
#include "tui/screen.hpp"
#include "tui/toolkit.hpp"
#include "tui/window.hpp"

namespace lv::app {

namespace {

// The list on screen holds a whole loaded event file (set after the load and the
// update, cleared when its main screen has ended).
bool gListShown = false;

// SIGTERM, SIGHUP or the end of terminal input: the run ends as F3 would, without
// questions and without drawing. The list is saved when it may be saved, else
// discarded with its history withdrawn.
void EndFromOutside() {
  const evlist::EventList& list = evlist::List;
  const bool save =
      gListShown && !list.Incomplete &&
      !evfile::SaveIsDiscarded(list.AnyActive, QuickModeActive, list.ListChanged, mainscreen::AutoUpdated);
  evlist::SilentListUI quiet;
  if (!save || !evfile::SaveEventFile(Settings.EventFileName, Settings.Backup, quiet).File.Ok())
    evlist::ReleaseList(true);
  TouchRunFile();
  tui::LeaveFullScreen();
  tui::RestoreStartupColors();
  std::fflush(stdout);
  _exit(ExitNormal);
}

void StartModules() {
  tui::InitToolkit();
  platform::RememberOpenMode();
  platform::InstallRunSignals();
  platform::SetEndingHook(EndFromOutside);
  // A file in a directory that takes no new file is rewritten in place after its
  // previous contents are copied here.
  platform::SetInPlaceCopyDirectory(paths::UserDirectory());
}

// A refusal before the full screen: the console keeps its own colours.
int Refuse(int code) {
  tui::RestoreStartupColors();
  return code;
}

// The text mode of the run: 80 columns, and the 43/50-line variant when asked for.
void SelectTextMode() {
  int mode = tui::VideoMode() % tui::DenseModeFlag;
  if (mode < 2) mode += 2;
  if (Settings.VgaMode) mode += tui::DenseModeFlag;
  if (mode != tui::VideoMode()) tui::SetTextMode(mode);
}

// One event file from loading to the end of its main screen.
void RunEventFile() {
  evlist::ListUI& ui = listdialogs::ScreenUI();
  tui::SetTextWindow(1, 1, tui::ScreenCols, tui::ScreenRows);
  tui::SetNormalColor(tui::ColorTable[tui::BLANK]);
  tui::ClearWindow();
  // An earlier run that ended in the middle of its save is finished first (or its
  // unsaved history discarded), so the history agrees with the event file.
  hist::RecoverHistory(hist::History.HistoryFileName);
  evfile::LoadEventFile(Settings.EventFileName, ui);
  evlist::BringUpToDate(ui, Settings.UseHistory);
  evlist::SortEvents(ui);
  // What the update and the sort changed counts as automatic, not as the user's.
  mainscreen::AutoUpdated = evlist::List.ListChanged;
  evlist::List.ListChanged = false;
  gListShown = true;
  mainscreen::EnterMainScreen();
  if (!mainscreen::ExitRequested) mainscreen::MainCommandLoop();
  gListShown = false;
}

}  // namespace

int RunLorvet(const std::string& commandTail) {
  const platform::TerminalCheck check = platform::CheckTerminal();
  if (!check.ok) {
    platform::ConsoleWriteLine(platform::TerminalCheckMessage(check));
    return ExitRefused;
  }
  return RunSequence(commandTail);
}

int RunSequence(const std::string& commandTail) {
  StartModules();
  CaptureCommandTail(commandTail);

  tui::WriteLine();
  tui::WriteLine(std::string(ProgramTitle) + "  ");
  tui::WriteLine();

  // There is no memory limit to check, and no overlays.
  if (InsideLorvetShell()) {
    tui::WriteLine("You are currently in a DOS Shell from LORVET.");
    tui::WriteLine("To return to LORVET, type EXIT");
    return Refuse(ExitInShell);
  }

  SetDefaults();
  if (!ReadStartupOptions()) return Refuse(ExitRefused);
  ReadRunFile();
  if (!CheckDateConsistency()) return Refuse(ExitRefused);
  if (!CheckOncePerDay()) return Refuse(ExitRefused);

  // The console screen stays behind the full screen until the end of the run.
  tui::EnterFullScreen();
  tui::SaveScreenArea(1, 1, tui::ScreenCols, tui::ScreenRows);
  SelectTextMode();

  RegisterDialogs();
  mainscreen::DrawMainScreen();
  if (const int position = cat::CategoryPosition(Settings.DefCat)) mainscreen::CategoryIndex = position;
  mainscreen::SkipDenseSwitch = true;
  evlist::ResetList();
  FinishEventFileName();

  do {
    tui::HideCursor();
    mainscreen::SwitchFile = false;
    RunEventFile();
    tui::ShowLineCursor();
  } while (mainscreen::SwitchFile);

  return EndOfRun();
}

int EndOfRun() {
  const bool quickEnd = QuickModeActive && !evlist::List.AnyActive;
  tui::ShowLineCursor();
  if (tui::VideoMode() != tui::StartupVideoMode) tui::SetTextMode(tui::StartupVideoMode);
  tui::CloseWindow();
  tui::LeaveFullScreen();
  tui::RestoreStartupColors();
  if (quickEnd) {
    tui::PushColor();
    tui::SetExactColor(tui::LIGHTRED, tui::BLACK);
    tui::WriteLine("No events currently active.");
    tui::PopColor();
    // Nothing is saved: history written by the update is withdrawn.
    evlist::ReleaseList(Settings.UseHistory);
  }
  TouchRunFile();
  tui::RestoreStartupColors();
  tui::WriteLine("End of run.");
  return ExitNormal;
}

}  // namespace lv::app
