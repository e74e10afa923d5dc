// The screens' run state back to what a new run starts with.
#include "screens/screensreset.hpp"

#include "core/category.hpp"
#include "screens/eventtype.hpp"
#include "screens/fileselection.hpp"
#include "screens/mainscreen.hpp"
#include "screens/mainscreenstate.hpp"
#include "screens/print.hpp"
#include "screens/searchcriteria.hpp"
#include "screens/settingsrecord.hpp"
#include "screens/shell.hpp"

namespace lv::screens {

void ResetRunState() {
  // The record and quick mode go back to their declared defaults, so option values read during one
  // run do not carry into the next.
  settings::Settings = settings::SettingsRecord{};
  settings::QuickModeActive = false;

  mainscreen::ShowMatches = false;
  mainscreen::CategoryIndex = 1;
  mainscreen::CursorColorOn = false;
  mainscreen::RedrawPending = false;
  mainscreen::LastTick = 0;
  mainscreen::SkipDenseSwitch = false;
  // Four heading lines, the first empty; the last underlines each column, with 52 dashes under the
  // text column.
  mainscreen::ColumnHeadings = {"", "                Days", "C  Event Date   Left Type Lorveter",
                                "- ------------- ---- ---- " + std::string(52, '-')};
  mainscreen::ExitRequested = false;
  mainscreen::SwitchFile = false;
  mainscreen::AutoUpdated = false;
  mainscreen::SaveWithoutAsking = false;
  mainscreen::RequestedFileName.clear();
  // List rows count from 1 (ListRows[1] is the first row), so the cursor sits on the first row
  // while no rows are filled yet.
  mainscreen::CursorRow = 1;
  mainscreen::RowsFilled = 0;
  // A run starts in the Active view; RunSearch switches it off.
  mainscreen::ViewActive = true;
  mainscreen::EventSaved = false;
  mainscreen::RepeatSearch = false;

  search::SearchCriteria = search::SearchCriteriaRecord{};
  filesel::LastFileEntry.clear();
  eventform::DueDateText.clear();
  // The event form's count text starts at "1" rather than empty.
  eventform::TypeCountText = "1";
  eventform::TypePeriodText.clear();
  print::PrintSelection = 0;
  print::PrintCategoryCode = cat::AllCategoriesCode;
  print::PrintSelectionText.clear();
  print::PrintCategoryText.clear();
  shell::ShellErrorCode = 0;
}

}  // namespace lv::screens
