// The xterm backend's output (captured from standard output), the terminal restored on
// signals, terminfo colours and the start-up terminal check.
#include "platform/terminal.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/terminal_xterm.hpp"

namespace lv::platform {
namespace {

// The exact tail that every path giving the terminal back must write. The tests compare only the
// last kLeave.size() bytes of the output with it, so earlier output is free, but any change to
// this sequence's order or contents fails each restore test.
const std::string kLeave = "\x1b[0m\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[?7h\x1b[0 q\x1b[?25h\x1b[?1049l";

// Runs f with standard output going to a file and returns what it wrote; standard input
// stays /dev/null while a Captured exists. (gtest's own messages must not be redirected.)
class Captured {
 public:
  // Saves the real standard input and points descriptor 0 at /dev/null, so the code under test
  // reads an empty input that is not a terminal instead of the runner's terminal.
  Captured() {
    savedIn_ = dup(STDIN_FILENO);
    const int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, STDIN_FILENO);
    close(devnull);
  }
  // Puts the saved descriptor back on standard input and closes the duplicate made by the
  // constructor.
  ~Captured() {
    dup2(savedIn_, STDIN_FILENO);
    close(savedIn_);
  }
  template <typename F>
  static std::string Run(F f) {
    // Flushing first keeps text that stdio buffered earlier out of the capture. The flush after
    // f() pushes f's buffered output into the file before descriptor 1 is switched back.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    char path[] = "/tmp/lorvet-term-XXXXXX";
    // mkstemp fills in the XXXXXX and opens a new file. Unlinking it at once leaves the descriptor
    // as its only reference, so the file vanishes when fd is closed.
    const int fd = mkstemp(path);
    unlink(path);
    dup2(fd, STDOUT_FILENO);
    f();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::string s;
    // The offset sits at the end of what f wrote, so rewinding to 0 lets the loop read it all
    // back. The loop stops at end of file (0) or on an error (-1).
    lseek(fd, 0, SEEK_SET);
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
    close(fd);
    return s;
  }

 private:
  int savedIn_;
};

// Each test starts on an 80 x 25 xterm backend with a blank 25-row page, the default cursor view
// and colour output. TearDown captures LeaveFullScreen's output so the restore sequence stays out
// of the test log.
class XtermTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Neither /dev/null nor the capture file is a terminal, so these variables give the size the
    // tests expect, matching the 25-row page.
    setenv("COLUMNS", "80", 1);
    setenv("LINES", "25", 1);
    UseXtermTerminal();
    Page() = TextPage(25);
    SetCursorView(CursorView{});
    SetMonochromeRendering(false);
  }
  void TearDown() override {
    Captured::Run([] { LeaveFullScreen(); });
    unsetenv("COLUMNS");
    unsetenv("LINES");
    UseHeadlessTerminal();
  }
  std::string Flush() {
    return Captured::Run([] { FlushScreen(); });
  }
  static std::string Enter() {
    return Captured::Run([] { EnterFullScreen(); });
  }
  // As a member, it is built before SetUp and destroyed after TearDown, so standard input is
  // /dev/null for the whole test, teardown included.
  Captured in;
};

TEST_F(XtermTest, EnteringAndLeavingTheFullScreen) {
  const std::string enter = Enter();
  EXPECT_EQ(enter.find("\x1b[?1049h"), 0u) << "the alternate screen first";
  EXPECT_NE(enter.find("\x1b[?1000h\x1b[?1002h\x1b[?1006h"), std::string::npos);
  EXPECT_NE(enter.find("\x1b[?7l"), std::string::npos) << "no autowrap";
  EXPECT_TRUE(InFullScreen());
  const std::string leave = Captured::Run([] { LeaveFullScreen(); });
  // Only the tail is compared, so LeaveFullScreen may write other sequences before the restore.
  EXPECT_GE(leave.size(), kLeave.size());
  EXPECT_EQ(leave.substr(leave.size() - kLeave.size()), kLeave);
  EXPECT_FALSE(InFullScreen());
  EXPECT_EQ(Flush(), "") << "nothing is drawn on the console screen";
}

