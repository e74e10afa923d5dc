// The printer service: the destinations of LORVET_PRINTER, appending, the failures that
// make it not ready, the 2-second time-out on its own clock, Retry and CANCEL.
#include "platform/printer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "tests/testutil.hpp"

namespace lv::platform {
namespace {

using testing::Exists;
using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

// Each test gets a scratch directory and a printer clock that moves only when the test changes
// now.
class Printer : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv(PrinterVariable);
    SetPrinterClock([this] { return now; });
  }
  void TearDown() override {
    PrinterCancel();
    SetPrinterClock(nullptr);
    unsetenv(PrinterVariable);
  }
  void Use(const std::string& value) {
    setenv(PrinterVariable, value.c_str(), 1);
    // The variable is set before the run starts.
    StartPrinterRun();
  }

  // Sends everything and ends the run; true when the destination took it all.
  bool Print(const std::string& data) {
    std::size_t at = 0;
    // PrinterSend may take only part of the data, so the rest is sent again until all is taken,
    // the destination is not ready, or 10000 tries pass.
    for (int tries = 0; at < data.size() && tries < 10000; ++tries) {
      const PrinterWrite w = PrinterSend(std::string_view(data).substr(at), now + 15);
      at += w.taken;
      if (w.notReady) return false;
    }
    return Finish() == PrinterEnd::Done;
  }
  // The clock stands still here: real time bounds each wait.
  PrinterEnd Finish() {
    PrinterEnd end = PrinterEnd::Waiting;
    // PrinterFinish reports Waiting while the destination is still busy, so it is polled until
    // another result comes back or 5000 tries pass.
    for (int tries = 0; end == PrinterEnd::Waiting && tries < 5000; ++tries) end = PrinterFinish(now + 15);
    return end;
  }

  ScratchDir dir;
  std::int64_t now = 1000000;
};

TEST_F(Printer, UnsetMeansTheFileInTheCurrentDirectoryAppendedTo) {
  WriteFile(dir / "LORVETER.PRN", "earlier\r\n");
  StartPrinterRun();
  ASSERT_TRUE(Print("page\r\n\f"));
  EXPECT_EQ(ReadFile(dir / "LORVETER.PRN"), "earlier\r\npage\r\n\f");
}

// Finishing a run that sent nothing neither creates the file nor starts the command.
TEST_F(Printer, NothingSentOpensNothing) {
  Use(dir / "never.prn");
  EXPECT_EQ(Finish(), PrinterEnd::Done);
  EXPECT_FALSE(Exists(dir / "never.prn"));
  Use("|touch " + (dir / "ran"));
  EXPECT_EQ(Finish(), PrinterEnd::Done);
  EXPECT_FALSE(Exists(dir / "ran"));
}

TEST_F(Printer, ACommandReadsTheDataAloneInItsGroupWithoutOurDescriptorsOrScreen) {
  // Descriptor 7 is opened without close-on-exec, so the command can check that it did not inherit
  // it.
  const int leak = dup2(open("/dev/null", O_RDONLY), 7);
  ASSERT_EQ(leak, 7);
  const std::string out = dir / "out";
  // The command records what its stdout and stderr point at, whether descriptor 7 is open, and
  // whether field 5 of /proc/$$/stat, its process group, equals its own pid.
  Use("|fds=$(readlink /proc/$$/fd/1 /proc/$$/fd/2); cat > " + out + "; echo \"$fds\" > " + out + ".fds;" +
      " [ -e /proc/$$/fd/7 ] && echo leaked >> " + out + ".fds;" +
      " [ \"$(cut -d' ' -f5 /proc/$$/stat)\" = $$ ] && echo own group >> " + out + ".fds");
  std::string data;
  // About 30 KB, more than a pipe buffers, so sending must proceed through partial writes.
  for (int i = 0; i < 3000; ++i) data += "line " + std::to_string(i) + "\r\n";  // beyond a pipe's buffer
  const bool ok = Print(data);
  close(7);
  ASSERT_TRUE(ok);
  // Comparing with == keeps a failure from printing the whole 30 KB.
  EXPECT_TRUE(ReadFile(out) == data);
  EXPECT_EQ(ReadFile(out + ".fds"), "/dev/null\n/dev/null\nown group\n");
}

TEST_F(Printer, DestinationsThatFailAreNotReady) {
  mkfifo((dir / "fifo").c_str(), 0644);
  mkdir((dir / "adir").c_str(), 0755);
  // The cases are a missing directory, a directory, a fifo with no reader, a command that fails
  // and a command that does not exist; commands must also be reported as ended.
  const std::string cases[] = {dir / "nodir/out.prn", dir / "adir", dir / "fifo", "|false",
                               "|nonexistent-command-of-lorvet"};
  for (const std::string& c : cases) {
    Use(c);
    EXPECT_FALSE(Print(std::string(100, 'x'))) << c;
    if (c[0] == '|') {
      EXPECT_TRUE(PrinterCommandEnded()) << c;
    }
  }
}

