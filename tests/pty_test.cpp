// The real lorvet on a pseudo-terminal of 80 x 25: what reaches the terminal is
// what users see. Keys go in as the bytes a terminal sends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/lorvet.hpp"
#include "platform/clock.hpp"
#include "platform/terminal.hpp"
#include "tests/ptyhelpers.hpp"
#include "tests/startup_fixture.hpp"
#include "tests/testutil.hpp"
#include "tests/vtscreen.hpp"

namespace lv::testing {
namespace {

class LorvetOnTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program runs from a copy beside its data, so its run file and help
    // file are the test's own.
    namespace fs = std::filesystem;
    fs::copy_file(LORVET_PATH, dir_ / "lorvet");
    fs::copy_file(LORVET_HELP_FILE, dir_ / "LORVETER.HLP");
  }

  void Start(const std::vector<std::string>& args = {}) {
    ASSERT_TRUE(term_.StartLorvet(dir_.Path(), program_, args));
  }
  bool WaitUntil(const std::function<bool()>& condition) { return term_.WaitUntil(condition); }
  bool WaitFor(const std::string& text) { return term_.WaitFor(text); }
  void Send(const std::string& bytes) { ASSERT_TRUE(term_.Send(bytes)); }
  int WaitForExit() { return term_.WaitForExit(); }
  const VtScreen& Screen() const { return term_.Screen(); }

  ScratchDir dir_;
  std::string program_ = "./lorvet";
  PtyChild term_;
};

