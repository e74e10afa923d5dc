// Choosing an event file: the sorted listing, completion of bare names, the
// refusals, the file lists for blanks, patterns and directories, the "New File"
// dialog with "File not found", the switch through the save step, and a name
// with wildcards at start-up.
#include "screens/fileselect.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/startup.hpp"
#include "text/cp437.hpp"
#include "core/history.hpp"
#include "platform/env.hpp"
#include "tests/mainscreen_fixture.hpp"

namespace lv::filesel {
namespace {

using namespace lv::mainscreen;
using Keys = std::vector<std::uint8_t>;
using lv::testing::WriteFile;

// Fixture that fills the test directory with one file of each kind the selector must handle: an
// upper-case and a lower-case .DAT file, a name with no extension, a .exe, a dot file, a
// subdirectory holding inner.dat, a FIFO and a symlink. It then points both the event directory
// and HOME at that directory, so bare names and "~/" names resolve into it.
class FileSelectTest : public lv::testing::MainScreenTest {
 protected:
  void SetUp() override {
    MainScreenTest::SetUp();
    WriteFile(dir / "A.DAT", "");
    WriteFile(dir / "b.dat", "");
    WriteFile(dir / "notes", "");
    WriteFile(dir / "prog.exe", "");
    WriteFile(dir / ".hidden.dat", "");
    WriteFile(dir / "my_file.dat", "");
    mkdir((dir / "sub").c_str(), 0755);
    WriteFile(dir / "sub/inner.dat", "");
    mkfifo((dir / "pipe.dat").c_str(), 0644);
    // gone.dat is never created, so link.dat is a dangling link. A failure to make it is recorded,
    // but SetUp goes on.
    if (symlink((dir / "gone.dat").c_str(), (dir / "link.dat").c_str()) != 0) ADD_FAILURE();
    // The trailing '/' matters because the tests expect bare names to come back as this path
    // directly followed by the name, for example d + "b.dat".
    settings::Settings.EventFileDir = dir.Path() + "/";
    // LastFileEntry is set by the resolver, as the pattern and "offered again" checks below show.
    // It is cleared so no test inherits another's entry.
    LastFileEntry.clear();
    // HOME is saved before it is replaced so TearDown can put it back for the rest of the test
    // run.
    oldHome = platform::GetEnv("HOME");
    setenv("HOME", dir.Path().c_str(), 1);
  }
  void TearDown() override {
    setenv("HOME", oldHome.c_str(), 1);
    LastFileEntry.clear();
    // The directory list persists between calls, so it is emptied here as well as by the tests
    // that check ClearDirectoryList.
    ClearDirectoryList();
    MainScreenTest::TearDown();
  }
  static Keys Typed(const std::string& s) { return Keys(s.begin(), s.end()); }
  // Concatenates key scripts so typed text and special keys form one answer sequence for Answer.
  static Keys Join(std::vector<Keys> parts) {
    Keys all;
    for (const Keys& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  }
  // ResolveFileName on the text, answering its lists with the keys.
  bool Resolve(std::string& text, std::string& message, const Keys& keys = {}) {
    // The keys answer whatever list or box the resolver shows. The message is cleared first so the
    // test sees only what this call wrote.
    Answer(keys);
    message.clear();
    return ResolveFileName(text, message);
  }

  // True if any screen recorded in asked contains the text. It is used where the number of dialogs
  // shown before the one of interest is not fixed.
  bool AnyShown(const std::string& part) const {
    for (std::size_t i = 0; i < asked.size(); ++i)
      if (Shown(i, part)) return true;
    return false;
  }

  std::string oldHome;
};

TEST_F(FileSelectTest, ListsFilesAndDirectoriesSortedWithoutHiddenSystemOrHistoryFiles) {
  // A .hst file is added so the listing can be shown to leave history files out.
  WriteFile(dir / "old.hst", "");
  ListDirectory(dir / "*.*");
  SortDirectoryList();
  std::vector<std::string> names;
  // DirectoryEntryName is 1-based, with name n taken from DirectoryList[n - 1]. The loop stops at
  // the first empty name. Index 0 and one past the end both give "", as checked below.
  for (int n = 1; !DirectoryEntryName(n).empty(); ++n) names.push_back(DirectoryEntryName(n));
  const std::string d = dir.Path() + "/";
  // Eight entries in name order with "." and ".." first. .hidden.dat, old.hst, pipe.dat and
  // link.dat are absent. So DirectoryList[2] is A.DAT with Ext "DAT", and DirectoryList[7] is sub.
  EXPECT_EQ(names, (std::vector<std::string>{d + ".", d + "..", d + "A.DAT", d + "b.dat", d + "my_file.dat",
                                             d + "notes", d + "prog.exe", d + "sub"}));
  EXPECT_EQ(DirectoryList[2].Ext, "DAT");
  EXPECT_TRUE(DirectoryList[7].IsDirectory);
  EXPECT_EQ(DirectoryEntryName(0), "");
  EXPECT_EQ(DirectoryEntryName(9), "");
  // "*.DAT" matches A.DAT, b.dat and my_file.dat whatever their case. The dot file, the FIFO and
  // the link are not among the three.
  ListDirectory(dir / "*.DAT");
  EXPECT_EQ(DirectoryList.size(), 3u) << "patterns match in any case; the FIFO and the link are left out";
  ClearDirectoryList();
  EXPECT_TRUE(DirectoryList.empty());
}

// A bare name is matched against existing files without regard to case ("B" finds b.dat). A name
// with no match and no extension gets ".DAT" in the typed case after blanks are trimmed. A name
// with its own extension is kept as typed. "~/" expands to HOME, and a relative path like
// "sub/Inner" finds inner.dat. No case shows a list.
TEST_F(FileSelectTest, BareNamesAreCompletedAndKeepTheirCase) {
  const std::string d = dir.Path() + "/";
  const struct {
    const char* typed;
    std::string full;
  } cases[] = {
      {"b", d + "b.dat"},         {"B", d + "b.dat"},
      {"  New ", d + "New.DAT"},  {"Notes.txt", d + "Notes.txt"},
      {"~/Work", d + "Work.DAT"}, {"sub/Inner", d + "sub/inner.dat"},
  };
  for (const auto& c : cases) {
    std::string text = c.typed, message;
    EXPECT_TRUE(Resolve(text, message)) << c.typed;
    EXPECT_EQ(text, c.full) << c.typed;
    EXPECT_TRUE(asked.empty()) << "no list for " << c.typed;
  }
}

TEST_F(FileSelectTest, AnyNameTheSystemAllowsIsTaken) {
  // As at start-up: blanks, "_", accents, long names; only a new name's missing parts
  // come from the program.
  const std::string d = dir.Path() + "/";
  // Blanks, "_", non-ASCII bytes and a long extension are all kept. Only the directory prefix is
  // added to each.
  for (const std::string name : {"my_file.dat", "a b.dat", "caf\xC3\xA9.dat", "a much longer name.calendar"}) {
    std::string text = name, message;
    EXPECT_TRUE(Resolve(text, message)) << name;
    EXPECT_EQ(text, d + name);
  }
  std::string text = "caf\xC3\xA9", message;
  EXPECT_TRUE(Resolve(text, message));
  EXPECT_EQ(text, d + "caf\xC3\xA9.DAT");
}

TEST_F(FileSelectTest, UnacceptableNamesAreRefusedWithTheTypedText) {
  // 250 characters plus "/x.dat" makes 256, one over the limit, before the directory prefix is
  // even added.
  const std::string tooLong = std::string(250, 'd') + "/x.dat";
  // A history name, a file in a missing directory, a name ending in "/", the FIFO and the dangling
  // link are all refused. The text stays as typed and the message stays empty.
  for (const std::string typed : {"old.hst", "nodir/x.dat", "newdir/", "pipe.dat", "link.dat"}) {
    std::string text = typed, message;
    EXPECT_FALSE(Resolve(text, message)) << typed;
    EXPECT_EQ(text, typed);
    EXPECT_EQ(message, "") << "the field's own error text is shown";
  }
  std::string text = tooLong, message;
  EXPECT_FALSE(Resolve(text, message)) << "refused, never cut";
  EXPECT_EQ(message, "*** File name longer than 255 characters ***");
}

TEST_F(FileSelectTest, AFolderThatCannotBeReadSaysSo) {
  // Permission bits do not stop root, so the unreadable-folder case cannot be produced there.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  // Mode 0 makes the folder unreadable, so listing "*.*" inside it fails with its own message
  // rather than "No files matching specification".
  mkdir((dir / "locked").c_str(), 0);
  std::string text = dir / "locked/*.*", message;
  EXPECT_FALSE(Resolve(text, message));
  EXPECT_EQ(message, "Directory cannot be read");
  chmod((dir / "locked").c_str(), 0755);
}

TEST_F(FileSelectTest, ABlankEntryListsTheEventDirectoryAndTakesThePickedFileAsItIs) {
  std::string text, message;
  // Lines: the directory, its parent, A.DAT, b.dat, my_file.dat, notes, sub (prog.exe is
  // left out).
  ASSERT_TRUE(Resolve(text, message,
                      {tui::KeyDown, tui::KeyDown, tui::KeyDown, tui::KeyDown, tui::KeyDown, tui::KeyEnter}));
  EXPECT_EQ(text, dir / "notes") << "a picked file is not given .DAT";
  ASSERT_FALSE(asked.empty());
  EXPECT_TRUE(Shown(0, dir.Path()));
  EXPECT_TRUE(Shown(0, "A.DAT"));
  EXPECT_TRUE(Shown(0, "b.dat"));
  EXPECT_TRUE(Shown(0, dir / "sub"));
  EXPECT_FALSE(Shown(0, "prog.exe"));
  EXPECT_FALSE(Shown(0, "hidden"));
  EXPECT_TRUE(Shown(0, "my_file.dat"));
  // The pattern the list was built from is kept as the last entry.
  EXPECT_EQ(LastFileEntry, dir / "*.*");
}

TEST_F(FileSelectTest, PickingADirectoryListsItAndTheParentLeadsBack) {
  std::string text = "sub", message;
  // sub: ".", "..", inner.dat. Pick "..", then in the parent pick A.DAT (line 3).
  ASSERT_TRUE(
      Resolve(text, message, {tui::KeyDown, tui::KeyEnter, tui::KeyDown, tui::KeyDown, tui::KeyEnter}));
  EXPECT_EQ(text, dir / "A.DAT");
  ASSERT_GE(asked.size(), 3u);
  EXPECT_TRUE(Shown(0, "inner.dat"));
  EXPECT_TRUE(Shown(2, "b.dat"));
}

TEST_F(FileSelectTest, PatternsWithOneMatchNoMatchOrACancelledList) {
  // "a*" matches only A.DAT, without regard to case, so that file is taken straight away.
  std::string text = "a*", message;
  EXPECT_TRUE(Resolve(text, message));
  EXPECT_EQ(text, dir / "A.DAT") << "a single match is taken without a list";
  EXPECT_TRUE(asked.empty());

  // With no match the text keeps the pattern, and LastFileEntry records it for the next prompt.
  text = dir / "*.xyz";
  EXPECT_FALSE(Resolve(text, message));
  EXPECT_EQ(message, "No files matching specification");
  EXPECT_EQ(text, dir / "*.xyz");
  EXPECT_EQ(LastFileEntry, text);

  text = dir / "*.dat";
  // Esc on the list refuses the entry with the prompt to type again and leaves the pattern in the
  // field.
  EXPECT_FALSE(Resolve(text, message, {tui::KeyEsc}));
  EXPECT_EQ(message, "Enter new filename or blank name for list");
  EXPECT_EQ(text, dir / "*.dat");

  text = dir / "nodir/*.*";
  EXPECT_FALSE(Resolve(text, message)) << "a directory that is not there lists nothing";
  EXPECT_EQ(message, "No files matching specification");
}

// Installs NewFileDialog as the dialog hook and shows one event line, so a file with one event
// ("Rent") is loaded before each test.
class NewFileTest : public FileSelectTest {
 protected:
  void SetUp() override {
    FileSelectTest::SetUp();
    Dialogs.NewFileDialog = NewFileDialog;
    Show({"03/15/2024 M 0 Rent"});
  }
};

TEST_F(NewFileTest, FileNotFoundAsksAndNoCancels) {
  for (const std::uint8_t answer : {std::uint8_t{'Y'}, std::uint8_t{'N'}}) {
    // The script types the name and two Enters, then answers the "File not found" box with Y or N.
    // The box is the last screen recorded.
    Answer(Join({Typed("fresh"), {tui::KeyEnter, tui::KeyEnter, answer}}));
    NewFileDialog();
    const std::size_t box = asked.size() - 1;
    EXPECT_TRUE(Shown(box, "File not found"));
    EXPECT_TRUE(Shown(box, "File " + dir.Path() + "/fresh.DAT doesn't exist"));
    EXPECT_TRUE(Shown(box, "Do you wish to create a new file with this name?"));
    // Only Y sets RequestedFileName to the completed path. With N it stays empty, yet both answers
    // keep the completed name as the last entry.
    EXPECT_EQ(RequestedFileName, answer == 'Y' ? dir / "fresh.DAT" : "");
    EXPECT_EQ(LastFileEntry, dir / "fresh.DAT") << "the field is offered again";
    LastFileEntry.clear();
  }
}

TEST_F(NewFileTest, ARefusedNameStaysInTheFieldWithItsErrorText) {
  // old.hst is refused, so the field is shown again with its error text and the typed name, and
  // Esc then leaves with no request. The field's prompt was on the first screen.
  Answer(Join({Typed("old.hst"), {tui::KeyEnter, tui::KeyEsc}}));
  NewFileDialog();
  ASSERT_FALSE(asked.empty());
  EXPECT_TRUE(Shown(asked.size() - 1, "*** Invalid or illegal file name ***"));
  EXPECT_TRUE(Shown(asked.size() - 1, "old.hst"));
  EXPECT_TRUE(Shown(0, "Name of new lorveter file:"));
  EXPECT_EQ(RequestedFileName, "");
}

TEST_F(NewFileTest, TheSwitchSavesPendingChangesFirstOrStaysWhenCancelled) {
  // ListChanged marks unsaved changes, so Alt-F goes through the "Save Changes" question. Esc
  // there cancels the whole switch and leaves the one loaded event.
  evlist::List.ListChanged = true;
  // Cancel at the save question: the current file stays loaded.
  Answer(Join({Typed("b"), {tui::KeyEnter, tui::KeyEnter, tui::KeyEsc}}));
  RunCommand(tui::KeyAltF);
  EXPECT_TRUE(AnyShown("Save Changes"));
  EXPECT_FALSE(SwitchFile);
  EXPECT_FALSE(ExitRequested);
  EXPECT_EQ(settings::Settings.EventFileName, FileName());
  EXPECT_EQ(evlist::List.EventCount, 1);

  // With SepHist on, the history file follows the event file: b.dat gives B.HST in the same
  // directory. Key 21 is Ctrl-U, and 'Y' answers the save question, so "Rent" is in the old file
  // before b.dat, which has no events, is loaded.
  settings::Settings.SepHist = true;
  // The field offers the last name again: Ctrl-U empties it.
  Answer(Join({{21}, Typed("b"), {tui::KeyEnter, tui::KeyEnter, 'Y'}}));
  RunCommand(tui::KeyAltF);
  EXPECT_TRUE(SwitchFile);
  EXPECT_EQ(settings::Settings.EventFileName, dir / "b.dat");
  EXPECT_EQ(hist::History.HistoryFileName, dir / "B.HST");
  EXPECT_NE(lv::testing::ReadFile(FileName()).find("Rent"), std::string::npos) << "saved before the switch";
  EXPECT_EQ(evlist::List.EventCount, 0);

  // With SepHist off, the history file is LORVETER.HST in the new file's directory, here sub. The
  // flags are reset so this switch is checked on its own.
  settings::Settings.SepHist = false;
  SwitchFile = false;
  ExitRequested = false;
  Answer(Join({{21}, Typed("sub/inner"), {tui::KeyEnter, tui::KeyEnter}}));
  RunCommand(tui::KeyAltF);
  EXPECT_TRUE(SwitchFile);
  EXPECT_EQ(hist::History.HistoryFileName, dir / "sub/LORVETER.HST");
}

TEST_F(FileSelectTest, StartUpResolvesAWildcardNameOrFallsBackToTheDefault) {
  // At start-up a wildcard with one match resolves to that file, and the history name is
  // LORVETER.HST beside it.
  settings::Settings.EventFileName = dir / "A*";
  app::FinishEventFileName();
  EXPECT_EQ(settings::Settings.EventFileName, dir / "A.DAT");
  EXPECT_EQ(hist::History.HistoryFileName, dir / "LORVETER.HST");

  settings::Settings.EventFileName = dir / "*.xyz";
  // With no match, one "Invalid filename" box is shown, Enter dismisses it, and the default
  // LORVETER.DAT in the event directory is used.
  Answer({tui::KeyEnter});
  app::FinishEventFileName();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(Shown(0, "Invalid filename"));
  EXPECT_TRUE(Shown(0, "Invalid or illegal lorveter file name:"));
  EXPECT_TRUE(Shown(0, "Using default name \"LORVETER.DAT\""));
  EXPECT_EQ(settings::Settings.EventFileName, dir / "LORVETER.DAT");
}

}  // namespace
}  // namespace lv::filesel
