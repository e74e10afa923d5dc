// The history file: the line format, appending, commit and rollback.
#include "core/history.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "core/enginereset.hpp"
#include "core/eventlist.hpp"
#include "core/recordline.hpp"
#include "fakelistui.hpp"
#include "platform/clock.hpp"
#include "platform/fs.hpp"
#include "testutil.hpp"

namespace lv::hist {

using testing::FakeListUI;
using testing::ScratchDir;

namespace {

EventRecord Parse(const std::string& line, const std::string& more = {}) {
  EventRecord r;
  EXPECT_FALSE(rec::ParseRecordLine(line, r).Failed) << line;
  if (!more.empty()) {
    EXPECT_FALSE(rec::ParseContinuationLine(more, r).Failed) << more;
  }
  return r;
}

}  // namespace

class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetFixedClock(1992, 6, 15);
    core::ResetRunState();
    History.HistoryFileName = Path();
  }
  void TearDown() override {
    core::ResetRunState();
    platform::SetClock(nullptr);
  }
  std::string Path() const { return dir / "LORVETER.HST"; }
  std::string Contents() const { return testing::ReadFile(Path()); }
  std::string PendingPath() const { return PendingName(Path()); }
  std::string Pending() const { return testing::ReadFile(PendingPath()); }
  void Write(const EventRecord& r) { WriteHistoryRecord(r, useHistory, ui); }
  // Another program trying to take the file for itself.
  platform::FileStatus TryExclusiveOpen() const {
    platform::File other;
    platform::OpenModeGuard mode(platform::ReadWriteExclusive);
    return platform::OpenFile(Path(), other);
  }
  // The pending files in the directory, of any run.
  std::vector<std::string> PendingFiles() const {
    std::vector<std::string> out;
    for (const auto& e : platform::ListDirectory(dir.Path()))
      if (IsPendingNameOf(e.name, "LORVETER.HST")) out.push_back(e.name);
    return out;
  }
  // The run ends at once (killed): its locks go with it, its files stay.
  static void EndAtOnce() {
    History.File.Close();
    History.Pending.Close();
    History.HistoryOpen = false;
    History.Prepared = false;
  }

  ScratchDir dir;
  FakeListUI ui;
  bool useHistory = true;
};