TEST_F(LorvetOnTerminal, MainScreenHelpExpireAndSaveReachTheTerminal) {
  // A weekly event ten days overdue moves on by two weeks (two history
  // records); the appointment is due today.
  WriteFile(dir_ / "LORVETER.DAT", DateIn(-10) + " W 0 Gym\r\n" + DateIn(0) + " O 0 Dentist at four\r\n");
  Start();

  ASSERT_TRUE(WaitFor("Active Events")) << Screen().Dump();
  ASSERT_TRUE(WaitFor("Dentist at four")) << Screen().Dump();
  ASSERT_TRUE(WaitFor("F3:Exit&Save")) << Screen().Dump();
  EXPECT_FALSE(Screen().Shows("Gym"));  // not active today

  Send("\x1bOP");  // F1
  ASSERT_TRUE(WaitFor("need your attention today")) << Screen().Dump();
  Send("\x1b");  // Esc
  ASSERT_TRUE(WaitUntil([&] { return !Screen().Shows("need your attention today"); })) << Screen().Dump();
  ASSERT_TRUE(WaitFor("Dentist at four")) << Screen().Dump();

  Send("\x1b[19~");  // F8: the search form, left with Esc
  ASSERT_TRUE(WaitFor("Search Criteria")) << Screen().Dump();
  ASSERT_TRUE(WaitFor("Start from first:")) << Screen().Dump();
  Send("\x1b");
  ASSERT_TRUE(WaitUntil([&] { return !Screen().Shows("Search Criteria"); })) << Screen().Dump();
  ASSERT_TRUE(WaitFor("Active Events")) << Screen().Dump();
  ASSERT_TRUE(WaitFor("Dentist at four")) << Screen().Dump();

  Send("\x1b[20~");  // F9: expire the selected event
  ASSERT_TRUE(WaitFor("There are no events currently active")) << Screen().Dump();

  Send("\x1bOR");  // F3: save and leave
  ASSERT_TRUE(WaitFor("1 event record saved to data file.")) << Screen().Dump();
  ASSERT_TRUE(WaitFor("3 records added to history file.")) << Screen().Dump();
  EXPECT_EQ(WaitForExit(), 0);
  EXPECT_FALSE(Screen().AlternateScreen());
  EXPECT_TRUE(Screen().Shows("End of run.")) << Screen().Dump();

  const std::string saved = ReadFile(dir_ / "LORVETER.DAT");
  EXPECT_NE(saved.find("Gym"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("Dentist"), std::string::npos) << saved;
  const std::string history = ReadFile(dir_ / "LORVETER.HST");
  EXPECT_EQ(std::count(history.begin(), history.end(), '\n'), 3) << history;
}

// cmake --install into a fresh prefix: the programs, the help file and the
// manual pages land in their places, and the installed lorvet, started in a
// directory without a help file, finds its own in ../share/lorvet.
// The event form, the options dialog and file selection open on the real
// terminal and close with Alt-X (the close box's key), leaving the main screen.
TEST_F(LorvetOnTerminal, TheFormDialogsOpenAndCloseOnTheTerminal) {
  WriteFile(dir_ / "LORVETER.DAT", DateIn(0) + " O 0 Dentist at four\r\n");
  Start();
  ASSERT_TRUE(WaitFor("Dentist at four")) << Screen().Dump();
  const struct {
    const char* keys;
    const char* title;
  } dialogs[] = {
      {"\x1b[15~", "Add New Event"},  // F5
      {"\x1b[17~", "Update Event"},   // F6
      {"\x1bo", "Option Settings"},   // Alt-O
      {"\x1b" "f", "New File"},       // Alt-F
  };
  for (const auto& d : dialogs) {
    Send(d.keys);
    ASSERT_TRUE(WaitFor(d.title)) << d.title << "\n" << Screen().Dump();
    Send("\x1bx");  // Alt-X
    ASSERT_TRUE(WaitUntil([&] { return !Screen().Shows(d.title); })) << d.title << "\n" << Screen().Dump();
    ASSERT_TRUE(WaitFor("F3:Exit&Save")) << Screen().Dump();
  }
  Send("\x1bOS");  // F4: leave without saving
  EXPECT_EQ(WaitForExit(), 0);
  EXPECT_NE(ReadFile(dir_ / "LORVETER.DAT").find("Dentist at four"), std::string::npos);
}

TEST_F(LorvetOnTerminal, AnInstalledLorvetFindsItsHelpFile) {
  namespace fs = std::filesystem;
  fs::remove(dir_ / "LORVETER.HLP");
  fs::remove(dir_ / "lorvet");
  const std::string prefix = dir_ / "prefix";
  const std::string buildDir = fs::path(LORVET_PATH).parent_path().string();
  const std::string install = "cmake --install '" + buildDir + "' --prefix '" + prefix + "' >/dev/null";
  ASSERT_EQ(std::system(install.c_str()), 0) << install;
  for (const char* file : {"bin/lorvet", "bin/lorvupd", "share/lorvet/LORVETER.HLP",
                           "share/man/man1/lorvet.1", "share/man/man1/lorvupd.1"})
    EXPECT_TRUE(fs::is_regular_file(prefix + "/" + file)) << file;

  program_ = prefix + "/bin/lorvet";
  WriteFile(dir_ / "LORVETER.DAT", DateIn(0) + " O 0 Dentist at four\r\n");
  Start();
  ASSERT_TRUE(WaitFor("Dentist at four")) << Screen().Dump();
  Send("\x1bOP");  // F1
  ASSERT_TRUE(WaitFor("need your attention today")) << Screen().Dump();
  Send("\x1b");  // Esc
  ASSERT_TRUE(WaitUntil([&] { return !Screen().Shows("need your attention today"); })) << Screen().Dump();
  Send("\x1bOS");  // F4: leave without saving
  EXPECT_EQ(WaitForExit(), 0);
}

// lorvet's run in a child of the test process on a pseudo-terminal: the real
// terminal backend, with the clocks set by the test.
class LorvetRunOnTerminal : public StartupFixture {};

// The page reaches the terminal while a long file loads. Whether a load is long
// is a matter of the steady clock: here it moves by a millisecond at each
// reading, so the progress text, flushed when it has changed for 40 ms, is shown
// a few times during a load of 2,000 lines however fast the machine is.
TEST_F(LorvetRunOnTerminal, LoadingProgressReachesTheTerminal) {
  std::string lines;
  for (int i = 0; i < 2000; ++i)
    lines += "06/" + std::to_string(10 + i % 20) + "/2024 M 0 Event number " + std::to_string(i) + "\r\n";
  WriteFile(dir_ / "LORVETER.DAT", lines);
  WriteFile(dir_ / "LORVETER.RUN", "");
  const std::string dir = dir_.Path();
  PtyChild term;
  ASSERT_TRUE(term.Start([&] {
    if (chdir(dir.c_str()) != 0) _exit(127);
    SetLorvetEnvironment(dir);
    platform::UseXtermTerminal();
    platform::SetSteadyClock([t = platform::SteadyMilliseconds()]() mutable { return ++t; });
    _exit(app::RunLorvet(""));
  }));
  term.Watch("Loading lorveter file");
  ASSERT_TRUE(term.WaitFor("There are no events currently active")) << term.Dump();
  EXPECT_TRUE(term.Seen("Loading lorveter file"));
  ASSERT_TRUE(term.Send("\x1bOS"));  // F4: leave without saving
  EXPECT_EQ(term.WaitForExit(), 0) << term.Dump();
}

// The long options need no terminal and touch no file: a line or a page, then exit 0.
TEST(LongOptions, HelpAndVersionPrintAndEndWithZero) {
  const struct {
    const char* program;
    const char* option;
    const char* first;
  } cases[] = {
      {LORVET_PATH, "--help", "Usage: lorvet"},
      {LORVET_PATH, "/NQ --version", "Lorvet  Version "},
      {LORVET_PATH, "--version", "Lorvet  Version "},
      {LORVUPD_PATH, "--version", "Lorvet Batch Update Program  Version "},
      {LORVUPD_PATH, "--help", "Usage: lorvupd key date frequency warning text..."},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    const std::string command =
        "cd '" + dir.Path() + "' && '" + c.program + "' " + c.option + " </dev/null 2>&1";
    int status = 0;
    const std::string text = testing::CommandOutput(command, status);
    ASSERT_NE(status, -1);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.option << ": " << text;
    EXPECT_EQ(text.rfind(c.first, 0), 0u) << c.option << ": " << text;
    std::size_t start = 0, longest = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      longest = std::max(longest, end - start);
    EXPECT_LE(longest, 79u) << "fits an 80-column terminal";
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << c.option << " created or changed no file";
  }
}

// Files a save leaves only when it is cut short: the new event file written
// beside the old one, and the history records not yet committed.
std::vector<std::string> Leftovers(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".LORVETER.DAT", 0) == 0 || name.find("PENDING") != std::string::npos) found.push_back(name);
  }
  return found;
}

