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
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/ptyhelpers.hpp"
#include "tests/testutil.hpp"
#include "tests/vtscreen.hpp"

namespace lv::testing {
namespace {

constexpr int TimeoutMs = 20000;

class LorvetOnTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program runs from a copy beside its data, so its run file and help
    // file are the test's own.
    namespace fs = std::filesystem;
    fs::copy_file(LORVET_PATH, dir_ / "lorvet");
    fs::copy_file(LORVET_HELP_FILE, dir_ / "LORVETER.HLP");
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  void Start(const std::vector<std::string>& args = {}) {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      if (chdir(dir_.Path().c_str()) != 0) _exit(127);
      setenv("TERM", "xterm-256color", 1);
      setenv("XDG_CONFIG_HOME", dir_.Path().c_str(), 1);
      // No date check, no once-per-day rule, no quick start.
      setenv("LORVET", "/ND /NO /NQ", 1);
      unsetenv("NO_COLOR");
      unsetenv("LORVET_SHELL");
      unsetenv("LORVET_CAPACITY");
      std::vector<char*> argv{const_cast<char*>("lorvet")};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(program_.c_str(), argv.data());
      _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }

  // Reads what the program writes until the condition holds on the screen model
  // or the program has ended; false on time-out.
  bool WaitUntil(const std::function<bool()>& condition) {
    return ReadUntil(master_, screen_, condition, TimeoutMs);
  }
  bool WaitFor(const std::string& text) {
    return WaitUntil([&] { return screen_.Shows(text); });
  }
  void Send(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }

  // Waits for the end of the program without reading its terminal (which may be
  // gone); its exit status, or -1 on time-out.
  int WaitGone() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      usleep(10000);
    }
    return -1;
  }

  // The exit code once the program has ended, or -1.
  int WaitForExit() {
    int status = 0;
    WaitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; });
    if (!WIFEXITED(status)) return -1;
    pid_ = -1;
    return WEXITSTATUS(status);
  }

  ScratchDir dir_;
  std::string program_ = "./lorvet";
  VtScreen screen_{80, 25};
  pid_t pid_ = -1;
  int master_ = -1;
};

TEST_F(LorvetOnTerminal, MainScreenHelpExpireAndSaveReachTheTerminal) {
  // A weekly event ten days overdue moves on by two weeks (two history
  // records); the appointment is due today.
  WriteFile(dir_ / "LORVETER.DAT", DateIn(-10) + " W 0 Gym\r\n" + DateIn(0) + " O 0 Dentist at four\r\n");
  Start();

  ASSERT_TRUE(WaitFor("Active Events")) << screen_.Dump();
  ASSERT_TRUE(WaitFor("Dentist at four")) << screen_.Dump();
  ASSERT_TRUE(WaitFor("F3:Exit&Save")) << screen_.Dump();
  EXPECT_FALSE(screen_.Shows("Gym"));  // not active today

  Send("\x1bOP");  // F1
  ASSERT_TRUE(WaitFor("need your attention today")) << screen_.Dump();
  Send("\x1b");  // Esc
  ASSERT_TRUE(WaitUntil([&] { return !screen_.Shows("need your attention today"); })) << screen_.Dump();
  ASSERT_TRUE(WaitFor("Dentist at four")) << screen_.Dump();

  Send("\x1b[19~");  // F8: the search form, left with Esc
  ASSERT_TRUE(WaitFor("Search Criteria")) << screen_.Dump();
  ASSERT_TRUE(WaitFor("Start from first:")) << screen_.Dump();
  Send("\x1b");
  ASSERT_TRUE(WaitUntil([&] { return !screen_.Shows("Search Criteria"); })) << screen_.Dump();
  ASSERT_TRUE(WaitFor("Active Events")) << screen_.Dump();
  ASSERT_TRUE(WaitFor("Dentist at four")) << screen_.Dump();

  Send("\x1b[20~");  // F9: expire the selected event
  ASSERT_TRUE(WaitFor("There are no events currently active")) << screen_.Dump();

  Send("\x1bOR");  // F3: save and leave
  ASSERT_TRUE(WaitFor("1 event record saved to data file.")) << screen_.Dump();
  ASSERT_TRUE(WaitFor("3 records added to history file.")) << screen_.Dump();
  EXPECT_EQ(WaitForExit(), 0);
  EXPECT_FALSE(screen_.AlternateScreen());
  EXPECT_TRUE(screen_.Shows("End of run.")) << screen_.Dump();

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
  ASSERT_TRUE(WaitFor("Dentist at four")) << screen_.Dump();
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
    ASSERT_TRUE(WaitFor(d.title)) << d.title << "\n" << screen_.Dump();
    Send("\x1bx");  // Alt-X
    ASSERT_TRUE(WaitUntil([&] { return !screen_.Shows(d.title); })) << d.title << "\n" << screen_.Dump();
    ASSERT_TRUE(WaitFor("F3:Exit&Save")) << screen_.Dump();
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
  ASSERT_TRUE(WaitFor("Dentist at four")) << screen_.Dump();
  Send("\x1bOP");  // F1
  ASSERT_TRUE(WaitFor("need your attention today")) << screen_.Dump();
  Send("\x1b");  // Esc
  ASSERT_TRUE(WaitUntil([&] { return !screen_.Shows("need your attention today"); })) << screen_.Dump();
  Send("\x1bOS");  // F4: leave without saving
  EXPECT_EQ(WaitForExit(), 0);
}

