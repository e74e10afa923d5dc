// The one place where the main screen's commands are given their dialogs.
#pragma once

namespace lv::app {

// Points every dialog hook of the main screen at its dialog. A dialog that is not
// built yet is left empty, and the registry's test lists it as missing.
void RegisterDialogs();

}  // namespace lv::app