// The run's work is in the files: Gym (weekly, ten days overdue) moved on by two
// weeks, the Dentist expired (dropped), what the test added there; the history
// holds each passed occurrence once; nothing half-done is left.
void ExpectRunSaved(const std::string& dir, int historyRecords, const std::string& added = "") {
  const std::string saved = ReadFile(dir + "/LORVETER.DAT");
  EXPECT_EQ(saved.find(DateIn(-10)), std::string::npos) << saved;
  EXPECT_NE(saved.find(DateIn(4) + " W "), std::string::npos) << saved;
  // Three records: the two passed weeks of Gym, and the Dentist expired.
  EXPECT_EQ(saved.find("Dentist") == std::string::npos, historyRecords == 3) << saved;
  EXPECT_NE(saved.find(added), std::string::npos) << saved;
  const std::string history = ReadFile(dir + "/LORVETER.HST");
  EXPECT_EQ(std::count(history.begin(), history.end(), '\n'), historyRecords) << history;
  EXPECT_EQ(Leftovers(dir), std::vector<std::string>{});
}

const std::string GymAndDentist = DateIn(-10) + " W 0 Gym\r\n" + DateIn(0) + " O 0 Dentist\r\n";

// SIGTERM, SIGHUP and a closed terminal end the run as F3 would, without a
// question: the update is saved, its history committed once, nothing is left
// running or locked, and a dialog that was open does not hold the ending up. The
// hang-up reported twice, a millisecond apart (as a closing window does), is one
// ending, however the second one falls on the save.
TEST_F(LorvetOnTerminal, EndingsFromOutsideSaveLikeF3) {
  enum How { Term, Hup, TwoHups, CloseTerminal };
  const struct {
    const char* name;
    How how;
    const char* keys;  // before the ending, and what the screen then shows
    const char* shows;
  } cases[] = {
      {"SIGTERM", Term, nullptr, nullptr},
      {"SIGHUP", Hup, nullptr, nullptr},
      {"two SIGHUPs 1 ms apart", TwoHups, nullptr, nullptr},
      {"terminal closed", CloseTerminal, nullptr, nullptr},
      {"SIGTERM in the help viewer", Term, "\x1bOP", "need your attention today"},
      {"terminal closed at the save question", CloseTerminal, "\x1b", "Save updated file"},
      {"SIGHUP at the save question", Hup, "\x1b", "Save updated file"},
      {"two SIGHUPs in the event form", TwoHups, "\x1b[15~", "Add New Event"},
      // The list is saved and released: the ending finds nothing more to save.
      {"SIGHUP after the closing lines of F3", Hup, "\x1bOR", "records added to history file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir_ / "LORVETER.DAT", GymAndDentist);
    std::remove((dir_ / "LORVETER.HST").c_str());
    Start();
    ASSERT_TRUE(WaitFor("Dentist")) << Screen().Dump();
    if (c.keys) {
      Send(c.keys);
      ASSERT_TRUE(WaitFor(c.shows)) << Screen().Dump();
    }
    if (c.how == CloseTerminal) {
      term_.CloseTerminal();
    } else {
      kill(term_.Pid(), c.how == Term ? SIGTERM : SIGHUP);
      if (c.how == TwoHups) {
        usleep(1000);
        kill(term_.Pid(), SIGHUP);
      }
    }
    const int status = c.how == CloseTerminal ? term_.Reap() : term_.WaitForEnd();
    ASSERT_NE(status, -1) << "still running";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ExpectRunSaved(dir_.Path(), 2);
  }
}

// lorvet started from an interactive shell on a pseudo-terminal, as in a
// terminal window. Closing the window hangs the terminal up: the shell gets
// SIGHUP, passes it on to lorvet and exits, and the kernel sends lorvet a
// second SIGHUP for the shell's end; lorvet's reads find the end of input and
// its writes fail.
class LorvetInAShell : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    fs::copy_file(LORVET_PATH, dir_ / "lorvet");
    fs::copy_file(LORVET_HELP_FILE, dir_ / "LORVETER.HLP");
    fs::create_directory(dir_ / "home");
  }
  void TearDown() override {
    if (lorvet_ > 0 && !Gone(lorvet_)) kill(lorvet_, SIGKILL);
  }

  // The shell with a clean environment, and lorvet started from it; lorvet's
  // process id (its own foreground job, so a grandchild of the test).
  void StartFromShell() {
    lorvet_ = -1;
    std::remove((dir_ / "lorvet.pid").c_str());
    const std::string dir = dir_.Path();
    ASSERT_TRUE(shell_.Start([&] {
      if (chdir(dir.c_str()) != 0) _exit(127);
      clearenv();
      setenv("HOME", (dir + "/home").c_str(), 1);
      setenv("PATH", "/usr/bin:/bin", 1);
      setenv("PS1", "test-shell$ ", 1);
      SetLorvetEnvironment(dir);
      execl("/bin/bash", "bash", "--norc", "-i", static_cast<char*>(nullptr));
    }));
    ASSERT_TRUE(shell_.WaitFor("test-shell$")) << shell_.Dump();
    // The job's process writes its id and becomes lorvet.
    ASSERT_TRUE(shell_.Send("sh -c 'echo $$ >lorvet.pid; exec ./lorvet'\r"));
    ASSERT_TRUE(shell_.WaitFor("Dentist")) << shell_.Dump();
    ASSERT_TRUE(shell_.WaitFor("F3:Exit&Save")) << shell_.Dump();
    lorvet_ = std::atoi(ReadFile(dir_ / "lorvet.pid").c_str());
    ASSERT_GT(lorvet_, 0);
  }

  // The process has ended (gone, or a zombie nobody has reaped yet).
  static bool Gone(pid_t pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t paren = stat.rfind(')');
    return paren == std::string::npos || paren + 2 >= stat.size() || stat[paren + 2] == 'Z';
  }
  // Closes the window and waits for lorvet's end; false when it is still running.
  bool CloseWindow() {
    shell_.CloseTerminal();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(PtyTimeoutMs);
    while (!Gone(lorvet_)) {
      if (std::chrono::steady_clock::now() >= end) return false;
      usleep(5000);
    }
    return shell_.Reap() != -1;
  }

  ScratchDir dir_;
  PtyChild shell_;
  pid_t lorvet_ = -1;
};

