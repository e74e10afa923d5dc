// The event file: loading with data errors, truncation and unreadable files;
// saving with backup, failures and the lines that did not load.
#include "core/eventfile.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "core/enginereset.hpp"
#include "core/eventlist.hpp"
#include "core/filemerge.hpp"
#include "core/history.hpp"
#include "core/recordline.hpp"
#include "fakelistui.hpp"
#include "platform/clock.hpp"
#include "platform/fs.hpp"
#include "testutil.hpp"

namespace lv::evfile {

using ev::EventRecord;
using evlist::List;
using platform::FileStatus;
using testing::DataErrorShown;
using testing::FakeListUI;
using testing::ScratchDir;

// Each test starts on a fixed clock, with no LORVET_CAPACITY override and the run state reset, and
// sends the history file into the scratch directory beside the event file. TearDown resets the
// same state again, so a list, capacity or clock left by a failing test cannot reach the next one.
class EventFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetFixedClock(1992, 6, 15);
    unsetenv("LORVET_CAPACITY");
    core::ResetRunState();
    hist::History.HistoryFileName = dir / "LORVETER.HST";
  }
  void TearDown() override {
    core::ResetRunState();
    unsetenv("LORVET_CAPACITY");
    platform::SetClock(nullptr);
  }
  std::string Name() const { return dir / "LORVETER.DAT"; }
  // Releases any list left by an earlier Load in the same test before loading, so each call reads
  // the new contents into an empty list. Tests that need a missing file or a special file call
  // LoadEventFile themselves.
  void Load(const std::string& contents) {
    testing::WriteFile(Name(), contents);
    evlist::ReleaseList(false);
    LoadEventFile(Name(), ui);
  }
  // Saves without a backup and returns the bytes on disk; EXPECT rather than ASSERT lets a failed
  // save still show the file's contents.
  std::string Saved() {
    const SaveResult r = WriteEventFile(Name(), false, ui);
    EXPECT_TRUE(r.Ok());
    return testing::ReadFile(Name());
  }
  // Tests compare this with an exact list of regular files, which shows that no backup, temporary
  // or pending file was left behind.
  std::vector<std::string> DirNames() const {
    std::vector<std::string> out;
    for (const auto& e : platform::ListDirectory(dir.Path()))
      if (e.isFile) out.push_back(e.name);
    return out;
  }

  ScratchDir dir;
  FakeListUI ui;
  // Handed to BringUpToDate and, by address, to SaveEventFile.
  bool useHistory = true;
};

// --- loading ---

TEST_F(EventFileTest, LoadsRecordsAndTheirContinuationLines) {
  // One record line with fields in spaced form, where "M+" is a sticky monthly and "0003W" turns
  // on WarnInWeekdays. After a blank line comes a continuation line with lower-case keywords that
  // still belongs to that record; its category letter is stored upper-case. The last line ends in
  // a bare newline instead of CR LF.
  Load(
      "01/15/1992 M+      0003W Pay the rent\r\n\r\n.to:12/31/1992 cat:b\n03/01/1992 2Tu 0 Club meeting\r\n");
  ASSERT_EQ(List.EventCount, 2);
  const EventRecord& rent = *List.First;
  EXPECT_EQ(rent.Text, "Pay the rent");
  EXPECT_TRUE(rent.Sticky);
  EXPECT_TRUE(rent.WarnInWeekdays);
  EXPECT_EQ(rent.EndDate, (cal::CalendarDate{12, 31, 1992}));
  EXPECT_EQ(rent.Category, 'B');
  EXPECT_EQ(List.Last->DueDate, (cal::CalendarDate{3, 10, 1992}));  // the second Tuesday
  EXPECT_FALSE(List.Incomplete);
  EXPECT_TRUE(ui.DataErrors.empty());
  // Empty lines are not counted.
  EXPECT_EQ(ui.MessagesWith("Loading"),
            (std::vector<std::string>{" Loading lorveter file: " + Name() + " - 1",
                                      " Loading lorveter file: " + Name() + " - 2",
                                      " Loading lorveter file: " + Name() + " - 3"}));
  // Three progress messages for the three non-empty lines, but the final message counts events.
  EXPECT_EQ(ui.Messages.back(), " Lorveter file " + Name() + " loaded: 2 events.");
}

