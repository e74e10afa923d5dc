// lorvet's run sequence: start-up, checks, options, the full screen and the end
// of the run.
#include "app/lorvet.hpp"

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "app/agenda.hpp"
#include "app/dialogs.hpp"
#include "app/options.hpp"
#include "app/rundefaults.hpp"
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
  // Further endings (the second SIGHUP of a closing window, a SIGTERM, a SIGINT)
  // wait until the file and the history are written; the process then ends and
  // they with it.
  const platform::EndingDeferred untilSaved;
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
    "Usage: lorvet [-h | --help | -V | --version] [/option ...] [event file]",
    "       lorvet --agenda [--memos] [--json] [--days N] [--category C]",
    "                [--from DATE [--to DATE]] [--format TEMPLATE]",
    "                [/option ...] [event file]",
    "       lorvet --month [MM/YYYY] [--months N] [--memos] [--category C]",
    "                [/option ...] [event file]",
    "       lorvet --export-ics [FILE | -] [/option ...] [event file]",
    "       lorvet --import-ics FILE [--dry-run] [--category C] [--approximate]",
    "                [--include-past] [/option ...] [event file]",
    "",
    "--agenda prints what the Active Events view shows today (with --days N: what is",
    "due in the next N days; --category C: another category, * for all) and writes",
    "nothing; exit code 0 when events were listed, 1 when none, 2 on an error.",
    "--from DATE --to DATE (or --days N) lists every occurrence in the range by day;",
    "DATE is 12/14/2026, 3/15, 15, fri, * (today), +7 or -1 (days), or 2026-12-14:",
    "  lorvet --agenda --from '*' --days 7",
    "--format prints a line per row of {date} {iso} {weekday} {left} {type} {text}",
    "{memo1} {memo2} {memo3} {memos} {category} {description} (one argument):",
    "  lorvet --agenda --from '*' --to +30 --format '{iso} {text}'",
    "--month prints month grids (\"*\": a day with events) and the events by day:",
    "  lorvet --month 12/2026 --months 3",
    "--export-ics writes the events as an iCalendar file: FILE, or standard output",
    "when FILE is - or left out.",
    "--import-ics adds the events of an iCalendar file (- for standard input) to the",
    "event file, each with a rule that gives exactly its dates or split into several",
    "events; the others are listed and left out (--approximate imports them with the",
    "nearest rule and lists the dates that differ). Past events are skipped unless",
    "--include-past; --category C files every event under C; --dry-run prints the",
    "lines and writes nothing. Events already in the file are not added twice. The",
    "report goes to standard error; exit code 0 all exact, 1 some left out or",
    "approximated, 2 on an error (nothing written).",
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
    "($XDG_CONFIG_HOME/lorvet) and the PATH directories (the help file last in",
    "../share/lorvet beside the program). An event or option file found nowhere is",
    "created in the current directory; the category file beside the program (in",
    "~/.config/lorvet when the program's directory cannot be written). The history",
    "file LORVETER.HST (NAME.HST with separate history files) is kept beside the",
    "event file.",
    "",
    "Environment: LORVET (start-up options), DPATH and PATH (where files are looked",
    "for), LORVET_PRINTER (where Alt-P prints), COMSPEC or SHELL (the shell of F7),",
    "NO_COLOR or a TERM without colours (a monochrome display), XDG_CONFIG_HOME.",
    "",
    "Exit codes: 0 normal end, 1 refused to start, 2 an unknown --option, 99 started",
    "from its own shell.",
};

// The long options are read before anything else; true when one was found (and done).
bool LongOption(const std::vector<std::string>& words, int& exitCode) {
  for (const std::string& word : words) {
    if (word == "--help" || word == "-h") {
      for (const char* line : kUsage) platform::ConsoleWriteLine(line);
      exitCode = ExitNormal;
      return true;
    }
    if (word == "--version" || word == "-V") {
      platform::ConsoleWriteLine(ProgramTitle);
      exitCode = ExitNormal;
      return true;
    }
  }
  return false;
}

// A word such as "--memos" or a mistyped "--agnda" would otherwise name a new
// event file: it is refused with the usage.
bool UnknownLongOption(const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    if (word.compare(0, 2, "--") != 0) continue;
    platform::ErrorWriteLine("lorvet: unknown option " + word);
    for (const char* line : kUsage) platform::ErrorWriteLine(line);
    return true;
  }
  return false;
}

}  // namespace

bool NamesCalendarMode(const std::string& commandTail) {
  const std::vector<std::string> words = CommandWords(commandTail);
  return std::any_of(words.begin(), words.end(),
                     [](const std::string& w) { return w == "--import-ics" || w == "--export-ics"; });
}

int RefuseRequest(const std::string& error, int code) {
  platform::ErrorWriteLine("lorvet: " + error + " (lorvet --help shows the usage)");
  return code;
}

int RunLorvet(const std::string& commandTail, const CalendarModes& calendarModes) {
  const std::vector<std::string> words = CommandWords(commandTail);
  if (int code = 0; LongOption(words, code)) return code;
  if (NamesCalendarMode(commandTail)) return calendarModes ? calendarModes(commandTail) : OutputError;
  if (OutputRequest request; ReadOutputRequest(commandTail, request)) {
    if (!request.Error.empty()) return RefuseRequest(request.Error, OutputError);
    return RunAgenda(request);
  }
  if (UnknownLongOption(words)) return ExitUsage;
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