TEST_F(LorvetOnTerminal, LoadingProgressReachesTheTerminal) {
  std::string lines;
  for (int i = 0; i < 25000; ++i)
    lines += DateIn(30 + i % 300) + " M 0 Event number " + std::to_string(i) + "\r\n";
  WriteFile(dir_ / "LORVETER.DAT", lines);
  Start();
  bool loading = false;
  ASSERT_TRUE(WaitUntil([&] {
    loading = loading || screen_.Shows("Loading lorveter file");
    return screen_.Shows("There are no events currently active");
  })) << screen_.Dump();
  EXPECT_TRUE(loading);
  Send("\x1bOS");  // F4: leave without saving
  EXPECT_EQ(WaitForExit(), 0);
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

// SIGTERM, SIGHUP and a closed terminal end the run as F3 would, without a
// question: the update is saved, its history committed once, nothing is left
// running or locked, and a dialog that was open does not hold the ending up.
TEST_F(LorvetOnTerminal, EndingsFromOutsideSaveLikeF3) {
  enum How { Term, Hup, CloseTerminal };
  const struct {
    const char* name;
    How how;
    bool inHelp;
  } cases[] = {
      {"SIGTERM", Term, false},
      {"SIGHUP", Hup, false},
      {"terminal closed", CloseTerminal, false},
      {"SIGTERM in the help viewer", Term, true},
      {"terminal closed at the save question", CloseTerminal, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = DateIn(-10) + " W 0 Gym\r\n" + DateIn(0) + " O 0 Dentist\r\n";
    WriteFile(dir_ / "LORVETER.DAT", file);
    std::remove((dir_ / "LORVETER.HST").c_str());
    screen_ = VtScreen(80, 25);
    Start();
    ASSERT_TRUE(WaitFor("Dentist")) << screen_.Dump();
    if (c.inHelp && c.how == Term) {
      Send("\x1bOP");  // F1
      ASSERT_TRUE(WaitFor("need your attention today")) << screen_.Dump();
    } else if (c.inHelp) {
      Send("\x1b");  // Esc asks whether to save
      ASSERT_TRUE(WaitFor("Save updated file")) << screen_.Dump();
    }
    if (c.how == CloseTerminal) {
      close(master_);
      master_ = -1;
    } else {
      kill(pid_, c.how == Term ? SIGTERM : SIGHUP);
    }
    const int status = WaitGone();
    ASSERT_NE(status, -1) << "still running";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string saved = ReadFile(dir_ / "LORVETER.DAT");
    EXPECT_NE(saved, file);
    EXPECT_EQ(saved.find(DateIn(-10)), std::string::npos) << saved;
    const std::string history = ReadFile(dir_ / "LORVETER.HST");
    EXPECT_EQ(std::count(history.begin(), history.end(), '\n'), 2) << history;
    EXPECT_FALSE(Exists(dir_ / "LORVETER.HST.PENDING"));
    if (master_ >= 0) close(master_);
    master_ = -1;
  }
}

// Adding events the way the help tells it: F5, the fields with Tab, Ctrl-Enter in any field
// (as xterm's modifyOtherKeys and the CSI u form report it), then YES. Accented letters go
// into the file as code page 437; a character that code page lacks beeps and is left out.
TEST_F(LorvetOnTerminal, EventsAddedWithAccentsAndCtrlEnter) {
  WriteFile(dir_ / "LORVETER.DAT", "");
  Start();
  ASSERT_TRUE(WaitFor("F3:Exit&Save")) << screen_.Dump();
  const struct {
    std::string text, ctrlEnter, shown;
  } events[] = {
      {"Caf\xC3\xA9 M\xC3\xBCller \xE2\x82\xAC", "\x1b[27;5;13~", "Caf\xC3\xA9 M\xC3\xBCller"},
      {"\xC3\x91" "and\xC3\xBA \xC2\xA1ol\xC3\xA9!", "\x1b[13;5u", "\xC3\x91" "and\xC3\xBA \xC2\xA1ol\xC3\xA9!"},
  };
  for (const auto& e : events) {
    Send("\x1b[15~");  // F5
    ASSERT_TRUE(WaitFor("Add New Event")) << screen_.Dump();
    ASSERT_TRUE(WaitFor("Ctrl-Enter or Ctrl-J accepts")) << screen_.Dump();
    // Due Date "*" (today), Event Type M, Tab on to the Lorveter field.
    Send("*\tm\t\t\t\t" + e.text);
    ASSERT_TRUE(WaitFor(e.shown)) << screen_.Dump();
    Send(e.ctrlEnter);
    ASSERT_TRUE(WaitFor("Add Event?")) << screen_.Dump();
    Send("y");
    ASSERT_TRUE(WaitUntil([&] { return !screen_.Shows("Add New Event"); })) << screen_.Dump();
    ASSERT_TRUE(WaitFor(e.shown)) << screen_.Dump();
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
  ASSERT_TRUE(WaitFor("Accented appointment")) << screen_.Dump();
  Send("\x1bOS");  // F4
  EXPECT_EQ(WaitForExit(), 0);
}

}  // namespace
}  // namespace lv::testing
