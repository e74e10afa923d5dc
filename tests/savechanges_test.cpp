// The save step on the headless terminal: the question and its three answers,
// saving without asking, the automatic-update note, backup, history commit and
// rollback, and files that cannot be rewritten.
#include "screens/savechanges.hpp"

#include <gtest/gtest.h>

#include "batch/lorvupd.hpp"
#include "core/filemerge.hpp"
#include "core/paths.hpp"
#include "platform/fs.hpp"
#include "tests/mainscreen_fixture.hpp"

namespace lv::savechanges {
namespace {

using evlist::List;
using mainscreen::ExitRequested;
using mainscreen::RunCommand;
using testing::Exists;
using testing::ReadFile;
using testing::WriteFile;

class SaveChangesTest : public lv::testing::MainScreenTest {
 protected:
  // A history file from earlier runs, dated a week back.
  void OldHistory() {
    WriteFile(HistoryName(), "03/01/2024 O    0000 Earlier\r\n");
    // The modified time is set a week, 604800 seconds, back, so ExpectOldHistory can tell a
    // rewrite with the same text from no write at all.
    oldHistoryTime = *platform::FileModifiedTime(HistoryName()) - 7 * 86400;
    platform::SetFileModifiedTime(HistoryName(), oldHistoryTime);
  }
  void ExpectOldHistory() {
    EXPECT_EQ(ReadFile(HistoryName()), "03/01/2024 O    0000 Earlier\r\n");
    EXPECT_EQ(*platform::FileModifiedTime(HistoryName()), oldHistoryTime);
  }
  // Two events; the first, due today, is expired: one change, one history record.
  void ShowAndExpire() {
    Show({"03/15/2024 O 0 Dentist", "03/16/2024 O 1 Other"});
    // The file as loaded, for the tests that expect it untouched.
    before = ReadFile(FileName());
    RunCommand(tui::KeyF9);
    // In a helper ASSERT_TRUE returns only from ShowAndExpire; the calling test carries on.
    ASSERT_TRUE(List.ListChanged);
  }
  // Both the list head and the count must be cleared for the list to count as released.
  bool Released() const { return List.First == nullptr && List.EventCount == 0; }

