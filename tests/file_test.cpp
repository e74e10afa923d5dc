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

// An exclusive open makes a shared open return Locked. After it closes, two shared opens coexist,
// and while they are open an exclusive open is Locked. Outside any guard, a missing name gives
// NotFound, a directory gives IsDirectory and a 300-character name gives TooLong.
TEST(File, SharingModesLockAgainstEachOther) {
  ScratchDir dir;
  WriteFile(dir / "a.dat", "x\r\n");
  File exclusive, shared;
  {
    OpenModeGuard g(platform::ReadWriteExclusive);
    ASSERT_EQ(OpenFile("a.dat", exclusive), FileStatus::Ok);
  }
  {
    OpenModeGuard g(platform::ReadShared);
    EXPECT_EQ(OpenFile("a.dat", shared), FileStatus::Locked);
  }
  exclusive.Close();
  {
    OpenModeGuard g(platform::ReadShared);
    ASSERT_EQ(OpenFile("a.dat", shared), FileStatus::Ok);
    File second;
    EXPECT_EQ(OpenFile("a.dat", second), FileStatus::Ok);  // deny none shares with readers
  }
  {
    OpenModeGuard g(platform::ReadWriteExclusive);
    EXPECT_EQ(OpenFile("a.dat", exclusive), FileStatus::Locked);
  }
  EXPECT_EQ(OpenFile("missing.dat", shared), FileStatus::NotFound);
  EXPECT_EQ(OpenFile(".", shared), FileStatus::IsDirectory);
  EXPECT_EQ(OpenFile(std::string(300, 'a'), shared), FileStatus::TooLong);
}

// CR LF or LF ends a line; a lone CR stays in the line, and one at the very end of the file is
// dropped. Byte 26 ends the text only when nothing but marks and line ends follow it; anywhere
// else it is kept as data. In the 70000-newline case, the first newline ends "a" plus the mark,
// and the other 69999 give empty lines before "b".
TEST(File, LinesEndWithCrLfOrLfAndByte26EndsTheTextOnlyAtItsEnd) {
  using Lines = std::vector<std::string>;
  const std::string big(70000, 'x');  // the mark and what follows it across a buffer's end
  const struct {
    const char* name;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"line ends", "one\r\ntwo\n\r\nthree", {"one", "two", "", "three"}},
      {"mark in the middle of a line",
       std::string("thr\x1A"
                   "ee\r\nfour\r\n"),
       {"thr\x1A"
        "ee",
        "four"}},
      {"mark at a line's start, text after",
       std::string("one\r\n\x1A"
                   "two\r\n"),
       {"one",
        "\x1A"
        "two"}},
      {"mark, then more lines", std::string("one\x1A\r\ntwo\r\n"), {"one\x1A", "two"}},
      {"final CR LF and mark", std::string("one\r\n\x1A"), {"one"}},
      {"mark after the last line", std::string("one\x1A"), {"one"}},
      {"marks and line ends at the end", std::string("one\r\n\x1A\r\n\x1A\x1A\n"), {"one"}},
      {"CR before the mark", std::string("one\r\x1A"), {"one"}},
      {"mark far from the end", big + "\x1A" + big + "\r\n", {big + "\x1A" + big}},
      {"mark, then a buffer of line ends, then text", "a\x1A" + std::string(70000, '\n') + "b",
       [] {
         Lines l{"a\x1A"};
         l.insert(l.end(), 69999, "");
         l.push_back("b");
         return l;
       }()},
      {"marks inside lines of several buffers",
       [] {
         std::string s;
         for (int i = 0; i < 6000; ++i) s += (i % 1500 == 7 ? "line\x1A" : "line ") + std::to_string(i) + "\r\n";
         return s;
       }(),
       [] {
         Lines l;
         for (int i = 0; i < 6000; ++i) l.push_back((i % 1500 == 7 ? "line\x1A" : "line ") + std::to_string(i));
         return l;
       }()},
      {"only a mark", std::string("\x1A"), {}},
      {"no end on the last line", "last line without end", {"last line without end"}},
      {"CRs that are not line ends", std::string("a\rb\r\r\nc\r"), {"a\rb\r", "c"}},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir / "t.txt", c.bytes);
    File f;
    ASSERT_EQ(OpenFile("t.txt", f), FileStatus::Ok);
    LineReader r(f);
    std::string line;
    Lines lines;
    while (r.Next(line)) lines.push_back(line);
    EXPECT_EQ(lines.size(), c.lines.size());
    EXPECT_TRUE(lines == c.lines);
    EXPECT_FALSE(r.Failed());
    // The same lines in parts of any size, and again after going back to a line's start.
    for (const std::size_t maxBytes : {2, 3, 5, 65536}) {
      SCOPED_TRACE(maxBytes);
      ASSERT_EQ(f.Seek(0), FileStatus::Ok);
      LineReader parts(f);
      Lines joined;
      std::string current;
      std::string_view part;
      bool ends = false;
      std::int64_t lineStart = 0, secondLine = -1;
      bool oversized = false, atLineStart = true;
      for (bool rewound = false;;) {
        const std::int64_t at = parts.Offset();
        if (!parts.NextPart(part, ends, maxBytes)) break;
        // atLineStart carries the previous piece's ends flag, and starts true for the first piece.
        if (atLineStart) lineStart = at;
        atLineStart = ends;
        oversized = oversized || part.size() > maxBytes;
        current += part;
        if (!ends) continue;
        if (joined.size() == 1) secondLine = lineStart;
        joined.push_back(current);
        current.clear();
        // Rewinds only once, and only in cases with at least four lines.
        if (!rewound && joined.size() == 4 && secondLine >= 0) {
          ASSERT_TRUE(parts.Rewind(secondLine));
          joined.resize(1);
          rewound = true;
        }
      }
      EXPECT_FALSE(oversized);
      EXPECT_TRUE(joined == c.lines);
      EXPECT_FALSE(parts.Failed());
    }
  }
}

