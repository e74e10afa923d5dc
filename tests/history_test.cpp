// The history file: the line format, appending, commit and rollback.
#include "core/history.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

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
    cal::InitToday();
    evlist::ReleaseList(false);
    evlist::List.SuppressHistory = false;
    History.HistoryFileName = Path();
  }
  void TearDown() override {
    evlist::ReleaseList(false);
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
    platform::OpenModeGuard mode(2, 1);
    return platform::OpenFile(Path(), other);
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
  memos.Memo1 = "one";
  memos.Memo3 = "three";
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
  EXPECT_EQ(TryExclusiveOpen(), platform::FileStatus::Locked);  // held for the whole run
  EXPECT_EQ(CommitHistory().Added, 1);
  EXPECT_FALSE(History.HistoryOpen);
  EXPECT_EQ(TryExclusiveOpen(), platform::FileStatus::Ok);
  EXPECT_EQ(CommitHistory().Added, 0);
  evlist::ReleaseList(true);  // after the commit nothing is withdrawn
  EXPECT_EQ(Contents(), "old\r\n06/01/1992 W    0000 Gym\r\n");
  EXPECT_FALSE(testing::Exists(PendingPath()));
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
  enum Stage { NoSave, Prepared, Replaced, Appended, ReplacedAgainLater };
  const struct {
    const char* name;
    Stage stage;
    bool inPlace;
    Recovery expected;
    bool recordsInHistory;
  } cases[] = {
      {"killed before the save", NoSave, false, Recovery::Discarded, false},
      {"killed after the marker, before the rename", Prepared, false, Recovery::Discarded, false},
      {"killed after the rename", Replaced, false, Recovery::Finished, true},
      {"killed while appending", Appended, false, Recovery::Finished, true},
      {"renamed, then rewritten by another program", ReplacedAgainLater, false, Recovery::Finished, true},
      {"in place, torn", ReplacedAgainLater, true, Recovery::Discarded, false},
      {"in place, written", Replaced, true, Recovery::Finished, true},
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
    if (c.stage == ReplacedAgainLater) testing::WriteFile(events, "something else\r\n");
    // The ending: the process is gone, its locks with it.
    const std::string pending = testing::ReadFile(PendingPath());
    History.File.Close();
    History.Pending.Close();
    History.HistoryOpen = false;
    ASSERT_EQ(testing::ReadFile(PendingPath()), pending);

    EXPECT_EQ(RecoverHistory(Path()), c.expected);
    EXPECT_EQ(Contents(), c.recordsInHistory
                              ? "old\r\n06/01/1992 W    0000 Gym\r\n06/08/1992 W    0000 Gym\r\n"
                              : "old\r\n");
    EXPECT_FALSE(testing::Exists(PendingPath()));
    EXPECT_EQ(RecoverHistory(Path()), Recovery::Nothing);
  }
}

TEST_F(HistoryTest, APendingFileInUseByAnotherRunIsLeftAlone) {
  Write(Parse("06/01/1992 W 0 Gym"));
  EXPECT_EQ(RecoverHistory(Path()), Recovery::Busy);
  EXPECT_TRUE(testing::Exists(PendingPath()));
}

TEST_F(HistoryTest, AFailedWriteIsReportedAndOnlyWhatWasWrittenCounts) {
  // A file-size limit just above the first record: the second cannot be written.
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  const auto previous = signal(SIGXFSZ, SIG_IGN);
  Write(Parse("06/01/1992 W 0 Gym"));
  struct rlimit small = old;
  small.rlim_cur = 30;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Write(Parse("06/08/1992 W 0 Gym"));
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, previous);
  EXPECT_EQ(ui.HistoryWriteErrors, (std::vector<std::string>{Path()}));
  EXPECT_FALSE(useHistory);
  EXPECT_EQ(History.HistoryCount, 1);
  EXPECT_EQ(Pending(), "06/01/1992 W    0000 Gym\r\n");  // no torn record
  EXPECT_EQ(CommitHistory().Added, 1);
  EXPECT_EQ(Contents(), "06/01/1992 W    0000 Gym\r\n");
  EXPECT_EQ(WriteErrorText(Path()).rfind("Error writing history file ", 0), 0u);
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
  platform::File holder;
  {
    platform::OpenModeGuard mode(2, 1);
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
  evlist::List.SuppressHistory = true;
  Write(Parse("06/01/1992 W 0 Gym"));
  EXPECT_FALSE(History.HistoryOpen);
  EXPECT_FALSE(testing::Exists(Path()));
  EXPECT_TRUE(ui.HistoryErrors.empty());
}

}  // namespace lv::hist