TEST_F(XtermTest, OnlyChangedCellsAreWritten) {
  Enter();
  // The first flush after entering draws a page of blanks in 07h as a plain clear. The default
  // CursorView then shows as an underline (shape 3) at row 1, column 1.
  EXPECT_EQ(Flush(), "\x1b[?25l\x1b[0m\x1b[H\x1b[2J\x1b[1;1H\x1b[3 q\x1b[?25h")
      << "a blank page in 07h is the cleared terminal";
  EXPECT_EQ(Flush(), "") << "nothing changed, nothing written";

  // At takes column then row; the escape sequences give row then column. 0x1E is background 1 and
  // foreground E, which come out as 44 and 93.
  Page().At(5, 3) = Cell{'A', 0x1E};
  Page().At(6, 3) = Cell{0xC9, 0x1E};
  Page().At(7, 3) = Cell{0x1E, 0x4F};
  Page().At(9, 3) = Cell{'z', 0x07};
  // The trace hides the cursor, then moves to 3;5 and writes 'A' and CP437 0xC9 as ╔ under one
  // SGR, since the cells are adjacent and share a colour. ▲ needs a new SGR. Column 8 is
  // unchanged, so a move to 3;9 comes next. 'z' in 07 is a bare reset. The cursor goes back to 1;1
  // with no shape sequence, because the shape did not change.
  EXPECT_EQ(Flush(), "\x1b[?25l\x1b[3;5H\x1b[0;93;44mA╔\x1b[0;97;41m▲\x1b[3;9H\x1b[0mz\x1b[1;1H\x1b[?25h");

  // 0x9E differs from 0x1E only in bit 7. Changes are judged by what is shown, not by raw
  // attribute bytes, so nothing is rewritten.
  Page().At(5, 3).attr = 0x9E;  // only the blink bit: shown the same
  EXPECT_EQ(Flush(), "");
}

TEST_F(XtermTest, PcColoursAsSgr) {
  Enter();
  Flush();
  // A hidden cursor keeps cursor placement out of each flush, leaving the single changed cell to
  // search for.
  SetCursorView(CursorView{CursorShape::Hidden, 1, 1});
  const struct {
    std::uint8_t attr;
    const char* sgr;
  } cases[] = {{0x01, "\x1b[0;34;40m"}, {0x02, "\x1b[0;32;40m"}, {0x03, "\x1b[0;36;40m"},
               {0x04, "\x1b[0;31;40m"}, {0x05, "\x1b[0;35;40m"}, {0x06, "\x1b[0;33;40m"},
               {0x08, "\x1b[0;90;40m"}, {0x0F, "\x1b[0;97;40m"}, {0x70, "\x1b[0;30;47m"},
               {0x1F, "\x1b[0;97;44m"}, {0x6C, "\x1b[0;91;43m"}, {0xB5, "\x1b[0;35;46m"}};
  // Each case takes a fresh column, so each flush carries exactly one changed cell. Worked cases:
  // for 0x6C, background 6 gives 43 and foreground C (8 + 4) gives bright 91. For 0xB5, bit 7 is
  // dropped, background 3 gives 46 and foreground 5 gives 35.
  int col = 1;
  for (const auto& c : cases) {
    Page().At(col, 10) = Cell{'#', c.attr};
    const std::string s = Flush();
    EXPECT_NE(s.find(std::string(c.sgr) + "#"), std::string::npos) << int(c.attr) << ": " << s;
    ++col;
  }
}

TEST_F(XtermTest, MonochromeAttributes) {
  Enter();
  SetMonochromeRendering(true);
  SetCursorView(CursorView{CursorShape::Hidden, 1, 1});
  // The six cells are adjacent on row 1, so the expected run has no cursor moves between them.
  Page().At(1, 1) = Cell{'r', 0x70};
  Page().At(2, 1) = Cell{'b', 0x0F};
  Page().At(3, 1) = Cell{'u', 0x01};
  Page().At(4, 1) = Cell{'i', 0x00};
  Page().At(5, 1) = Cell{'n', 0x07};
  Page().At(6, 1) = Cell{'c', 0x1F};
  const std::string s = Flush();
  // Reverse, bold, underlined (blue on black), invisible, normal, bright on a background.
  EXPECT_NE(s.find("\x1b[0;7mr\x1b[0;1mb\x1b[0;4mu\x1b[0;8mi\x1b[0mn\x1b[0;7;1mc"), std::string::npos) << s;
}

