// The settings of a run: every option flag and value with its default, and the
// run state that goes with the options.
#pragma once

#include <cstdint>
#include <string>

namespace lv::app {

// Option flags and values. The expanding-boxes and colour-monitor settings belong
// to the screen toolkit, which keeps them where it draws.
struct SettingsRecord {
  bool AutoSave = false;           // /A /NA
  bool Backup = false;             // /B /NB
  bool ConfirmExpire = false;      // /CE /NCE
  bool UseHistory = true;          // /H /NH
  bool OnceMode = false;           // /O /NO
  bool QuickMode = false;          // /Q /NQ
  bool Sound = false;              // /S /NS
  bool StickyDef = false;          // /SD /NSD
  bool SepHist = false;            // /SH /NSH
  bool SoftMouse = true;           // /SMR /NSMR
  bool SolidTitle = true;          // /STL /NSTL
  bool VgaMode = false;            // /V /NV
  bool WarnWeekday = false;        // /WARNDEF:WEEK /WARNDEF:CAL
  std::string WarnDays = "0";      // /WARN:n, 1 to 4 digits kept as typed
  std::int16_t DateCheckDays = 0;  // /D:n, /ND
  char DefCat = '@';               // /DEFCAT:c

  // The event file to open; "LORVETER.DAT" until an option text names another.
  std::string EventFileName;
  // Directory for file lists; empty unless an option text named a file.
  std::string EventFileDir;
  // Where the option file was found (or would be created), full path.
  std::string OptionFileName;
};

extern SettingsRecord Settings;

// Quick mode as it applies to this run's first display.
extern bool QuickModeActive;
// Set by the options dialog; decide what the option file records.
extern bool ColorDisplayChanged;
extern bool ColorsChanged;
extern bool KeepOnceMode;
extern bool KeepQuickMode;

// Every setting and run-state value to its default, before any option is read.
// The toolkit must have been started first.
void SetDefaults();

}  // namespace lv::app