// The window closes right after an expiry (F9) or an added event (F5): the run's
// work is saved every time, twenty closings in a row, since a lost save depends
// on where the second hang-up falls. (bench/close_window.py counts more.)
TEST_F(LorvetInAShell, ClosingTheWindowKeepsTheRunsWork) {
  constexpr int Rounds = 10;
  const std::string added = "Added before the window closed";
  const struct {
    const char* name;
    std::string keys;  // the change, and what the screen then shows
    std::string shows;
    int history;
  } cases[] = {
      {"F9", "\x1b[20~", "There are no events currently active", 3},
      // F5, the due date (full, so the next field follows), the type, Tab to the
      // text, Ctrl-Enter (Ctrl-J) and Yes to "Add Event?".
      {"F5", "\x1b[15~\x1b[1;5F" + DateIn(0) + "\x1b[1;5FO\t\t\t\t\x1b[1;5F" + added + "\n", "Add Event?", 2},
  };
  for (const auto& c : cases) {
    for (int round = 1; round <= Rounds; ++round) {
      SCOPED_TRACE(std::string(c.name) + " round " + std::to_string(round));
      WriteFile(dir_ / "LORVETER.DAT", GymAndDentist);
      std::remove((dir_ / "LORVETER.HST").c_str());
      StartFromShell();
      ASSERT_TRUE(shell_.Send(c.keys));
      ASSERT_TRUE(shell_.WaitFor(c.shows)) << shell_.Dump();
      if (c.history == 2) {
        ASSERT_TRUE(shell_.Send("y"));
        ASSERT_TRUE(shell_.WaitUntil([&] { return !shell_.Shows("Add New Event") && shell_.Shows(added); }))
            << shell_.Dump();
      }
      ASSERT_TRUE(CloseWindow()) << "lorvet still running";
      ExpectRunSaved(dir_.Path(), c.history, c.history == 2 ? added : "");
    }
  }
}

