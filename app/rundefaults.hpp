// The defaults of a run's settings, the run state that goes with the options, and
// the toolkit's copies of the settings it draws with.
#pragma once

#include "screens/settingsrecord.hpp"

namespace lv::app {

using settings::QuickModeActive;
using settings::Settings;
using settings::SettingsRecord;

// Set by the options dialog; decide what the option file records.
extern bool ColorDisplayChanged;
// The option file read at start-up held /COLOR or /MONO: a save keeps the word.
extern bool OptionFileColorWord;
extern bool ColorsChanged;
extern bool KeepOnceMode;
extern bool KeepQuickMode;

// Every setting and run-state value to its default, before any option is read.
// The toolkit must have been started first.
void SetDefaults();

// Gives the toolkit the settings it keeps copies of: sound, expanding boxes, the
// colour display and the soft mouse reset. Run after the settings change.
void ApplyToolkitSettings();

}  // namespace lv::app
