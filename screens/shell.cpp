// The command shell: the terminal handed to the command processor and taken back.
#include "screens/shell.hpp"

#include "core/eventlist.hpp"
#include "core/filemerge.hpp"
#include "platform/env.hpp"
#include "platform/process.hpp"
#include "platform/terminal.hpp"
#include "screens/listdialogs.hpp"
#include "screens/mainscreen.hpp"
#include "screens/mainscreenstate.hpp"
#include "screens/settingsrecord.hpp"
#include "text/text.hpp"
#include "tui/colors.hpp"
#include "tui/cursor.hpp"
#include "tui/keyboard.hpp"
#include "tui/mouse.hpp"
#include "tui/prompt.hpp"
#include "tui/screen.hpp"

namespace lv::shell {

int ShellErrorCode = 0;

std::string CommandProcessorPath() {
  for (const char* name : {"COMSPEC", "SHELL"}) {
    const std::string value = platform::GetEnv(name);
    if (!value.empty()) return value;
  }
  return "/bin/sh";
}

int RunCommandProcessor(const std::string& path) {
  const auto env = platform::EnvironmentWith(ShellMarkerVariable, text::IntToText(platform::ProcessId()));
  return platform::ExecErrorCode(platform::RunInteractive(path, env));
}

std::string ShellErrorText(int code) {
  switch (code) {
    case 2:
      return "Command processor not found";
    case 8:
      return "Insufficient memory for shell";
    case 10:
      return "Invalid environment";
    case 11:
      return "Invalid format for EXEC";
    default:
      return {};
  }
}

void DosShell() {
  using namespace lv::tui;
  ShowLineCursor();
  SetTextWindow(1, 1, ScreenCols, ScreenRows);
  // The terminal's own modes and screen, cleared before the bar.
  LeaveFullScreen();
  platform::ConsoleClearScreen();
  WriteLine();
  SetReverseColor(KeepColor, KeepColor);
  WriteText(text::CenterText("Type EXIT to return to LORVET", WindowWidth));
  SetNormalColor(KeepColor, KeepColor);
  NewLine();
  WriteLine();

  RemoveMouseHandler();
  ShellErrorCode = RunCommandProcessor(CommandProcessorPath());
  InstallMouseHandler();

  // Keys typed in the shell, or before it, are not commands.
  platform::DiscardTypedInput();
  EnterFullScreen();
  LastKey = 0;
  InputEvent = InputNone;

  if (ShellErrorCode != 0) {
    SetNormalColor(KeepColor, KeepColor);
    ClearWindow();
    WriteText(ShellErrorText(ShellErrorCode));
    PromptOk();
    LastKey = 0;
  }

  // What was done to the event file in the shell joins the list.
  const evfile::MergeResult merged = evfile::MergeChangedFile(
      settings::Settings.EventFileName, listdialogs::ScreenUI(), &settings::Settings.UseHistory);
  // Programs run in the shell drew over the terminal: everything is drawn again.
  mainscreen::ApplyMergeResult(merged, true);
}

}  // namespace lv::shell
