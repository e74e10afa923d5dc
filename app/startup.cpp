// The checks and the run file of lorvet's start-up.
#include "app/startup.hpp"

#include <ctime>

#include "app/rundefaults.hpp"
#include "core/history.hpp"
#include "core/paths.hpp"
#include "platform/clock.hpp"
#include "platform/env.hpp"
#include "platform/file.hpp"
#include "platform/fs.hpp"
#include "platform/terminal.hpp"
#include "screens/fileselect.hpp"
#include "text/text.hpp"
#include "tui/colors.hpp"
#include "tui/dialog.hpp"
#include "tui/keyboard.hpp"
#include "tui/prompt.hpp"
#include "tui/screen.hpp"
#include "tui/window.hpp"

namespace lv::app {

// When no run file is found, ReadRunFile leaves this naming the file in the program's directory,
// so TouchRunFile later creates it there.
std::string RunFileName;
cal::CalendarDate LastRunDate;
bool AlreadyRunToday = false;

namespace {

constexpr const char* RunFileBaseName = "LORVETER.RUN";

// Line mode: the question, then Y or N, and the line ended with the answer.
bool AskYesNo(std::string_view question) {
  // Keys typed before the question are thrown away so that they cannot answer it.
  platform::DiscardTypedInput();
  tui::WriteText(question);
  tui::Beep();
  const bool yes = tui::ReadLineModeYesNo();
  tui::WriteLine(yes ? "Y" : "N");
  return yes;
}

// Now, by the program's clock, as a file time.
std::time_t ClockNow() {
  const platform::LocalTime now = platform::Now();
  std::tm tm{};
  tm.tm_year = now.year - 1900;
  tm.tm_mon = now.month - 1;
  tm.tm_mday = now.day;
  tm.tm_hour = now.hour;
  tm.tm_min = now.minute;
  tm.tm_sec = now.second;
  // A value of -1 lets mktime decide for itself whether daylight saving applies at that local
  // time.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// At start-up: a name with wildcards that gave no file.
void InvalidNameBox(const std::string& name) {
  tui::OpenDialog({.X1 = 9,
                   .Y1 = 8,
                   .X2 = tui::ScreenCols - 9,
                   .Y2 = 18,
                   .Title = "Invalid filename",
                   .Colors = tui::ColorTable[tui::CONFIRM],
                   .Controls = 0});
  tui::WriteLine();
  // Each of the three lines is centred in one column less than the window's width.
  for (const std::string& line : {std::string("Invalid or illegal lorveter file name:"), name,
                                  std::string("Using default name \"LORVETER.DAT\"")})
    tui::WriteLine(text::CenterText(line, tui::WindowWidth - 1));
  tui::PromptOk();
  tui::PopColor();
  tui::CloseWindow();
}

}  // namespace

cal::CalendarDate LocalDateOf(std::time_t t) {
  std::tm tm{};
  // tm_mon counts from 0 and tm_year from 1900, hence the +1 and +1900 below.
  localtime_r(&t, &tm);
  return cal::CalendarDate{static_cast<std::uint8_t>(tm.tm_mon + 1), static_cast<std::uint8_t>(tm.tm_mday),
                           static_cast<std::int16_t>(tm.tm_year + 1900)};
}

bool ProbeBellCompanion() { return false; }

bool InsideLorvetShell() {
  const std::string marker = text::Trim(platform::GetEnv(ShellMarkerVariable));
  // One to nine digits only, so the number always fits an int; "12ab" or a ten-digit value counts
  // as no marker.
  if (marker.empty() || marker.size() > 9) return false;
  for (char c : marker)
    if (c < '0' || c > '9') return false;
  // A marker such as "0" or "000" passes the digit test but names no process, so it is refused
  // here.
  if (text::TextToInt(marker) <= 0) return false;
  // Every running process has its directory under /proc.
  const auto entry = platform::StatPath("/proc/" + marker);
  return entry && entry->isDirectory;
}

void ReadRunFile() {
  // These are the answers when no run file exists or its date cannot be read: a first run is never
  // "already run today".
  LastRunDate = cal::TodayDate();
  AlreadyRunToday = false;

  RunFileName = paths::LocateFile(RunFileBaseName);
  if (!paths::FileExists(RunFileName)) {
    RunFileName =
        platform::ExpandPath(paths::JoinPath(paths::DirOf(Settings.EventFileName), RunFileBaseName));
    if (!paths::FileExists(RunFileName)) {
      RunFileName = paths::JoinPath(paths::ProgramDirectory(), RunFileBaseName);
      // With no run file anywhere there is no date to read, and the defaults set above stay.
      return;
    }
  }
  // A run file that cannot be opened still has a date.
  const auto modified = platform::FileModifiedTime(RunFileName);
  if (!modified) return;
  LastRunDate = LocalDateOf(*modified);
  AlreadyRunToday = LastRunDate == cal::TodayDate();
}

bool CheckDateConsistency() {
  if (Settings.DateCheckDays == 0) return true;
  const cal::CalendarDate today = cal::TodayDate();
  // Days from the last run to today; this is negative when the last run lies in the future. For
  // example, with DateCheckDays 30 and a last run 40 days ago, d is 40, which is outside ±30, so
  // the warning is shown.
  const std::int32_t d = cal::DaysBetween(cal::DayNumberOf(LastRunDate), cal::Today());
  const std::int32_t limit = Settings.DateCheckDays;
  if (d >= -limit && d <= limit && today.Year >= 1984) return true;

  tui::SetAlertColor(tui::KeepColor, tui::KeepColor);
  tui::WriteLine("Warning - Date inconsistency has been detected.");
  tui::WriteLine("  System date: " + cal::DateText(today));
  tui::WriteLine("Last run date: " + cal::DateText(LastRunDate));
  tui::SetNormalColor(tui::KeepColor, tui::KeepColor);
  tui::WriteLine();
  return AskYesNo("Do you wish to continue anyway? ");
}

bool CheckOncePerDay() {
  // The refusal needs both conditions: once-per-day mode and a run file dated today.
  if (!(AlreadyRunToday && Settings.OnceMode)) return true;
  tui::WriteLine("Program has already been run today.");
  return false;
}

void FinishEventFileName() {
  std::string& name = Settings.EventFileName;
  // A directory gets the default name before the wildcard test, so "dir" becomes
  // "dir/LORVETER.DAT".
  if (paths::IsDirectory(name)) name = paths::JoinPath(name, "LORVETER.DAT");
  if (name.find_first_of("*?") != std::string::npos) {
    std::string resolved = name, message;
    if (filesel::ResolveFileName(resolved, message)) {
      name = resolved;
    } else {
      // The box appears only when the resolver left some non-blank text; otherwise the name falls
      // back to the default without a message.
      if (!text::Trim(resolved).empty()) InvalidNameBox(name);
      name = "LORVETER.DAT";
    }
  }
  name = paths::LocateFile(name);
  // A directory already named by an option text is kept; only an empty one takes the event file's
  // directory.
  if (Settings.EventFileDir.empty()) Settings.EventFileDir = paths::DirOf(name);
  // The history file name follows the final, located event file name.
  hist::History.HistoryFileName = hist::HistoryFileFor(name, Settings.SepHist);
}

void TouchRunFile() {
  const std::string dir = paths::DirOf(RunFileName);
  // The program-directory fallback may name a directory that does not exist yet, so it is created
  // first.
  if (!dir.empty() && !platform::IsDirectoryPath(dir)) platform::MakeDirectories(dir);
  platform::File file;
  platform::OpenModeGuard mode(platform::WriteExclusive);
  // An existing run file is truncated and a missing one is created; only its date matters.
  if (platform::CreateOrEmpty(RunFileName, file) == platform::FileStatus::Ok) {
    file.Close();
    // Emptying an empty file need not change its date.
    platform::SetFileModifiedTime(RunFileName, ClockNow());
  }
}

}  // namespace lv::app
