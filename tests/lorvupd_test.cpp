// lorvupd: validation messages with carets, key matching, the rewrite and its console lines.
#include "batch/lorvupd.hpp"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/clock.hpp"
#include "testutil.hpp"

namespace lv::batch {

using lv::testing::ReadFile;
using lv::testing::ScratchDir;
using lv::testing::WriteFile;

namespace {

// Progress that ignores every callback, for the UpdateEventFile calls that need no console counts.
struct NoProgress : Progress {
  void Start(const std::string&, const std::string&) override {}
  void Count(long) override {}
  void Finish(long) override {}
};

// Runs the real program with the given shell-quoted arguments; returns its output.
std::string RunLorvupdBinary(const std::string& args, int* status = nullptr) {
  int st = 0;
  // Appending 2>&1 merges standard error into the returned text, so error lines and usage compare
  // in the order the program printed them; the status is stored only when the caller asked for it.
  const std::string out = testing::CommandOutput(std::string(LORVUPD_PATH) + " " + args + " 2>&1", st);
  if (status) *status = st;
  return out;
}

// Runs lorvupd in cwd as a user whom file permissions bind, with its per-user
// directory in dir: root runs it as nobody (through setpriv), after giving dir to
// nobody. False when that cannot be done.
bool RunAsUser(const ScratchDir& dir, const std::string& cwd, const std::string& args, std::string& out,
               int& status) {
  std::string as;
  // Root passes every permission check, so under root the run moves to uid and gid 65534 through
  // setpriv; dir is handed to that user first so the program can still write its per-user
  // directory there.
  if (geteuid() == 0) {
    // Without an executable setpriv no bound user can be had, and false tells the caller so.
    if (access("/usr/bin/setpriv", X_OK) != 0) return false;
    if (std::system(("chown -R 65534:65534 '" + dir.Path() + "'").c_str()) != 0) return false;
    as = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  // XDG_CONFIG_HOME points the per-user directory into the scratch tree under dir/config, so the
  // caller can list what the program leaves there.
  out = testing::CommandOutput("cd '" + cwd + "' && XDG_CONFIG_HOME='" + dir / "config" + "' " + as +
                                   LORVUPD_PATH + " " + args + " 2>&1",
                               status);
  return true;
}

// The names are sorted so results compare against a fixed vector whatever order the directory
// returns.
std::vector<std::string> Entries(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

class LorvupdTest : public ::testing::Test {
 protected:
  // The fixed clock of 15 June 1992 decides floating dates and which dates of this year are
  // already past.
  void SetUp() override { platform::SetFixedClock(1992, 6, 15); }
  void TearDown() override { platform::SetClock(nullptr); }
};

TEST_F(LorvupdTest, SplitsKeyAndRecord) {
  // The first word is the key, with underscores read as spaces; the rest becomes the record with
  // its leading blanks dropped, the tab turned into one space and the trailing blank trimmed,
  // while the double blank inside the text is kept.
  Command c = SplitCommand("\tClub_night  02/01/1992\tM 0 Club  night ");
  EXPECT_EQ(c.Key, "Club night");
  EXPECT_EQ(c.Record, "02/01/1992 M 0 Club  night");
  // A key of * stands for no key, and an empty line gives an empty record.
  EXPECT_EQ(SplitCommand("* 01/01/1992 O 0 x").Key, "");
  EXPECT_EQ(SplitCommand("").Record, "");
}

TEST_F(LorvupdTest, ValidationMessagesAndCarets) {
  struct Case {
    const char* record;
    const char* message;
    int column, carets;
  };
  // Column is where the carets start under the echoed record, carets how many there are: an empty
  // record gets 15 at column 1, and "01/01/1992 M 0" is 14 characters long, so the missing text is
  // marked from column 15. Date errors cover the ten date characters, frequency errors one caret
  // at column 12, warning errors two at column 14.
  const Case cases[] = {
      {"", "Required fields missing", 1, 15},
      {"01/01/1992 M 0", "Required fields missing", 15, 15},
      {"13/01/1992 O 0 x", "Due Date missing or invalid", 1, 10},
      {"01/01/1992 m 0 x", "Invalid frequency code", 12, 1},
      {"01/01/1992 0D 0 x", "Invalid frequency code", 12, 1},
      {"01/01/1992 65536D 0 x", "Invalid frequency code", 12, 1},
      {"01/01/1992 S+ 0 x", "Invalid frequency code", 12, 1},
      {"01/01/1992 M 12345 x", "Invalid warning-day value", 14, 2},
      {"01/01/1992 M 5X x", "Invalid warning-day value", 14, 2},
  };
  for (const Case& c : cases) {
    const Validation v = ValidateRecord(c.record);
    EXPECT_FALSE(v.Ok) << c.record;
    EXPECT_EQ(v.Message, c.message) << c.record;
    EXPECT_EQ(v.Column, c.column) << c.record;
    EXPECT_EQ(v.Carets, c.carets) << c.record;
  }
  // The first three records are accepted and the last one is not: the expected Ok is true exactly
  // when the record does not begin with "1/1/92x".
  for (const char* ok : {"01/01/1992 M 5W x", "01/01/1992 M W x", "01/01/1992 S 9999 x", "1/1/92x 3W+ 0 x"}) {
    EXPECT_EQ(ValidateRecord(ok).Ok, std::string(ok).rfind("1/1/92x", 0) != 0) << ok;
  }
}

TEST_F(LorvupdTest, FloatingDatesAreWrittenIntoTheRecord) {
  // The frequency decides the date: 1 January 1992 was a Wednesday, so the second Tuesday is the
  // 14th.
  EXPECT_EQ(ValidateRecord("01/01/1992 2Tu 0 Club").Record, "01/14/1992 2Tu 0 Club");
  // Only the date field is replaced: the two-digit year comes back as 1992, and the double blanks
  // in the rest of the record stay.
  EXPECT_EQ(ValidateRecord("01/01/92  lfrq+  3w  Quarter  end").Record, "01/31/1992 lfrq+  3w  Quarter  end");
  // Once a year: September of this year (June now), whatever the date said.
  EXPECT_EQ(ValidateRecord("01/01/1980 1MoSep 0 Labor day").Record, "09/07/1992 1MoSep 0 Labor day");
  // February 1992 is already past on 15 June 1992, so the record lands in 1993, on 02/28/1993, the
  // end of that February.
  EXPECT_EQ(ValidateRecord("01/01/1980 LDaFeb 0 Feb end").Record, "02/28/1993 LDaFeb 0 Feb end");
  // A warning error is reported on the rewritten record.
  const Validation v = ValidateRecord("01/01/92 2Tu xx Club");
  EXPECT_EQ(v.Record, "01/14/1992 2Tu xx Club");
  // On the rewritten record the warning field follows "01/14/1992 2Tu ", 15 characters, so it
  // starts at column 16; on the record as typed it would have been column 14.
  EXPECT_EQ(v.Column, 16);
}

TEST_F(LorvupdTest, KeyRemovesMatchingRecordsWithTheirContinuationLines) {
  ScratchDir dir;
  // The file mixes CRLF and LF line ends and holds an empty line and continuation lines after
  // records.
  WriteFile(dir / "LORVETER.DAT",
            "01/01/1992 M       0000  Club night\r\n"
            ".Cat:C\r\n"
            "01/02/1992 M       0000  club night lower case\r\n"
            "01/03/1992 M 0 Club night typed short\n"
            "\r\n"
            "01/04/1992 M       0000  Other\r\n"
            ".To:12/31/1992\r\n"
            "Club night\r\n");
  NoProgress np;
  // Expected: the key is compared case-sensitively with the start of the text from the fourth word
  // on, so "Club night" with its ".Cat:C" line and "Club night typed short" go, while "club night
  // lower case" and the bare "Club night" line, which is no record, stay; every kept line ends in
  // CRLF and the new record goes last.
  EXPECT_EQ(UpdateEventFile("LORVETER.DAT", "Club night", "02/01/1992 M 0 Club night", np),
            UpdateOutcome::Replaced);
  EXPECT_EQ(ReadFile(dir / "LORVETER.DAT"),
            "01/02/1992 M       0000  club night lower case\r\n"
            "\r\n"
            "01/04/1992 M       0000  Other\r\n"
            ".To:12/31/1992\r\n"
            "Club night\r\n"
            "02/01/1992 M 0 Club night\r\n");
  // A key that matches nothing adds; no key always adds.
  EXPECT_EQ(UpdateEventFile("LORVETER.DAT", "Dentist", "03/01/1992 O 0 Dentist", np), UpdateOutcome::Added);
  // No key appends without removing anything, so both Dentist records remain, one after the other.
  EXPECT_EQ(UpdateEventFile("LORVETER.DAT", "", "03/02/1992 O 0 Dentist", np), UpdateOutcome::Added);
  EXPECT_NE(ReadFile(dir / "LORVETER.DAT").find("Dentist\r\n03/02/1992 O 0 Dentist\r\n"), std::string::npos);
}

TEST_F(LorvupdTest, ShortLinesAreNeverRemovedAndEmptyLinesDoNotDetachContinuations) {
  ScratchDir dir;
  // 13 characters + key length 1: too short to be matched by key "x".
  WriteFile(dir / "LORVETER.DAT",
            "1/1/92 M 0 x\r\n"
            "01/01/1992 M 0 x\r\n"
            "\r\n"
            ".Cat:X\r\n"
            "01/01/1992 M 0 y\r\n");
  NoProgress np;
  // "1/1/92 M 0 x" survives although its text is x, while the ".Cat:X" line still goes with the
  // removed record above it, across the empty line, which itself stays.
  EXPECT_EQ(UpdateEventFile("LORVETER.DAT", "x", "01/01/1992 M 0 x", np), UpdateOutcome::Replaced);
  EXPECT_EQ(ReadFile(dir / "LORVETER.DAT"),
            "1/1/92 M 0 x\r\n"
            "\r\n"
            "01/01/1992 M 0 y\r\n"
            "01/01/1992 M 0 x\r\n");
}

// Lines longer than lorvupd reads at once go through in parts, unchanged unless
// the key removes them, whatever their line ends, byte 26 or code page 437 bytes.
TEST_F(LorvupdTest, LongLinesAreCopiedOrRemovedWhole) {
  std::string text(200000, 'x');
  // A high byte every 997 characters carries code page 437 bytes through the copy, and byte 26
  // inside the line must be copied like any other byte.
  for (std::size_t i = 0; i < text.size(); i += 997) text[i] = static_cast<char>(0x80 + i % 128);
  text[150001] = '\x1A';
  const std::string blanks(100000, ' ');  // word 4 lies beyond the first part
  struct Case {
    const char* name;
    std::string key, before, after;
    bool replaced;
  };
  // Each case gives the file before, the key, and the file expected after minus the appended
  // record; replaced says whether the key must remove something. Lines of 65535, 65536, 65537 and
  // 131072 bytes put line ends on both sides of a part boundary, the lone CR before CRLF stays and
  // the final LF becomes CRLF; a byte 26 followed only by line ends and another byte 26 is dropped
  // with them, while text after byte 26 keeps all 300000 line ends, each as CRLF.
  const Case cases[] = {
      {"a long record and its continuation line removed, a long one kept", "Rent",
       "01/01/1992 M 0 Rent " + text + "\r\n.Cat:R\r\n01/01/1992 M 0 Other " + text +
           "\n01/02/1992 M 0 Rent short\r\n" + text + "\r\n",
       "01/01/1992 M 0 Other " + text + "\r\n" + text + "\r\n", true},
      {"the key decided far into the line", "Rent",
       "01/01/1992" + blanks + "M 0 Rent " + text + "\r\n01/01/1992" + blanks + "M 0 Other\r\n01/01/1992 M" +
           blanks + "0 Ren\r\n",
       "01/01/1992" + blanks + "M 0 Other\r\n01/01/1992 M" + blanks + "0 Ren\r\n", true},
      {"a line end split across parts", "",
       std::string(65535, 'a') + "\r\n" + std::string(65536, 'b') + "\r\n" + std::string(65537, 'c') +
           "\r\r\n" + std::string(131072, 'd') + "\n",
       std::string(65535, 'a') + "\r\n" + std::string(65536, 'b') + "\r\n" + std::string(65537, 'c') +
           "\r\r\n" + std::string(131072, 'd') + "\r\n", false},
      {"the text ends at a byte 26 followed only by line ends", "",
       "01/01/1992 M 0 " + text + "\r\n\x1A" + std::string(300000, '\n') + "\x1A",
       "01/01/1992 M 0 " + text + "\r\n", false},
      {"a byte 26 with text after it is kept", "",
       "a\x1A" + std::string(300000, '\n') + "b\r\n",
       [] {
         std::string s = "a\x1A\r\n";
         for (int i = 1; i < 300000; ++i) s += "\r\n";
         return s + "b\r\n";
       }(),
       false},
  };
  ScratchDir dir;
  NoProgress np;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir / "LORVETER.DAT", c.before);
    const UpdateOutcome outcome = UpdateEventFile("LORVETER.DAT", c.key, "02/01/1992 M 0 Rent", np);
    EXPECT_EQ(outcome, c.replaced ? UpdateOutcome::Replaced : UpdateOutcome::Added);
    const std::string after = ReadFile(dir / "LORVETER.DAT");
    // The appended "02/01/1992 M 0 Rent\r\n" is 21 bytes; sizes are checked first, and EXPECT_TRUE
    // compares the whole text without printing hundreds of kilobytes when they differ.
    EXPECT_EQ(after.size(), c.after.size() + 21);
    EXPECT_TRUE(after == c.after + "02/01/1992 M 0 Rent\r\n");
  }
}

TEST_F(LorvupdTest, LockedFileIsAReadErrorAfterTheWaitAndNothingChanges) {
  ScratchDir dir;
  NoProgress np;
  WriteFile(dir / "LORVETER.DAT", "01/01/1992 M 0 keep\r\n");
  const int fd = open((dir / "LORVETER.DAT").c_str(), O_RDONLY);
  // A shared lock held here keeps UpdateEventFile from taking the file; its last argument, 50,
  // shortens the wait before it gives up with ReadError.
  ASSERT_EQ(flock(fd, LOCK_SH), 0);
  EXPECT_EQ(UpdateEventFile("LORVETER.DAT", "", "01/01/1992 M 0 x", np, 50), UpdateOutcome::ReadError);
  close(fd);
  // The failed update leaves the file as it was.
  EXPECT_EQ(ReadFile(dir / "LORVETER.DAT"), "01/01/1992 M 0 keep\r\n");
}

TEST_F(LorvupdTest, MissingFileIsCreated) {
  ScratchDir dir;
  NoProgress np;
  // A missing file is created holding only the new record, CRLF ended, and the outcome counts as
  // added.
  EXPECT_EQ(UpdateEventFile("LORVETER.DAT", "x", "01/01/1992 M 0 x", np), UpdateOutcome::Added);
  EXPECT_EQ(ReadFile(dir / "LORVETER.DAT"), "01/01/1992 M 0 x\r\n");
}

// A lock released within the wait: lorvupd takes its turn and adds its record.
TEST_F(LorvupdTest, WaitsForALockHeldBriefly) {
  ScratchDir dir;
  WriteFile(dir / "LORVETER.DAT", "01/01/1992 M 0 keep\r\n");
  // O_CLOEXEC keeps this descriptor, and so its lock, out of the processes popen starts; otherwise
  // the lock would outlive the close below and lorvupd would wait on it.
  const int fd = open((dir / "LORVETER.DAT").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  FILE* p = popen((std::string(LORVUPD_PATH) + " '*' 02/01/1992 O 0 waited 2>&1").c_str(), "r");
  ASSERT_NE(p, nullptr);
  // The lock goes after 300 ms, within the program's wait, so the run must end in status 0 with
  // the record appended.
  usleep(300 * 1000);
  close(fd);
  int status = 0;
  const std::string out = testing::ReadAllAndClose(p, status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_NE(out.find("Record added to LORVETER.DAT"), std::string::npos) << out;
  EXPECT_EQ(ReadFile(dir / "LORVETER.DAT"), "01/01/1992 M 0 keep\r\n02/01/1992 O 0 waited\r\n");
}

TEST_F(LorvupdTest, ExitStatusOfEachOutcome) {
  // Added and Replaced map to 0 and every failure outcome to 2.
  EXPECT_EQ(ExitStatusOf(UpdateOutcome::Added), 0);
  EXPECT_EQ(ExitStatusOf(UpdateOutcome::Replaced), 0);
  EXPECT_EQ(ExitStatusOf(UpdateOutcome::NoMemory), 2);
  EXPECT_EQ(ExitStatusOf(UpdateOutcome::ReadError), 2);
  EXPECT_EQ(ExitStatusOf(UpdateOutcome::WriteError), 2);
}

TEST_F(LorvupdTest, ConsoleOutputAndExitStatusOfWholeRuns) {
  ScratchDir dir;
  int status = -1;
  const std::string usage = RunLorvupdBinary("--help", &status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The usage text must start with its first line and name exit status 0.
  EXPECT_EQ(usage.rfind("Usage: lorvupd key date frequency warning text...\n", 0), 0u) << usage;
  EXPECT_NE(usage.find("Exit status: 0"), std::string::npos);
  // With no arguments the error lines are followed by the usage; the empty echo line stands for
  // the empty record under which the 15 carets sit.
  EXPECT_EQ(RunLorvupdBinary("", &status),
            "Lorvet Batch Update Program  Version 3.1\n"
            "Required fields missing\n"
            "\n"
            "^^^^^^^^^^^^^^^\n" +
                usage);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // Only a key: the error lines alone.
  EXPECT_EQ(RunLorvupdBinary("Key", &status),
            "Lorvet Batch Update Program  Version 3.1\n"
            "Required fields missing\n"
            "\n"
            "^^^^^^^^^^^^^^^\n");
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // The invalid date is echoed and underlined with ten carets, and the status is 1.
  EXPECT_EQ(RunLorvupdBinary("'*' 13/01/1992 O 0 x", &status),
            "Lorvet Batch Update Program  Version 3.1\n"
            "Due Date missing or invalid\n"
            "13/01/1992 O 0 x\n"
            "^^^^^^^^^^\n");
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // The two carets stand at column 14, after 13 blanks.
  EXPECT_EQ(RunLorvupdBinary("'*' 01/01/1992 M 12345 x"),
            "Lorvet Batch Update Program  Version 3.1\n"
            "Invalid warning-day value\n"
            "01/01/1992 M 12345 x\n"
            "             ^^\n");
  // None of the rejected runs created the event file.
  EXPECT_FALSE(lv::testing::Exists(dir / "LORVETER.DAT"));
  // Found nowhere: created in the current directory.
  EXPECT_EQ(RunLorvupdBinary("'*' 01/01/1992 M 0 x", &status),
            "Lorvet Batch Update Program  Version 3.1\n"
            "Loading lorveter file: " + dir / "LORVETER.DAT" + " - 0\n"
            "Updating lorveter file: " + dir / "LORVETER.DAT" + " - 1\n"
            "Record added to LORVETER.DAT\n");
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(dir / "LORVETER.DAT"), "01/01/1992 M 0 x\r\n");
  unlink((dir / "LORVETER.DAT").c_str());

  // A lowercase file name is found and rewritten under its own name, while the messages still name
  // LORVETER.DAT.
  WriteFile(dir / "lorveter.dat", "01/01/1992 M 0 Rent\r\n");
  const std::string out = RunLorvupdBinary("Rent 02/01/1992 M 3 Rent 'caf\xC3\xA9'", &status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(out,
            "Lorvet Batch Update Program  Version 3.1\n"
            "Loading lorveter file: " + dir / "lorveter.dat" + " - 1\n"
            "Updating lorveter file: " + dir / "lorveter.dat" + " - 1\n"
            "Record replaced in LORVETER.DAT\n");
  // The old Rent record is replaced, and the UTF-8 argument reaches the file as a single byte.
  EXPECT_EQ(ReadFile(dir / "lorveter.dat"), "02/01/1992 M 3 Rent caf\x82\r\n");

  // A file that cannot be opened: status 2 (root may open anything).
  if (geteuid() != 0) {
    // With mode 0 the file cannot be opened, which ends in "Error reading" and status 2; the mode
    // is put back afterwards.
    chmod((dir / "lorveter.dat").c_str(), 0);
    EXPECT_EQ(RunLorvupdBinary("'*' 02/01/1992 M 3 x", &status),
              "Lorvet Batch Update Program  Version 3.1\nError reading LORVETER.DAT\n");
    EXPECT_EQ(WEXITSTATUS(status), 2);
    chmod((dir / "lorveter.dat").c_str(), 0644);
  }
}

TEST_F(LorvupdTest, FindsTheFileAlongDpathAndRewritesItThere) {
  ScratchDir dir;
  mkdir((dir / "data").c_str(), 0755);
  mkdir((dir / "work").c_str(), 0755);
  WriteFile(dir / "data/LORVETER.DAT", "01/01/1992 M 0 Rent\r\n");
  const std::string out =
      RunLorvupdBinary("'*' 02/01/1992 O 0 New -- 2>&1; true; cd " + dir / "work" + " && DPATH=/nonexistent:" + dir / "data" + " " +
          LORVUPD_PATH + " '*' 02/01/1992 O 0 New");
  EXPECT_NE(out.find("Record added to LORVETER.DAT"), std::string::npos) << out;
  // The record is added to the file found in data, and none is created in work.
  EXPECT_EQ(ReadFile(dir / "data/LORVETER.DAT"), "01/01/1992 M 0 Rent\r\n02/01/1992 O 0 New\r\n");
  EXPECT_FALSE(lv::testing::Exists(dir / "work/LORVETER.DAT"));
}

// A directory that takes no new file: a writable event file in it is rewritten in
// place after its previous contents were copied to the per-user directory (the copy
// is gone once the new contents are on disk); a missing one cannot be created,
// which is an error in writing.
TEST_F(LorvupdTest, AClosedDirectory) {
  ScratchDir dir;
  const std::string closed = dir / "closed", empty = dir / "empty";
  mkdir(closed.c_str(), 0755);
  mkdir(empty.c_str(), 0755);
  mkdir((dir / "config").c_str(), 0755);
  // The second record ends in LF only and must come back ending in CRLF.
  WriteFile(closed + "/LORVETER.DAT", "01/01/1992 M 0 Rent\r\n01/01/1992 M 0 Keep\n");
  struct stat before {};
  ASSERT_EQ(stat((closed + "/LORVETER.DAT").c_str(), &before), 0);
  // Mode 0555 lets no new entry be made in either directory, while the file inside closed stays
  // writable.
  chmod(closed.c_str(), 0555);
  chmod(empty.c_str(), 0555);
  std::string out;
  int status = -1;
  // Skipped when no user bound by permissions can be had.
  if (!RunAsUser(dir, closed, "Rent 02/01/1992 M 3 Rent", out, status)) GTEST_SKIP() << "no setpriv";
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  EXPECT_NE(out.find("Record replaced in LORVETER.DAT"), std::string::npos) << out;
  EXPECT_EQ(ReadFile(closed + "/LORVETER.DAT"), "01/01/1992 M 0 Keep\r\n02/01/1992 M 3 Rent\r\n");
  struct stat after {};
  ASSERT_EQ(stat((closed + "/LORVETER.DAT").c_str(), &after), 0);
  // The unchanged inode shows the file was rewritten in place rather than replaced by a new one.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(Entries(closed), std::vector<std::string>{"LORVETER.DAT"});
  // The copy of the previous contents in the per-user directory is gone after the run.
  EXPECT_EQ(Entries(dir / "config/lorvet"), std::vector<std::string>{});

  // setpriv was there for the first run, so this one can only fail inside the program.
  ASSERT_TRUE(RunAsUser(dir, empty, "'*' 02/01/1992 M 3 Rent", out, status));
  EXPECT_EQ(out,
            "Lorvet Batch Update Program  Version 3.1\n"
            "Error writing LORVETER.DAT\n");
  EXPECT_EQ(WEXITSTATUS(status), 2);
  // The failed write leaves nothing behind in empty.
  EXPECT_EQ(Entries(empty), std::vector<std::string>{});
  // Write permission is given back to both directories at the end.
  chmod(closed.c_str(), 0755);
  chmod(empty.c_str(), 0755);
}

// No byte of a record or a path reaches the terminal as a control: each shows as
// the glyph the full screen gives it, while the file keeps the bytes themselves.
TEST_F(LorvupdTest, ConsoleLinesShowControlBytesAsGlyphs) {
  ScratchDir dir;
  // The directory name carries escape and bell bytes, which reach the Loading line.
  const std::string odd = dir / "odd\x1b]0;title\x07\x1b[2J";
  mkdir(odd.c_str(), 0755);
  const std::string text = "Pay \x1b[31mred\x07\x7f\x01";
  const struct {
    std::string cwd, args, shown;
  } cases[] = {
      {dir.Path(), "'*' 13/01/1992 O 0 '" + text + "'", "13/01/1992 O 0 Pay \xE2\x86\x90[31mred\xE2\x80\xA2\xE2\x8C\x82\xE2\x98\xBA"},
      {odd, "'*' 01/01/1992 O 0 '" + text + "'", "/odd\xE2\x86\x90]0;title\xE2\x80\xA2\xE2\x86\x90[2J/LORVETER.DAT - 0"},
  };
  for (const auto& c : cases) {
    int status = -1;
    const std::string out = testing::CommandOutput("cd '" + c.cwd + "' && " + LORVUPD_PATH + " " + c.args + " 2>&1", status);
    EXPECT_NE(out.find(c.shown), std::string::npos) << out;
    // Every output byte other than newline must be at least 32 and not 127; bytes above 127 are
    // allowed, as the glyphs are multibyte UTF-8.
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](char ch) {
      const auto b = static_cast<unsigned char>(ch);
      return b == '\n' || (b >= 32 && b != 0x7F);
    })) << out;
  }
  // The file itself keeps the raw bytes of the text.
  EXPECT_EQ(ReadFile(odd + "/LORVETER.DAT"), "01/01/1992 O 0 " + text + "\r\n");
}

// The manual page gives the exit statuses the program uses and its two options.
TEST_F(LorvupdTest, ManualPageListsExitStatusesAndOptions) {
  // The manual page lies at man/lorvupd.1 two directory levels above LORVET_HELP_FILE.
  const std::string page =
      ReadFile((std::filesystem::path(LORVET_HELP_FILE).parent_path().parent_path() / "man/lorvupd.1").string());
  ASSERT_FALSE(page.empty());
  const std::size_t exits = page.find(".SH EXIT STATUS");
  ASSERT_NE(exits, std::string::npos);
  // The section runs from its heading up to the next .SH heading, or to the end of the page when
  // none follows, since npos minus the offset reaches past the end.
  const std::string section = page.substr(exits, page.find(".SH", exits + 1) - exits);
  // Each exit status constant must appear as its own ".B n" line within the section.
  for (const int code : {ExitDone, ExitInvalid, ExitFileError})
    EXPECT_NE(section.find(".B " + std::to_string(code) + "\n"), std::string::npos) << code;
  // "Always 0" must appear nowhere in the page.
  EXPECT_EQ(page.find("Always 0"), std::string::npos);
  for (const char* option : {".B \\-\\-help\n", ".B \\-\\-version\n"})
    EXPECT_NE(page.find(option), std::string::npos) << option;
}

}  // namespace lv::batch
