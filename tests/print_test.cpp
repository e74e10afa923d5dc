// Printing from the main screen: the menus, the print data byte for byte for each
// selection and category (headers, page breaks, memo lines, the final form feed) to a
// file and to a command, and the "Printer not ready" box with Retry and CANCEL.
#include "screens/print.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/paths.hpp"
#include "platform/fs.hpp"
#include "platform/printer.hpp"
#include "tests/mainscreen_fixture.hpp"
#include "tui/prompt.hpp"

namespace lv::print {
namespace {

using testing::Exists;
using testing::ReadFile;

// The underline printed beneath the column headings: one dash group for each of the five columns,
// the last 52 wide for the event text.
const std::string Rule = "- ------------- ---- ---- " + std::string(52, '-');

// An event line as printed: 80 columns and the line end.
std::string Line(const std::string& s) { return s + std::string(80 - s.size(), ' ') + "\r\n"; }

// Runs the print screen over a main screen whose printer output goes to out.prn in the scratch
// directory, so each test can read back exactly what was printed.
class Print : public lv::testing::MainScreenTest {
 protected:
  void SetUp() override {
    MainScreenTest::SetUp();
    // The printer appends, so tests that print more than once delete out.prn between runs.
    Printer(dir / "out.prn");
  }
  // A run left open, a fake clock or a set destination would otherwise carry over into the next
  // test.
  void TearDown() override {
    platform::PrinterCancel();
    platform::SetPrinterClock(nullptr);
    unsetenv(platform::PrinterVariable);
    MainScreenTest::TearDown();
  }
  static void Printer(const std::string& value) { setenv(platform::PrinterVariable, value.c_str(), 1); }