TEST_F(XtermTest, ClippedToTheTerminalAndRedrawnWhenItsSizeChanges) {
  // The terminal is made smaller than the 80 x 25 page, so column 61 and row 21 lie just outside
  // it.
  setenv("COLUMNS", "60", 1);
  setenv("LINES", "20", 1);
  Enter();
  Flush();
  Page().At(61, 1) = Cell{'X', 0x1F};
  Page().At(1, 21) = Cell{'Y', 0x1F};
  SetCursorView(CursorView{CursorShape::Underline, 70, 22});
  const std::string s = Flush();
  EXPECT_EQ(s.find('X'), std::string::npos);
  EXPECT_EQ(s.find('Y'), std::string::npos);
  // Exact equality: the clipped cells produce no output at all, not even a cursor move.
  EXPECT_EQ(s, "\x1b[?25l") << "the cursor outside the terminal is hidden";

  setenv("COLUMNS", "80", 1);
  setenv("LINES", "30", 1);
  // The signal is raised in-process. The next flush then uses the new 80 x 30 size and rewrites
  // the whole page, including cells that were clipped before.
  std::raise(SIGWINCH);
  const std::string redraw = Flush();
  EXPECT_EQ(redraw.find("\x1b[?25l\x1b[0m\x1b[H\x1b[2J"), 0u) << "a new size redraws the whole page";
  EXPECT_NE(redraw.find("\x1b[1;61H\x1b[0;97;44mX"), std::string::npos);
  EXPECT_NE(redraw.find("\x1b[21;1HY"), std::string::npos) << "same colour: no new SGR";
}

TEST_F(XtermTest, CursorShapes) {
  Enter();
  Flush();
  SetCursorView(CursorView{CursorShape::Block, 10, 5});
  // The block shape (1 q) is sent only on the first flush after a shape change.
  EXPECT_EQ(Flush(), "\x1b[5;10H\x1b[1 q\x1b[?25h");
  SetCursorView(CursorView{CursorShape::Block, 11, 5});
  // The same shape in a new position sends only the move and the show.
  EXPECT_EQ(Flush(), "\x1b[5;11H\x1b[?25h");
  SetCursorView(CursorView{CursorShape::Hidden, 11, 5});
  // Hiding sends only the hide sequence; no move is needed.
  EXPECT_EQ(Flush(), "\x1b[?25l");
  SetCursorView(CursorView{CursorShape::Underline, 11, 5});
  EXPECT_EQ(Flush(), "\x1b[5;11H\x1b[3 q\x1b[?25h");
}

// A child process enters the full screen and is ended by the signal; what it wrote must
// end with the sequence that gives the terminal back.
class SignalRestore : public ::testing::TestWithParam<int> {};

TEST_P(SignalRestore, TheTerminalIsRestoredAndTheSignalEndsTheProcess) {
  const int sig = GetParam();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::fflush(stdout);
  // Flushing before fork keeps buffered test output from being written twice, once by each
  // process.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    const int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, STDIN_FILENO);
    setenv("COLUMNS", "80", 1);
    setenv("LINES", "25", 1);
    RemoveRunSignals();  // another test of this process may have started a run
    UseXtermTerminal();
    EnterFullScreen();
    Page().At(1, 1) = Cell{'Q', 0x1F};
    FlushScreen();
    // The backend's handler must write the restore sequence and then end the process by this same
    // signal, which the parent checks with WTERMSIG.
    std::raise(sig);
    _exit(42);  // not reached
  }
  // The parent must close its own write end, or read would never see end of file while the child
  // lives.
  close(fds[1]);
  std::string written;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) written.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  // The read loop has already ended, because the child's write end closes when it dies; waitpid
  // then collects its status.
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), sig);
  ASSERT_GE(written.size(), kLeave.size());
  EXPECT_EQ(written.substr(written.size() - kLeave.size()), kLeave);
  // 'Q' must appear, proving the flush really reached the pipe before the signal.
  EXPECT_NE(written.find('Q'), std::string::npos);
}

