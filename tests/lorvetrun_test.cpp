// The whole run of lorvet on the headless terminal: loading, the main screen,
// leaving with a save, reloading, and the event file name given at start-up.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "app/lorvet.hpp"
#include "app/rundefaults.hpp"
#include "core/history.hpp"
#include "core/paths.hpp"
#include "screens/mainscreen.hpp"
#include "startup_fixture.hpp"

namespace lv::app {
namespace {

using lv::testing::Exists;
using lv::testing::ReadFile;
using lv::testing::WriteFile;

// Every run starts its console output with this banner; the tests compare the whole console
// against it plus the closing lines.
constexpr const char* Banner = "\nLorvet  Version 3.1  \n\n";

// Runs the whole program in the scratch directory dir_, where the program's today is 5/15/2024, as
// the main screen shows. Play feeds keys and records the screens, and Shown searches them.
class LorvetRun : public lv::testing::StartupFixture {
 protected:
  // A run file in the scratch directory, so that the end of the run touches it
  // and not one beside the test program.
  void SetUp() override {
    StartupFixture::SetUp();
    WriteFile(dir_ / "LORVETER.RUN", "");
    // The run file is dated 5/14/2024, the day before the date the screen shows.
    platform::SetFileModifiedTime(dir_ / "LORVETER.RUN", LocalTime(2024, 5, 14));
  }
  void TearDown() override {
    // At the end of a run, no run file may exist in the program directory; only the scratch run
    // file is touched.
    EXPECT_FALSE(Exists(paths::ProgramDirectory() + "LORVETER.RUN"));
    StartupFixture::TearDown();
  }

  // Plays the keys one at a time, each when the program waits, keeping the
  // screen as it was then.
  void Play(std::vector<std::uint8_t> keys) {
    // The idle hook runs each time the program waits for input. While keys remain, it saves the
    // ScreenRows rows and then pushes the next key, so screens[n] is the screen just before key n
    // and screens[n][r] holds screen row r + 1.
    term_->SetIdleHook([this, keys]() mutable {
      // Once the keys run out, the program would wait forever. After a million waits the test
      // fails and aborts, since a failure alone would not end the wait.
      if (++idle > 1000000) {
        ADD_FAILURE() << "the program keeps waiting";
        std::abort();
      }
      if (keys.empty()) return;
      std::vector<std::string> rows;
      for (int r = 1; r <= tui::ScreenRows; ++r) rows.push_back(platform::Page().RowText(r));
      screens.push_back(rows);
      term_->PushKey(keys.front());
      keys.erase(keys.begin());
    });
  }
  bool Shown(std::size_t n, const std::string& part) const {
    // An index past the recorded screens gives false rather than an error.
    if (n >= screens.size()) return false;
    for (const std::string& r : screens[n])
      if (r.find(part) != std::string::npos) return true;
    return false;
  }