TEST_F(Printer, AReadOnlyFileIsNotReady) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  WriteFile(dir / "ro.prn", "");
  chmod((dir / "ro.prn").c_str(), 0444);
  Use(dir / "ro.prn");
  EXPECT_FALSE(Print("x"));
}

TEST_F(Printer, RetryOpensAgainWhatCouldNotBeOpened) {
  Use(dir / "later/out.prn");
  EXPECT_TRUE(PrinterSend("abc", now + 15).notReady);
  mkdir((dir / "later").c_str(), 0755);
  PrinterRetry();
  EXPECT_TRUE(Print("abc"));
  EXPECT_EQ(ReadFile(dir / "later/out.prn"), "abc");
}

TEST_F(Printer, ADestinationThatTakesNothingFor2SecondsIsNotReadyUntilRetried) {
  mkfifo((dir / "fifo").c_str(), 0644);
  // The fifo has a reader, so it can be opened, but the reader never drains it and writes stall
  // once the buffer is full.
  const int reader = open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);  // never reads
  ASSERT_GE(reader, 0);
  Use(dir / "fifo");
  const std::string data(1 << 20, 'x');
  PrinterWrite w = PrinterSend(data, now + 15);
  EXPECT_FALSE(w.notReady);
  EXPECT_LT(w.taken, data.size());
  // The first moment without progress counts as not ready only after a full PrinterTimeoutMs: one
  // millisecond short is still fine, and the next one is not.
  now += PrinterTimeoutMs - 1;
  EXPECT_FALSE(PrinterSend(data, now + 15).notReady);
  now += 1;
  EXPECT_TRUE(PrinterSend(data, now + 15).notReady);
  PrinterRetry();
  EXPECT_FALSE(PrinterSend(data, now + 15).notReady) << "the time-out starts anew";
  now += PrinterTimeoutMs;
  EXPECT_TRUE(PrinterSend(data, now + 15).notReady);
  close(reader);
}

TEST_F(Printer, AStuckCommandIsNotReadyAndCancelEndsItBeforeItPrints) {
  const std::string out = dir / "out";
  Use("|sleep 100; cat > " + out);
  ASSERT_FALSE(PrinterSend("partial job", now + 15).notReady);
  // The command is still asleep, so finishing waits; after PrinterTimeoutMs it turns to Failed
  // while the command keeps running.
  EXPECT_EQ(PrinterFinish(now + 15), PrinterEnd::Waiting);
  now += PrinterTimeoutMs;
  EXPECT_EQ(PrinterFinish(now + 15), PrinterEnd::Failed);
  EXPECT_FALSE(PrinterCommandEnded()) << "still running: Retry waits again";
  PrinterRetry();
  EXPECT_EQ(PrinterFinish(now + 15), PrinterEnd::Waiting);
  const int pid = PrinterCommandId();
  ASSERT_GT(pid, 0);
  // Cancel ends the whole process group before sleep returns, so cat never creates the output
  // file.
  PrinterCancel();
  // Its last members are gone once the system has collected them.
  bool gone = false;
  for (int i = 0; i < 5000 && !gone; ++i) {
    gone = kill(-pid, 0) == -1 && errno == ESRCH;
    if (!gone) usleep(1000);
  }
  EXPECT_TRUE(gone) << "the whole group was ended";
  EXPECT_EQ(PrinterCommandId(), 0);
  EXPECT_FALSE(Exists(out));
}

TEST_F(Printer, ACommandThatEndedIsStartedAgainOnTheNextData) {
  const std::string out = dir / "out";
  Use("|if [ -e " + (dir / "flag") + " ]; then cat > " + out + "; else touch " + (dir / "flag") +
      "; exit 1; fi");
  // The failed command has ended; after Retry the next data starts it again, and this time it
  // writes "second".
  EXPECT_FALSE(Print("first"));
  EXPECT_TRUE(PrinterCommandEnded());
  PrinterRetry();
  EXPECT_TRUE(Print("second"));
  EXPECT_EQ(ReadFile(out), "second");
}

TEST_F(Printer, ABrokenPipeDoesNotEndUs) {
  // head exits after one byte, so later writes hit a closed pipe. SIGPIPE must be ignored so that
  // the failure is reported as not ready instead of ending the process.
  Use("|head -c 1 > /dev/null");
  std::string data(1 << 20, 'x');
  EXPECT_FALSE(Print(data));
  struct sigaction now {};
  sigaction(SIGPIPE, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
}

}  // namespace
}  // namespace lv::platform
