// Child programs: the start errors and their codes, the exit status that is no error,
// and the clean state a child starts in (default signals, empty mask, no descriptor of
// ours).
#include "platform/process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>

#include "tests/testutil.hpp"

namespace lv::platform {
namespace {

using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

std::string MakeScript(const std::string& path, const std::string& body, mode_t mode = 0755) {
  WriteFile(path, body);
  chmod(path.c_str(), mode);
  return path;
}

std::vector<std::string> Env() { return EnvironmentWith("LORVET_TEST_MARK", "1"); }

// The other half runs in a copy of the process: its text comes back whole, what it
// changes stays in the copy, and this process's half runs here, once. A copy that
// fails hands back nothing, and the caller does that half itself.
TEST(Process, WorkBesideInACopyComesBackWholeOrNotAtAll) {
  int ownRuns = 0, changedByOther = 0;
  std::string text;
  const std::string big(3 * 1024 * 1024, 'x');  // more than a pipe holds
  const bool copied = RunBesideInCopy(
      [&] {
        ++changedByOther;
        return big + "end";
      },
      [&] { ++ownRuns; }, text);
  EXPECT_EQ(ownRuns, 1);
  EXPECT_EQ(changedByOther, 0);
  if (copied) {
    EXPECT_EQ(text.size(), big.size() + 3);
    EXPECT_EQ(text.compare(big.size(), 3, "end"), 0);
  } else {
    EXPECT_TRUE(text.empty());  // a machine with one processor
  }

  ownRuns = 0;
  EXPECT_FALSE(RunBesideInCopy([]() -> std::string { throw std::runtime_error("no"); }, [&] { ++ownRuns; }, text));
  EXPECT_EQ(ownRuns, 1);
  EXPECT_TRUE(text.empty());
}

TEST(Process, StartErrorsGiveTheCodesOfTheExecutionService) {
  ScratchDir dir;
  MakeScript(dir / "plain", "echo no interpreter line\n", 0644);
  MakeScript(dir / "noformat",
             "\x7f"
             "ELFgarbage",
             0755);
  MakeScript(dir / "badinterp", "#!/nonexistent/interpreter\nexit 0\n");
  MakeScript(dir / "exit3", "#!/bin/sh\nexit 3\n");
  mkdir((dir / "sub").c_str(), 0755);
  symlink((dir / "loop2").c_str(), (dir / "loop1").c_str());
  symlink((dir / "loop1").c_str(), (dir / "loop2").c_str());
  struct Case {
    std::string path;
    int code;
  } cases[] = {
      {dir / "missing", 2},
      {"", 2},
      {dir / "sub", 2},                   // a directory
      {dir / "plain", 2},                 // not executable: no permission
      {dir / "plain/x", 2},               // not a directory
      {dir / "loop1", 2},                 // symbolic link loop
      {dir / std::string(5000, 'n'), 2},  // name too long
      {dir / "badinterp", 2},             // script without a valid interpreter
      {dir / "noformat", 11},             // executable, but no program format
      {dir / "exit3", 0},                 // its exit status is no start error
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExecErrorCode(RunInteractive(c.path, Env())), c.code) << c.path.substr(0, 80);
}

TEST(Process, AnEnvironmentTooLongIsCode10) {
  ScratchDir dir;
  const std::string script = MakeScript(dir / "ok", "#!/bin/sh\nexit 0\n");
  std::vector<std::string> env = Env();
  env.push_back("HUGE=" + std::string(200000, 'x'));  // beyond the limit of one string
  EXPECT_EQ(ExecErrorCode(RunInteractive(script, env)), 10);
}

TEST(Process, ErrorsWithoutATestableCauseMapLikeTheService) {
  const struct {
    int err, code;
  } table[] = {{0, 0}, {ENOMEM, 8}, {EAGAIN, 8}, {E2BIG, 10}, {ENOEXEC, 11}, {EIO, 5}};
  for (const auto& t : table) EXPECT_EQ(ExecErrorCode(t.err), t.code) << t.err;
}

TEST(Process, TheChildStartsCleanAndGetsOurEnvironmentWithTheMarker) {
  ScratchDir dir;
  // Our own state a child must not inherit: ignored and blocked signals, an open
  // descriptor without close-on-exec.
  struct sigaction ignore {
  }, oldPipe{}, oldTstp{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &oldPipe);
  sigaction(SIGTSTP, &ignore, &oldTstp);
  sigset_t block, oldMask;
  sigemptyset(&block);
  sigaddset(&block, SIGUSR1);
  sigaddset(&block, SIGCHLD);
  sigprocmask(SIG_BLOCK, &block, &oldMask);
  const int leak = open("/dev/null", O_RDONLY);
  ASSERT_GE(leak, 3);
  const int fd = dup2(leak, 7);
  ASSERT_EQ(fd, 7);

  const std::string out = dir / "state";
  const std::string script =
      MakeScript(dir / "probe",
                 "#!/bin/sh\n"
                 // Signals 32 and 33 belong to the C library, which keeps them.
                 "for f in SigBlk SigIgn; do\n"
                 "  v=$(grep \"^$f:\" /proc/$$/status | cut -f2)\n"
                 "  echo \"$f $(( 0x$v & 0x7fffffff ))\"\n"
                 "done > " +
                     out +
                     "\n"
                     "if [ -e /proc/$$/fd/7 ]; then echo leaked; else echo closed; fi >> " +
                     out +
                     "\n"
                     "echo \"mark=$LORVET_TEST_MARK path=${PATH:+set}\" >> " +
                     out + "\n");
  setenv("LORVET_TEST_MARK", "old", 1);
  const int err = RunInteractive(script, Env());
  unsetenv("LORVET_TEST_MARK");

  close(7);
  close(leak);
  sigprocmask(SIG_SETMASK, &oldMask, nullptr);
  sigaction(SIGPIPE, &oldPipe, nullptr);
  sigaction(SIGTSTP, &oldTstp, nullptr);

  ASSERT_EQ(err, 0);
  EXPECT_EQ(ReadFile(out),
            "SigBlk 0\n"
            "SigIgn 0\n"
            "closed\n"
            "mark=1 path=set\n");
}

TEST(Process, WhileWaitingInterruptAndQuitAreIgnoredThenRestored) {
  ScratchDir dir;
  // The child interrupts its parent: we must survive it and keep our handlers.
  const std::string script =
      MakeScript(dir / "kill", "#!/bin/sh\nkill -INT $PPID\nkill -QUIT $PPID\nexit 0\n");
  struct sigaction mine {
  }, old{};
  static volatile sig_atomic_t caught = 0;
  mine.sa_handler = [](int) { caught = 1; };
  sigemptyset(&mine.sa_mask);
  sigaction(SIGINT, &mine, &old);
  EXPECT_EQ(RunInteractive(script, Env()), 0);
  EXPECT_EQ(caught, 0);
  struct sigaction now {};
  sigaction(SIGINT, &old, &now);
  EXPECT_EQ(now.sa_handler, mine.sa_handler);
}

}  // namespace
}  // namespace lv::platform