TEST_F(HistoryTest, LineFormat) {
  EventRecord sticky = Parse("01/15/1992 M+      0003W Pay the rent");
  sticky.DueDate = {6, 15, 1992};  // a sticky event shows the occurrence it missed
  EventRecord acknowledged = sticky;
  acknowledged.StickyAcknowledged = true;
  EventRecord big = Parse("07/01/1992 999QW+ 0 Big");
  EventRecord memos = Parse("07/01/1992 D 0 Text");
  memos.Memos.set(1, "one");
  memos.Memos.set(3, "three");
  const struct {
    EventRecord r;
    const char* line;
  } cases[] = {
      {sticky, "01/15/1992 M+   0003W Pay the rent"},
      {acknowledged, "01/15/1992 M+   0003W Pay the rent"},
      {Parse("03/01/1992 3W 10 Gym"), "03/01/1992 3W   0010 Gym"},
      {Parse("01/01/1980 1MoSep 0 Labor day"), "09/07/1992 1Mo  0000 Labor day"},  // no month suffix
      {Parse("07/01/1992 LFrQ 0 Report"), "07/31/1992 LFr  0000 Report"},
      {big, "07/01/1992 999QW0000 Big"},  // cut to 5 columns
      {memos,
       "07/01/1992 D    0000 Text\x1C"
       "one\x1C"
       "three"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatHistoryLine(c.r), c.line);
}

TEST_F(HistoryTest, RecordsWaitInThePendingFileUntilTheCommit) {
  Write(Parse("06/01/1992 W 0 Gym", ".to:12/31/1992 cat:b"));
  EXPECT_TRUE(History.HistoryOpen);
  EXPECT_EQ(History.HistoryCount, 1);
  EXPECT_EQ(Pending(), "06/01/1992 W    0000 Gym\r\n.To:12/31/1992 Cat:B\r\n");
  Write(Parse("06/02/1992 O 0 Call"));
  EXPECT_EQ(Pending(), "06/01/1992 W    0000 Gym\r\n.To:12/31/1992 Cat:B\r\n06/02/1992 O    0000 Call\r\n");
  EXPECT_EQ(Contents(), "");  // the history file itself is untouched during the run
}

TEST_F(HistoryTest, CommitKeepsTheRecordsAndFreesTheFile) {
  testing::WriteFile(Path(), "old\r\n");
  Write(Parse("06/01/1992 W 0 Gym"));
  // Other runs may commit to the history file meanwhile.
  EXPECT_EQ(TryExclusiveOpen(), platform::FileStatus::Ok);
  EXPECT_EQ(CommitHistory().Added, 1);
  EXPECT_FALSE(History.HistoryOpen);
  EXPECT_EQ(CommitHistory().Added, 0);
  evlist::ReleaseList(true);  // after the commit nothing is withdrawn
  EXPECT_EQ(Contents(), "old\r\n06/01/1992 W    0000 Gym\r\n");
  EXPECT_TRUE(PendingFiles().empty());
}

TEST_F(HistoryTest, PendingFilesAreNamedPerRun) {
  EXPECT_EQ(PendingName("/d/LORVETER.HST"), "/d/LORVETER.HST.PENDING." + std::to_string(getpid()));
  for (const char* name : {"LORVETER.HST.PENDING", "LORVETER.HST.PENDING.1", "LORVETER.HST.PENDING.123456"})
    EXPECT_TRUE(IsPendingNameOf(name, "LORVETER.HST")) << name;
  for (const char* name : {"LORVETER.HST", "LORVETER.HST.PENDING.", "LORVETER.HST.PENDING.12a",
                           "LORVETER.HST.PENDINGS", "WORK.HST.PENDING.1", "lorveter.hst.pending.1"})
    EXPECT_FALSE(IsPendingNameOf(name, "LORVETER.HST")) << name;
}

// Two runs on one history file: each keeps its own pending records, and each
// commits its own. The second run is a process of its own, as it is in use.
TEST_F(HistoryTest, ASecondRunKeepsItsHistoryAndEachCommitsItsOwn) {
  testing::WriteFile(Path(), "old\r\n");
  Write(Parse("06/01/1992 W 0 First"));
  ASSERT_TRUE(History.HistoryOpen);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The second run: the first run's descriptors (and locks) are not its own.
    History.Pending.Close();
    History.HistoryOpen = false;
    History.Buffer.clear();
    bool on = true;
    FakeListUI childUI;
    WriteHistoryRecord(Parse("06/02/1992 W 0 Second"), on, childUI);
    const bool ok = on && History.HistoryOpen && childUI.HistoryErrors.empty() &&
                    RecoverHistory(Path()) == Recovery::Busy &&  // the first run's file stays
                    CommitHistory().Added == 1;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Contents(), "old\r\n06/02/1992 W    0000 Second\r\n");
  EXPECT_EQ(Pending(), "06/01/1992 W    0000 First\r\n");  // untouched by the second run
  EXPECT_EQ(CommitHistory().Added, 1);
  EXPECT_EQ(Contents(), "old\r\n06/02/1992 W    0000 Second\r\n06/01/1992 W    0000 First\r\n");
  EXPECT_TRUE(PendingFiles().empty());
}