  // Friday 15 March 2024: two events today (one with memo lines, one in category W),
  // one in its warning period, one far away.
  void ShowEvents() {
    // The category must exist before its events are shown so that its name "Work" can appear in
    // the category header.
    cat::AppendCategory('W', "Work");
    Show({"03/15/2024 O 0 Dentist", "03/15/2024 W 0 Team meeting", "03/18/2024 M 5 Rent",
          "12/01/2024 Y 0 Far away"});
    ev::EventRecord* dentist = Find("Dentist");
    // Slots 1 and 3 are set and slot 2 stays empty; the expected Dentist text shows only the two
    // filled memo lines.
    dentist->Memos.set(1, "Bring the card");
    dentist->Memos.set(3, "Room 4");
    Find("Team meeting")->Category = 'W';
  }
  // Returns the first event whose text matches exactly, or nullptr; callers dereference the result
  // directly, so the text must be on the list.
  static ev::EventRecord* Find(const std::string& text) {
    for (ev::EventRecord* e = evlist::List.First; e; e = e->Next)
      if (e->Text == text) return e;
    return nullptr;
  }
  // Chooses the menu line and the category by their keys and prints.
  void PrintWith(char selection, char category) {
    // Both keys are queued before PrintEvents runs: the first answers the selection menu and the
    // second the category menu.
    term->PushKey(static_cast<std::uint8_t>(selection));
    term->PushKey(static_cast<std::uint8_t>(category));
    PrintEvents();
  }
  // A form feed opens every page after the first, so page 1 starts with the blank line and the
  // final form feed ends the last page.
  static std::string Header(const std::string& selection, const std::string& category, int page) {
    return std::string(page > 1 ? "\f" : "") + "\r\nLorvet  Version 3.1\r\nFriday 03/15/2024 - " + selection +
           " - " + category + "\r\nPage " + std::to_string(page) +
           "\r\n\r\n                Days\r\nC  Event Date   Left Type Lorveter\r\n" + Rule + "\r\n";
  }
  // Reads the whole file, so each test checks the complete byte stream, not only a prefix.
  std::string Printed() const { return ReadFile(dir / "out.prn"); }
};

// Memo lines are indented to the text column and, unlike event lines, are not padded to 80
// columns.
const std::string Dentist = Line("@ Fr 03/15/2024   0  O    Dentist") + std::string(26, ' ') +
                            "Bring the card\r\n" + std::string(26, ' ') + "Room 4\r\n";
// The first column holds the event's category letter; uncategorized events show '@'.
const std::string Team = Line("W Fr 03/15/2024   0  W    Team meeting");
const std::string Rent = Line("@ Mo 03/18/2024   3  M    Rent");
// From 03/15 to 12/01/2024 is 261 days: 16 left in March, then 30+31+30+31+31+30+31+30 for April
// to November, plus 1 for December 1.
const std::string Far = Line("@ Su 12/01/2024 261  Y    Far away");

TEST_F(Print, EachSelectionAndCategoryByteForByte) {
  ShowEvents();
  // SearchMatch marks only these two events, and it takes effect only in the cases where
  // ShowMatches is true.
  Find("Far away")->SearchMatch = true;
  Find("Team meeting")->SearchMatch = true;
  // The "Catagory" spelling must match the printed header byte for byte.
  const std::string all = "Catagory \"*\" - All Categories", none = "Catagory \"@\" - Uncategorized",
                    work = "Catagory \"W\" - Work";
  struct Case {
    bool matches;  // a search result is being shown
    char selection, category;
    std::string header, events;
  } cases[] = {
      {false, '1', '*', Header("Today's Events", all, 1), Dentist + Team},
      {false, '2', '*', Header("Active Events", all, 1), Dentist + Team + Rent},
      {false, '3', '*', Header("All Events", all, 1), Dentist + Team + Rent + Far},
      {false, '3', '@', Header("All Events", none, 1), Dentist + Rent + Far},
      {false, '2', 'W', Header("Active Events", work, 1), Team},
      {true, '3', '*', Header("Matches from Search", all, 1), Team + Far},
      {true, '4', 'W', Header("All Events", work, 1), Team},
  };
  // When a search result is shown and active events exist, the menu grows to four lines, so '3'
  // becomes Matches from Search and '4' All Events.
  for (const Case& c : cases) {
    mainscreen::ShowMatches = c.matches;
    // Without this, each case would append to the previous case's output.
    unlink((dir / "out.prn").c_str());
    PrintWith(c.selection, c.category);
    // Every run ends with exactly one form feed after the last event; the selection and category
    // keys label a failing case.
    EXPECT_EQ(Printed(), c.header + c.events + "\f") << c.selection << c.category;
  }
}

// An event in category '*' is printed only when All Categories is chosen. A selection that matches
// no event still prints one header page and its form feed.
TEST_F(Print, AStarEventOnlyUnderAllCategoriesAndNothingSelectedGivesTheHeaderPage) {
  ShowEvents();
  Find("Rent")->Category = '*';
  PrintWith('3', '@');
  EXPECT_EQ(Printed(), Header("All Events", "Catagory \"@\" - Uncategorized", 1) + Dentist + Far + "\f");
  unlink((dir / "out.prn").c_str());
  cat::AppendCategory('X', "Empty");
  PrintWith('1', 'X');
  EXPECT_EQ(Printed(), Header("Today's Events", "Catagory \"X\" - Empty", 1) + "\f");
}

// With 51 events the first page is exactly full. With 52, the 52nd event opens page 2 with its own
// header, and no empty page follows the last event.
TEST_F(Print, PagesBreakAt60LinesAndNoPageIsStartedWithoutAnEvent) {
  // The header counts 9 lines: 51 events fill the first page exactly.
  for (int n : {51, 52}) {
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i) lines.push_back("03/15/2024 O 0 Event " + cal::ZeroPad(i, 2));
    Show(lines);
    unlink((dir / "out.prn").c_str());
    PrintWith('1', '*');
    std::string expected = Header("Today's Events", "Catagory \"*\" - All Categories", 1);
    for (int i = 1; i <= n; ++i) {
      if (i == 52) expected += Header("Today's Events", "Catagory \"*\" - All Categories", 2);
      expected += Line("@ Fr 03/15/2024   0  O    Event " + cal::ZeroPad(i, 2));
    }
    EXPECT_EQ(Printed(), expected + "\f") << n << " events";
  }
}

// Event 51 fills the page, but its two memo lines still print before "Page 2". Event 52 is the
// first entry after the break.
TEST_F(Print, AnEventThatReaches60LinesIsFinishedOnItsPage) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 52; ++i) lines.push_back("03/15/2024 O 0 Event " + cal::ZeroPad(i, 2));
  Show(lines);
  Find("Event 51")->Memos.set(1, "memo one");
  Find("Event 51")->Memos.set(2, "memo two");
  PrintWith('1', '*');
  const std::string out = Printed();
  const std::size_t memo = out.find(std::string(26, ' ') + "memo two\r\n");
  const std::size_t page2 = out.find("Page 2");
  ASSERT_NE(memo, std::string::npos);
  ASSERT_NE(page2, std::string::npos);
  EXPECT_LT(memo, page2);
  EXPECT_GT(out.find("Event 52"), page2);
}

