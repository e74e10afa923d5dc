// The screens' view of the settings, with values of its own until the run
// sequence points it at the real ones.
#include "screens/settingsview.hpp"

namespace lv::screens {

namespace {

struct OwnSettings {
  bool VgaMode = false;
  bool UseHistory = true;
  bool ConfirmExpire = false;
  bool SolidTitle = true;
  bool AutoSave = false;
  bool Backup = false;
  bool SepHist = false;
  bool QuickModeActive = false;
  std::string EventFileName = "LORVETER.DAT";
};

OwnSettings g_own;

SettingsView OwnView() {
  return SettingsView{
      &g_own.VgaMode, &g_own.UseHistory, &g_own.ConfirmExpire,   &g_own.SolidTitle,    &g_own.AutoSave,
      &g_own.Backup,  &g_own.SepHist,    &g_own.QuickModeActive, &g_own.EventFileName, "Lorvet  Version 3.1"};
}

}  // namespace

SettingsView Settings = OwnView();

void UseOwnSettings() {
  g_own = OwnSettings{};
  Settings = OwnView();
}

}  // namespace lv::screens
