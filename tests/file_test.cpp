// File services: sharing locks, text lines, the atomic rewrite, case-insensitive names.
#include "platform/file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/fs.hpp"
#include "testutil.hpp"

namespace lv::platform {

using lv::testing::ReadFile;
using lv::testing::ScratchDir;
using lv::testing::WriteFile;

TEST(File, SharingModesLockAgainstEachOther) {
  ScratchDir dir;
  WriteFile(dir / "a.dat", "x\r\n");
  File exclusive, shared;
  {
    OpenModeGuard g(2, 1);
    ASSERT_EQ(OpenFile("a.dat", exclusive), FileStatus::Ok);
  }
  {
    OpenModeGuard g(0, 4);
    EXPECT_EQ(OpenFile("a.dat", shared), FileStatus::Locked);
  }
  exclusive.Close();
  {
    OpenModeGuard g(0, 4);
    ASSERT_EQ(OpenFile("a.dat", shared), FileStatus::Ok);
    File second;
    EXPECT_EQ(OpenFile("a.dat", second), FileStatus::Ok);  // deny none shares with readers
  }
  {
    OpenModeGuard g(2, 1);
    EXPECT_EQ(OpenFile("a.dat", exclusive), FileStatus::Locked);
  }
  EXPECT_EQ(OpenFile("missing.dat", shared), FileStatus::NotFound);
  EXPECT_EQ(OpenFile(".", shared), FileStatus::IsDirectory);
  EXPECT_EQ(OpenFile(std::string(300, 'a'), shared), FileStatus::TooLong);
}

TEST(File, LinesEndWithCrLfOrLfAndByte26EndsTheText) {
  ScratchDir dir;
  WriteFile(dir / "t.txt", "one\r\ntwo\n\r\nthree\x1A" "after\r\n");
  File f;
  ASSERT_EQ(OpenFile("t.txt", f), FileStatus::Ok);
  LineReader r(f);
  std::string line;
  std::vector<std::string> lines;
  while (r.Next(line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "three"}));
  EXPECT_FALSE(r.Failed());

  WriteFile(dir / "u.txt", "last line without end");
  File g;
  ASSERT_EQ(OpenFile("u.txt", g), FileStatus::Ok);
  LineReader r2(g);
  ASSERT_TRUE(r2.Next(line));
  EXPECT_EQ(line, "last line without end");
  EXPECT_FALSE(r2.Next(line));
}

TEST(File, RewriteReplacesWholeOrNotAtAll) {
  ScratchDir dir;
  WriteFile(dir / "E.DAT", "old\r\n");
  chmod((dir / "E.DAT").c_str(), 0640);
  {
    Rewrite w;
    ASSERT_EQ(w.Begin("e.dat"), FileStatus::Ok);  // any spelling finds the file
    w.WriteLine("new");
    EXPECT_EQ(ReadFile(dir / "E.DAT"), "old\r\n");  // nothing visible before the commit
    ASSERT_EQ(w.Commit(dir / "E.BAK"), FileStatus::Ok);
  }
  EXPECT_EQ(ReadFile(dir / "E.DAT"), "new\r\n");
  EXPECT_EQ(ReadFile(dir / "E.BAK"), "old\r\n");
  struct stat st{};
  stat((dir / "E.DAT").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  {
    Rewrite abandoned;
    ASSERT_EQ(abandoned.Begin("E.DAT"), FileStatus::Ok);
    abandoned.WriteLine("half");
  }  // dropped without commit: the old file stays, no temporary is left
  EXPECT_EQ(ReadFile(dir / "E.DAT"), "new\r\n");
  EXPECT_EQ(ListDirectory(dir.Path()).size(), 4u);  // ".", "..", E.BAK, E.DAT
}

TEST(File, RewriteFollowsSymbolicLinks) {
  ScratchDir dir;
  mkdir((dir / "real").c_str(), 0755);
  WriteFile(dir / "real/cal.dat", "old\r\n");
  ASSERT_EQ(symlink("real/cal.dat", (dir / "link.dat").c_str()), 0);
  Rewrite w;
  ASSERT_EQ(w.Begin("link.dat"), FileStatus::Ok);
  w.WriteLine("new");
  ASSERT_EQ(w.Commit(), FileStatus::Ok);
  EXPECT_EQ(ReadFile(dir / "real/cal.dat"), "new\r\n");
  struct stat st{};
  ASSERT_EQ(lstat((dir / "link.dat").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(File, RewriteFailsCleanlyInAReadOnlyDirectory) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  ScratchDir dir;
  mkdir((dir / "ro").c_str(), 0755);
  WriteFile(dir / "ro/x.dat", "old\r\n");
  chmod((dir / "ro").c_str(), 0555);
  Rewrite w;
  EXPECT_NE(w.Begin("ro/x.dat"), FileStatus::Ok);
  chmod((dir / "ro").c_str(), 0755);
}

TEST(Fs, ExpandPathGivesOnDiskSpelling) {
  ScratchDir dir;
  mkdir((dir / "Cal").c_str(), 0755);
  WriteFile(dir / "Cal/Work.Dat", "");
  WriteFile(dir / "Cal/work.dat", "");
  EXPECT_EQ(ExpandPath("cal/WORK.DAT"), dir / "Cal/Work.Dat");  // first in byte order
  EXPECT_EQ(ExpandPath("CAL/work.dat"), dir / "Cal/work.dat");  // exact match wins
  EXPECT_EQ(ExpandPath("cal/./x/../NEW.DAT"), dir / "Cal/NEW.DAT");
  EXPECT_EQ(ExpandPath("cal/"), dir / "Cal/");
  EXPECT_TRUE(WildcardMatch("*.*", "README"));
  EXPECT_TRUE(WildcardMatch("lorv*.dat", "LORVETER.DAT"));
  EXPECT_TRUE(WildcardMatch("LORVETER.?AT", "lorveter.dat"));
  EXPECT_FALSE(WildcardMatch("*.DAT", "LORVETER.HST"));
}

}  // namespace lv::platform
