// The settings and run state that the screens read and change but the start-up
// layer above them owns: the run sequence points these at its own record.
#pragma once

#include <string>

namespace lv::screens {

struct SettingsView {
  bool* VgaMode;          // "43/50 line mode"; Alt-V turns it over
  bool* UseHistory;       // "Maintain history"; off for the rest of the run when the file fails
  bool* ConfirmExpire;    // "Confirm on expire"
  bool* SolidTitle;       // "Solid title line"
  bool* AutoSave;         // "Auto save"
  bool* Backup;           // "Backup"
  bool* SepHist;          // "Separate history"
  bool* QuickModeActive;  // quick start-up mode applies to this run
  std::string* EventFileName;
  const char* ProgramTitle;
};

// Until the run sequence points it elsewhere, the view refers to values of its
// own that hold the defaults (tests set those directly).
extern SettingsView Settings;

// Points the view back at its own values and gives them their defaults.
void UseOwnSettings();

}  // namespace lv::screens
