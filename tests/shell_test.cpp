// The command shell from the main screen: the bar before it, the environment it gets,
// the start errors and their messages, and the main screen rebuilt afterwards at 25 and
// at 50 rows.
#include "screens/shell.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/mainscreen_fixture.hpp"
#include "text/text.hpp"

namespace lv::shell {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// Runs the main screen with the shell command wired in. It saves COMSPEC and SHELL, which the
// tests change, and puts them back afterwards.
class Shell : public lv::testing::MainScreenTest {
 protected:
  void SetUp() override {
    MainScreenTest::SetUp();
    mainscreen::Dialogs.DosShell = DosShell;  // as the start-up wires it
    for (const char* v : {"COMSPEC", "SHELL"}) {
      const char* old = getenv(v);
      saved.emplace_back(v, old ? old : "");
      // An unset variable is saved with one added zero byte, which no real value can hold, so
      // TearDown can tell it from one that was set but empty.
      saved.back().second += old ? "" : std::string(1, '\0');
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved) {
      // The zero byte marks a variable that was unset before the test. Every other saved value,
      // the empty one included, is set back.
      if (!value.empty() && value.back() == '\0')
        unsetenv(name.c_str());
      else
        setenv(name.c_str(), value.c_str(), 1);
    }
    MainScreenTest::TearDown();
  }
  // The script is executable by default; mode 0644 leaves it without execute permission for the
  // start-error cases. Returns the script's full path.
  std::string Script(const std::string& name, const std::string& body, mode_t mode = 0755) {
    WriteFile(dir / name, body);
    chmod((dir / name).c_str(), mode);
    return dir / name;
  }
  // The main screen is whole again after the shell: full screen, the title row, the list, the
  // cursor back on row 1 and the F7 label on the bottom row.
  void ExpectMainScreen() {
    EXPECT_TRUE(term->FullScreen());
    EXPECT_EQ(Row(1), text::CenterText("Lorvet  Version 3.1", 80));
    EXPECT_EQ(ListText(1), "Dentist");
    EXPECT_EQ(mainscreen::CursorRow, 1);
    EXPECT_EQ(Text(tui::ScreenRows, 2, 7), "F7:DOS");
  }