// A run killed after its event file was replaced, before its records were in:
// the next run to commit finishes that commit first, then adds its own.
TEST_F(HistoryTest, ACommitCutOffInAnotherRunIsFinishedBeforeTheNextOne) {
  testing::WriteFile(Path(), "old\r\n");
  const std::string events = dir / "LORVETER.DAT", saved = "06/15/1992 W       0000  Gym\r\n";
  testing::WriteFile(events, "06/01/1992 W 0 Gym\r\n");
  Write(Parse("06/10/1992 O 0 Mine"));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    History.Pending.Close();  // the first run's descriptor, not the second run's
    History.HistoryOpen = false;
    History.Buffer.clear();
    bool on = true;
    FakeListUI childUI;
    WriteHistoryRecord(Parse("06/01/1992 W 0 Gym"), on, childUI);
    const platform::ContentId after{true, static_cast<std::int64_t>(saved.size()),
                                    platform::HashBytes(platform::HashSeed, saved)};
    const bool ok = on && PrepareCommit(events, platform::IdentifyFile(events), after, false);
    testing::WriteFile(events, saved);  // its new event file in place, then the end
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(PendingFiles().size(), 2u);
  EXPECT_EQ(CommitHistory().Added, 1);
  EXPECT_EQ(Contents(), "old\r\n06/01/1992 W    0000 Gym\r\n06/10/1992 O    0000 Mine\r\n");
  EXPECT_TRUE(PendingFiles().empty());
}

// Another run that read the same event file and saved first appended the records
// this run wrote as well: they are not written a second time. What it appended
// before this run read the file does not count.
TEST_F(HistoryTest, RecordsAnotherRunCommittedSinceTheLoadAreNotWrittenTwice) {
  const std::string gym1 = "06/01/1992 W    0000 Gym\r\n.Cat:H\r\n",
                    gym2 = "06/08/1992 W    0000 Gym\r\n.Cat:H\r\n", rent = "06/01/1992 M    0000 Rent\r\n";
  const std::string events = dir / "LORVETER.DAT";
  for (const bool othersSaved : {true, false}) {
    SCOPED_TRACE(othersSaved);
    testing::WriteFile(Path(), gym2);  // before the load
    testing::WriteFile(events, "x\r\n");
    NoteHistoryLength();
    Write(Parse("06/01/1992 W 0 Gym", ".cat:h"));
    Write(Parse("06/08/1992 W 0 Gym", ".cat:h"));
    Write(Parse("06/01/1992 M 0 Rent"));
    Write(Parse("06/01/1992 W 0 Gym", ".cat:h"));    // a second event with the same line
    testing::WriteFile(Path(), gym2 + gym1 + rent);  // the other run's commit
    const platform::ContentId before = platform::IdentifyFile(events);
    ASSERT_TRUE(PrepareCommit(events, before, before, false, othersSaved));
    const CommitResult done = CommitHistory();
    EXPECT_FALSE(done.Failed);
    EXPECT_EQ(done.Added, othersSaved ? 2 : 4);
    EXPECT_EQ(Contents(), othersSaved ? gym2 + gym1 + rent + gym2 + gym1
                                      : gym2 + gym1 + rent + gym1 + gym2 + rent + gym1);
  }
}