// Each expected report gives the line, the text shown, the column and the number of carets. The
// line is 2 because the blank line is not counted. A continuation line is shown without its dot,
// and columns are counted from there: ".Cat:BB" marks all six characters from column 1, while
// ".To:12/31/1992 Cat:BB" marks only the second word, at column 15.
TEST_F(EventFileTest, DataErrorsShowLineColumnAndCarets) {
  const struct {
    const char* line;
    DataErrorShown shown;
  } cases[] = {
      {"01/15/1992 M 3", {2, "01/15/1992 M 3", 15, 1}},  // 14 characters
      {"01/15/92 M 3", {2, "01/15/92 M 3", 13, 3}},
      {"13/45/1992 M 0 Rent", {2, "13/45/1992 M 0 Rent", 1, 10}},
      {"01/01/1992 m 0 x", {2, "01/01/1992 m 0 x", 12, 1}},
      {"01/01/1992 0D 0 Every zero days", {2, "01/01/1992 0D 0 Every zero days", 12, 1}},
      {"01/01/1992 M 1x Rent", {2, "01/01/1992 M 1x Rent", 14, 2}},
      {"01/01/1992 M 10000 Rent", {2, "01/01/1992 M 10000 Rent", 14, 2}},
      {".Cat:BB", {2, "Cat:BB", 1, 6}},
      {".To:12/31/1992 Cat:BB", {2, "To:12/31/1992 Cat:BB", 15, 6}},
      {".To:13/31/1992", {2, "To:13/31/1992", 1, 13}},
      {".Memo:x", {2, "Memo:x", 1, 6}},
  };
  for (const auto& c : cases) {
    ui.DataErrors.clear();
    Load(std::string("07/01/1992 M 0 Good\r\n\r\n") + c.line + "\r\n");
    ASSERT_EQ(ui.DataErrors.size(), 1u) << c.line;
    EXPECT_EQ(ui.DataErrors[0], c.shown) << c.line;
    EXPECT_EQ(List.EventCount, 1) << c.line;
    // With the fake UI's default answer, loading goes on past a data error, so the list is not
    // marked incomplete.
    EXPECT_FALSE(List.Incomplete);
  }
}

// A 14-character line fails at column 15. A line of exactly 15 characters loads, with its whole
// content as the text, and its warning field "03" still reads as 3 days.
TEST_F(EventFileTest, FifteenCharacterLineWithoutTextIsItsOwnText) {
  Load("01/15/1992 M 03\r\n");
  ASSERT_EQ(List.EventCount, 1);
  EXPECT_EQ(List.First->Text, "01/15/1992 M 03");
  EXPECT_EQ(List.First->WarningDays, 3);
}

// The rejected record still takes a slot, marked Deleted: AllocatedCount is 2 while EventCount is
// 1, and the final message counts 2. Its continuation line changes neither record.
TEST_F(EventFileTest, RejectedRecordLineIsCountedButNotLoaded) {
  Load("07/01/1992 M 0 Good\r\n01/01/1992 m 0 Bad\r\n.Cat:B\r\n");
  EXPECT_EQ(List.EventCount, 1);
  EXPECT_EQ(List.AllocatedCount, 2);
  EXPECT_TRUE(List.Last->Deleted);
  EXPECT_EQ(List.Last->Category, '@');  // the continuation line changed nothing
  EXPECT_EQ(List.First->Category, '@');
  EXPECT_EQ(ui.Messages.back(), " Lorveter file " + Name() + " loaded: 2 events.");
}

// With IgnoreDataErrors false, the data error cancels the load. The good record read before the
// error is dropped too, the list is marked Incomplete and no "loaded" message appears.
TEST_F(EventFileTest, CancelLeavesAnEmptyListThatCannotOverwriteTheFile) {
  const std::string contents = "07/01/1992 M 0 Good\r\n01/01/1992 m 0 Bad\r\n07/02/1992 M 0 Later\r\n";
  ui.IgnoreDataErrors = false;
  Load(contents);
  EXPECT_EQ(List.First, nullptr);
  EXPECT_EQ(List.EventCount, 0);
  EXPECT_TRUE(List.Incomplete);
  EXPECT_TRUE(ui.MessagesWith("loaded").empty());

  EventRecord* added = evlist::AppendRecord();  // the user adds an event anyway
  rec::ParseRecordLine("07/05/1992 O 0 New", *added);
  ++List.EventCount;
  List.ListChanged = true;
  // Even after an added event and ListChanged, a save with backup is refused with NotHeld. The
  // file keeps its bytes and no backup file is created.
  const SaveResult r = WriteEventFile(Name(), true, ui);
  EXPECT_FALSE(r.Ok());
  EXPECT_TRUE(r.NotHeld);
  EXPECT_EQ(testing::ReadFile(Name()), contents);
  EXPECT_EQ(DirNames(), (std::vector<std::string>{"LORVETER.DAT"}));
}