  long idle = 0;
  std::vector<std::vector<std::string>> screens;
};

// F3 saves and leaves. The weekly event dated 5/01 moves two weeks to 5/15, and both passed dates,
// 5/01 and 5/08, go to the history. Rent on 5/20 keeps its date, and Later on 6/30 is not shown.
// The data file is written back in its wider fixed layout.
TEST_F(LorvetRun, LoadsUpdatesShowsAndSavesOnF3) {
  WriteFile(dir_ / "LORVETER.DAT", "05/01/2024 W 0 Club\r\n05/20/2024 M 5 Rent\r\n06/30/2024 Y 0 Later\r\n");
  Play({tui::KeyF3});
  EXPECT_EQ(RunSequence(""), 0);
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_TRUE(Shown(0, "Today is: Wednesday 5/15/2024"));
  EXPECT_TRUE(Shown(0, "  Active Events  "));
  EXPECT_TRUE(Shown(0, "Events:   3 on file"));
  EXPECT_TRUE(Shown(0, "History:  2 entries"));
  EXPECT_EQ(screens[0][6].substr(0, 32), "»@ We 05/15/2024   0  W    Club");
  EXPECT_EQ(screens[0][7].substr(0, 31), " @ Mo 05/20/2024   5  M    Rent");
  EXPECT_EQ(screens[0][8], std::string(80, ' ')) << "Later is not active";
  EXPECT_EQ(Console(), std::string(Banner) + "End of run.\n");
  EXPECT_EQ(
      ReadFile(dir_ / "LORVETER.DAT"),
      "05/15/2024 W       0000  Club\r\n05/20/2024 M       0005  Rent\r\n06/30/2024 Y       0000  Later\r\n");
  const std::string history = ReadFile(dir_ / "LORVETER.HST");
  EXPECT_EQ(history.substr(0, 11), "05/01/2024 ");
  EXPECT_NE(history.find("\r\n05/08/2024 "), std::string::npos);
  EXPECT_FALSE(tui::InFullScreen());
  EXPECT_TRUE(tui::WindowStack.empty());
}

// F4 leaves without saving: the data file stays byte for byte and no history file appears.
TEST_F(LorvetRun, QuitLeavesTheFileAndTheHistoryAsTheyWere) {
  const std::string file = "05/01/2024 W 0 Club\r\n";
  WriteFile(dir_ / "LORVETER.DAT", file);
  Play({tui::KeyF4});
  EXPECT_EQ(RunSequence(""), 0);
  EXPECT_EQ(ReadFile(dir_ / "LORVETER.DAT"), file);
  EXPECT_FALSE(Exists(dir_ / "LORVETER.HST"));
}

// Alt-F3 saves and reloads, the second screen is the reloaded main screen, and Esc then ends the
// run. The history holds only the two lines of the first update, because the reloaded 5/15 date
// needs no more.
TEST_F(LorvetRun, ReloadingRunsTheLoopAgainOnTheSavedFile) {
  WriteFile(dir_ / "LORVETER.DAT", "05/01/2024 W 0 Club\r\n");
  Play({tui::KeyAltF3, tui::KeyEsc});
  EXPECT_EQ(RunSequence(""), 0);
  ASSERT_EQ(screens.size(), 2u);
  // The reload saves without asking; the counts stay up for a moment.
  EXPECT_TRUE(Shown(1, " 1 event record saved to data file."));
  EXPECT_TRUE(Shown(1, " 2 records added to history file."));
  const std::string history = ReadFile(dir_ / "LORVETER.HST");
  EXPECT_EQ(std::count(history.begin(), history.end(), '\n'), 2) << "the reloaded file is already up to date";
  EXPECT_EQ(ReadFile(dir_ / "LORVETER.DAT"), "05/15/2024 W       0000  Club\r\n");
  EXPECT_EQ(Console(), std::string(Banner) + "End of run.\n");
}

// With no data file, the list starts empty and marked new, and Esc leaves without creating a file.
TEST_F(LorvetRun, AMissingFileStartsANewList) {
  Play({tui::KeyEsc});
  EXPECT_EQ(RunSequence(""), 0);
  EXPECT_TRUE(Shown(0, "Events:   0 on file (NEW)"));
  EXPECT_TRUE(Shown(0, "There are no events currently active"));
  EXPECT_FALSE(Exists(dir_ / "LORVETER.DAT")) << "nothing to save";
}

TEST_F(LorvetRun, WildcardNameFallsBackToTheDefault) {
  WriteFile(dir_ / "LORVETER.DAT", "05/15/2024 O 0 Default file\r\n");
  // Enter dismisses the invalid-name message, and the second screen then shows the default file's
  // event.
  Play({tui::KeyEnter, tui::KeyEsc});
  // A pattern that matches no file.
  EXPECT_EQ(RunSequence("*.XYZ"), 0);
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_TRUE(Shown(0, "Invalid filename"));
  EXPECT_TRUE(Shown(0, "Invalid or illegal lorveter file name:"));
  EXPECT_TRUE(Shown(0, "Using default name \"LORVETER.DAT\""));
  EXPECT_TRUE(Shown(1, "Default file"));
  EXPECT_EQ(Settings.EventFileName, dir_ / "LORVETER.DAT");
}

TEST_F(LorvetRun, DirectoryParameterOpensLorveterDatThereWithItsHistory) {
  // A directory given as the parameter opens the LORVETER.DAT inside it, and the history is
  // written beside that file rather than in dir_. The 5/08 weekly date moves one week to 5/15.
  ASSERT_EQ(mkdir((dir_ / "work").c_str(), 0755), 0);
  WriteFile(dir_ / "work/LORVETER.DAT", "05/08/2024 W 0 Club\r\n");
  Play({tui::KeyF3});
  EXPECT_EQ(RunSequence("work"), 0);
  EXPECT_EQ(Settings.EventFileName, dir_ / "work/LORVETER.DAT");
  EXPECT_EQ(ReadFile(dir_ / "work/LORVETER.DAT"), "05/15/2024 W       0000  Club\r\n");
  EXPECT_TRUE(Exists(dir_ / "work/LORVETER.HST"));
  EXPECT_FALSE(Exists(dir_ / "LORVETER.HST"));
}

TEST_F(LorvetRun, SeparateHistoryIsNamedAfterTheEventFile) {
  WriteFile(dir_ / "WORK.DAT", "05/08/2024 W 0 Club\r\n");
  Play({tui::KeyF3});
  // /SH names the history after the event file, here WORK.HST.
  EXPECT_EQ(RunSequence("WORK.DAT /SH"), 0);
  EXPECT_TRUE(Exists(dir_ / "WORK.HST"));
  EXPECT_FALSE(Exists(dir_ / "LORVETER.HST"));
}

TEST_F(LorvetRun, QuickModeShowsTheScreenWhenSomethingIsActive) {
  WriteFile(dir_ / "LORVETER.DAT", "05/15/2024 O 0 Today\r\n");
  // /Q with an event due today still shows the main screen, which Esc leaves.
  Play({tui::KeyEsc});
  EXPECT_EQ(RunSequence("/Q"), 0);
  EXPECT_TRUE(Shown(0, "Today"));
  EXPECT_EQ(Console(), std::string(Banner) + "End of run.\n");
}

TEST_F(LorvetRun, QuickModeWithNothingActiveWithdrawsTheHistory) {
  WriteFile(dir_ / "LORVETER.DAT", "05/01/2024 Y 0 Yearly\r\n");
  // With nothing active, /Q shows no screen, so no keys are played. The console says so, and the
  // data file keeps its contents.
  EXPECT_EQ(RunSequence("/Q"), 0);
  EXPECT_EQ(Console(), std::string(Banner) + "No events currently active.\nEnd of run.\n");
  EXPECT_EQ(ReadFile(dir_ / "LORVETER.DAT"), "05/01/2024 Y 0 Yearly\r\n");
  EXPECT_FALSE(Exists(dir_ / "LORVETER.HST")) << "the update's history record is withdrawn";
}

}  // namespace
}  // namespace lv::app
