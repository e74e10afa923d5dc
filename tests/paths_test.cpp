// Path utilities: locating files along the search path, splitting and testing names.
#include "core/paths.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/fs.hpp"
#include "testutil.hpp"

namespace lv::paths {

using lv::testing::ScratchDir;
using lv::testing::WriteFile;

// Sets an environment variable for the guard's lifetime; the destructor puts back the earlier
// value, or removes the variable when there was none, so each test leaves the process environment
// as it found it.
class EnvGuard {
 public:
  EnvGuard(const char* name, const std::string& value) : name_(name) {
    // The old value is copied into a std::string before setenv runs, since the string getenv
    // returned may be overwritten by a later setenv.
    if (const char* old = getenv(name)) old_ = old, had_ = true;
    setenv(name, value.c_str(), 1);
  }
  ~EnvGuard() {
    // had_ tells an unset variable from one set to an empty string, so each is restored as it was.
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name passed in must outlive the guard, as the string literals
  // used here do.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// The lower-case lorveter.hlp in d1 wins over LORVETER.HLP in p1: matching ignores case, DPATH is
// searched before PATH, the missing nowhere entry is skipped, and the result keeps the name as it
// is on disk. The expectations treat the scratch directory as the current directory.
TEST(Paths, LocateFileSearchesCurrentDirThenDpathThenPath) {
  ScratchDir dir;
  mkdir((dir / "d1").c_str(), 0755);
  mkdir((dir / "p1").c_str(), 0755);
  WriteFile(dir / "d1/lorveter.hlp", "");
  WriteFile(dir / "p1/LORVETER.HLP", "");
  WriteFile(dir / "p1/only.txt", "");
  EnvGuard dpath("DPATH", dir / "nowhere" + ":" + dir / "d1");
  EnvGuard path("PATH", dir / "p1");
  EXPECT_EQ(LocateFile("LORVETER.HLP"), dir / "d1/lorveter.hlp");
  EXPECT_EQ(LocateFile("only.txt"), dir / "p1/only.txt");
  EXPECT_EQ(LocateFile("NEW.DAT"), dir / "NEW.DAT");  // found nowhere: expanded here
  // Once the file also exists here, the current directory is searched first and wins over d1.
  WriteFile(dir / "LORVETER.HLP", "");
  EXPECT_EQ(LocateFile("LORVETER.HLP"), dir / "LORVETER.HLP");
  EXPECT_EQ(LocateFile("d1"), dir / "d1");
}

// SplitPath upper-cases name and extension but keeps the directory as given, while DirOf expands
// it against the scratch directory; FileExists ignores case, accepts wildcards and passes over dot
// files and directories.
TEST(Paths, SplittingAndJoining) {
  ScratchDir dir;
  mkdir((dir / "sub").c_str(), 0755);
  const PathParts p = SplitPath("sub/work.dat");
  EXPECT_EQ(p.Dir, "sub/");
  EXPECT_EQ(p.Name, "WORK");
  EXPECT_EQ(p.Ext, ".DAT");
  EXPECT_EQ(SplitPath("sub").Dir, "sub/");  // an existing directory gets its "/"
  EXPECT_EQ(SplitPath("sub").Name, "");
  EXPECT_EQ(DirOf("sub/work.dat"), dir / "sub/");
  EXPECT_EQ(DirOf("work.dat"), "");
  EXPECT_EQ(NameOf("sub/work.dat") + ExtOf("sub/work.dat"), "WORK.DAT");
  EXPECT_EQ(JoinPath("a", "b"), "a/b");
  EXPECT_EQ(JoinPath("a/", "b"), "a/b");
  EXPECT_EQ(JoinPath("", "b"), "b");
  EXPECT_TRUE(IsDirectory("sub"));
  EXPECT_FALSE(IsDirectory("  "));
  WriteFile(dir / "sub/A.DAT", "");
  WriteFile(dir / "sub/.hidden.dat", "");
  EXPECT_TRUE(FileExists("sub/a.dat"));
  EXPECT_TRUE(FileExists("sub/*.DAT"));
  EXPECT_FALSE(FileExists("sub/.hidden.dat"));
  EXPECT_FALSE(FileExists("sub"));
}

// Only the last component is checked: the underscore in some_user passes while the one in MY_FILE
// fails, and an 11-letter name fails where the 8-letter LORVETER passes.
TEST(Paths, FileNameRulesAndShortening) {
  EXPECT_TRUE(IsValidFileName("LORVETER.DAT"));
  EXPECT_TRUE(IsValidFileName("A-B.TXT"));
  EXPECT_TRUE(IsValidFileName("/home/some_user/cal/WORK.DAT"));  // directories are the system's
  EXPECT_FALSE(IsValidFileName("MY_FILE.DAT"));
  EXPECT_FALSE(IsValidFileName("TOOLONGNAME.DAT"));
  EXPECT_FALSE(IsValidFileName("A..B"));
  EXPECT_FALSE(IsValidFileName("A B.DAT"));
  EXPECT_FALSE(IsValidFileName(""));
}

// A cut path shows that it was cut, and where: after whole components, or inside a name
// with its own mark.
TEST(Paths, ShortenPathCutsAtComponents) {
  struct Case {
    const char* path;
    int n;
    const char* shown;
  };
  // Traces on the 32-character path: 30 keeps "..." plus /user/calendar/LORVETER.DAT (3 + 27); at
  // 29 user no longer fits, leaving 25; 17 and 16 leave "..." plus the 13-character /LORVETER.DAT;
  // at 15 the slash goes and the 12-character name follows the mark; at 12 only its last 9
  // characters remain; at 3 there is no room for a mark and only the last 3 characters are shown.
  const Case cases[] = {
      {"  short  ", 30, "short"},
      {"/home/user/LORVETER.DAT", 23, "/home/user/LORVETER.DAT"},  // exactly fits
      {"/home/user/calendar/LORVETER.DAT", 30, ".../user/calendar/LORVETER.DAT"},
      {"/home/user/calendar/LORVETER.DAT", 29, ".../calendar/LORVETER.DAT"},
      {"/home/user/calendar/LORVETER.DAT", 17, ".../LORVETER.DAT"},
      {"/home/user/calendar/LORVETER.DAT", 16, ".../LORVETER.DAT"},
      {"/home/user/calendar/LORVETER.DAT", 15, "...LORVETER.DAT"},  // the name alone is too long
      {"/home/user/calendar/LORVETER.DAT", 12, "...VETER.DAT"},
      {"a/very-long-directory-name/x", 12, ".../x"},
      {"averyveryverylongname.dat", 10, "...ame.dat"},
      {"/home/user/LORVETER.DAT", 3, "DAT"},
  };
  // Besides the exact text, each result is checked to fit within n columns.
  for (const Case& c : cases) {
    const std::string shown = ShortenPath(c.path, c.n);
    EXPECT_EQ(shown, c.shown) << c.path << " in " << c.n;
    EXPECT_LE(static_cast<int>(shown.size()), c.n) << c.path;
  }
}

}  // namespace lv::paths