TEST_F(Print, MemoLinesOfAnEventWithoutTextAreNotIndentedAndControlBytesBecomeQuestionMarks) {
  ShowEvents();
  ev::EventRecord* rent = Find("Rent");
  // With empty text the event line still pads to 80 columns, and the memo line that follows gets
  // no indentation.
  rent->Text = "";
  rent->Memos.set(2, "memo\x1b[5i");
  // The control bytes \x0c, \x1b and \x07 each print as '?'. The 45 spaces of padding are counted
  // in printed columns.
  Find("Far away")->Text =
      "Caf\x82 \x0c\x1b"
      "E\x07";
  PrintWith('3', '@');
  EXPECT_EQ(Printed(), Header("All Events", "Catagory \"@\" - Uncategorized", 1) + Dentist +
                           Line("@ Mo 03/18/2024   3  M") + "memo?[5i\r\n" +
                           "@ Su 12/01/2024 261  Y    Café ??E?" + std::string(45, ' ') + "\r\n\f");
}

// An empty event list opens no output at all. Esc in the selection menu, or in the category menu
// after choosing '1', also writes nothing, and the toolkit state is unchanged.
TEST_F(Print, AnEmptyListPrintsNothingAndEscapeInEitherListPrintsNothing) {
  Show({});
  PrintWith('1', '*');
  EXPECT_FALSE(Exists(dir / "out.prn"));
  ShowEvents();
  const lv::testing::ToolkitState before = lv::testing::ToolkitState::Take();
  term->PushKey(tui::KeyEsc);
  PrintEvents();
  term->PushKey('1');
  term->PushKey(tui::KeyEsc);
  PrintEvents();
  EXPECT_FALSE(Exists(dir / "out.prn"));
  before.ExpectSame(lv::testing::ToolkitState::Take());
}

TEST_F(Print, TheMenuOffersActiveEventsAndMatchesOnlyWhenThereAreAny) {
  Show({"12/01/2024 Y 0 Far away"});
  Answer({tui::KeyEsc});
  PrintEvents();
  EXPECT_TRUE(Shown(0, "1. Today's Events"));
  EXPECT_TRUE(Shown(0, "2. All Events"));
  EXPECT_FALSE(Shown(0, ". Active Events"));
  mainscreen::ShowMatches = true;
  Answer({tui::KeyEsc});
  PrintEvents();
  EXPECT_TRUE(Shown(0, "2. Matches from Search"));
}

TEST_F(Print, ToACommandTheSameBytes) {
  ShowEvents();
  // A value starting with '|' sends the data to a shell command; here cat writes it to the same
  // file, so the expected bytes match the file case.
  Printer("|cat > " + (dir / "out.prn"));
  PrintWith('3', '*');
  EXPECT_EQ(Printed(),
            Header("All Events", "Catagory \"*\" - All Categories", 1) + Dentist + Team + Rent + Far + "\f");
}

TEST_F(Print, TheClosingMessageSaysWhereTheOutputWent) {
  ShowEvents();
  // The closing message sits three rows above the bottom of the screen.
  const auto message = [] { return Row(tui::ScreenRows - 3); };
  PrintWith('3', '*');
  // Paths in the message are shortened to at most 60 characters.
  EXPECT_NE(message().find("Printed to " + paths::ShortenPath(dir / "out.prn", 60)), std::string::npos)
      << message();
  Printer("|cat > " + (dir / "out.prn"));
  PrintWith('3', '*');
  EXPECT_NE(message().find("Printed through the command cat > "), std::string::npos) << message();
  // With the variable unset, output goes to LORVETER.PRN in the current directory.
  unsetenv(platform::PrinterVariable);
  PrintWith('3', '*');
  EXPECT_NE(message().find("Printed to " +
                           paths::ShortenPath(platform::CurrentDirectory() + "/LORVETER.PRN", 60)),
            std::string::npos)
      << message();
  // This file lies outside the scratch directory, so it is removed here.
  unlink((platform::CurrentDirectory() + "/LORVETER.PRN").c_str());
}

