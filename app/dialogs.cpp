// The dialogs the main screen's commands open, registered at start-up.
#include "app/dialogs.hpp"

#include "app/optionsdialog.hpp"
#include "screens/categories.hpp"
#include "screens/eventform.hpp"
#include "screens/fileselect.hpp"
#include "screens/mainscreen.hpp"
#include "screens/print.hpp"
#include "screens/search.hpp"
#include "screens/shell.hpp"

namespace lv::app {

void RegisterDialogs() {
  mainscreen::DialogHooks& d = mainscreen::Dialogs;
  d = {};
  // Each dialog that exists is assigned here, and only here.
  d.EventForm = eventform::EventForm;
  d.SearchEvents = search::SearchEvents;
  d.SelectCategoryDisplay = categories::SelectCategoryDisplay;
  d.PrintEvents = print::PrintEvents;
  d.DosShell = shell::DosShell;
  d.NewFileDialog = filesel::NewFileDialog;
  d.OptionsDialog = OptionsDialog;
}

}  // namespace lv::app