TEST_F(EventFileTest, LinesThatDidNotLoadAreWrittenBackUnchanged) {
  const std::string longBad = "01/01/1992 m 0 " + std::string(300, 'x');
  const std::string contents =
      ".Cat:A\r\n"
      "07/01/1992 M 0 Good one\r\n"
      ".Cat:BB\r\n"
      "01/01/1992 m 0 bad record\r\n"
      ".Cat:C\r\n"
      "07/02/1992 M 0 Good two\r\n"
      ".To:12/31/1992\r\n" +
      longBad + "\r\n";
  // Three data errors: ".Cat:BB", the record with "m" and the long one. ".Cat:A" comes before any
  // record, so it is not applied to one, and '@' is the category left in place.
  Load(contents);
  EXPECT_EQ(List.EventCount, 2);
  EXPECT_EQ(ui.DataErrors.size(), 3u);
  EXPECT_EQ(List.First->Category, '@');  // a line before any record belongs to none

  // Good records come back in canonical spacing, and the ".To" line is rebuilt from the record,
  // with a trailing space. The rejected lines are written byte for byte, the 300-character one
  // included. The rejected record, together with the ".Cat:C" read after it, goes after the second
  // good record.
  EXPECT_EQ(Saved(),
            ".Cat:A\r\n"
            "07/01/1992 M       0000  Good one\r\n"
            ".Cat:BB\r\n"
            "07/02/1992 M       0000  Good two\r\n"
            ".To:12/31/1992 \r\n"
            "01/01/1992 m 0 bad record\r\n"
            ".Cat:C\r\n" +
                longBad + "\r\n");

  // The next load reports the same lines again, and nothing is lost.
  const std::vector<DataErrorShown> first = ui.DataErrors;
  // Reloading the saved file reports as many errors as before and still gives two events, so a
  // save neither loses nor changes the lines that did not load.
  ui.DataErrors.clear();
  evlist::ReleaseList(false);
  LoadEventFile(Name(), ui);
  EXPECT_EQ(ui.DataErrors.size(), first.size());
  EXPECT_EQ(List.EventCount, 2);
}

TEST_F(EventFileTest, RejectedContinuationLinesGoWithTheirRecordOrItsRemoval) {
  // The rejected ".Cat:BB" follows Second in the file. After sorting it is still written right
  // after Second, and when Second is removed the line goes with it.
  Load("07/02/1992 M 0 Second\r\n.Cat:BB\r\n07/01/1992 M 0 First\r\n");
  EventRecord* second = List.First;
  evlist::SortEvents(ui);
  EXPECT_EQ(Saved(),
            "07/01/1992 M       0000  First\r\n"
            "07/02/1992 M       0000  Second\r\n"
            ".Cat:BB\r\n");
  evlist::RemoveRecord(second);  // deleted by the user
  EXPECT_EQ(Saved(), "07/01/1992 M       0000  First\r\n");
}

// None of a rejected continuation line's words is applied, so its record is
// never dropped or changed because of them; the line goes back unchanged.
TEST_F(EventFileTest, ARejectedContinuationLineHasNoEffect) {
  const struct {
    const char* line;
    int column;
  } cases[] = {
      {".To:01/01/1990 Cat:BB", 15},  // a past end date would remove the event
      {".Cat:C To:31/31/1992", 7},
      {".Cat:D Oops", 7},
  };
  // The column points at the word that failed, even when a valid word comes before it on the same
  // line; that valid word is not applied either. BringUpToDate keeps both events, and the save
  // puts the rejected line back between them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ui.DataErrors.clear();
    Load(std::string("07/01/1992 M 0 Rent\r\n") + c.line + "\r\n07/02/1992 M 0 Next\r\n");
    ASSERT_EQ(ui.DataErrors.size(), 1u);
    EXPECT_EQ(ui.DataErrors[0].Column, c.column);
    evlist::BringUpToDate(ui, useHistory);
    ASSERT_EQ(List.EventCount, 2);
    EXPECT_EQ(List.First->Category, '@');
    EXPECT_EQ(List.First->EndNumber, cal::NoEndDate);
    EXPECT_EQ(Saved(), std::string("07/01/1992 M       0000  Rent\r\n") + c.line +
                           "\r\n07/02/1992 M       0000  Next\r\n");
  }
}

