// The run sequence of lorvet: the run file, the date-consistency and once-per-day
// checks, the running-shell marker, exit codes and the end of the run.
#include "app/startup.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/lorvet.hpp"
#include "app/options.hpp"
#include "core/category.hpp"
#include "core/paths.hpp"
#include "screens/mainscreenstate.hpp"
#include "startup_fixture.hpp"

namespace lv::app {
namespace {

using lv::testing::Exists;
using lv::testing::WriteFile;

// Adds run-file helpers to the clean start-up. Only a run file's modification time carries the
// last run date.
class StartupTest : public lv::testing::StartupFixture {
 protected:
  // A run file whose date is the given local day.
  void MakeRunFile(const std::string& path, int year, int month, int day) {
    // The content does not matter. The time is noon of that local day, so a run file still at
    // 12:00 was not touched, while touching dates it at the clock's 09:30.
    WriteFile(path, "");
    platform::SetFileModifiedTime(path, LocalTime(year, month, day));
  }
  std::string RunFileDate(const std::string& path) {
    const auto t = platform::FileModifiedTime(path);
    // A missing run file reads as none.
    if (!t) return "none";
    std::tm tm{};
    localtime_r(&*t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%m/%d/%Y %H:%M", &tm);
    return buf;
  }
  // The clock and the start-up day move together.
  void SetDate(int year, int month, int day) {
    // InitToday makes the calendar's today follow the new clock.
    platform::SetFixedClock(year, month, day, 9, 30);
    cal::InitToday();
  }
};

// Every RunSequence prints this banner first.
constexpr const char* Banner = "\nLorvet  Version 3.1  \n\n";

TEST_F(StartupTest, FirstRunWithoutRunFile) {
  // Without a run file, the last run counts as today and the name is LORVETER.RUN in the program
  // directory. Neither check objects or prints anything, even with a 30-day window and
  // once-per-day mode on.
  ReadRunFile();
  EXPECT_EQ(LastRunDate, cal::TodayDate());
  EXPECT_FALSE(AlreadyRunToday);
  EXPECT_EQ(RunFileName, paths::ProgramDirectory() + "LORVETER.RUN");
  Settings.DateCheckDays = 30;
  Settings.OnceMode = true;
  EXPECT_TRUE(CheckDateConsistency());
  EXPECT_TRUE(CheckOncePerDay());
  EXPECT_EQ(Console(), "");
}

TEST_F(StartupTest, RunFileDateIsTheLastRunDate) {
  // A lower-case lorveter.run in the current directory is found, and its name is kept as it is on
  // disk.
  MakeRunFile(dir_ / "lorveter.run", 2024, 5, 15);
  ReadRunFile();
  EXPECT_EQ(RunFileName, dir_ / "lorveter.run");
  EXPECT_TRUE(AlreadyRunToday);

  // Late the day before is already yesterday: only the local date counts, not a span of 24 hours.
  platform::SetFileModifiedTime(dir_ / "lorveter.run", LocalTime(2024, 5, 14, 23));
  ReadRunFile();
  EXPECT_FALSE(AlreadyRunToday);
  EXPECT_EQ(cal::DateText(LastRunDate), "05/14/2024");
}

TEST_F(StartupTest, RunFileBesideTheEventFile) {
  mkdir((dir_ / "cal").c_str(), 0755);
  MakeRunFile(dir_ / "cal/LORVETER.RUN", 2024, 5, 1);
  // The run file is looked for in the event file's directory, here cal/.
  Settings.EventFileName = dir_ / "cal/WORK.DAT";
  ReadRunFile();
  EXPECT_EQ(RunFileName, dir_ / "cal/LORVETER.RUN");
  EXPECT_EQ(cal::DateText(LastRunDate), "05/01/2024");
}

TEST_F(StartupTest, DateConsistencyWindow) {
  struct Case {
    int checkDays;
    int lastYear, lastMonth, lastDay;
    int year, month, day;  // today
    bool warns;
  };
  // A warning comes only when the last run date lies more than checkDays from today, in either
  // direction. Being 30 days away is still inside a 30-day window.
  const Case cases[] = {
      {30, 2024, 4, 14, 2024, 5, 15, true},   // 31 days ago
      {30, 2024, 4, 15, 2024, 5, 15, false},  // 30 days ago
      {30, 2024, 5, 20, 2024, 5, 15, false},  // the clock was set back 5 days
      {30, 2024, 6, 15, 2024, 5, 15, true},   // 31 days ahead
      {1, 2023, 12, 31, 2024, 1, 1, false},   // across the year end
      {999, 1983, 6, 1, 1983, 6, 1, true},    // a year before 1984 always warns
      {0, 2000, 1, 1, 2024, 5, 15, false},    // the check is off
  };
  for (const Case& c : cases) {
    SetDate(c.year, c.month, c.day);
    MakeRunFile(dir_ / "LORVETER.RUN", c.lastYear, c.lastMonth, c.lastDay);
    ReadRunFile();
    Settings.DateCheckDays = static_cast<std::int16_t>(c.checkDays);
    term_->ClearConsoleText();
    // A warning waits for an answer, and y lets the check pass. The console stays empty when no
    // warning is due.
    if (c.warns) term_->PushKeys("y");
    EXPECT_TRUE(CheckDateConsistency()) << c.lastMonth << "/" << c.lastDay;
    EXPECT_EQ(Console().empty(), !c.warns) << c.lastMonth << "/" << c.lastDay;
  }
}

TEST_F(StartupTest, DateWarningAndItsAnswers) {
  MakeRunFile(dir_ / "LORVETER.RUN", 2024, 3, 1);
  ReadRunFile();
  Settings.DateCheckDays = 14;
  // Keys that are no answer are passed over: q and Down are ignored, and y is echoed as Y.
  term_->PushKeys("q");
  term_->PushKey(tui::KeyDown);
  term_->PushKeys("y");
  EXPECT_TRUE(CheckDateConsistency());
  EXPECT_EQ(Console(),
            "Warning - Date inconsistency has been detected.\n"
            "  System date: 05/15/2024\n"
            "Last run date: 03/01/2024\n"
            "\n"
            "Do you wish to continue anyway? Y\n");
  // Each of these keys refuses: it is echoed as N and the check returns false.
  for (const char* no : {"n", "N", "\x1b", "\x03"}) {
    term_->ClearConsoleText();
    term_->PushKeys(no);
    EXPECT_FALSE(CheckDateConsistency());
    EXPECT_NE(Console().find("continue anyway? N\n"), std::string::npos);
  }
}

// Once-per-day mode refuses a run on the run file's day only while the mode is on. After a move to
// the next day and a fresh read, the run is allowed.
TEST_F(StartupTest, OncePerDay) {
  MakeRunFile(dir_ / "LORVETER.RUN", 2024, 5, 15);
  ReadRunFile();
  EXPECT_TRUE(CheckOncePerDay());  // once-per-day mode is off
  Settings.OnceMode = true;
  EXPECT_FALSE(CheckOncePerDay());
  EXPECT_EQ(Console(), "Program has already been run today.\n");
  SetDate(2024, 5, 16);
  ReadRunFile();
  EXPECT_TRUE(CheckOncePerDay());
}

TEST_F(StartupTest, TouchingTheRunFileDatesItNow) {
  RunFileName = dir_ / "LORVETER.RUN";
  TouchRunFile();
  // Touching dates the file at the fixed clock's time and empties it, whatever it held.
  EXPECT_EQ(RunFileDate(RunFileName), "05/15/2024 09:30");
  WriteFile(RunFileName, "stray");
  SetDate(2024, 5, 17);
  TouchRunFile();
  EXPECT_EQ(RunFileDate(RunFileName), "05/17/2024 09:30");
  EXPECT_EQ(lv::testing::ReadFile(RunFileName), "");
  // The per-user directory is made when the first file is written there.
  RunFileName = dir_ / "config/lorvet/LORVETER.RUN";
  TouchRunFile();
  EXPECT_TRUE(Exists(RunFileName));
}

// LORVET_SHELL counts only when it names a running process. The test's parent does; a reaped child
// no longer does. Text, a trailing non-digit, a negative number and zero never do.
TEST_F(StartupTest, ShellMarkerCountsOnlyWhileItsProcessRuns) {
  EXPECT_FALSE(InsideLorvetShell());
  setenv("LORVET_SHELL", std::to_string(getppid()).c_str(), 1);
  EXPECT_TRUE(InsideLorvetShell());
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  setenv("LORVET_SHELL", std::to_string(child).c_str(), 1);
  EXPECT_FALSE(InsideLorvetShell());  // stale: that process has ended
  for (const char* junk : {"", "abc", "12x", "-5", "0"}) {
    setenv("LORVET_SHELL", junk, 1);
    EXPECT_FALSE(InsideLorvetShell()) << junk;
  }
}

TEST_F(StartupTest, StartedFromTheShellOfARunningLorvet) {
  setenv("LORVET_SHELL", std::to_string(getppid()).c_str(), 1);
  // Started inside its own shell, the run ends with code 99 after the banner and a note on how to
  // return.
  EXPECT_EQ(RunSequence(""), 99);
  EXPECT_EQ(Console(), std::string(Banner) +
                           "You are currently in a DOS Shell from LORVET.\n"
                           "To return to LORVET, type EXIT\n");
}

// Each refusal ends with code 1 and leaves the run file at its noon date, untouched. The refusals
// are once-per-day under /O, an invalid option declined with n, and a date warning declined under
// /D:10.
TEST_F(StartupTest, RefusalsEndWithExitCodeOneAndLeaveTheRunFile) {
  MakeRunFile(dir_ / "LORVETER.RUN", 2024, 5, 15);
  EXPECT_EQ(RunSequence("/O"), 1);
  EXPECT_EQ(Console(), std::string(Banner) + "Program has already been run today.\n");
  EXPECT_EQ(RunFileDate(dir_ / "LORVETER.RUN"), "05/15/2024 12:00");

  term_->ClearConsoleText();
  term_->PushKeys("n");
  EXPECT_EQ(RunSequence("/BOGUS"), 1);
  EXPECT_EQ(Console(), std::string(Banner) +
                           "Invalid start-up option: \"/BOGUS\" on command-line\n\n"
                           "Do you wish to continue anyway? N\nProgram terminated\n");
  // An option word is data: its control bytes show as their glyphs on the console.
  term_->ClearConsoleText();
  term_->PushKeys("n");
  EXPECT_EQ(RunSequence("/X\x1B]0;T\x07"), 1);
  EXPECT_EQ(Console(), std::string(Banner) +
                           "Invalid start-up option: \"/X\u2190]0;T\u2022\" on command-line\n\n"
                           "Do you wish to continue anyway? N\nProgram terminated\n");

  platform::SetFileModifiedTime(dir_ / "LORVETER.RUN", LocalTime(2024, 1, 2));
  term_->ClearConsoleText();
  term_->PushKeys("n");
  EXPECT_EQ(RunSequence("/D:10"), 1);
  EXPECT_NE(Console().find("Last run date: 01/02/2024\n\nDo you wish to continue anyway? N\n"),
            std::string::npos);
  EXPECT_EQ(RunFileDate(dir_ / "LORVETER.RUN"), "01/02/2024 12:00");
  // A refused run is left out of full screen.
  EXPECT_FALSE(tui::InFullScreen());
}

TEST_F(StartupTest, ACompleteRunEndsWithEndOfRun) {
  MakeRunFile(dir_ / "LORVETER.RUN", 2024, 5, 10);
  std::string message;
  bool fullScreen = false;
  // At the first wait for a key, the hook records whether full screen is on, along with rows 1 and
  // 3, then presses F3 to end the run. Later calls do nothing.
  term_->SetIdleHook([&] {
    if (!message.empty()) return;
    fullScreen = tui::InFullScreen();
    message = platform::Page().RowText(1) + "\n" + platform::Page().RowText(3);
    term_->PushKey(tui::KeyF3);
  });
  // A whole run returns 0, touches the run file to the clock's time, leaves full screen, prints
  // End of run and closes every window.
  EXPECT_EQ(RunSequence("/D:30"), 0);
  EXPECT_TRUE(fullScreen);
  // The main screen, on the (missing, so new and empty) event file.
  EXPECT_NE(message.find("Lorvet  Version 3.1"), std::string::npos) << message;
  EXPECT_NE(message.find("Active Events"), std::string::npos) << message;
  EXPECT_FALSE(tui::InFullScreen());
  EXPECT_EQ(Console(), std::string(Banner) + "End of run.\n");
  EXPECT_EQ(RunFileDate(dir_ / "LORVETER.RUN"), "05/15/2024 09:30");
  EXPECT_TRUE(tui::WindowStack.empty());
}

TEST_F(StartupTest, QuickModeWithNothingActiveEndsAtOnce) {
  MakeRunFile(dir_ / "LORVETER.RUN", 2024, 5, 10);
  // With /Q and no active event, the run ends without the main screen but still touches the run
  // file.
  EXPECT_EQ(RunSequence("/Q"), 0);
  EXPECT_EQ(Console(), std::string(Banner) + "No events currently active.\nEnd of run.\n");
  EXPECT_EQ(RunFileDate(dir_ / "LORVETER.RUN"), "05/15/2024 09:30");
}

TEST_F(StartupTest, DefaultCategorySelectsItsDisplay) {
  MakeRunFile(dir_ / "LORVETER.RUN", 2024, 5, 10);
  // Esc ends each run at the main screen. DEFCAT selects its category's display index, and an
  // unknown category keeps index 1.
  term_->PushKey(tui::KeyEsc);
  EXPECT_EQ(RunSequence("/DEFCAT:*"), 0);
  EXPECT_EQ(mainscreen::CategoryIndex, 2);
  term_->PushKey(tui::KeyEsc);
  EXPECT_EQ(RunSequence("/DEFCAT:Z"), 0);  // no such category: the first stays
  EXPECT_EQ(mainscreen::CategoryIndex, 1);
  // The category file is loaded before the default category is looked up.
  lv::testing::WriteFile(dir_ / "LORVETER.CAT", "A Work\r\nB Home\r\n");
  term_->PushKey(tui::KeyEsc);
  EXPECT_EQ(RunSequence("/DEFCAT:B"), 0);
  EXPECT_EQ(mainscreen::CategoryIndex, 4);
  EXPECT_EQ(cat::CategoryFileName, dir_ / "LORVETER.CAT");
}

TEST_F(StartupTest, WithoutATerminalLorvetSaysSoAndEnds) {
  // Runs only when standard input or output is not a terminal; RunLorvet then prints why and
  // returns 1.
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) GTEST_SKIP() << "runs only without a terminal";
  ::testing::internal::CaptureStdout();
  const int code = RunLorvet("");
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 1);
  EXPECT_EQ(out, "lorvet needs a terminal of at least 80 x 25; its input or output is not one.\n");
}

}  // namespace
}  // namespace lv::app
