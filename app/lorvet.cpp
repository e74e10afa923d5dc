// lorvet's run sequence: start-up, checks, options, the full screen and the end
// of the run.
#include "app/lorvet.hpp"

#include "app/options.hpp"
#include "app/settings.hpp"
#include "app/startup.hpp"
#include "core/category.hpp"
#include "core/eventlist.hpp"
#include "core/mainscreenstate.hpp"
#include "core/paths.hpp"
#include "platform/console.hpp"
#include "platform/file.hpp"
#include "platform/terminal.hpp"
#include "text/text.hpp"
#include "tui/colors.hpp"
#include "tui/cursor.hpp"
#include "tui/keyboard.hpp"
#include "tui/prompt.hpp"
#include "tui/screen.hpp"
#include "tui/toolkit.hpp"
#include "tui/window.hpp"

namespace lv::app {

namespace {

void StartModules() {
  tui::InitToolkit();
  platform::RememberOpenMode();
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

// The main screen does not exist yet: a frame with the title, the event file and
// a message line, until Esc, F3 or F4.
void RunPendingMainScreen() {
  tui::HideCursor();
  tui::SetTextWindow(1, 1, tui::ScreenCols, tui::ScreenRows);
  tui::SetNormalColor(tui::ColorTable[tui::BLANK]);
  tui::ClearWindow();
  tui::UseDoubleFrame();
  tui::DrawFrame(1, 2, tui::ScreenCols, tui::ScreenRows - 4, "");
  tui::SetTextWindow(1, 1, tui::ScreenCols, tui::ScreenRows);
  tui::PutText(1, 1, text::CenterText(ProgramTitle, tui::ScreenCols), tui::TextAttr);
  tui::PutText(3, 3, "File:   " + paths::ShortenPath(Settings.EventFileName, 60), tui::TextAttr);
  tui::ShowMessageLine("The event list is not available yet. Esc, F3 or F4 ends the run.");
  tui::PutText(1, tui::ScreenRows - 1, "Esc/F3/F4:Exit", tui::AttributeOf(tui::ColorTable[tui::LEGEND]));
  for (;;) {
    tui::GetKey();
    if (tui::LastKey == tui::KeyEsc || tui::LastKey == tui::KeyF3 || tui::LastKey == tui::KeyF4) break;
  }
  mainscreen::ExitRequested = true;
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

  if (const int position = cat::CategoryPosition(Settings.DefCat)) mainscreen::CategoryIndex = position;
  mainscreen::SkipDenseSwitch = true;
  evlist::ResetList();

  do {
    tui::HideCursor();
    mainscreen::SwitchFile = false;
    mainscreen::ExitRequested = false;
    // Nothing is loaded yet, so nothing is active: quick mode ends the run here.
    if (!(QuickModeActive && !evlist::List.AnyActive)) {
      QuickModeActive = false;
      RunPendingMainScreen();
    }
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
