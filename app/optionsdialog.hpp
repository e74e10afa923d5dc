// The "Option Settings" dialog (Alt-O), its colour editor and caution boxes.
#pragma once

#include <string>

#include "tui/form.hpp"

namespace lv::app {

// Edits a copy of the settings; on OK the settings take the new values and
// everything that shows them follows at once (toolkit copies, colours, title
// line, line mode, status lines); the option file is written when asked.
void OptionsDialog();

// Check routine of the "Change colors" field: "." passes; any other text runs
// the colour editor, puts "." back and keeps the cursor on the field.
bool ColorEditor(tui::EntryForm& form, std::string& value, std::string& message);

// The caution before "Once per day" (1) or "Quick startup mode" (2) is saved in
// the on state; true when the user answered YES.
bool CautionBox(int which);

// Check routine of "Save settings to": in the final check with the box checked,
// asks the cautions and decides what the option file keeps.
bool SaveRequestCheck(tui::EntryForm& form, std::string& value, std::string& message);

// Help of the dialog (0) and its fields (1-20).
void OptionsHelp(int field);

// The help topic of the colour editor's list being shown.
inline std::string ListHelpTopic;

// The colour editor's line for element e: "Past    - Yellow,Black".
std::string ColorElementLine(int e);

}  // namespace lv::app