// Adding events the way the help tells it: F5, the fields with Tab, Ctrl-Enter in any field
// (as xterm's modifyOtherKeys and the CSI u form report it), then YES. Accented letters go
// into the file as code page 437; a character that code page lacks beeps and is left out.
TEST_F(LorvetOnTerminal, EventsAddedWithAccentsAndCtrlEnter) {
  WriteFile(dir_ / "LORVETER.DAT", "");
  Start();
  ASSERT_TRUE(WaitFor("F3:Exit&Save")) << Screen().Dump();
  const struct {
    std::string text, ctrlEnter, shown;
  } events[] = {
      {"Caf\xC3\xA9 M\xC3\xBCller \xE2\x82\xAC", "\x1b[27;5;13~", "Caf\xC3\xA9 M\xC3\xBCller"},
      {"\xC3\x91" "and\xC3\xBA \xC2\xA1ol\xC3\xA9!", "\x1b[13;5u", "\xC3\x91" "and\xC3\xBA \xC2\xA1ol\xC3\xA9!"},
  };
  for (const auto& e : events) {
    Send("\x1b[15~");  // F5
    ASSERT_TRUE(WaitFor("Add New Event")) << Screen().Dump();
    ASSERT_TRUE(WaitFor("Ctrl-Enter or Ctrl-J accepts")) << Screen().Dump();
    // Due Date "*" (today), Event Type M, Tab on to the Lorveter field.
    Send("*\tm\t\t\t\t" + e.text);
    ASSERT_TRUE(WaitFor(e.shown)) << Screen().Dump();
    Send(e.ctrlEnter);
    ASSERT_TRUE(WaitFor("Add Event?")) << Screen().Dump();
    Send("y");
    ASSERT_TRUE(WaitUntil([&] { return !Screen().Shows("Add New Event"); })) << Screen().Dump();
    ASSERT_TRUE(WaitFor(e.shown)) << Screen().Dump();
  }
  Send("\x1bOR");  // F3
  EXPECT_EQ(WaitForExit(), 0);
  const std::string saved = ReadFile(dir_ / "LORVETER.DAT");
  EXPECT_NE(saved.find(" Caf\x82 M\x81ller\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find(" \xA5" "and\xA3 \xAD" "ol\x82!\r\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find('\xE2'), std::string::npos) << "no UTF-8 in the file";
}

// A file named in UTF-8 on the command line is the file opened and saved.
TEST_F(LorvetOnTerminal, AnAccentedPathOpensTheExistingFile) {
  std::filesystem::create_directory(dir_ / "caf\xC3\xA9");
  const std::string name = dir_ / "caf\xC3\xA9/\xC3\xA9t\xC3\xA9.dat";
  WriteFile(name, DateIn(0) + " O 0 Accented appointment\r\n");
  Start({name});
  ASSERT_TRUE(WaitFor("Accented appointment")) << Screen().Dump();
  Send("\x1bOS");  // F4
  EXPECT_EQ(WaitForExit(), 0);
}

}  // namespace
}  // namespace lv::testing
