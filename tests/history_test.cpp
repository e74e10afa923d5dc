// The history file: the line format, appending, commit and rollback.
#include "core/history.hpp"

#include <gtest/gtest.h>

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

TEST_F(HistoryTest, RecordsReachTheFileAsTheyAreWritten) {
  Write(Parse("06/01/1992 W 0 Gym", ".to:12/31/1992 cat:b"));
  EXPECT_TRUE(History.HistoryOpen);
  EXPECT_EQ(History.HistoryCount, 1);
  EXPECT_EQ(Contents(), "06/01/1992 W    0000 Gym\r\n.To:12/31/1992 Cat:B\r\n");
  Write(Parse("06/02/1992 O 0 Call"));
  EXPECT_EQ(Contents(), "06/01/1992 W    0000 Gym\r\n.To:12/31/1992 Cat:B\r\n06/02/1992 O    0000 Call\r\n");
}

TEST_F(HistoryTest, CommitKeepsTheRecordsAndFreesTheFile) {
  testing::WriteFile(Path(), "old\r\n");
  Write(Parse("06/01/1992 W 0 Gym"));
  EXPECT_EQ(TryExclusiveOpen(), platform::FileStatus::Locked);  // held for the whole run
  EXPECT_EQ(CommitHistory(), 1);
  EXPECT_FALSE(History.HistoryOpen);
  EXPECT_EQ(TryExclusiveOpen(), platform::FileStatus::Ok);
  EXPECT_EQ(CommitHistory(), 0);
  evlist::ReleaseList(true);  // after the commit nothing is withdrawn
  EXPECT_EQ(Contents(), "old\r\n06/01/1992 W    0000 Gym\r\n");
}

TEST_F(HistoryTest, RollBackRestoresLengthAndTimeStampExactly) {
  const std::string before = "05/01/1992 M    0000 Rent\r\n";
  testing::WriteFile(Path(), before);
  ASSERT_TRUE(platform::SetFileModifiedTime(Path(), 700000000));
  Write(Parse("06/01/1992 W 0 Gym"));
  Write(Parse("06/08/1992 W 0 Gym"));
  ASSERT_NE(Contents(), before);

  evlist::ReleaseList(true);
  EXPECT_FALSE(History.HistoryOpen);
  EXPECT_EQ(Contents(), before);  // no end-of-file mark over the last line end
  EXPECT_EQ(platform::FileModifiedTime(Path()), std::optional<std::time_t>(700000000));
  EXPECT_EQ(History.HistoryCount, 0);
}

TEST_F(HistoryTest, RollBackOfAnEmptyFileLeavesItEmpty) {
  testing::WriteFile(Path(), "");
  Write(Parse("06/01/1992 W 0 Gym"));
  RollBackHistory();
  EXPECT_TRUE(testing::Exists(Path()));
  EXPECT_EQ(Contents(), "");
}

TEST_F(HistoryTest, RollBackRemovesAFileThisRunCreated) {
  Write(Parse("06/01/1992 W 0 Gym"));
  ASSERT_TRUE(testing::Exists(Path()));
  evlist::ReleaseList(true);
  EXPECT_FALSE(testing::Exists(Path()));
}

TEST_F(HistoryTest, ReleaseWithHistoryOffKeepsWhatWasWritten) {
  Write(Parse("06/01/1992 W 0 Gym"));
  evlist::ReleaseList(false);  // "Maintain history" was switched off meanwhile
  EXPECT_FALSE(History.HistoryOpen);
  EXPECT_EQ(Contents(), "06/01/1992 W    0000 Gym\r\n");
  EXPECT_EQ(TryExclusiveOpen(), platform::FileStatus::Ok);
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
