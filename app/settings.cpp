// The settings of a run and their defaults.
#include "app/settings.hpp"

#include "app/startup.hpp"
#include "core/calendar.hpp"
#include "core/category.hpp"
#include "core/eventlist.hpp"
#include "core/fileselection.hpp"
#include "core/mainscreenstate.hpp"
#include "core/searchcriteria.hpp"
#include "platform/clock.hpp"
#include "tui/colors.hpp"
#include "tui/prompt.hpp"
#include "tui/screen.hpp"

namespace lv::app {

SettingsRecord Settings;
bool QuickModeActive = false;
bool ColorDisplayChanged = false;
bool ColorsChanged = false;
bool KeepOnceMode = true;
bool KeepQuickMode = true;

void SetDefaults() {
  evlist::ReleaseList(Settings.UseHistory);
  tui::SetDefaultColors();
  mainscreen::CursorColorOn = false;

  // The 43/50-line mode is on when the terminal already had that many rows.
  SettingsRecord s;
  s.VgaMode = (tui::EgaPresent || tui::VgaPresent) && tui::StartupVideoMode >= tui::DenseModeFlag;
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

  tui::SoundEnabled = false;
  tui::BellViaConsole = ProbeBellCompanion();
}

}  // namespace lv::app