// A record line longer than 255 characters is not cut: it is a data error at
// column 256, and kept whole.
TEST_F(EventFileTest, ALongRecordLineIsADataErrorAndKeptWhole) {
  const std::string at255 = "07/01/1992 M 0 " + std::string(240, 'x');
  const std::string at256 = at255 + "y";
  ASSERT_EQ(at255.size(), 255u);
  Load(at255 + "\r\n" + at256 + "\r\n");
  ASSERT_EQ(ui.DataErrors.size(), 1u);
  EXPECT_EQ(ui.DataErrors[0].Line, 2);
  EXPECT_EQ(ui.DataErrors[0].Column, 256);
  EXPECT_EQ(List.EventCount, 1);
  const std::string saved = Saved();
  EXPECT_NE(saved.find(at256 + "\r\n"), std::string::npos);
}

// A byte 26 inside the file is an ordinary character: every event after it stays.
TEST_F(EventFileTest, AByte26InTheMiddleLosesNothing) {
  // The byte appears alone on a line, at the end of a text, and as the file's last byte after the
  // final newline.
  Load(std::string("07/01/1992 M 0 One\r\n\x1A\r\n07/02/1992 M 0 Two\x1A\r\n07/03/1992 M 0 Three\r\n\x1A"));
  EXPECT_EQ(List.EventCount, 3);        // "Two\x1A" is its own text
  ASSERT_EQ(ui.DataErrors.size(), 1u);  // the line holding only the mark
  const std::string saved = Saved();
  EXPECT_NE(saved.find("\x1A\r\n07/"), std::string::npos);  // the line is written back
  EXPECT_NE(saved.find("Three"), std::string::npos);
}

TEST_F(EventFileTest, AFifoIsRefusedAtOnceAndNeverWritten) {
  // mkfifo puts a named pipe at the event file's path. The load reports NotAFile, and a later save
  // fails instead of replacing the pipe.
  ASSERT_EQ(mkfifo(Name().c_str(), 0600), 0);
  evlist::ReleaseList(false);
  LoadEventFile(Name(), ui);
  ASSERT_EQ(ui.FileErrors.size(), 1u);
  EXPECT_EQ(ui.FileErrors[0].second, FileStatus::NotAFile);
  EXPECT_FALSE(WriteEventFile(Name(), false, ui).Ok());
}

// The save replaces the file with the same permissions and group, leaves no
// temporary file behind and removes those of interrupted rewrites.
TEST_F(EventFileTest, SaveKeepsModeAndGroupAndCleansUpLeftovers) {
  Load("07/01/1992 M 0 Rent\r\n");
  // 0664 differs from the mode a usual 022 umask gives a new file, so finding it after the save
  // shows that the mode was carried over.
  chmod(Name().c_str(), 0664);
  // A calendar shared through its group (root may set any group to try it).
  if (geteuid() == 0) {
    // Only root may give the file a group it is not in. For any other user the group stays as
    // created, and the check after the save still runs.
    ASSERT_EQ(chown(Name().c_str(), static_cast<uid_t>(-1), 4242), 0);
  }
  struct stat before {};
  ASSERT_EQ(stat(Name().c_str(), &before), 0);
  // Two hidden leftovers named like temporary files. The one carrying this file's name must be
  // removed by the save; the one for another file must stay.
  testing::WriteFile(dir / ".LORVETER.DAT.a1B2c3", "left by a killed save");
  testing::WriteFile(dir / ".OTHER.DAT.a1B2c3", "not ours");
  ASSERT_TRUE(WriteEventFile(Name(), true, ui).Ok());
  struct stat after {};
  ASSERT_EQ(stat(Name().c_str(), &after), 0);
  // Masking with 07777 compares only the permission bits, not the file-type bits of st_mode.
  EXPECT_EQ(after.st_mode & 07777, 0664u);
  EXPECT_EQ(after.st_gid, before.st_gid);
  std::vector<std::string> hidden;
  for (const auto& e : platform::ListDirectory(dir.Path()))
    if (e.hidden) hidden.push_back(e.name);
  EXPECT_EQ(hidden, (std::vector<std::string>{".OTHER.DAT.a1B2c3"}));
}

