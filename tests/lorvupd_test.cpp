// lorvupd: validation messages with carets, key matching, the rewrite and its console lines.
#include "batch/lorvupd.hpp"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "platform/clock.hpp"
#include "testutil.hpp"

namespace lv::batch {

using lv::testing::ReadFile;
using lv::testing::ScratchDir;
using lv::testing::WriteFile;

namespace {

struct NoProgress : Progress {
  void Start(const std::string&, const std::string&) override {}
  void Count(long) override {}
  void Finish(long) override {}
};

// Runs the real program with the given shell-quoted arguments; returns its output.
std::string RunLorvupdBinary(const std::string& args, int* status = nullptr) {
  int st = 0;
  const std::string out = testing::CommandOutput(std::string(LORVUPD_PATH) + " " + args + " 2>&1", st);
  if (status) *status = st;
  return out;
}

}  // namespace

class LorvupdTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetFixedClock(1992, 6, 15); }
  void TearDown() override { platform::SetClock(nullptr); }
};

TEST_F(LorvupdTest, SplitsKeyAndRecord) {
  Command c = SplitCommand("\tClub_night  02/01/1992\tM 0 Club  night ");
  EXPECT_EQ(c.Key, "Club night");
  EXPECT_EQ(c.Record, "02/01/1992 M 0 Club  night");
  EXPECT_EQ(SplitCommand("* 01/01/1992 O 0 x").Key, "");
  EXPECT_EQ(SplitCommand("").Record, "");
}

TEST_F(LorvupdTest, ValidationMessagesAndCarets) {
  struct Case {
    const char* record;
    const char* message;
    int column, carets;
  };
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
  for (const char* ok : {"01/01/1992 M 5W x", "01/01/1992 M W x", "01/01/1992 S 9999 x", "1/1/92x 3W+ 0 x"}) {
    EXPECT_EQ(ValidateRecord(ok).Ok, std::string(ok).rfind("1/1/92x", 0) != 0) << ok;
  }
}

TEST_F(LorvupdTest, FloatingDatesAreWrittenIntoTheRecord) {
  EXPECT_EQ(ValidateRecord("01/01/1992 2Tu 0 Club").Record, "01/14/1992 2Tu 0 Club");
  EXPECT_EQ(ValidateRecord("01/01/92  lfrq+  3w  Quarter  end").Record, "01/31/1992 lfrq+  3w  Quarter  end");
  // Once a year: September of this year (June now), whatever the date said.
  EXPECT_EQ(ValidateRecord("01/01/1980 1MoSep 0 Labor day").Record, "09/07/1992 1MoSep 0 Labor day");
  EXPECT_EQ(ValidateRecord("01/01/1980 LDaFeb 0 Feb end").Record, "02/28/1993 LDaFeb 0 Feb end");
  // A warning error is reported on the rewritten record.
  const Validation v = ValidateRecord("01/01/92 2Tu xx Club");
  EXPECT_EQ(v.Record, "01/14/1992 2Tu xx Club");
  EXPECT_EQ(v.Column, 16);
}

TEST_F(LorvupdTest, KeyRemovesMatchingRecordsWithTheirContinuationLines) {
  ScratchDir dir;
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
  EXPECT_EQ(UpdateEventFile("LORVETER.DAT", "x", "01/01/1992 M 0 x", np), UpdateOutcome::Replaced);
  EXPECT_EQ(ReadFile(dir / "LORVETER.DAT"),
            "1/1/92 M 0 x\r\n"
            "\r\n"
            "01/01/1992 M 0 y\r\n"
            "01/01/1992 M 0 x\r\n");
}

TEST_F(LorvupdTest, LockedFileIsAReadErrorAfterTheWaitAndNothingChanges) {
  ScratchDir dir;
  NoProgress np;
  WriteFile(dir / "LORVETER.DAT", "01/01/1992 M 0 keep\r\n");
  const int fd = open((dir / "LORVETER.DAT").c_str(), O_RDONLY);
  ASSERT_EQ(flock(fd, LOCK_SH), 0);
  EXPECT_EQ(UpdateEventFile("LORVETER.DAT", "", "01/01/1992 M 0 x", np, 50), UpdateOutcome::ReadError);
  close(fd);
  EXPECT_EQ(ReadFile(dir / "LORVETER.DAT"), "01/01/1992 M 0 keep\r\n");
}

TEST_F(LorvupdTest, MissingFileIsCreated) {
  ScratchDir dir;
  NoProgress np;
  EXPECT_EQ(UpdateEventFile("LORVETER.DAT", "x", "01/01/1992 M 0 x", np), UpdateOutcome::Added);
  EXPECT_EQ(ReadFile(dir / "LORVETER.DAT"), "01/01/1992 M 0 x\r\n");
}

// A lock released within the wait: lorvupd takes its turn and adds its record.
TEST_F(LorvupdTest, WaitsForALockHeldBriefly) {
  ScratchDir dir;
  WriteFile(dir / "LORVETER.DAT", "01/01/1992 M 0 keep\r\n");
  const int fd = open((dir / "LORVETER.DAT").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  FILE* p = popen((std::string(LORVUPD_PATH) + " '*' 02/01/1992 O 0 waited 2>&1").c_str(), "r");
  ASSERT_NE(p, nullptr);
  usleep(300 * 1000);
  close(fd);
  int status = 0;
  const std::string out = testing::ReadAllAndClose(p, status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_NE(out.find("Record added to LORVETER.DAT"), std::string::npos) << out;
  EXPECT_EQ(ReadFile(dir / "LORVETER.DAT"), "01/01/1992 M 0 keep\r\n02/01/1992 O 0 waited\r\n");
}

TEST_F(LorvupdTest, ExitStatusOfEachOutcome) {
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
  EXPECT_EQ(usage.rfind("Usage: lorvupd key date frequency warning text...\n", 0), 0u) << usage;
  EXPECT_NE(usage.find("Exit status: 0"), std::string::npos);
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
  EXPECT_EQ(RunLorvupdBinary("'*' 13/01/1992 O 0 x", &status),
            "Lorvet Batch Update Program  Version 3.1\n"
            "Due Date missing or invalid\n"
            "13/01/1992 O 0 x\n"
            "^^^^^^^^^^\n");
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(RunLorvupdBinary("'*' 01/01/1992 M 12345 x"),
            "Lorvet Batch Update Program  Version 3.1\n"
            "Invalid warning-day value\n"
            "01/01/1992 M 12345 x\n"
            "             ^^\n");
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

  WriteFile(dir / "lorveter.dat", "01/01/1992 M 0 Rent\r\n");
  const std::string out = RunLorvupdBinary("Rent 02/01/1992 M 3 Rent 'caf\xC3\xA9'", &status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(out,
            "Lorvet Batch Update Program  Version 3.1\n"
            "Loading lorveter file: " + dir / "lorveter.dat" + " - 1\n"
            "Updating lorveter file: " + dir / "lorveter.dat" + " - 1\n"
            "Record replaced in LORVETER.DAT\n");
  EXPECT_EQ(ReadFile(dir / "lorveter.dat"), "02/01/1992 M 3 Rent caf\x82\r\n");

  // A file that cannot be opened: status 2 (root may open anything).
  if (geteuid() != 0) {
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
  EXPECT_EQ(ReadFile(dir / "data/LORVETER.DAT"), "01/01/1992 M 0 Rent\r\n02/01/1992 O 0 New\r\n");
  EXPECT_FALSE(lv::testing::Exists(dir / "work/LORVETER.DAT"));
}

}  // namespace lv::batch