// In a run, SIGTERM and SIGHUP only ask the main flow to end the run. A hang-up
// reported again asks nothing more. While a save is written (EndingDeferred)
// SIGTERM, SIGHUP and SIGINT wait, and a waiting SIGTERM or SIGHUP joins the
// ending under way, while a waiting SIGINT ends the process once the save is
// done. Outside a save, a SIGTERM on top of a pending ending ends the process at
// once. The terminal is given back each time.
TEST(EndSignals, OneEndingHoweverManySignalsFollow) {
  // In the first case, SIGHUP sets the request and the second SIGHUP changes nothing. SIGTERM is
  // held inside the save, joins on leaving it and leaves EndRequested at SIGHUP. The final SIGTERM
  // then ends the process. In the third case, the held SIGINT ends the process as the save scope
  // closes, so "joined " is never written.
  const struct {
    const char* name;
    int first;
    bool interruptWhileSaving;
    const char* marks;  // what the child lived to say
    int endedBy;
  } cases[] = {
      {"hang-up first", SIGHUP, false, "asked again held joined ", SIGTERM},
      {"SIGTERM first", SIGTERM, false, "asked again held joined ", SIGTERM},
      {"SIGINT during the save", SIGHUP, true, "asked again held ", SIGINT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::fflush(stdout);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      const int devnull = open("/dev/null", O_RDONLY);
      dup2(devnull, STDIN_FILENO);
      setenv("COLUMNS", "80", 1);
      setenv("LINES", "25", 1);
      InstallRunSignals();
      UseXtermTerminal();
      EnterFullScreen();
      FlushScreen();
      // Marks go through write(2), not stdio, so they reach the pipe at once. stdio buffers are
      // not flushed when a signal kills the process.
      const auto mark = [](const char* text) { (void)!write(STDOUT_FILENO, text, std::strlen(text)); };
      std::raise(c.first);
      // Distinct exit codes show which check failed. The parent then sees a normal exit, and its
      // WIFSIGNALED assertion fails.
      if (EndRequested() != c.first) _exit(43);
      mark("asked ");
      std::raise(SIGHUP);
      if (EndRequested() != c.first) _exit(44);
      mark("again ");
      {
        // The held signals act when this object is destroyed at the closing brace.
        const EndingDeferred saving;
        std::raise(SIGTERM);
        if (c.interruptWhileSaving) std::raise(SIGINT);
        mark("held ");
      }
      if (EndRequested() != c.first) _exit(45);
      mark("joined ");
      std::raise(SIGTERM);
      _exit(42);  // not reached
    }
    close(fds[1]);
    std::string written;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) written.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), c.endedBy);
    EXPECT_NE(written.find(c.marks), std::string::npos) << written;
    if (c.endedBy == SIGINT) {
      EXPECT_EQ(written.find("joined"), std::string::npos) << written;
    }
    ASSERT_GE(written.size(), kLeave.size());
    EXPECT_EQ(written.substr(written.size() - kLeave.size()), kLeave);
  }
}

// sigabbrev_np gives the name without its SIG prefix, so the prefix is added back to form the test
// names.
INSTANTIATE_TEST_SUITE_P(Signals, SignalRestore, ::testing::Values(SIGTERM, SIGHUP, SIGSEGV, SIGABRT, SIGFPE),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string("SIG") + sigabbrev_np(info.param);
                         });

// The child never calls LeaveFullScreen. The restore sequence therefore has to come from what
// std::exit runs: handlers registered with atexit, static destructors and the stdio flush.
TEST(TerminalExit, ExitRestoresTheTerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::fflush(stdout);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    UseXtermTerminal();
    EnterFullScreen();
    std::exit(3);
  }
  close(fds[1]);
  std::string written;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) written.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  ASSERT_GE(written.size(), kLeave.size());
  EXPECT_EQ(written.substr(written.size() - kLeave.size()), kLeave);
}

// A compiled terminfo entry with only max_colors (number 13) set.
void WriteTerminfo(const std::filesystem::path& dir, const std::string& name, int colors, bool wide) {
  // Entries go under a subdirectory named by the first letter, e.g. dir/f/fancy.
  std::filesystem::create_directories(dir / name.substr(0, 1));
  std::string d;
  auto put16 = [&d](int v) {
    d += static_cast<char>(v & 0xFF);
    d += static_cast<char>((v >> 8) & 0xFF);
  };
  // The header is six little-endian 16-bit words: a format word, the name size including its NUL,
  // and the boolean, number, string and string-table counts. With wide set, each number below is
  // written as two 16-bit halves.
  put16(wide ? 01036 : 0432);
  put16(static_cast<int>(name.size()) + 1);
  put16(1);   // one boolean
  put16(14);  // numbers 0-13
  put16(0);
  put16(0);
  d += name;
  d += '\0';
  d += '\1';
  // The number section must start at an even offset.
  if (d.size() % 2) d += '\0';
  for (int i = 0; i < 14; ++i) {
    // -1 marks a number as absent; only index 13 carries the colour count.
    const int v = i == 13 ? colors : -1;
    // The mask turns -1 into 0xFFFF. For 16777216 (0x1000000) in wide form, the low half is 0x0000
    // and the high half is 0x0100.
    put16(v & 0xFFFF);
    if (wide) put16((v >> 16) & 0xFFFF);
  }
  std::ofstream(dir / name.substr(0, 1) / name, std::ios::binary) << d;
}

