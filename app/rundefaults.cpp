// The settings of a run and their defaults.
#include "app/rundefaults.hpp"

#include "app/options.hpp"
#include "app/startup.hpp"
#include "core/enginereset.hpp"
#include "platform/clock.hpp"
#include "screens/mainscreenstate.hpp"
#include "screens/screensreset.hpp"
#include "tui/colors.hpp"
#include "tui/mouse.hpp"
#include "tui/prompt.hpp"
#include "tui/screen.hpp"
#include "tui/window.hpp"

namespace lv::app {

bool ColorDisplayChanged = false;
bool OptionFileColorWord = false;
bool ColorsChanged = false;
bool KeepOnceMode = true;
bool KeepQuickMode = true;

void SetDefaults() {
  core::ResetRunState();
  screens::ResetRunState();
  OptionFileColorWord = false;
  tui::SetDefaultColors();
  ColorDisplayChanged = false;
  ColorsChanged = false;
  KeepOnceMode = true;
  KeepQuickMode = true;
  OptionFileEventWord.clear();

  SettingsRecord s;
  // The 43/50-line mode is on when the terminal already had that many rows.
  s.VgaMode = (tui::EgaPresent || tui::VgaPresent) && tui::StartupVideoMode >= tui::DenseModeFlag;
  // A colour display unless the terminal started in the monochrome mode.
  const int startMode = tui::StartupVideoMode % tui::DenseModeFlag;
  s.ColorDisplay = startMode == 1 || startMode == 3;
  Settings = s;
  mainscreen::LastTick = platform::TicksSinceMidnight();

  ApplyToolkitSettings();
  tui::BellViaConsole = ProbeBellCompanion();
}

void ApplyToolkitSettings() {
  tui::SoundEnabled = Settings.Sound;
  tui::ExpandingBoxes = Settings.ExpandingBoxes;
  tui::ColorDisplay = Settings.ColorDisplay;
  // Without a colour monitor the roles are light gray and white on black; with
  // one, their colour pairs again.
  tui::SetColorRoles(tui::CYAN, tui::BLACK, tui::GREEN, tui::BLACK, tui::YELLOW, tui::BLACK, tui::LIGHTRED,
                     tui::BLACK);
  tui::SoftMouseReset = Settings.SoftMouse;
}

}  // namespace lv::app
