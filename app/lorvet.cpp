// lorvet's run sequence: start-up, checks, options, the full screen and the end
// of the run.
#include "app/lorvet.hpp"

#include <unistd.h>

#include <algorithm>

#include "app/agenda.hpp"
#include "app/dialogs.hpp"
#include "app/icsexport.hpp"
#include "app/options.hpp"
#include "app/settings.hpp"
#include "app/startup.hpp"
#include "core/category.hpp"
#include "core/eventfile.hpp"
#include "core/eventlist.hpp"
#include "core/filemerge.hpp"
#include "core/history.hpp"
#include "core/paths.hpp"
#include "platform/console.hpp"
#include "platform/file.hpp"
#include "platform/process.hpp"
#include "platform/terminal.hpp"
#include "screens/categories.hpp"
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
  if (!save ||
      !evfile::SaveEventFile(Settings.EventFileName, Settings.Backup, quiet, &Settings.UseHistory).File.Ok())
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
  // The first screen goes out first. Then, before any command can change an event,
  // each event's lines as this run will write them are noted, to recognise them in
  // the file when another program has written it meanwhile.
  if (!mainscreen::ExitRequested) tui::FlushScreen();
  evfile::RememberUpdatedForms();
  platform::ReturnFreeMemory();
  if (!mainscreen::ExitRequested) mainscreen::MainCommandLoop();
  gListShown = false;
}

constexpr const char* kUsage[] = {
    "Usage: lorvet [--help | --version] [/option ...] [event file]",
    "       lorvet --agenda [--memos] [--json] [--days N] [--category C]",
    "                [/option ...] [event file]",
    "       lorvet --export-ics [FILE] [/option ...] [event file]",
    "",
    "--agenda prints what the Active Events view shows today (with --days N: what is",
    "due in the next N days; --category C: another category, * for all) and writes",
    "nothing; exit code 0 when events were listed, 1 when none, 2 on an error.",
    "--export-ics writes the events as an iCalendar file (FILE, or standard output).",
    "",
    "Start-up options, from the LORVET variable, then the option file LORVETER.OPT,",
    "then the command line (the last word counts), for example:",
    "  /A /NA      save on leaving without asking, or ask",
    "  /Q /NQ      quick start-up (end at once when no event is active), or not",
    "  /D:n /ND    allow n days between runs in the date check, or no check",
    "  /O /NO      run once a day only, or not",
    "  /WARN:n     default warning days",
    "  /DEFCAT:c   the category shown at start-up (* all; \"@\" by default)",
    "  /X /NX      expanding boxes on or off",
    "  /COLOR /MONO  a colour or a monochrome display",
    "An event file other than LORVETER.DAT may be named, for example WORK.DAT.",
    "",
    "Files: the event file LORVETER.DAT, the option file LORVETER.OPT, the category",
    "file LORVETER.CAT and the help file LORVETER.HLP are looked for in the current",
    "directory, the DPATH directories, beside the program, in ~/.config/lorvet",
    "($XDG_CONFIG_HOME/lorvet) and the PATH directories. An event or option file",
    "found nowhere is created in the current directory; the category file beside the",
    "program (in ~/.config/lorvet when the program's directory cannot be written).",
    "The history file LORVETER.HST (NAME.HST with separate history files) is kept",
    "beside the event file.",
    "",
    "Environment: LORVET (start-up options), DPATH and PATH (where files are looked",
    "for), LORVET_PRINTER (where Alt-P prints), COMSPEC or SHELL (the shell of F7),",
    "NO_COLOR or a TERM without colours (a monochrome display), XDG_CONFIG_HOME.",
    "",
    "Exit codes: 0 normal end, 1 refused to start, 99 started from its own shell.",
};

// The long options are read before anything else; true when one was found (and done).
bool LongOption(const std::string& commandTail, int& exitCode) {
  std::size_t at = 0;
  while (at < commandTail.size()) {
    const std::size_t start = commandTail.find_first_not_of(" \t", at);
    if (start == std::string::npos) break;
    const std::size_t end = std::min(commandTail.find_first_of(" \t", start), commandTail.size());
    const std::string word = commandTail.substr(start, end - start);
    at = end;
    if (word == "--help") {
      for (const char* line : kUsage) platform::ConsoleWriteLine(line);
      exitCode = ExitNormal;
      return true;
    }
    if (word == "--version") {
      platform::ConsoleWriteLine(ProgramTitle);
      exitCode = ExitNormal;
      return true;
    }
  }
  return false;
}

}  // namespace

int RunLorvet(const std::string& commandTail) {
  if (int code = 0; LongOption(commandTail, code)) return code;
  if (OutputRequest request; ReadOutputRequest(commandTail, request)) {
    if (!request.Error.empty()) {
      platform::ErrorWriteLine("lorvet: " + request.Error + " (lorvet --help shows the usage)");
      return OutputError;
    }
    return request.Agenda ? RunAgenda(request) : RunExport(request);
  }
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
  // Loaded before the default category is looked up, so that it can name a category of the file.
  categories::LoadCategoryFile(Settings.EventFileName);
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