TEST(File, OnlyRegularFilesOpenAndNothingBlocks) {
  ScratchDir dir;
  // A FIFO with nothing writing to it would block an ordinary open. Every access mode must return
  // NotAFile at once, for /dev/null as well, and Rewrite refuses it too.
  ASSERT_EQ(mkfifo((dir / "LORVETER.DAT").c_str(), 0600), 0);
  for (const int access : {0, 1, 2}) {
    SCOPED_TRACE(access);
    OpenModeGuard g(access, 4);
    File f;
    EXPECT_EQ(OpenFile("LORVETER.DAT", f), FileStatus::NotAFile);  // at once: nobody writes the FIFO
    EXPECT_EQ(OpenOrCreate("LORVETER.DAT", f), FileStatus::NotAFile);
    EXPECT_EQ(OpenFile("/dev/null", f), FileStatus::NotAFile);
  }
  Rewrite w;
  EXPECT_EQ(w.Begin("LORVETER.DAT"), FileStatus::NotAFile);
}

// Begin finds the file under any spelling of its name. Lines go somewhere not yet visible, and
// Commit then replaces the file, keeps the old one as the backup, and carries over the 0640 mode.
// A Rewrite dropped without Commit leaves the old file and no extra entry, so the directory holds
// exactly four.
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
  struct stat st {};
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

// The link's target receives the new contents, and the link itself remains a symbolic link.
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
  struct stat st {};
  ASSERT_EQ(lstat((dir / "link.dat").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(File, RewriteFailsCleanlyInAReadOnlyDirectory) {
  // Root can write into a directory without write permission, so the check means nothing there.
  if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  ScratchDir dir;
  mkdir((dir / "ro").c_str(), 0755);
  WriteFile(dir / "ro/x.dat", "old\r\n");
  chmod((dir / "ro").c_str(), 0555);
  Rewrite w;
  EXPECT_NE(w.Begin("ro/x.dat"), FileStatus::Ok);
  // Restores write permission so the scratch directory's entries can be removed.
  chmod((dir / "ro").c_str(), 0755);
}

// The case-insensitive lookup takes the exact spelling when one exists; otherwise it takes the
// first match in byte order, and 'W' sorts before 'w'. "." and ".." are resolved, a name not on
// disk keeps its given spelling, and a trailing slash is kept. WildcardMatch ignores case, and
// "*.*" also matches a name with no dot.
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