TEST(Terminfo, MaxColorsFromTheDescription) {
  // The process id in the name keeps concurrent test processes apart.
  const auto dir = std::filesystem::temp_directory_path() / ("lorvet-terminfo-" + std::to_string(getpid()));
  WriteTerminfo(dir, "fancy", 256, false);
  WriteTerminfo(dir, "plain8", 8, false);
  WriteTerminfo(dir, "wide", 16777216, true);
  // Written as -1, max_colors is absent, which the check below expects to read as 0.
  WriteTerminfo(dir, "mono", -1, false);
  setenv("TERMINFO", dir.c_str(), 1);
  unsetenv("COLORTERM");
  EXPECT_EQ(TerminfoColors("fancy"), 256);
  EXPECT_EQ(TerminfoColors("plain8"), 8);
  EXPECT_EQ(TerminfoColors("wide"), 16777216);
  EXPECT_EQ(TerminfoColors("mono"), 0);
  EXPECT_EQ(TerminfoColors("dumb"), 0);
  EXPECT_EQ(TerminfoColors(""), 0);
  EXPECT_EQ(TerminfoColors("no-such-terminal-xyz"), 8) << "unknown: taken as xterm-like";
  EXPECT_EQ(TerminfoColors("../etc/passwd"), 8) << "a TERM with a path in it is not looked up";
  unsetenv("TERMINFO");
  std::filesystem::remove_all(dir);
}

// Either of the first two flags false gives the same message, whatever the size. A size of 0 x 0
// gives the no-size message. Any other size short in either direction, as 80 x 24 or 40 x 25, is
// quoted in the message.
TEST(TerminalCheck, MessagesForTheCaller) {
  const struct {
    TerminalCheck check;
    const char* line;
  } cases[] = {
      {{true, true, 80, 24, false}, "lorvet needs a terminal of at least 80 x 25; this one is 80 x 24."},
      {{true, true, 40, 25, false}, "lorvet needs a terminal of at least 80 x 25; this one is 40 x 25."},
      {{true, true, 0, 0, false},
       "lorvet needs a terminal of at least 80 x 25; this one does not tell its size."},
      {{false, true, 80, 25, false},
       "lorvet needs a terminal of at least 80 x 25; its input or output is not one."},
      {{true, false, 80, 25, false},
       "lorvet needs a terminal of at least 80 x 25; its input or output is not one."},
  };
  for (const auto& c : cases) {
    const std::string line = TerminalCheckMessage(c.check);
    EXPECT_EQ(line, c.line);
    EXPECT_LE(line.size(), 80u) << "fits the terminal it is shown on";
  }
}

TEST(TerminalCheck, HeadlessSizeIsReported) {
  // 79 x 30 is one column short, and the extra rows do not make up for it.
  HeadlessTerminal& t = UseHeadlessTerminal(79, 30);
  const TerminalCheck c = CheckTerminal();
  EXPECT_EQ(c.cols, 79);
  EXPECT_EQ(c.rows, 30);
  EXPECT_FALSE(c.ok);
  // SetSize changes what the next CheckTerminal reports.
  t.SetSize(80, 25);
  EXPECT_EQ(CheckTerminal().cols, 80);
}

TEST(TextPage, RowsAsTextAndAttributes) {
  TextPage page(43);
  EXPECT_EQ(page.Rows(), 43);
  page.At(1, 2) = Cell{0xDA, 0x1F};
  page.At(2, 2) = Cell{'x', 0x07};
  EXPECT_EQ(page.RowCp437(2).substr(0, 3), "\xDAx ");
  // 0xDA becomes ┌, three bytes in UTF-8, so five bytes cover ┌, 'x' and a blank.
  EXPECT_EQ(page.RowText(2).substr(0, 5), "┌x ");
  EXPECT_EQ(page.RowAttributes(2)[0], 0x1F);
  // Inside accepts columns 1..80 and rows 1..Rows().
  EXPECT_TRUE(page.Inside(80, 43));
  EXPECT_FALSE(page.Inside(81, 1));
  EXPECT_FALSE(page.Inside(1, 44));
  page.Resize(25);
  // Resizing clears the cells, so the earlier contents are gone.
  EXPECT_EQ(page.At(1, 2), Cell{});
}

}  // namespace
}  // namespace lv::platform