TEST_F(HistoryTest, DiscardLeavesTheHistoryFileAsItWas) {
  const std::string before = "05/01/1992 M    0000 Rent\r\n";
  struct Case {
    const char* name;
    bool exists;
    const char* contents;
    bool useHistoryAtRelease;
  } cases[] = {
      {"existing file", true, "05/01/1992 M    0000 Rent\r\n", true},
      {"empty file", true, "", true},
      {"no file", false, "", true},
      {"setting switched off meanwhile", true, "05/01/1992 M    0000 Rent\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::DeleteFile(Path());
    if (c.exists) {
      testing::WriteFile(Path(), c.contents);
      ASSERT_TRUE(platform::SetFileModifiedTime(Path(), 700000000));
    }
    useHistory = true;
    Write(Parse("06/01/1992 W 0 Gym"));
    Write(Parse("06/08/1992 W 0 Gym"));
    evlist::ReleaseList(c.useHistoryAtRelease);
    EXPECT_FALSE(History.HistoryOpen);
    EXPECT_EQ(History.HistoryCount, 0);
    EXPECT_EQ(testing::Exists(Path()), c.exists);
    EXPECT_FALSE(testing::Exists(PendingPath()));
    if (c.exists) {
      EXPECT_EQ(Contents(), c.contents);
      EXPECT_EQ(platform::FileModifiedTime(Path()), std::optional<std::time_t>(700000000));
    }
  }
  (void)before;
}

// An earlier run ended (killed, power cut) with its records pending: the next
// start finishes the commit when its save took effect, else discards them.
TEST_F(HistoryTest, TheNextStartFinishesOrDiscardsAnInterruptedCommit) {
  const std::string events = dir / "LORVETER.DAT";
  const std::string oldEvents = "06/01/1992 W 0 Gym\r\n", newEvents = "06/15/1992 W       0000  Gym\r\n";
  enum Stage { NoSave, Prepared, Replaced, Appended, AppendedWhole, ReplacedAgainLater };
  const struct {
    const char* name;
    Stage stage;
    bool inPlace;
    Recovery expected;
    bool recordsInHistory;
    bool earlierVersion = false;  // the one pending file of earlier versions
  } cases[] = {
      {"killed before the save", NoSave, false, Recovery::Discarded, false},
      {"killed after the marker, before the rename", Prepared, false, Recovery::Discarded, false},
      {"killed after the rename", Replaced, false, Recovery::Finished, true},
      {"killed while appending", Appended, false, Recovery::Finished, true},
      {"killed after appending", AppendedWhole, false, Recovery::Finished, true},
      {"renamed, then rewritten by another program", ReplacedAgainLater, false, Recovery::Finished, true},
      {"in place, torn", ReplacedAgainLater, true, Recovery::Discarded, false},
      {"in place, written", Replaced, true, Recovery::Finished, true},
      {"left by an earlier version", Replaced, false, Recovery::Finished, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteFile(Path(), "old\r\n");
    testing::WriteFile(events, oldEvents);
    useHistory = true;
    Write(Parse("06/01/1992 W 0 Gym"));
    Write(Parse("06/08/1992 W 0 Gym"));
    const platform::ContentId before = platform::IdentifyFile(events);
    platform::ContentId after{true, static_cast<std::int64_t>(newEvents.size()),
                              platform::HashBytes(platform::HashSeed, newEvents)};
    if (c.stage != NoSave) {
      ASSERT_TRUE(PrepareCommit(events, before, after, c.inPlace));
    }
    if (c.stage >= Replaced) testing::WriteFile(events, newEvents);
    if (c.stage == Appended) testing::WriteFile(Path(), "old\r\n06/01/1992 W    0000 Gym\r\n06/0");
    if (c.stage == AppendedWhole)
      testing::WriteFile(Path(), "old\r\n06/01/1992 W    0000 Gym\r\n06/08/1992 W    0000 Gym\r\n");
    if (c.stage == ReplacedAgainLater) testing::WriteFile(events, "something else\r\n");
    const std::string pending = testing::ReadFile(PendingPath());
    EndAtOnce();
    ASSERT_EQ(testing::ReadFile(PendingPath()), pending);
    if (c.earlierVersion) {
      ASSERT_EQ(platform::RenameFile(PendingPath(), Path() + ".PENDING"), 0);
    }

    EXPECT_EQ(RecoverHistory(Path()), c.expected);
    EXPECT_EQ(Contents(), c.recordsInHistory
                              ? "old\r\n06/01/1992 W    0000 Gym\r\n06/08/1992 W    0000 Gym\r\n"
                              : "old\r\n");
    EXPECT_TRUE(PendingFiles().empty());
    EXPECT_EQ(RecoverHistory(Path()), Recovery::Nothing);
  }
}

TEST_F(HistoryTest, APendingFileInUseByAnotherRunIsLeftAlone) {
  const std::string other = Path() + ".PENDING.99999";
  testing::WriteFile(other, "06/01/1992 W    0000 Gym\r\n");
  platform::File held;  // its run is still going
  {
    platform::OpenModeGuard mode(platform::ReadWriteExclusive);
    ASSERT_EQ(platform::OpenFile(other, held), platform::FileStatus::Ok);
  }
  EXPECT_EQ(RecoverHistory(Path()), Recovery::Busy);
  Write(Parse("06/02/1992 O 0 Call"));
  EXPECT_TRUE(ui.HistoryErrors.empty());
  EXPECT_EQ(CommitHistory().Added, 1);
  EXPECT_EQ(Contents(), "06/02/1992 O    0000 Call\r\n");
  EXPECT_EQ(testing::ReadFile(other), "06/01/1992 W    0000 Gym\r\n");
  held.Close();  // that run ended without saving: the next one discards it
  EXPECT_EQ(RecoverHistory(Path()), Recovery::Discarded);
  EXPECT_TRUE(PendingFiles().empty());
}

// A write error on a nearly full disk: the run's records are withdrawn at once,
// so that the pending file holds no room the save of the event file may need.
TEST_F(HistoryTest, AFailedWriteIsReportedAndFreesThePendingRecords) {
  // A file-size limit just above the first record: the second cannot be written.
  Write(Parse("06/01/1992 W 0 Gym"));
  {
    const testing::FileSizeLimit limit(30);
    ASSERT_TRUE(limit.Active());
    Write(Parse("06/08/1992 W 0 Gym"));
  }
  EXPECT_EQ(ui.HistoryWriteErrors, (std::vector<std::string>{Path()}));
  EXPECT_FALSE(useHistory);
  EXPECT_FALSE(History.HistoryOpen);
  EXPECT_EQ(History.HistoryCount, 0);
  EXPECT_TRUE(PendingFiles().empty());
  Write(Parse("06/15/1992 W 0 Gym"));  // history is off for the rest of the run
  EXPECT_EQ(CommitHistory().Added, 0);
  EXPECT_FALSE(testing::Exists(Path()));
  EXPECT_EQ(WriteErrorText(Path()).rfind("Error writing history file ", 0), 0u);
}

// The save's commit, step by step: the marker and the history file's lock from
// the first half, taken back when the event file could not be replaced.
TEST_F(HistoryTest, ACancelledCommitKeepsTheRecordsPendingAndFreesTheFile) {
  testing::WriteFile(Path(), "old\r\n");
  const std::string events = dir / "LORVETER.DAT";
  testing::WriteFile(events, "x\r\n");
  const platform::ContentId before = platform::IdentifyFile(events);
  const platform::ContentId after{true, 3, 1};
  Write(Parse("06/01/1992 W 0 Gym"));
  ASSERT_TRUE(PrepareCommit(events, before, after, false));
  EXPECT_EQ(TryExclusiveOpen(), platform::FileStatus::Locked);  // until the commit
  EXPECT_NE(Pending().find("#COMMIT"), std::string::npos);
  CancelCommit();
  EXPECT_EQ(TryExclusiveOpen(), platform::FileStatus::Ok);
  EXPECT_EQ(Pending(), "06/01/1992 W    0000 Gym\r\n");
  EXPECT_TRUE(History.HistoryOpen);
  EXPECT_EQ(History.HistoryCount, 1);
  // The run goes on and saves later.
  Write(Parse("06/08/1992 W 0 Gym"));
  ASSERT_TRUE(PrepareCommit(events, before, after, false));
  EXPECT_EQ(CommitHistory().Added, 2);
  EXPECT_EQ(Contents(), "old\r\n06/01/1992 W    0000 Gym\r\n06/08/1992 W    0000 Gym\r\n");
  // Cancelled and then killed: nothing was saved, nothing is committed.
  Write(Parse("06/15/1992 W 0 Gym"));
  ASSERT_TRUE(PrepareCommit(events, before, after, false));
  CancelCommit();
  EndAtOnce();
  testing::WriteFile(events, "changed by another program\r\n");
  EXPECT_EQ(RecoverHistory(Path()), Recovery::Discarded);
  EXPECT_EQ(Contents(), "old\r\n06/01/1992 W    0000 Gym\r\n06/08/1992 W    0000 Gym\r\n");
}

// The first half cannot take the history file (another program holds it): the
// run's records are withdrawn and the history file is left as it was.
TEST_F(HistoryTest, APrepareThatCannotTakeTheHistoryFileWithdrawsTheRecords) {
  LockWaitMs = 50;
  testing::WriteFile(Path(), "old\r\n");
  Write(Parse("06/01/1992 W 0 Gym"));
  platform::File holder;
  {
    platform::OpenModeGuard mode(platform::ReadWriteExclusive);
    ASSERT_EQ(platform::OpenFile(Path(), holder), platform::FileStatus::Ok);
  }
  const platform::ContentId none{};
  EXPECT_FALSE(PrepareCommit(dir / "LORVETER.DAT", none, none, false));
  EXPECT_NE(Pending().find("06/01/1992"), std::string::npos);
  EXPECT_EQ(Pending().find("#COMMIT"), std::string::npos);  // no marker was left
  holder.Close();
  EXPECT_EQ(Contents(), "old\r\n");
}

// The second half fails (the history file cannot grow): the history file keeps
// its length, the marked pending file stays, and the next run finishes it.
TEST_F(HistoryTest, AFailedCommitIsFinishedByTheNextRun) {
  testing::WriteFile(Path(), "old\r\n");
  const std::string events = dir / "LORVETER.DAT";
  testing::WriteFile(events, "x\r\n");
  Write(Parse("06/01/1992 W 0 Gym"));
  const platform::ContentId before{true, 1, 1};
  ASSERT_TRUE(PrepareCommit(events, before, platform::IdentifyFile(events), false));
  CommitResult done;
  {
    const testing::FileSizeLimit limit(10);
    ASSERT_TRUE(limit.Active());
    done = CommitHistory();
  }
  EXPECT_TRUE(done.Failed);
  EXPECT_EQ(done.Added, 0);
  EXPECT_FALSE(History.HistoryOpen);
  EXPECT_EQ(Contents(), "old\r\n");
  EXPECT_EQ(PendingFiles().size(), 1u);
  EXPECT_EQ(RecoverHistory(Path()), Recovery::Finished);
  EXPECT_EQ(Contents(), "old\r\n06/01/1992 W    0000 Gym\r\n");
  EXPECT_TRUE(PendingFiles().empty());
}

TEST_F(HistoryTest, ADeviceOrFifoIsRefusedAsAHistoryFile) {
  for (const char* target : {"/dev/full", "fifo"}) {
    SCOPED_TRACE(target);
    platform::DeleteFile(Path());
    if (std::string(target) == "fifo") {
      ASSERT_EQ(mkfifo(Path().c_str(), 0600), 0);
    } else {
      ASSERT_EQ(symlink(target, Path().c_str()), 0);
    }
    useHistory = true;
    ui.HistoryErrors.clear();
    Write(Parse("06/01/1992 W 0 Gym"));
    EXPECT_EQ(ui.HistoryErrors.size(), 1u);
    EXPECT_FALSE(useHistory);
    EXPECT_FALSE(History.HistoryOpen);
  }
}

TEST_F(HistoryTest, LockedFileIsReportedAndHistoryTurnedOff) {
  LockWaitMs = 50;  // held for the whole test
  platform::File holder;
  {
    platform::OpenModeGuard mode(platform::ReadWriteExclusive);
    ASSERT_EQ(platform::OpenOrCreate(Path(), holder), platform::FileStatus::Ok);
  }
  Write(Parse("06/01/1992 W 0 Gym"));
  EXPECT_EQ(ui.HistoryErrors, (std::vector<std::string>{Path()}));
  EXPECT_FALSE(useHistory);
  EXPECT_FALSE(History.HistoryOpen);
  Write(Parse("06/02/1992 W 0 Gym"));
  EXPECT_EQ(ui.HistoryErrors.size(), 1u);
  holder.Close();
  EXPECT_EQ(Contents(), "");
  EXPECT_EQ(OpenErrorText(Path()).rfind("Error opening history file ", 0), 0u);
}

TEST_F(HistoryTest, OffOrSuppressedWritesNothing) {
  bool off = false;
  WriteHistoryRecord(Parse("06/01/1992 W 0 Gym"), off, ui);
  SuppressHistory = true;
  Write(Parse("06/01/1992 W 0 Gym"));
  EXPECT_FALSE(History.HistoryOpen);
  EXPECT_FALSE(testing::Exists(Path()));
  EXPECT_TRUE(ui.HistoryErrors.empty());
  SuppressHistory = false;
}

}  // namespace lv::hist