  std::time_t oldHistoryTime = 0;
  std::string before;
};

TEST_F(SaveChangesTest, NothingToSaveReleasesWithoutAWindow) {
  OldHistory();
  Show({"03/15/2024 O 0 Dentist"});
  Answer({tui::KeyEsc});
  // With nothing changed Esc leaves at once: the queued Esc is never read, and the history file
  // keeps both its text and its time.
  RunCommand(tui::KeyEsc);
  EXPECT_TRUE(asked.empty()) << "no question";
  EXPECT_TRUE(ExitRequested);
  EXPECT_TRUE(Released());
  ExpectOldHistory();
}

TEST_F(SaveChangesTest, YesSavesTheFileAndCommitsTheHistory) {
  OldHistory();
  ShowAndExpire();
  Answer({'Y'});
  RunCommand(tui::KeyEsc);
  ASSERT_EQ(asked.size(), 1u);
  // The window's title is on row 7 and the question on row 9, the path shortened to 32 characters.
  EXPECT_EQ(RowShowing(0, "Save Changes"), 7);
  EXPECT_EQ(RowShowing(0, "           Save updated file " + paths::ShortenPath(FileName(), 32) + "? "), 9);
  EXPECT_TRUE(Shown(0, "YES"));
  EXPECT_TRUE(Shown(0, "CANCEL"));
  EXPECT_TRUE(ExitRequested);
  EXPECT_TRUE(Released());
  // Only Other remains, and the history gains one line, for the 15 March occurrence that was
  // expired.
  EXPECT_EQ(ReadFile(FileName()), "03/16/2024 O       0001  Other\r\n");
  EXPECT_FALSE(hist::History.HistoryOpen);
  const auto h = HistoryLines();
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[1].substr(0, 10), "03/15/2024");
  EXPECT_EQ(Text(9, 6, 40).find("Save"), std::string::npos) << "the window is closed";
}

TEST_F(SaveChangesTest, NoDiscardsTheChangesAndWithdrawsTheHistory) {
  OldHistory();
  ShowAndExpire();
  Answer({'N'});
  RunCommand(tui::KeyEsc);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_TRUE(ExitRequested);
  EXPECT_TRUE(Released());
  // N writes nothing: the file is as loaded and the history keeps its old text and time, so the
  // line written for the expiry is withdrawn.
  EXPECT_EQ(ReadFile(FileName()), before);
  ExpectOldHistory();
}

TEST_F(SaveChangesTest, NoLeavesNoHistoryFileBehind) {
  ShowAndExpire();
  // The expiry has already written a pending history file; a lower-case n removes it, and with no
  // history file before, none is left.
  ASSERT_TRUE(Exists(hist::PendingName(HistoryName())));
  Answer({'n'});
  RunCommand(tui::KeyEsc);
  EXPECT_FALSE(Exists(HistoryName()));
  EXPECT_FALSE(Exists(hist::PendingName(HistoryName())));
}

TEST_F(SaveChangesTest, CancelReturnsWithEverythingInMemory) {
  OldHistory();
  ShowAndExpire();
  Answer({tui::KeyEsc});
  RunCommand(tui::KeyEsc);
  EXPECT_EQ(asked.size(), 1u);
  // Esc at the question cancels: the user stays with the expired event gone from memory, the list
  // still changed and the history still open, and nothing on disk, so a later exit can still save.
  EXPECT_FALSE(ExitRequested);
  EXPECT_EQ(List.EventCount, 1);
  EXPECT_TRUE(List.ListChanged);
  EXPECT_TRUE(hist::History.HistoryOpen);
  EXPECT_EQ(ReadFile(FileName()), before);
  EXPECT_EQ(ListText(1), "Other") << "back on the main screen";

  // The second time the user says yes.
  Answer({'Y'});
  RunCommand(tui::KeyEsc);
  EXPECT_TRUE(ExitRequested);
  EXPECT_EQ(ReadFile(FileName()), "03/16/2024 O       0001  Other\r\n");
  EXPECT_EQ(HistoryLines().size(), 2u);
}

TEST_F(SaveChangesTest, F3SavesWithoutAsking) {
  ShowAndExpire();
  Answer({tui::KeyEsc});
  // F3 skips the question; the counts fill rows 10 and 11 of the same window.
  RunCommand(tui::KeyF3);
  // The only wait is the pause that shows the closing counts.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_FALSE(Shown(0, "Save updated file"));
  EXPECT_EQ(RowShowing(0, "Save Changes"), 7);
  EXPECT_EQ(RowShowing(0, " 1 event record saved to data file."), 10);
  EXPECT_EQ(RowShowing(0, " 1 record added to history file."), 11);
  EXPECT_TRUE(ExitRequested);
  EXPECT_EQ(ReadFile(FileName()), "03/16/2024 O       0001  Other\r\n");
}

TEST_F(SaveChangesTest, BackupKeepsThePreviousFile) {
  // With Backup on, the file as it was before the save goes to LORVETER.BAK beside it.
  settings::Settings.Backup = true;
  ShowAndExpire();
  RunCommand(tui::KeyF3);
  EXPECT_EQ(ReadFile(dir / "LORVETER.BAK"), before);
  EXPECT_EQ(ReadFile(FileName()), "03/16/2024 O       0001  Other\r\n");
}

TEST_F(SaveChangesTest, NoBackupUnlessAskedFor) {
  ShowAndExpire();
  RunCommand(tui::KeyF3);
  EXPECT_FALSE(Exists(dir / "LORVETER.BAK"));
}

TEST_F(SaveChangesTest, AutomaticUpdatesAreExplainedAndSavedOnYes) {
  // The weekly event was due 1 March; loading on 15 March leaves 1 and 8 March, so two history
  // lines are written and the file holds 15 March. The two-row note pushes the question to row 12
  // and the frame's bottom to row 19.
  Show({"03/01/2024 W 0 Club"});
  ASSERT_TRUE(mainscreen::AutoUpdated);
  Answer({'Y'});
  RunCommand(tui::KeyEsc);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(RowShowing(0, "    Although you did not make any changes while in LORVET, some"), 9);
  EXPECT_EQ(RowShowing(0, "    events have been automatically updated to the current date."), 10);
  EXPECT_EQ(RowShowing(0, "Save updated file"), 12);
  // Three bytes are taken because the corner takes three bytes in UTF-8.
  EXPECT_EQ(asked[0][18].substr(4, 3), "╚") << "the taller window ends on row 19";
  EXPECT_EQ(ReadFile(FileName()), "03/15/2024 W       0000  Club\r\n");
  EXPECT_EQ(HistoryLines().size(), 2u);
}

TEST_F(SaveChangesTest, UserChangesOnTopOfAutomaticUpdates) {
  Show({"03/01/2024 W 0 Club", "03/15/2024 O 0 Dentist"});
  // Down moves to Dentist and F9 expires it, so the note is worded for changes of both kinds.
  RunCommand(tui::KeyDown);
  RunCommand(tui::KeyF9);
  Answer({'Y'});
  RunCommand(tui::KeyEsc);
  EXPECT_TRUE(Shown(0, "    In addition to the changes you made while in LORVET, some"));
  EXPECT_EQ(ReadFile(FileName()), "03/15/2024 W       0000  Club\r\n");
}

TEST_F(SaveChangesTest, AutoSaveSavesAutomaticUpdatesWithoutAsking) {
  // With AutoSave, changes made only by the program are saved without the question; the queued Esc
  // only ends the pause after the counts.
  settings::Settings.AutoSave = true;
  Show({"03/01/2024 W 0 Club"});
  Answer({tui::KeyEsc});
  RunCommand(tui::KeyEsc);
  ASSERT_EQ(asked.size(), 1u) << "only the pause after the counts";
  EXPECT_FALSE(Shown(0, "Save updated file"));
  EXPECT_TRUE(Shown(0, " 2 records added to history file."));
  EXPECT_EQ(ReadFile(FileName()), "03/15/2024 W       0000  Club\r\n");
}

TEST_F(SaveChangesTest, F4WritesNothingEvenAfterAutomaticUpdates) {
  OldHistory();
  Show({"03/01/2024 W 0 Club", "03/15/2024 O 0 Dentist"});
  const std::string file = ReadFile(FileName());
  const std::time_t fileTime = *platform::FileModifiedTime(FileName());
  RunCommand(tui::KeyDown);
  RunCommand(tui::KeyF9);
  Answer({tui::KeyEsc});
  // F4 leaves without writing, although automatic updates and a user expiry are both pending: the
  // data file's text and time and the old history all stay.
  RunCommand(tui::KeyF4);
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(ExitRequested);
  EXPECT_TRUE(Released());
  EXPECT_EQ(ReadFile(FileName()), file);
  EXPECT_EQ(*platform::FileModifiedTime(FileName()), fileTime);
  ExpectOldHistory();
}

TEST_F(SaveChangesTest, LockedFileIsNotRewrittenAndTheUserStays) {
  // A lock held for the whole test: the wait for it is kept short.
  evfile::LockWaitMs = 200;
  ShowAndExpire();
  platform::File other;  // another program reading the file
  {
    // The shared read mode applies only inside this block, to this one open; the handle stays open
    // for the rest of the test.
    platform::OpenModeGuard mode(platform::ReadShared);
    ASSERT_EQ(platform::OpenFile(FileName(), other), platform::FileStatus::Ok);
  }
  // Y answers the question and O closes the error window that follows, two waits in all.
  Answer({'Y', 'O'});
  RunCommand(tui::KeyEsc);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_TRUE(Shown(1, " Error rewriting lorveter file " + paths::ShortenPath(FileName(), 32)));
  // After the failed rewrite the user stays with everything in memory.
  EXPECT_FALSE(ExitRequested);
  EXPECT_EQ(List.EventCount, 1);
  EXPECT_TRUE(hist::History.HistoryOpen);
  EXPECT_EQ(ReadFile(FileName()), before);

  // F4 still leaves.
  Answer({tui::KeyEsc});
  RunCommand(tui::KeyF4);
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(ExitRequested);
  EXPECT_EQ(ReadFile(FileName()), before);
}

TEST_F(SaveChangesTest, AListThatDoesNotHoldTheWholeFileIsNeverSavedOverIt) {
  ShowAndExpire();
  // An Incomplete list is refused with the same error as a locked file, and the file is not
  // touched.
  List.Incomplete = true;  // as a read that failed halfway leaves it
  Answer({'Y', 'O'});
  RunCommand(tui::KeyEsc);
  EXPECT_TRUE(Shown(1, " Error rewriting lorveter file "));
  EXPECT_FALSE(ExitRequested);
  EXPECT_EQ(ReadFile(FileName()), before);
  RunCommand(tui::KeyF4);
  EXPECT_TRUE(ExitRequested);
  EXPECT_EQ(ReadFile(FileName()), before);
}

TEST_F(SaveChangesTest, FileLockedAtLoadIsReportedAndCanBeReloaded) {
  // A lock held for the whole test: the wait for it is kept short.
  evfile::LockWaitMs = 200;
  WriteFile(FileName(), Lines({"03/15/2024 O 0 Dentist"}));
  platform::File other;  // lorvupd at work
  {
    // The exclusive open makes the load fail; Enter closes the error window, and the list is left
    // empty and marked Incomplete.
    platform::OpenModeGuard mode(platform::ReadWriteExclusive);
    ASSERT_EQ(platform::OpenFile(FileName(), other), platform::FileStatus::Ok);
  }
  Answer({tui::KeyEnter});
  LoadFile();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(Shown(0, "Error reading lorveter file " + paths::ShortenPath(FileName(), 30)));
  EXPECT_TRUE(Shown(0, "The file is in use by another program."));
  EXPECT_TRUE(List.Incomplete);
  EXPECT_EQ(List.EventCount, 0);
  mainscreen::EnterMainScreen();
  // Closing the other handle frees the file before the reload.
  other.Close();

  // A click on the file name loads it again.
  RunCommand(tui::KeyAltF3);
  // Alt-F3 asks to leave with SwitchFile set, and the next LoadFile then reads the whole file.
  EXPECT_TRUE(ExitRequested);
  EXPECT_TRUE(mainscreen::SwitchFile);
  LoadFile();
  EXPECT_EQ(List.EventCount, 1);
  EXPECT_FALSE(List.Incomplete);
}

// A file switch saves through the same step: what lorvupd wrote meanwhile is
// merged, and the user's form edit of the event lorvupd replaced is kept beside it.
TEST_F(SaveChangesTest, FileSwitchMergesWhatAnotherProgramWrote) {
  Show({"03/15/2024 O 0 Dentist", "03/20/2024 O 0 Haircut"});
  evlist::EventRecord* dentist = List.First;
  ASSERT_EQ(dentist->Text, "Dentist");
  // The edit is marked EditedInRun and the list changed, as the event form leaves them.
  dentist->Text = "Dentist at five";  // as the event form stores it
  dentist->EditedInRun = true;
  List.ListChanged = true;
  // A Progress that reports nothing, for the two batch updates below.
  struct : batch::Progress {
    void Start(const std::string&, const std::string&) override {}
    void Count(long) override {}
    void Finish(long) override {}
  } quiet;
  // After the load, the Dentist line on disk is replaced and a new event is added.
  ASSERT_EQ(batch::UpdateEventFile(FileName(), "Dentist", "03/15/2024 O 0 Dentist moved", quiet),
            batch::UpdateOutcome::Replaced);
  ASSERT_EQ(batch::UpdateEventFile(FileName(), "", "03/18/2024 O 0 Added by script", quiet),
            batch::UpdateOutcome::Added);
  WriteFile(dir / "OTHER.DAT", "");
  // The new-file dialog is replaced by one that names OTHER.DAT, created empty just before.
  mainscreen::Dialogs.NewFileDialog = [&] { mainscreen::RequestedFileName = dir / "OTHER.DAT"; };
  Answer({'Y'});
  RunCommand(tui::KeyAltF);
  EXPECT_TRUE(mainscreen::SwitchFile);
  // The saved file holds the user's edit beside the replacement, plus the added event, in date
  // order.
  EXPECT_EQ(ReadFile(FileName()),
            Lines({"03/15/2024 O       0000  Dentist at five", "03/15/2024 O       0000  Dentist moved",
                   "03/18/2024 O       0000  Added by script", "03/20/2024 O       0000  Haircut"}));
}

}  // namespace
}  // namespace lv::savechanges
