// Categories on the screen: loading the category file with its error box, the list
// that chooses the category displayed, the check of category fields with its list,
// and the category editor that saves the file.
#pragma once

#include <string>
#include <string_view>

#include "tui/form.hpp"

namespace lv::categories {

// At start-up, after the main screen is drawn: reads the category file found for the
// event file and shows what it refused (one box per kind of problem).
void LoadCategoryFile(const std::string& eventFileName);

// The "Loading Category File" / "Saving Category File" box: the message, and the line
// (cut to 40 characters, in double quotes) when there is one.
void ShowCategoryFileError(std::string_view word, std::string_view line, std::string_view message);

// The main screen's category list (C, Alt-F2, a click on the category description).
void SelectCategoryDisplay();

// The category editor: one add, change or delete, saved to the file at once.
void EditCategories();
// Saves the table; a failure shows the "Saving Category File" box. True when saved.
bool SaveCategoryFile();

// Check routine of category fields: a code of the table is accepted (upper-cased) and
// its description written 19 columns right of the field; "?", an empty field or an
// unknown code opens the "Select Category" list. ownCode is the code the record being
// edited already has (0: none): it is accepted even when the table does not hold it,
// so the record keeps its category.
tui::FieldCheck CategoryFieldCheck(char ownCode = 0);
// The same check for a form with no room for the description (the options dialog).
tui::FieldCheck CategoryFieldCheckQuiet(char ownCode = 0);

// Help of the category lists and the editor (field number; 0 for the form).
void CategoryFieldHelp();
void CategoryDisplayHelp();
void CategoryEditorHelp(int field);

// Checks of the editor's fields.
bool ValidateCategoryCode(tui::EntryForm& form, std::string& value, std::string& message);
bool ValidateCategoryDescription(tui::EntryForm& form, std::string& value, std::string& message);
bool ValidateCategoryDelete(tui::EntryForm& form, std::string& value, std::string& message);

}  // namespace lv::categories