TEST_F(Print, NotReadyRetryGoesOnWhereItStopped) {
  ShowEvents();
  // The later directory does not exist yet, so opening the file fails and the "Printer not ready"
  // box appears in row 11.
  Printer(dir / "later/out.prn");
  const lv::testing::ToolkitState before = lv::testing::ToolkitState::Take();
  bool boxShown = false;
  term->SetIdleHook([&] {
    IdleGuard();
    // boxShown makes the hook act only once: it creates the directory and then presses R to retry.
    if (boxShown || Row(11).find("Printer not ready") == std::string::npos) return;
    boxShown = true;
    mkdir((dir / "later").c_str(), 0755);
    term->PushKey('R');
  });
  PrintWith('1', '*');
  EXPECT_TRUE(boxShown);
  // The file holds the run once, with nothing lost or repeated, so Retry continues from where
  // sending stopped.
  EXPECT_EQ(ReadFile(dir / "later/out.prn"),
            Header("Today's Events", "Catagory \"*\" - All Categories", 1) + Dentist + Team + "\f");
  // The closing message aside, the screen is as it was.
  EXPECT_NE(Row(tui::ScreenRows - 3).find("Printed to "), std::string::npos);
  tui::ShowMessageLine("");
  before.ExpectSame(lv::testing::ToolkitState::Take());
}

TEST_F(Print, RetryStartsAFailedCommandAgainWithTheWholeRun) {
  ShowEvents();
  // On its first start the command creates the flag and exits 1. Once retried, it finds the flag
  // and copies its input.
  Printer("|if [ -e " + (dir / "flag") + " ]; then cat > " + (dir / "out.prn") + "; else touch " +
          (dir / "flag") + "; exit 1; fi");
  int boxes = 0;
  term->SetIdleHook([&] {
    IdleGuard();
    if (Row(11).find("Printer not ready") == std::string::npos) return;
    ++boxes;
    term->PushKey('R');
  });
  PrintWith('1', '*');
  // A single box and a complete output show that Retry restarts the command and sends the whole
  // run again.
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(Printed(),
            Header("Today's Events", "Catagory \"*\" - All Categories", 1) + Dentist + Team + "\f");
}

TEST_F(Print, CancelEndsAFailingOrAStuckCommandAndKeepsTheEvents) {
  std::int64_t now = 0;
  // The printer's time-out runs on this fake clock; the hook advances it by 500 on each idle, so
  // the 2-second limit passes after a few idles.
  platform::SetPrinterClock([&] { return now; });
  // The first command fails at once. The second never reads its input and hits the time-out.
  for (const std::string& command : {std::string("|false"), "|sleep 100; cat > " + (dir / "out.prn")}) {
    ShowEvents();
    Printer(command);
    const lv::testing::ToolkitState before = lv::testing::ToolkitState::Take();
    int pid = 0;
    bool boxShown = false;
    term->SetIdleHook([&] {
      IdleGuard();
      // Records the command's id while it runs, so the test can check afterwards that its process
      // group is gone.
      if (const int p = platform::PrinterCommandId()) pid = p;
      if (Row(11).find("Printer not ready") != std::string::npos) {
        boxShown = true;
        // Esc answers the box with CANCEL.
        term->PushKey(tui::KeyEsc);
      }
      now += 500;  // the printer's clock runs on while the status window waits
    });
    PrintWith('3', '*');
    EXPECT_TRUE(boxShown) << command;
    EXPECT_EQ(platform::PrinterCommandId(), 0) << command;
    if (pid > 0) {
      bool gone = false;
      for (int i = 0; i < 5000 && !gone; ++i) {
        // kill with a negative id and signal 0 probes the whole process group; ESRCH means no
        // member is left. The loop waits at most about 5 seconds.
        gone = kill(-pid, 0) == -1 && errno == ESRCH;
        if (!gone) usleep(1000);
      }
      EXPECT_TRUE(gone) << command;
    }
    EXPECT_FALSE(Exists(dir / "out.prn")) << command;
    // Cancelling a print leaves all four events in the list.
    EXPECT_EQ(evlist::List.EventCount, 4);
    before.ExpectSame(lv::testing::ToolkitState::Take());
  }
}

TEST_F(Print, CancelInTheStatusWindowEndsTheCommandAtOnce) {
  ShowEvents();
  Printer("|sleep 100; cat > " + (dir / "out.prn"));
  int pid = 0;
  term->SetIdleHook([&] {
    IdleGuard();
    // Presses Esc while the status window is up and the command is still running, before any "not
    // ready" box.
    if (const int p = platform::PrinterCommandId(); p && !pid) {
      pid = p;
      term->PushKey(tui::KeyEsc);
    }
  });
  PrintWith('3', '*');
  ASSERT_GT(pid, 0);
  EXPECT_EQ(platform::PrinterCommandId(), 0);
  EXPECT_FALSE(Exists(dir / "out.prn"));
}

}  // namespace
}  // namespace lv::print