// The directory takes no new file but the file is writable: rewritten in place,
// after its previous contents were copied to the per-user directory.
TEST_F(EventFileTest, AWritableFileInAClosedDirectoryIsRewrittenInPlace) {
  // Mode 0555 stops a temporary file from being created in the directory, so the save must write
  // the existing file. The same inode afterwards shows that it was not replaced. The directory
  // mode and the copy directory are restored before any ASSERT can end the test.
  if (geteuid() == 0) GTEST_SKIP() << "root writes in any directory";
  ScratchDir user;
  platform::SetInPlaceCopyDirectory(user.Path());
  Load("07/01/1992 M 0 Rent\r\n");
  struct stat before {};
  ASSERT_EQ(stat(Name().c_str(), &before), 0);
  chmod(dir.Path().c_str(), 0555);
  const SaveResult r = WriteEventFile(Name(), false, ui);
  chmod(dir.Path().c_str(), 0755);
  platform::SetInPlaceCopyDirectory("");
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(testing::ReadFile(Name()), "07/01/1992 M       0000  Rent\r\n");
  struct stat after {};
  ASSERT_EQ(stat(Name().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
}

// A missing file is no error: there is no file error or message, and the list is not Incomplete,
// so the first save creates the file.
TEST_F(EventFileTest, MissingFileIsANewEmptyListThatSaves) {
  evlist::ReleaseList(false);
  LoadEventFile(Name(), ui);
  EXPECT_EQ(List.First, nullptr);
  EXPECT_FALSE(List.Incomplete);
  EXPECT_TRUE(ui.FileErrors.empty());
  EXPECT_TRUE(ui.Messages.empty());
  EventRecord* r = evlist::AppendRecord();
  rec::ParseRecordLine("07/05/1992 O 0 New", *r);
  ++List.EventCount;
  EXPECT_EQ(Saved(), "07/05/1992 O       0000  New\r\n");
}

TEST_F(EventFileTest, LockedFileIsReportedAndNeverOverwritten) {
  // A lock held for the whole test: the wait for it is kept short.
  evfile::LockWaitMs = 200;
  const std::string contents = "07/01/1992 M 0 Good\r\n";
  testing::WriteFile(Name(), contents);
  {
    // The mode guard ends with the inner scope, so only the holder's open uses the exclusive mode.
    // The holder stays open until the outer block ends, after the load.
    platform::File holder;  // lorvupd at work
    {
      platform::OpenModeGuard mode(platform::ReadWriteExclusive);
      ASSERT_EQ(platform::OpenFile(Name(), holder), FileStatus::Ok);
    }
    evlist::ReleaseList(false);
    LoadEventFile(Name(), ui);
  }
  // A locked file leaves an empty, Incomplete list. The later save is refused with NotHeld and
  // leaves the file's bytes unchanged.
  EXPECT_EQ(ui.FileErrors, (std::vector<std::pair<std::string, FileStatus>>{{Name(), FileStatus::Locked}}));
  EXPECT_TRUE(List.Incomplete);
  EXPECT_EQ(List.First, nullptr);
  const SaveResult r = WriteEventFile(Name(), false, ui);
  EXPECT_TRUE(r.NotHeld);
  EXPECT_EQ(testing::ReadFile(Name()), contents);
}

TEST_F(EventFileTest, TruncateYesKeepsWhatWasReadAndSavesIt) {
  // A capacity of 2 means the third record does not fit, and TruncateAsked records 3. The yes
  // answer keeps the first two records, with the ".Cat:B" line of the first, leaves the list
  // complete and shows no "loaded" message.
  setenv("LORVET_CAPACITY", "2", 1);
  Load("07/01/1992 M 0 A\r\n.Cat:B\r\n07/02/1992 M 0 B\r\n07/03/1992 M 0 C\r\n07/04/1992 M 0 D\r\n");
  EXPECT_EQ(ui.TruncateAsked, (std::vector<int>{3}));
  EXPECT_EQ(List.EventCount, 2);
  EXPECT_FALSE(List.Incomplete);
  EXPECT_TRUE(ui.MessagesWith("loaded").empty());
  EXPECT_EQ(Saved(), "07/01/1992 M       0000  A\r\n.Cat:B\r\n07/02/1992 M       0000  B\r\n");
}

TEST_F(EventFileTest, TruncateNoDropsTheListAndKeepsTheFile) {
  setenv("LORVET_CAPACITY", "2", 1);
  // A no answer drops the whole list, just as a cancel does, and the untouched file cannot be
  // overwritten by a save.
  ui.Truncate = false;
  const std::string contents = "07/01/1992 M 0 A\r\n07/02/1992 M 0 B\r\n07/03/1992 M 0 C\r\n";
  Load(contents);
  EXPECT_EQ(List.First, nullptr);
  EXPECT_TRUE(List.Incomplete);
  EXPECT_TRUE(WriteEventFile(Name(), false, ui).NotHeld);
  EXPECT_EQ(testing::ReadFile(Name()), contents);
}

// --- saving ---

TEST_F(EventFileTest, BackupKeepsThePreviousFile) {
  const std::string old = "07/01/1992 M 0 Old\r\n";
  Load(old);
  List.First->Text = "New";
  // With backup on, the old bytes are kept under a ".BAK" name. As BackupName shows for work.dat,
  // that name is the base name upper-cased with the extension replaced. With backup off, no backup
  // file appears.
  EXPECT_TRUE(WriteEventFile(Name(), true, ui).Ok());
  EXPECT_EQ(testing::ReadFile(dir / "LORVETER.BAK"), old);
  EXPECT_EQ(testing::ReadFile(Name()), "07/01/1992 M       0000  New\r\n");

  testing::WriteFile(dir / "work.dat", old);
  EXPECT_EQ(BackupName(dir / "work.dat"), dir / "WORK.BAK");
  EXPECT_TRUE(WriteEventFile(dir / "work.dat", false, ui).Ok());
  EXPECT_FALSE(testing::Exists(dir / "WORK.BAK"));
}

TEST_F(EventFileTest, FailedSaveLeavesTheOldFileTheListAndTheHistory) {
  // A lock held for the whole test: the wait for it is kept short.
  evfile::LockWaitMs = 200;
  const std::string old = "06/01/1992 W 0 Gym\r\n";
  Load(old);
  evlist::BringUpToDate(ui, useHistory);
  ASSERT_TRUE(hist::History.HistoryOpen);
  platform::File holder;
  {
    // Another open for shared reading is enough to make the save report Locked.
    platform::OpenModeGuard mode(platform::ReadShared);  // someone reading it
    ASSERT_EQ(platform::OpenFile(Name(), holder), FileStatus::Ok);
  }
  const SaveOutcome outcome = SaveEventFile(Name(), true, ui);
  EXPECT_EQ(outcome.File.Status, FileStatus::Locked);
  EXPECT_EQ(testing::ReadFile(Name()), old);
  // The list and the open history are kept, so the save can be tried again. The history's pending
  // file, named with this process id, is the only other file in the directory.
  EXPECT_NE(List.First, nullptr);
  EXPECT_TRUE(hist::History.HistoryOpen);
  EXPECT_EQ(DirNames(),
            (std::vector<std::string>{"LORVETER.DAT", "LORVETER.HST.PENDING." + std::to_string(getpid())}));

  // A path in a directory that does not exist fails as well.
  EXPECT_FALSE(WriteEventFile(dir / "no/such/dir/X.DAT", false, ui).Ok());
}

TEST_F(EventFileTest, SaveWritesUpdatedEventsCommitsHistoryAndReleases) {
  Load(
      "12/25/91 Y 7 Christmas\r\n"
      "01/15/1992 M+ 0 Pay the rent\r\n"
      "06/14/1992 O 0 Dentist\r\n"
      "06/01/1992 W 0 Gym\r\n.Cat:H\r\n");
  // At the fixed clock day, BringUpToDate moves every passed occurrence into history. Christmas,
  // read with a two-digit year, passes once and moves to the next year. The once-only Dentist
  // passes and is dropped. The weekly Gym passes twice and lands on the clock's day. The save then
  // writes three events, releases the list and closes the history.
  evlist::BringUpToDate(ui, useHistory);
  evlist::SortEvents(ui);
  const SaveOutcome outcome = SaveEventFile(Name(), false, ui);
  ASSERT_TRUE(outcome.File.Ok());
  EXPECT_EQ(outcome.File.Saved, 3);
  EXPECT_EQ(ui.LastSaveProgress, 3);
  EXPECT_TRUE(outcome.HistoryWasOpen);
  EXPECT_EQ(outcome.HistoryAdded, 4);  // Christmas 1991, Dentist, Gym twice
  EXPECT_EQ(testing::ReadFile(Name()),
            "01/15/1992 M+      0000  Pay the rent\r\n"
            "06/15/1992 W       0000  Gym\r\n"
            ".Cat:H\r\n"
            "12/25/1992 Y       0007  Christmas\r\n");
  EXPECT_EQ(List.First, nullptr);
  EXPECT_FALSE(hist::History.HistoryOpen);
  // History lines use their own narrower spacing and carry the record's continuation line with
  // them.
  EXPECT_EQ(testing::ReadFile(dir / "LORVETER.HST"),
            "12/25/1991 Y    0007 Christmas\r\n"
            "06/14/1992 O    0000 Dentist\r\n"
            "06/01/1992 W    0000 Gym\r\n.Cat:H\r\n"
            "06/08/1992 W    0000 Gym\r\n.Cat:H\r\n");
}

// Two runs read the same file and brought the same event up to date; the other
// one saved first. This run's save merges its file and writes those passed
// occurrences no second time, but keeps what only this run wrote.
TEST_F(EventFileTest, TwoRunsOnOneFileWriteEachPassedOccurrenceOnce) {
  const std::string gym = "06/01/1992 W    0000 Gym\r\n06/08/1992 W    0000 Gym\r\n";
  testing::WriteFile(dir / "LORVETER.HST", "old\r\n");
  Load("06/01/1992 W 0 Gym\r\n06/20/1992 O 0 Call\r\n");
  evlist::BringUpToDate(ui, useHistory);
  // Of the two Gym lines the other run committed, none is repeated. Only the Call line written by
  // this run alone is added, so HistoryAdded is 1. The merged file drops Call, which this run
  // deleted.
  evfile::RememberUpdatedForms();
  EventRecord call = *List.Last;
  hist::WriteHistoryRecord(call, useHistory, ui);  // expired by the user in this run only
  call.Deleted = true;
  List.Last->Deleted = true;
  --List.EventCount;
  List.ListChanged = true;
  // The other run's save: the same update, its history committed.
  testing::WriteFile(Name(), "06/15/1992 W       0000  Gym\r\n06/20/1992 O       0000  Call\r\n");
  testing::WriteFile(dir / "LORVETER.HST", "old\r\n" + gym);
  const SaveOutcome outcome = SaveEventFile(Name(), false, ui, &useHistory);
  ASSERT_TRUE(outcome.File.Ok());
  EXPECT_TRUE(outcome.Merge.Changed);
  EXPECT_EQ(outcome.HistoryAdded, 1);
  EXPECT_EQ(testing::ReadFile(Name()), "06/15/1992 W       0000  Gym\r\n");
  EXPECT_EQ(testing::ReadFile(dir / "LORVETER.HST"), "old\r\n" + gym + "06/20/1992 O    0000 Call\r\n");
  EXPECT_EQ(DirNames(), (std::vector<std::string>{"LORVETER.DAT", "LORVETER.HST"}));
}

// The history file cannot be taken for the commit (another program holds it): the
// event file is saved, the run's records are withdrawn and the caller is told.
TEST_F(EventFileTest, AHistoryThatCannotBeCommittedIsWithdrawnAndTheFileSaved) {
  hist::LockWaitMs = 50;
  testing::WriteFile(dir / "LORVETER.HST", "old\r\n");
  Load("06/01/1992 W 0 Gym\r\n");
  evlist::BringUpToDate(ui, useHistory);
  platform::File holder;
  {
    platform::OpenModeGuard mode(platform::ReadWriteExclusive);
    ASSERT_EQ(platform::OpenFile(dir / "LORVETER.HST", holder), FileStatus::Ok);
  }
  // The holder is closed and the lock wait restored before the first ASSERT, so a failing check
  // cannot leave them to later tests. The event file is saved with Gym brought up to date, while
  // the history keeps only "old" and no pending file remains.
  const SaveOutcome outcome = SaveEventFile(Name(), false, ui, &useHistory);
  holder.Close();
  hist::LockWaitMs = 3000;
  ASSERT_TRUE(outcome.File.Ok());
  EXPECT_TRUE(outcome.HistoryWasOpen);
  EXPECT_TRUE(outcome.HistoryFailed);
  EXPECT_EQ(outcome.HistoryAdded, 0);
  EXPECT_EQ(testing::ReadFile(Name()), "06/15/1992 W       0000  Gym\r\n");
  EXPECT_EQ(testing::ReadFile(dir / "LORVETER.HST"), "old\r\n");
  EXPECT_EQ(DirNames(), (std::vector<std::string>{"LORVETER.DAT", "LORVETER.HST"}));
}

// A once-a-year floating event read in its own month after its day: the passed
// day reaches the history once, and the next start finds next year's day.
TEST_F(EventFileTest, AYearlyFloatingEventPassesIntoTheHistoryOnce) {
  // The clock moves to a later day in March, and today is set again from it before the load.
  platform::SetFixedClock(1992, 3, 20);
  cal::InitToday();
  Load("03/02/1992 1MoMar 0 Spring\r\n03/01/1993 1MoMar+ 0 Sticky, expired\r\n");
  // Three cycles of load, update, save and reload must each give the same event file and history.
  // The Spring day already passed this month is written to history once, in the short "1Mo" form,
  // and moves to next year. The sticky event dated next year stays as it is.
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    evlist::BringUpToDate(ui, useHistory);
    EXPECT_FALSE(List.AnyActive);  // nothing missed, nothing due
    evlist::SortEvents(ui);
    List.ListChanged = true;
    ASSERT_TRUE(SaveEventFile(Name(), false, ui, &useHistory).File.Ok());
    EXPECT_EQ(testing::ReadFile(Name()),
              "03/01/1993 1MoMar  0000  Spring\r\n"
              "03/01/1993 1MoMar+ 0000  Sticky, expired\r\n");
    EXPECT_EQ(testing::ReadFile(dir / "LORVETER.HST"), "03/02/1992 1Mo  0000 Spring\r\n");
    LoadEventFile(Name(), ui);
  }
}

TEST_F(EventFileTest, MemoLinesRoundTrip) {
  Load("07/01/1992 O 0 Text\r\n07/02/1992 O 0 " + std::string(120, 'a') + "\r\n");
  // The saved Text line carries its memo after the separator byte. The 120-character text of the
  // second record is saved as pieces of 54, 54 and 12 characters with that byte between them. A
  // reload and a second save give the same bytes.
  List.First->Memos.set(2, "call Bob");  // Memo1 left empty
  const std::string expected =
      "07/01/1992 O       0000  Text\x1C"
      "call Bob\r\n07/02/1992 O       0000  " +
      std::string(54, 'a') + "\x1C" + std::string(54, 'a') + "\x1C" + std::string(12, 'a') + "\r\n";
  EXPECT_EQ(Saved(), expected);
  evlist::ReleaseList(false);
  LoadEventFile(Name(), ui);
  EXPECT_EQ(List.First->Memos.line(1), "call Bob");
  EXPECT_EQ(List.First->Memos.line(2), "");
  EXPECT_EQ(Saved(), expected);
}

TEST_F(EventFileTest, WindowTexts) {
  // A count of zero reads "No", one takes the singular, and larger counts the plural.
  EXPECT_EQ(SavedCountText(0), " No event records saved to data file.");
  EXPECT_EQ(SavedCountText(1), " 1 event record saved to data file.");
  EXPECT_EQ(SavedCountText(30000), " 30000 event records saved to data file.");
  EXPECT_EQ(HistoryAddedText(0), " No records added to history file.");
  EXPECT_EQ(HistoryAddedText(1), " 1 record added to history file.");
  EXPECT_EQ(HistoryAddedText(2), " 2 records added to history file.");
  EXPECT_EQ(UpdatingText("/a/LORVETER.DAT"), " Updating lorveter file: /a/LORVETER.DAT - ");
  EXPECT_EQ(RewriteErrorText("/a/LORVETER.DAT"), " Error rewriting lorveter file /a/LORVETER.DAT");
  EXPECT_EQ(DataErrorHeading(7), "  Data error on line 7.  Contents:");
  EXPECT_EQ(TruncateQuestion(31999), "Truncate file at record 31999?");
}

TEST_F(EventFileTest, NothingToSaveWhenUnchangedOrQuietQuickRun) {
  const struct {
    bool anyActive, quick, changed, autoUpdated, discarded;
  } cases[] = {
      {true, false, false, false, true}, {true, false, true, false, false},
      {true, false, false, true, false}, {false, true, true, true, true},
      {true, true, true, false, false},  {false, false, true, false, false},
  };
  // In these rows a quick run with nothing active is discarded even when changed. Otherwise a save
  // is discarded only when the list is neither changed nor auto-updated.
  for (const auto& c : cases)
    EXPECT_EQ(SaveIsDiscarded(c.anyActive, c.quick, c.changed, c.autoUpdated), c.discarded);
}

}  // namespace lv::evfile
