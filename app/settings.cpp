// The settings of a run and their defaults.
#include "app/settings.hpp"

#include "app/startup.hpp"
#include "core/calendar.hpp"
#include "core/category.hpp"
#include "core/eventlist.hpp"
#include "platform/clock.hpp"
#include "screens/fileselection.hpp"
#include "screens/mainscreenstate.hpp"
#include "screens/searchcriteria.hpp"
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
  evlist::ReleaseList(Settings.UseHistory);
  OptionFileColorWord = false;
  tui::SetDefaultColors();
  mainscreen::CursorColorOn = false;

  // The 43/50-line mode is on when the terminal already had that many rows.
  SettingsRecord s;
  s.VgaMode = (tui::EgaPresent || tui::VgaPresent) && tui::StartupVideoMode >= tui::DenseModeFlag;
  // A colour display unless the terminal started in the monochrome mode.
  const int startMode = tui::StartupVideoMode % tui::DenseModeFlag;
  s.ColorDisplay = startMode == 1 || startMode == 3;
  mainscreen::SkipDenseSwitch = false;

  s.EventFileName.clear();
  s.EventFileDir.clear();
  filesel::LastFileEntry.clear();
  Settings = s;
  QuickModeActive = false;
  KeepOnceMode = true;
  KeepQuickMode = true;

  evlist::List.SuppressHistory = false;

  cal::InitToday();
  search::SearchCriteria = search::SearchCriteriaRecord{};

  mainscreen::ShowMatches = false;
  mainscreen::ColumnHeadings = {"", "                Days", "C  Event Date   Left Type Lorveter",
                                "- ------------- ---- ---- " + std::string(52, '-')};

  cat::ResetCategoryTable();
  mainscreen::CategoryIndex = 1;

  mainscreen::LastTick = platform::TicksSinceMidnight();
  mainscreen::RedrawPending = false;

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