  std::vector<std::pair<std::string, std::string>> saved;
};

TEST_F(Shell, RunsTheCommandProcessorWithTheMarkerAndRebuildsTheMainScreen) {
  Show({"03/15/2024 O 0 Dentist", "03/16/2024 O 5 Rent"});
  // Moves the cursor to row 2, so finding it on row 1 afterwards shows the main screen was
  // rebuilt.
  mainscreen::CursorDown();
  // The script writes the LORVET_SHELL value it received into the marker and exits with 3. The
  // marker must hold this process's id, and the nonzero exit status must not count as an error.
  setenv("COMSPEC",
         Script("probe", "#!/bin/sh\necho \"$LORVET_SHELL\" > " + (dir / "marker") + "\nexit 3\n").c_str(),
         1);
  // Text already on the terminal; the single console clear shows it is wiped before the bar is
  // written.
  platform::ConsoleOutput("what the terminal showed before\n", 0x07);
  // A key typed ahead must be thrown away by the shell command, leaving the script empty and no
  // last key.
  term->PushTypeAhead("d");  // typed before the return: not a command
  mainscreen::RunCommand(tui::KeyF7);
  EXPECT_EQ(ReadFile(dir / "marker"), std::to_string(getpid()) + "\n");
  EXPECT_EQ(ShellErrorCode, 0) << "an exit status is no error";
  EXPECT_EQ(term->ConsoleClears(), 1);
  EXPECT_EQ(term->ConsoleText(), "\n" + text::CenterText("Type EXIT to return to LORVET", 80) + "\n\n")
      << "the screen is cleared before the bar";
  EXPECT_TRUE(term->ScriptEmpty());
  EXPECT_EQ(tui::LastKey, 0);
  ExpectMainScreen();
}

TEST_F(Shell, StartErrorsShowTheirMessageWithOkAndTheScreenIsWholeAgain) {
  mkdir((dir / "adir").c_str(), 0755);
  const struct {
    std::string program;
    std::string message;
  } cases[] = {
      {dir / "missing", "Command processor not found"},
      {dir / "adir", "Command processor not found"},
      {Script("plain", "echo\n", 0644), "Command processor not found"},
      {Script("badinterp", "#!/nonexistent/sh\n"), "Command processor not found"},
      {Script("noformat",
              "\x7f"
              "ELF no program"),
       "Invalid format for EXEC"},
  };
  // A missing path, a directory, a file without execute permission and a script naming a missing
  // interpreter all count as not found. An executable file the system cannot run gives the format
  // message.
  for (const auto& c : cases) {
    Show({"03/15/2024 O 0 Dentist"});
    setenv("COMSPEC", c.program.c_str(), 1);
    Answer({tui::KeyEnter});
    mainscreen::RunCommand(tui::KeyF7);
    ASSERT_EQ(asked.size(), 1u) << c.program;
    // The box's first line must start with the message followed by a blank.
    EXPECT_EQ(asked[0][0].substr(0, c.message.size() + 1), c.message + " ") << c.program;
    EXPECT_TRUE(Shown(0, "OK")) << c.program;
    ExpectMainScreen();
  }
}

TEST_F(Shell, AnEnvironmentTooLongIsInvalid) {
  Show({"03/15/2024 O 0 Dentist"});
  setenv("COMSPEC", Script("ok", "#!/bin/sh\nexit 0\n").c_str(), 1);
  // A 200000-character variable makes the environment too long. It is removed right after the
  // command, since TearDown restores only COMSPEC and SHELL.
  setenv("LORVET_TEST_HUGE", std::string(200000, 'x').c_str(), 1);
  Answer({tui::KeyEnter});
  mainscreen::RunCommand(tui::KeyF7);
  unsetenv("LORVET_TEST_HUGE");
  EXPECT_EQ(ShellErrorCode, 10);
  EXPECT_TRUE(Shown(0, "Invalid environment"));
  ExpectMainScreen();
}

// An empty COMSPEC or SHELL counts as unset. A value with blanks is returned whole, not split into
// a program and arguments.
TEST_F(Shell, TheProgramIsComspecElseShellElseBinSh) {
  const struct {
    const char *comspec, *shell, *program;
  } table[] = {{"/x/cmd", "/x/bash", "/x/cmd"},
               {"", "/x/bash", "/x/bash"},
               {nullptr, "/x/bash", "/x/bash"},
               {nullptr, nullptr, "/bin/sh"},
               {"", "", "/bin/sh"},
               {"/path with blanks/sh -x", nullptr, "/path with blanks/sh -x"}};
  for (const auto& t : table) {
    if (t.comspec)
      setenv("COMSPEC", t.comspec, 1);
    else
      unsetenv("COMSPEC");
    if (t.shell)
      setenv("SHELL", t.shell, 1);
    else
      unsetenv("SHELL");
    EXPECT_EQ(CommandProcessorPath(), t.program);
  }
}

// With the 43- or 50-line setting on, a 50-row screen stays at 50 rows after the shell, and the
// list page keeps 40 rows.
TEST_F(Shell, BackIn43Or50LineModeWhenThatSettingIsOn) {
  Start(80, 50);
  settings::Settings.VgaMode = true;
  Show({"03/15/2024 O 0 Dentist"});
  ASSERT_EQ(tui::ScreenRows, 50);
  setenv("COMSPEC", Script("ok", "#!/bin/sh\nexit 0\n").c_str(), 1);
  mainscreen::RunCommand(tui::KeyF7);
  EXPECT_EQ(tui::ScreenRows, 50);
  EXPECT_EQ(mainscreen::ListPageSize, 40);
  ExpectMainScreen();
}

}  // namespace
}  // namespace lv::shell
