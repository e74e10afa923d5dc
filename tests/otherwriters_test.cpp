// Other writers of the event file with real processes: lorvupd while lorvet has
// the list loaded, and two lorvet on one file, each saving in turn. No event of
// either side is lost and none is there twice.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/ptyhelpers.hpp"
#include "tests/testutil.hpp"
#include "tests/vtscreen.hpp"

namespace lv::testing {
namespace {

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

// One lorvet on a pseudo-terminal of 80 x 25, started in dir.
class Terminal : public PtyChild {
 public:
  explicit Terminal(const std::string& dir, const char* options = "/ND /NO /NQ") {
    StartLorvet(dir, "./lorvet", {}, options);
  }
  void Send(const std::string& bytes) { EXPECT_TRUE(PtyChild::Send(bytes)); }
};

class OtherWriters : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    fs::copy_file(LORVET_PATH, dir_ / "lorvet");
    fs::copy_file(LORVET_HELP_FILE, dir_ / "LORVETER.HLP");
  }
  // lorvupd in the test's directory; its exit status.
  int Lorvupd(const std::string& args) {
    const std::string cmd = "cd '" + dir_.Path() + "' && " + LORVUPD_PATH + " " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string File() const { return ReadFile(dir_ / "LORVETER.DAT"); }

  ScratchDir dir_;
};

// lorvupd adds one event and replaces another while lorvet has the list; the
// user expires an event. Whichever way lorvet writes the file, every event is
// there once, the replaced and the expired ones are gone.
TEST_F(OtherWriters, LorvupdChangesSurviveEveryWayOfSaving) {
  const struct {
    const char* name;
    const char* keys;  // after the change: how lorvet saves
    const char* then;  // what the screen shows afterwards, and the keys that end the run
    const char* last;
  } cases[] = {
      {"F3", "\x1bOR", nullptr, nullptr},
      {"Esc and Yes at the save question", "\x1b", "Save updated file", "y"},
      {"Alt-F3 reload", "\x1b[1;3R", "Added by script", "\x1bOS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir_ / "LORVETER.DAT", DateIn(0) + " O 0 Call mother\r\n" + DateIn(0) +
                                         " O 0 Dentist at four\r\n" + DateIn(20) + " M 0 Rent\r\n.Cat:H\r\n");
    Terminal t(dir_.Path());
    ASSERT_TRUE(t.Started());
    ASSERT_TRUE(t.WaitFor("Dentist at four")) << t.Dump();
    ASSERT_TRUE(t.WaitFor("F3:Exit&Save")) << t.Dump();
    EXPECT_EQ(Lorvupd("'*' " + DateIn(0) + " O 0 Added by script"), 0);
    EXPECT_EQ(Lorvupd("Dentist " + DateIn(0) + " O 0 Dentist at five"), 0);
    t.Send("\x1b[20~");  // F9: expire the first event, Call mother
    ASSERT_TRUE(t.WaitUntil([&] { return !t.Shows("Call mother"); })) << t.Dump();
    t.Send(c.keys);
    if (c.then) {
      ASSERT_TRUE(t.WaitFor(c.then)) << t.Dump();
      t.Send(c.last);
    }
    EXPECT_EQ(t.WaitForExit(), 0) << t.Dump();
    const std::string saved = File();
    EXPECT_EQ(Count(saved, "Added by script"), 1u) << saved;
    EXPECT_EQ(Count(saved, "Dentist at five"), 1u) << saved;
    EXPECT_EQ(Count(saved, "Rent"), 1u) << saved;
    EXPECT_EQ(Count(saved, ".Cat:H"), 1u) << saved;
    EXPECT_EQ(Count(saved, "Dentist at four"), 0u) << saved;
    EXPECT_EQ(Count(saved, "Call mother"), 0u) << saved;
  }
}

// Two lorvet on one file, each expiring a different event, save in turn: the
// file has lost both events and kept every other one once. (History is off: the
// first run holds the history file until it ends.)
TEST_F(OtherWriters, TwoLorvetOnOneFileSavingInTurn) {
  WriteFile(dir_ / "LORVETER.DAT", DateIn(0) + " O 0 Alpha\r\n" + DateIn(0) + " O 0 Bravo\r\n" + DateIn(0) +
                                       " O 0 Charlie\r\n" + DateIn(40) + " Y 0 Delta\r\n");
  const char* options = "/ND /NO /NQ /NH";
  Terminal a(dir_.Path(), options);
  ASSERT_TRUE(a.Started());
  ASSERT_TRUE(a.WaitFor("Charlie")) << a.Dump();
  ASSERT_TRUE(a.WaitFor("F3:Exit&Save")) << a.Dump();
  Terminal b(dir_.Path(), options);
  ASSERT_TRUE(b.Started());
  ASSERT_TRUE(b.WaitFor("Charlie")) << b.Dump();
  ASSERT_TRUE(b.WaitFor("F3:Exit&Save")) << b.Dump();

  a.Send("\x1b[20~");  // A expires Alpha
  ASSERT_TRUE(a.WaitUntil([&] { return !a.Shows("Alpha"); })) << a.Dump();
  b.Send("\x1b[B");  // B moves to Bravo and expires it
  b.Send("\x1b[20~");
  ASSERT_TRUE(b.WaitUntil([&] { return !b.Shows("Bravo"); })) << b.Dump();
  EXPECT_EQ(Lorvupd("'*' " + DateIn(3) + " O 0 Echo from a script"), 0);

  a.Send("\x1bOR");
  EXPECT_EQ(a.WaitForExit(), 0) << a.Dump();
  b.Send("\x1bOR");
  EXPECT_EQ(b.WaitForExit(), 0) << b.Dump();

  const std::string saved = File();
  EXPECT_EQ(Count(saved, "Alpha"), 0u) << saved;
  EXPECT_EQ(Count(saved, "Bravo"), 0u) << saved;
  EXPECT_EQ(Count(saved, "Charlie"), 1u) << saved;
  EXPECT_EQ(Count(saved, "Delta"), 1u) << saved;
  EXPECT_EQ(Count(saved, "Echo from a script"), 1u) << saved;
}

// A calendar imported while lorvet has the list loaded: lorvet's save keeps the
// imported events and the user's own change.
TEST_F(OtherWriters, CalendarImportedWhileLorvetRuns) {
  WriteFile(dir_ / "LORVETER.DAT", DateIn(0) + " O 0 Call mother\r\n" + DateIn(20) + " M 0 Rent\r\n");
  WriteFile(dir_ / "cal.ics",
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
            "BEGIN:VEVENT\r\nUID:1\r\nDTSTART;VALUE=DATE:20300101\r\nSUMMARY:From the calendar\r\nEND:VEVENT\r\n"
            "BEGIN:VEVENT\r\nUID:2\r\nDTSTART;VALUE=DATE:20250106\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,TH\r\n"
            "SUMMARY:Swim twice a week\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  Terminal t(dir_.Path());
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitFor("Call mother")) << t.Dump();
  ASSERT_TRUE(t.WaitFor("F3:Exit&Save")) << t.Dump();
  const std::string cmd = "cd '" + dir_.Path() + "' && env -u LORVET HOME='" + dir_.Path() + "' XDG_CONFIG_HOME='" +
                          dir_.Path() + "' ./lorvet --import-ics cal.ics >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  t.Send("\x1b[20~");  // F9: expire Call mother
  ASSERT_TRUE(t.WaitUntil([&] { return !t.Shows("Call mother"); })) << t.Dump();
  t.Send("\x1bOR");
  EXPECT_EQ(t.WaitForExit(), 0) << t.Dump();
  const std::string saved = File();
  EXPECT_EQ(Count(saved, "From the calendar"), 1u) << saved;
  EXPECT_EQ(Count(saved, "Swim twice a week"), 2u) << saved;
  EXPECT_EQ(Count(saved, "Rent"), 1u) << saved;
  EXPECT_EQ(Count(saved, "Call mother"), 0u) << saved;
}

}  // namespace
}  // namespace lv::testing
