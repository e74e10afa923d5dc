// Search (F8, S; Ctrl-L and Alt-S repeat the last one): the "Search Criteria" form,
// the walk over the event list, and the "Search results" box when nothing matched.
#pragma once

#include <string>

#include "tui/form.hpp"

namespace lv::search {

// The whole command, with the text window set to the whole screen; the main screen
// redraws the list afterwards. Without RepeatSearch the form runs first, and
// cancelling it changes nothing.
void SearchEvents();

// The search with the criteria as they stand: sets the view, the marks, the
// category display and the first list row; the box when nothing matched.
void RunSearch();

// Help of the criteria form: 0 the form, 1-10 its fields.
void SearchHelp(int field);
// Checks of the form's fields.
bool TrimDateText(tui::EntryForm& form, std::string& value, std::string& message);
bool ValidateShowAll(tui::EntryForm& form, std::string& value, std::string& message);

}  // namespace lv::search
