// The settings of a run: every option flag and value with its default. Plain data
// that the screens and the start-up layer both read; the option words, the option
// file and the defaults that depend on the terminal belong to the start-up layer.
#pragma once

#include <cstdint>
#include <string>

namespace lv::settings {

inline constexpr const char* ProgramTitle = "Lorvet  Version 3.1";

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
  bool ExpandingBoxes = true;      // /X /NX
  bool ColorDisplay = true;        // /COLOR /MONO; the start-up default follows the terminal
  bool WarnWeekday = false;        // /WARNDEF:WEEK /WARNDEF:CAL
  std::string WarnDays = "0";      // /WARN:n, 1 to 4 digits kept as typed
  std::int16_t DateCheckDays = 0;  // /D:n, /ND
  char DefCat = '@';               // /DEFCAT:c

  // The event file to open; "LORVETER.DAT" until an option text names another.
  std::string EventFileName = "LORVETER.DAT";
  // Directory for file lists; empty unless an option text named a file.
  std::string EventFileDir;
  // Where the option file was found (or would be created), full path.
  std::string OptionFileName;
};

inline SettingsRecord Settings;

// Quick mode as it applies to this run's first display.
inline bool QuickModeActive = false;

}  // namespace lv::settings
