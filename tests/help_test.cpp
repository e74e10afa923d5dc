// The help viewer on the headless terminal: finding the file and the topic, paging, the end
// marks, the topic list and its placement, the error boxes, and the state left behind.
#include "screens/help.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/paths.hpp"
#include "platform/file.hpp"
#include "tests/testutil.hpp"
#include "tests/toolkit_fixture.hpp"
#include "text/text.hpp"
#include "tui/buttonbar.hpp"
#include "tui/colors.hpp"
#include "tui/cursor.hpp"
#include "tui/keyboard.hpp"
#include "tui/mouse.hpp"
#include "tui/picklist.hpp"
#include "tui/screen.hpp"
#include "tui/window.hpp"

namespace lv::help {
namespace {

using namespace lv::tui;
using lv::testing::ToolkitState;
using platform::Page;

// Joins the lines with a CR LF after each one, so every help file written through it has DOS line
// ends; LF-only input is checked on its own near the end.
std::string Crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

std::string Numbered(const std::string& prefix, int n) {
  return prefix + (n < 10 ? "0" : "") + std::to_string(n);
}

// The help file most tests read.
std::string TestHelpFile() {
  std::vector<std::string> l = {"\\\\HELPFILE// test help file", "stray text before the first topic",
                                ":General", ".MAIN The main screen"};
  for (int i = 1; i <= 30; ++i) {
    if (i == 16) l.push_back(":Sub");
    l.push_back(Numbered("Line ", i));
  }
  l.push_back(".Short A short topic");
  l.push_back("Only line");
  l.push_back(".Blank Trailing blanks");
  for (int i = 1; i <= 13; ++i) l.push_back(Numbered("B", i));
  l.push_back("");
  l.push_back("   ");
  l.push_back("");
  l.push_back(":Other");
  l.push_back(".Wide Wide lines");
  l.push_back(std::string(80, 'W'));
  l.push_back(".main A second topic with the same name");
  l.push_back("never shown");
  return Crlf(l);
}

// The help window (5, 5)-(75, 20) of an 80 x 25 screen: interior columns 6-74 (69 wide),
// rows 6-19; 13 lines per page and the end mark on row 19.
constexpr int kTop = 6;
// The bottom interior row; the 13 text lines use rows 6-18 above it.
constexpr int kMarkRow = 19;
constexpr std::uint8_t kText = 0x1F;  // WHITE on BLUE
constexpr std::uint8_t kMark = 0x1A;  // LIGHTGREEN on BLUE
// The attribute of the selected line in the topic list, as read back with Attr.
constexpr std::uint8_t kBar = 0x3F;

class HelpTest : public lv::testing::ToolkitTest {
 protected:
  // The mouse, fill pattern, colours and line cursor are set before each test so that ToolkitState
  // snapshots can show the help put them back. DPATH is removed so the file search sees only what
  // a test sets up.
  void SetUp() override {
    ToolkitTest::SetUp();
    InitMouse();
    ShowMouse();
    FillPattern();
    SetNormalColor(LIGHTGRAY, BLACK);
    ShowLineCursor();
    lv::testing::WriteFile(dir / "TEST.HLP", TestHelpFile());
    unsetenv("DPATH");
    // Runs one step each time the terminal idles for input. When no steps are left, it records
    // ranOut and sends Esc, so a dialog the test did not expect still closes instead of hanging;
    // tests then assert ranOut is false.
    term->SetIdleHook([this] {
      if (next < steps.size()) {
        steps[next++]();
      } else {
        ranOut = true;
        term->PushKey(KeyEsc);
      }
    });
  }

  // Uses the (5, 5)-(75, 20) window that kTop, kMarkRow, At and Mark assume.
  void Show(const std::string& topic, const std::string& file = "TEST.HLP") {
    ShowHelp(file, topic, 5, 5, 75, 20);
  }
  // The text of a topic line on a row, where a topic of 7-character lines is written.
  static std::string At(int row) { return Text(row, 36, 42); }
  // Columns 61-73 hold "[End of Help]" (13 characters) exactly; the 9-character "[More...]" ends
  // at the same column 73, starting at 65.
  static std::string Mark() { return Text(kMarkRow, 61, 73); }
  // A line of the topic list: a heading's double rule, or a title in 33 columns.
  static std::string Rule(int n) {
    // The caller pads the heading to the 35-column list width: 14 + "General" (7) + 14 = 35, 16 +
    // "Sub" + 16 = 35, 15 + "Other" + 15 = 35.
    std::string s;
    for (int i = 0; i < n; ++i) s += "═";
    return s;
  }
  static std::string Entry(const std::string& title) {
    // 1 + 33 + 1 = 35 columns, matching Rule; it is called only with titles of 33 characters or
    // fewer.
    return " " + title + std::string(33 - title.size(), ' ') + " ";
  }

  // The scratch directory that TEST.HLP and the other files are written into; the tests open them
  // by bare name.
  lv::testing::ScratchDir dir;
  std::vector<std::function<void()>> steps;
  // Index of the next step to run; it keeps counting when a test appends steps across several
  // ShowHelp calls.
  std::size_t next = 0;
  bool ranOut = false;
};

TEST_F(HelpTest, PagesThroughATopicWithItsEndMarks) {
  const ToolkitState before = ToolkitState::Take();
  std::vector<platform::Cell> atEnd;
  steps = {
      [&] {
        EXPECT_EQ(Cols(5, 10, 24), "The main screen");
        EXPECT_EQ(Attr(5, 5), 0x1E) << "the frame in YELLOW on BLUE";
        EXPECT_EQ(Text(5, 6, 8), "[■]");
        EXPECT_EQ(Text(5, 72, 74), "[√]");
        EXPECT_EQ(At(kTop), "Line 01");
        EXPECT_EQ(Attr(36, kTop), kText);
        EXPECT_EQ(At(kTop + 12), "Line 13");
        EXPECT_EQ(Text(kMarkRow, 65, 73), "[More...]");
        EXPECT_EQ(Attr(65, kMarkRow), kMark);
        EXPECT_FALSE(CursorVisible);
        EXPECT_TRUE(MouseVisible());
        term->PushKey(KeyPgDn);
      },
      [&] {
        EXPECT_EQ(At(kTop), "Line 14") << "the heading line inside the topic is skipped";
        EXPECT_EQ(At(kTop + 12), "Line 26");
        EXPECT_EQ(Text(kMarkRow, 65, 73), "[More...]");
        term->PushKey(KeyPgDn);
      },
      [&] {
        EXPECT_EQ(At(kTop), "Line 27");
        EXPECT_EQ(At(kTop + 3), "Line 30");
        EXPECT_EQ(At(kTop + 4), "       ");
        EXPECT_EQ(Mark(), "[End of Help]");
        EXPECT_EQ(Attr(61, kMarkRow), kMark);
        atEnd = Page().Cells();
        // All three keys are queued in one step, so the next step sees the screen after the whole
        // sequence has been handled.
        term->PushKey(KeyDown);
        term->PushKey(KeyPgDn);
        term->PushKey(KeyEnd);
      },
      [&] {
        EXPECT_TRUE(Page().Cells() == atEnd) << "Down, PgDn and End do nothing at the end";
        term->PushKey(KeyUp);
      },
      [&] {
        EXPECT_EQ(At(kTop), "Line 26");
        EXPECT_EQ(Mark(), "[End of Help]") << "the page still shows the last line";
        term->PushKey(KeyPgUp);
      },
      [&] {
        EXPECT_EQ(At(kTop), "Line 13");
        // Reading from column 61 also checks that the four cells left by the longer end mark were
        // cleared.
        EXPECT_EQ(Text(kMarkRow, 61, 73), "    [More...]");
        term->PushKey(KeyHome);
      },
      [&] {
        EXPECT_EQ(At(kTop), "Line 01");
        // At the top, Up and PgUp change nothing, and an unbound key like 'x' is ignored before
        // Esc leaves.
        term->PushKey(KeyUp);
        term->PushKey(KeyPgUp);
        term->PushKey('x');
        term->PushKey(KeyEsc);
      },
  };
  Show("main");
  EXPECT_FALSE(ranOut);
  EXPECT_EQ(next, steps.size());
  // The help consumes its own keys, so no key or input event is left for the caller.
  EXPECT_EQ(LastKey, 0);
  EXPECT_EQ(InputEvent, InputNone);
  before.ExpectSame(ToolkitState::Take());
}

TEST_F(HelpTest, ATopicThatFitsShowsTheEndAndIgnoresDown) {
  const ToolkitState before = ToolkitState::Take();
  steps = {[&] {
    // Corners of 0 take the defaults (5, 5)-(75, 20).
    EXPECT_EQ(Ch(5, 5), 0xD6);
    EXPECT_EQ(Ch(75, 20), 0xBC);
    EXPECT_EQ(Cols(5, 10, 22), "A short topic");
    EXPECT_EQ(Text(kTop, 35, 43), "Only line");
    EXPECT_EQ(Mark(), "[End of Help]");
    // Cells 35-43 hold the 9-character "Only line"; with one line the page already ends the topic,
    // so Down and PgDn must leave it identical.
    const auto shown = Page().Cells();
    term->PushKey(KeyDown);
    term->PushKey(KeyPgDn);
    // The step added from inside a step captures `shown` by value, because the local is gone once
    // this lambda returns.
    steps.push_back([&, shown] {
      EXPECT_TRUE(Page().Cells() == shown);
      term->PushKey(KeyEsc);
    });
  }};
  ShowHelp("TEST.HLP", "SHORT", 0, 0, 0, 0);
  EXPECT_FALSE(ranOut);
  before.ExpectSame(ToolkitState::Take());
}

TEST_F(HelpTest, BlankLinesAtTheEndOfATopicAreDropped) {
  // Thirteen lines and three blank ones: the page holds the topic and shows its end.
  steps = {[&] {
    // The 13 remaining lines fill rows 6-18 exactly. The end mark shows only because the three
    // blank lines after B13 were dropped, not kept as a fourth page.
    EXPECT_EQ(Text(kTop + 12, 38, 40), "B13");
    EXPECT_EQ(Mark(), "[End of Help]");
    term->PushKey(KeyEsc);
  }};
  Show("blank");
  EXPECT_FALSE(ranOut);

  const HelpTopicText t = FindHelpTopic(dir / "TEST.HLP", "Blank");
  EXPECT_EQ(t.lines.size(), 13u);
  EXPECT_EQ(t.title, "Trailing blanks");
}

TEST_F(HelpTest, LinesWiderThanTheWindowAreCutAtItsEdge) {
  const ToolkitState before = ToolkitState::Take();
  steps = {[&] {
    // The 80-character line shows 69 W's across columns 6-74 and stops there.
    EXPECT_EQ(Text(kTop, 6, 74), std::string(69, 'W'));
    EXPECT_EQ(Ch(75, kTop + 1), 0xBA) << "nothing wrapped onto the frame";
    EXPECT_EQ(Text(kTop + 1, 6, 74), std::string(69, ' '));
    term->PushKey(KeyEsc);
  }};
  Show("WIDE");
  EXPECT_FALSE(ranOut);
  before.ExpectSame(ToolkitState::Take());
  const HelpTopicText t = FindHelpTopic(dir / "TEST.HLP", "Wide");
  // `longest` records the width read from the file (80), while the stored line is already cut to
  // 70 characters.
  EXPECT_EQ(t.longest, 80);
  EXPECT_EQ(t.lines, std::vector<std::string>{std::string(70, 'W')});
}

TEST_F(HelpTest, ATopicWithoutTextShowsOnlyItsEnd) {
  lv::testing::WriteFile(dir / "EMPTYTOPIC.HLP",
                         Crlf({"\\\\HELPFILE//", ".Empty Nothing here", "", "  ", ".Next N", "n"}));
  steps = {[&] {
    EXPECT_EQ(Cols(5, 10, 21), "Nothing here");
    EXPECT_EQ(Text(kTop, 6, 74), std::string(69, ' '));
    EXPECT_EQ(Mark(), "[End of Help]");
    // With nothing to scroll, Down, PgDn and Up must leave the window as it is before Esc closes
    // it.
    term->PushKey(KeyDown);
    term->PushKey(KeyPgDn);
    term->PushKey(KeyUp);
    term->PushKey(KeyEsc);
  }};
  Show("empty", "EMPTYTOPIC.HLP");
  EXPECT_FALSE(ranOut);
  EXPECT_TRUE(FindHelpTopic(dir / "EMPTYTOPIC.HLP", "EMPTY").lines.empty());
}

TEST_F(HelpTest, AFileGoneBeforeTheTopicListIsReportedAndTheTopicStays) {
  lv::testing::WriteFile(dir / "GONE.HLP", Crlf({"\\\\HELPFILE//", ".A Topic A", "alpha"}));
  // The fixture runs with the scratch directory as the current directory, so the error message
  // names the file by that absolute path, shortened to 30 characters.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  const std::string full = std::string(cwd) + "/GONE.HLP";
  const std::string message = "Error opening \"" + paths::ShortenPath(full, 30) + "\"";
  const ToolkitState before = ToolkitState::Take();
  std::vector<platform::Cell> shown;
  steps = {
      [&] {
        shown = Page().Cells();
        // The file disappears after the topic is on screen; 'T' then rereads it to build the topic
        // list, and that read fails.
        std::remove((dir / "GONE.HLP").c_str());
        term->PushKey('T');
      },
      [&] {
        EXPECT_EQ(Cols(5, 10, 14), "Error");
        EXPECT_EQ(Text(7, 6, 74), text::CenterText(message, 69));
        // Enter dismisses the error box; the help stays on the topic instead of closing.
        term->PushKey(KeyEnter);
      },
      [&] {
        EXPECT_TRUE(Page().Cells() == shown) << "back in the topic";
        term->PushKey(KeyEsc);
      },
  };
  Show("A", "GONE.HLP");
  EXPECT_FALSE(ranOut);
  EXPECT_EQ(next, steps.size());
  before.ExpectSame(ToolkitState::Take());
}

TEST_F(HelpTest, TopicsMatchInAnyCaseAndTheFirstOfTwoWins) {
  // Each spelling must match the first ".MAIN" and never the later ".main"; its 30 lines are all 7
  // wide, so `longest` is 7.
  for (const char* name : {"MAIN", "main", "mAiN"}) {
    const HelpTopicText t = FindHelpTopic(dir / "TEST.HLP", name);
    EXPECT_EQ(t.status, HelpFileStatus::Ok);
    EXPECT_TRUE(t.found) << name;
    EXPECT_EQ(t.title, "The main screen") << name;
    ASSERT_EQ(t.lines.size(), 30u);
    EXPECT_EQ(t.lines.front(), "Line 01");
    EXPECT_EQ(t.lines.back(), "Line 30");
    EXPECT_EQ(t.longest, 7);
  }
}

TEST_F(HelpTest, AnUnknownTopicOpensANoHelpWindow) {
  const ToolkitState before = ToolkitState::Take();
  steps = {[&] {
    // The window title is followed directly by the frame's horizontal line character.
    EXPECT_EQ(Cols(5, 10, 17), "No Help\xC4");
    EXPECT_EQ(Text(kTop, 6, 74), std::string(69, ' '));
    // 32 characters in 69 columns start at column 18 of the window.
    EXPECT_EQ(Text(kTop + 1, 23, 54), "No help found on topic \"Nothing\"");
    EXPECT_EQ(Mark(), "[End of Help]");
    term->PushKey(KeyEsc);
  }};
  Show("Nothing");
  EXPECT_FALSE(ranOut);
  before.ExpectSame(ToolkitState::Take());
}

TEST_F(HelpTest, TheTopicListOpensAPickedTopicInItsOwnWindow) {
  const ToolkitState before = ToolkitState::Take();
  std::vector<platform::Cell> mainPage;
  // Eight entries: the list box (15, 5)-(60, 19) with a page of 8; titles of up to 33
  // characters put the list at columns 20-54, its lines on rows 7-14.
  steps = {
      [&] {
        // MAIN is on list row 8. The list's eight entries are General, MAIN, Sub, Short, Blank,
        // Other, Wide and main; the header line and the stray text add none.
        mainPage = Page().Cells();
        term->PushKey('T');
      },
      [&] {
        EXPECT_EQ(Ch(15, 5), 0xD6);
        EXPECT_EQ(Cols(5, 20, 30), "Help Topics");
        EXPECT_EQ(Ch(60, 19), 0xBC);
        EXPECT_EQ(Text(7, 20, 54), Rule(14) + "General" + Rule(14));
        EXPECT_EQ(Attr(20, 8), kBar) << "the list opens on the topic shown, not on the heading above it";
        EXPECT_EQ(Text(8, 20, 54), Entry("The main screen"));
        EXPECT_EQ(Text(9, 20, 54), Rule(16) + "Sub" + Rule(16)) << "every heading line of the file";
        EXPECT_EQ(Text(12, 20, 54), Rule(15) + "Other" + Rule(15));
        EXPECT_EQ(Text(14, 20, 54), Entry("A second topic with the same name"));
        term->PushKey(KeyEsc);
      },
      [&] {
        EXPECT_TRUE(Page().Cells() == mainPage) << "Esc in the list returns to the topic unchanged";
        // Back in the topic, Enter opens the topic list again, positioned on MAIN.
        term->PushKey(KeyEnter);
      },
      [&] {
        // Two Downs from MAIN on row 8 put the bar on Short on row 10, which Enter then opens in
        // place of MAIN.
        term->PushKey(KeyDown);
        term->PushKey(KeyDown);
        term->PushKey(KeyEnter);
      },
      [&] {
        EXPECT_EQ(Cols(5, 10, 22), "A short topic");
        EXPECT_EQ(Text(kTop, 35, 43), "Only line");
        term->PushKey('t');
      },
      [&] {
        EXPECT_EQ(Attr(20, 10), kBar) << "the list remembers the topic picked last";
        EXPECT_EQ(Attr(20, 7), 0x0A);
        term->PushKey(KeyEsc);
      },
      [&] {
        EXPECT_EQ(Text(kTop, 35, 43), "Only line");
        term->PushKey(KeyEsc);  // leaves the help, not back to the first topic
      },
  };
  Show("MAIN");
  EXPECT_FALSE(ranOut);
  EXPECT_EQ(next, steps.size());
  before.ExpectSame(ToolkitState::Take());
}

TEST_F(HelpTest, TheWindowControlsWorkWithTheMouse) {
  const ToolkitState before = ToolkitState::Take();
  steps = {
      [&] { term->PushClick(75, 19); },  // down arrow
      [&] {
        EXPECT_EQ(At(kTop), "Line 02");
        term->PushClick(75, 18);  // the page-down zone
      },
      [&] {
        EXPECT_EQ(At(kTop), "Line 15");
        term->PushClick(75, 6);  // up arrow
      },
      [&] {
        EXPECT_EQ(At(kTop), "Line 14");
        // Column 73 is inside the "[√]" box at 72-74, which opens the topic list as 'T' does.
        term->PushClick(73, 5);  // the accept box opens the list
      },
      [&] {
        EXPECT_EQ(Cols(5, 20, 30), "Help Topics");
        // The last argument picks the button; a right click leaves the list and returns to the
        // same page of the topic.
        term->PushClick(30, 12, 2);  // a right click leaves it
      },
      [&] {
        EXPECT_EQ(At(kTop), "Line 14");
        // Column 7 is inside the "[■]" box at 6-8, which closes the help.
        term->PushClick(7, 5);  // the close box
      },
  };
  Show("MAIN");
  EXPECT_FALSE(ranOut);
  EXPECT_EQ(next, steps.size());
  before.ExpectSame(ToolkitState::Take());
}

TEST_F(HelpTest, TheTopicListHasItsOwnHelpBox) {
  steps = {
      [&] { term->PushKey('T'); },
      [&] { term->PushKey(KeyF1); },
      [&] {
        EXPECT_EQ(Cols(8, 25, 44), "Help Topic List Help");
        EXPECT_EQ(Text(10, 21, 54), text::CenterText("Select a topic from the list", 33) + " ");
        term->PushKey(KeyEnter);  // OK
      },
      [&] {
        EXPECT_EQ(Cols(5, 20, 30), "Help Topics");
        term->PushKey(KeyEsc);
      },
      [&] { term->PushKey(KeyEsc); },
  };
  Show("MAIN");
  EXPECT_FALSE(ranOut);
  EXPECT_EQ(next, steps.size());
}

// Where the topic list goes: 15-60 around the help window, shorter for few entries and
// wider for long ones.
TEST_F(HelpTest, TopicListPlacement) {
  // `box` holds the corners the topic list must take for that set of topics.
  struct Case {
    const char* what;
    std::vector<std::string> topics;
    BoxRect box;
  };
  std::vector<std::string> twelve;
  // Twelve entries, ".T01 Topic" to ".T12 Topic", give the tallest box in the table, rows 4-21.
  for (int i = 1; i <= 12; ++i) twelve.push_back(Numbered(".T", i) + " Topic");
  const std::string title50(50, 'a');
  const std::string title67(67, 'b');
  const std::vector<Case> cases = {
      {"three entries", {".A One", ".B Two", ".C Three"}, {15, 8, 60, 17}},
      {"four entries", {".A One", ".B Two", ".C Three", ".D Four"}, {15, 7, 60, 17}},
      {"twelve entries", twelve, {15, 4, 60, 21}},
      {"a long entry", {".LONG " + title50}, {8, 9, 67, 16}},
      {"longer than 60", {".X " + title67}, {5, 9, 70, 16}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = {"\\\\HELPFILE//"};
    // Each topic gets one text line so that it can be opened as the starting topic.
    for (const std::string& t : c.topics) {
      lines.push_back(t);
      lines.push_back("text");
    }
    lv::testing::WriteFile(dir / "PLACE.HLP", Crlf(lines));
    // The steps are appended, not replaced, because `next` carries on from the previous case. They
    // take `c` by reference, which holds because ShowHelp runs every step before the loop moves
    // on.
    steps.push_back([&] { term->PushKey('T'); });
    steps.push_back([&] {
      // The four corner characters of the list box; together they fix both its width and its
      // height.
      EXPECT_EQ(Ch(c.box.x1, c.box.y1), 0xD6) << c.what;
      EXPECT_EQ(Ch(c.box.x2, c.box.y1), 0xB7) << c.what;
      EXPECT_EQ(Ch(c.box.x1, c.box.y2), 0xC8) << c.what;
      EXPECT_EQ(Ch(c.box.x2, c.box.y2), 0xBC) << c.what;
      term->PushKey(KeyEsc);
    });
    steps.push_back([&] { term->PushKey(KeyEsc); });
    // Starts on the first topic, its name taken between the dot and the first space: ".A One"
    // gives "A" and ".LONG aaa…" gives "LONG".
    ShowHelp("PLACE.HLP", c.topics.front().substr(1, c.topics.front().find(' ') - 1), 5, 5, 75, 20);
    EXPECT_FALSE(ranOut) << c.what;
  }

  // Titles are cut to the list box's width less five: 60 characters in (5, 9)-(70, 16),
  // at columns 8-67 (line 1 on row 11).
  steps.push_back([&] { term->PushKey('T'); });
  // PLACE.HLP still holds the last case, the single 67-character title.
  steps.push_back([&] {
    EXPECT_EQ(Text(11, 7, 67), " " + std::string(60, 'b'));
    // Column 68 is blank, so nothing of the cut title runs past column 67.
    EXPECT_EQ(Text(11, 68, 68), " ");
    term->PushKey(KeyEsc);
  });
  steps.push_back([&] { term->PushKey(KeyEsc); });
  ShowHelp("PLACE.HLP", "X", 5, 5, 75, 20);
  EXPECT_FALSE(ranOut);
}

TEST_F(HelpTest, ProblemsWithTheFileEndInAnErrorBox) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  const std::string scratch = cwd;
  auto quoted = [&](const std::string& name) {
    const std::string full = scratch + "/" + name;
    return "\"" + paths::ShortenPath(full, 30) + "\"";
  };
  // The header must be upper case: "\\helpfile//" is refused like an empty file or one with no
  // header line.
  lv::testing::WriteFile(dir / "LOWER.HLP", Crlf({"\\\\helpfile// lower case", ".MAIN Main", "text"}));
  lv::testing::WriteFile(dir / "EMPTY.HLP", "");
  lv::testing::WriteFile(dir / "NOHEAD.HLP", Crlf({".MAIN Main", "text"}));
  lv::testing::WriteFile(dir / "LOCKED.HLP", TestHelpFile());
  // A directory with a help file's name is reported as not found, like a file that does not exist.
  mkdir((dir / "ADIR.HLP").c_str(), 0755);

  struct Case {
    std::string file;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"MISSING.HLP", "Help file " + quoted("MISSING.HLP") + " not found"},
      {"ADIR.HLP", "Help file " + quoted("ADIR.HLP") + " not found"},
      {"LOCKED.HLP", "Error opening " + quoted("LOCKED.HLP")},
      {"LOWER.HLP", "File " + quoted("LOWER.HLP") + " is not a valid help file"},
      {"EMPTY.HLP", "File " + quoted("EMPTY.HLP") + " is not a valid help file"},
      {"NOHEAD.HLP", "File " + quoted("NOHEAD.HLP") + " is not a valid help file"},
  };

  // `lock` keeps LOCKED.HLP open for the whole loop. The guard sets the exclusive open mode only
  // for the open call inside the braces, so the help's own later open of the file meets a file
  // already held exclusively.
  platform::File lock;
  {
    platform::OpenModeGuard exclusive(platform::ReadWriteExclusive);
    ASSERT_EQ(platform::OpenFile(dir / "LOCKED.HLP", lock), platform::FileStatus::Ok);
  }

  for (const Case& c : cases) {
    const ToolkitState before = ToolkitState::Take();
    steps.push_back([&] {
      EXPECT_EQ(Cols(5, 10, 14), "Error") << c.file;
      // Row 13 holds the bottom corner: rows 5-13 make the box nine rows high.
      EXPECT_EQ(Ch(75, 13), 0xBC) << "the box is 9 rows high";
      EXPECT_EQ(Text(7, 6, 74), text::CenterText(c.message, 69)) << c.file;
      EXPECT_EQ(Attr(40, 7), 0x4E) << "YELLOW on RED";
      EXPECT_EQ(Text(5, 6, 8), "[■]");
      EXPECT_NE(Text(10, 6, 74).find("OK"), std::string::npos);
      term->PushKey(KeyEnter);
    });
    Show("MAIN", c.file);
    EXPECT_FALSE(ranOut) << c.file;
    EXPECT_EQ(next, steps.size()) << c.file;
    // The OK press is consumed too, so the caller gets no key back from an error either.
    EXPECT_EQ(LastKey, 0) << c.file;
    before.ExpectSame(ToolkitState::Take());
  }
}

TEST_F(HelpTest, AHiddenPointerStaysHidden) {
  // The pointer is hidden twice before the snapshot, so both the topic path and the error-box path
  // must leave exactly the hide state that two calls produced.
  HideMouse();
  HideMouse();
  const ToolkitState before = ToolkitState::Take();
  steps = {[&] { term->PushKey(KeyEsc); }};
  Show("MAIN");
  before.ExpectSame(ToolkitState::Take());
  steps.push_back([&] { term->PushKey(KeyEnter); });
  Show("MAIN", "MISSING.HLP");
  before.ExpectSame(ToolkitState::Take());
  EXPECT_FALSE(ranOut);
}

TEST_F(HelpTest, AHelpFileFoundOnlyAlongPath) {
  mkdir((dir / "bin").c_str(), 0755);
  lv::testing::WriteFile(dir / "bin/PATHONLY.HLP",
                         Crlf({"\\\\HELPFILE//", ".MAIN Found along PATH", "text"}));
  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath ? oldPath : "";
  // The first PATH entry does not exist and must be skipped. The lower-case name "pathonly.hlp"
  // still finds PATHONLY.HLP in the second entry.
  setenv("PATH", ("/nonexistent:" + dir / "bin").c_str(), 1);
  steps = {[&] {
    EXPECT_EQ(Cols(5, 10, 27), "Found along PATH\xC4\xC4");
    term->PushKey(KeyEsc);
  }};
  Show("main", "pathonly.hlp");
  // PATH is restored before any assertion, so a failed check cannot leak the test's PATH into
  // later tests.
  setenv("PATH", saved.c_str(), 1);
  EXPECT_FALSE(ranOut);
}

TEST_F(HelpTest, TheConfirmationsHelpHookShowsDeleteOrExpire) {
  lv::testing::WriteFile(dir / "LORVETER.HLP", Crlf({"\\\\HELPFILE// LORVET", ".Expire Expiring an event",
                                                     "e", ".Delete Deleting an event", "d"}));
  // A hook value of 1 opens the Delete topic and 0 opens the Expire topic of LORVETER.HLP.
  for (std::uint8_t isDelete : {std::uint8_t{1}, std::uint8_t{0}}) {
    SetNormalColor(WHITE, RED);
    OpenWindow(20, 8, 60, 16, "Confirm");
    ButtonBar bar("YN", 'Y');
    // F1 on the button bar calls ConfirmHelpHook with isDelete, which opens the help window over
    // the red "Confirm" window.
    bar.SetButtonHelp(ConfirmHelpHook, isDelete, KeyF1);
    steps.push_back([&] { term->PushKey(KeyF1); });
    steps.push_back([&] {
      EXPECT_EQ(Cols(5, 10, 26), isDelete ? "Deleting an event" : "Expiring an event");
      EXPECT_EQ(Ch(75, 20), 0xBC) << "the usual help window";
      term->PushKey(KeyEsc);
    });
    // The bar hands back the lower-case 'n' as 'N', as the check after RunButtonBar expects.
    steps.push_back([&] { term->PushKey('n'); });
    bar.RunButtonBar();
    EXPECT_EQ(LastKey, 'N');
    CloseWindow();
  }
  EXPECT_FALSE(ranOut);
}

TEST_F(HelpTest, TheWaitBox) {
  const auto before = Page().Cells();
  const TextWindow window = CurrentTextWindow();
  // The box appends "Please wait..." to the given text and centres the result across 39 columns.
  OpenHelpWaitBox("Searching help file -");
  EXPECT_EQ(Cols(10, 17, 20), "\xC9\xCD\xCD\xCD");
  EXPECT_EQ(Ch(58, 14), 0xBC);
  EXPECT_EQ(Text(12, 18, 56), text::CenterText("Searching help file -Please wait...", 39));
  EXPECT_EQ(Attr(30, 12), 0x2F) << "WHITE on LIGHTGREEN, the background shown as GREEN";
  EXPECT_EQ(ColorDepth(), 0);
  // Closing the box must restore both the cells it covered and the text window that was current
  // before it opened.
  CloseWindow();
  EXPECT_TRUE(Page().Cells() == before);
  EXPECT_EQ(CurrentTextWindow(), window);
}

TEST_F(HelpTest, ReadingStopsAtTheLimits) {
  std::vector<std::string> lines = {"\\\\HELPFILE// and more words", ".LONG A long topic"};
  // 150 numbered lines and one 300-character line, followed by 60 pairs of heading and topic
  // lines.
  for (int i = 1; i <= 150; ++i) lines.push_back("L" + std::to_string(i));
  lines.push_back(std::string(300, 'x'));
  for (int i = 1; i <= 60; ++i) {
    lines.push_back(":Heading " + std::to_string(i));
    lines.push_back(".T" + std::to_string(i) + " Title " + std::to_string(i));
  }
  lv::testing::WriteFile(dir / "BIG.HLP", Crlf(lines));

  const HelpTopicText t = FindHelpTopic(dir / "BIG.HLP", "long");
  EXPECT_TRUE(t.found);
  // Reading stops after 101 lines, so L101 is the last line kept and the wide line is never
  // reached.
  ASSERT_EQ(t.lines.size(), 101u);
  EXPECT_EQ(t.lines.back(), "L101");

  const HelpTopicScan scan = ScanHelpTopics(dir / "BIG.HLP");
  // The list also stops at 101 entries. LONG takes index 0, and each pair after it takes two, with
  // heading k at 2k - 1 and topic k at 2k. Heading 50 therefore lands at 99 and T50 at 100.
  // Entries keep the line's text without its leading dot or colon.
  ASSERT_EQ(scan.entries.size(), 101u);
  EXPECT_FALSE(scan.entries[0].heading);
  EXPECT_EQ(scan.entries[0].text, "LONG A long topic");
  EXPECT_TRUE(scan.entries[1].heading);
  EXPECT_EQ(scan.entries[1].text, "Heading 1");
  EXPECT_EQ(scan.entries[99].text, "Heading 50");
  EXPECT_EQ(scan.entries[100].text, "T50 Title 50");

  // A line longer than 255 characters counts as 255; it is kept as 70.
  lv::testing::WriteFile(dir / "WIDE.HLP", Crlf({"\\\\HELPFILE//", ".W Wide", std::string(300, 'y'), "end"}));
  const HelpTopicText w = FindHelpTopic(dir / "WIDE.HLP", "w");
  // A 300-character line counts as 255 toward `longest`, but the line kept is only its first 70
  // characters.
  EXPECT_EQ(w.longest, 255);
  EXPECT_EQ(w.lines.front(), std::string(70, 'y'));

  // LF line ends are read too; text before the first topic belongs to none.
  lv::testing::WriteFile(dir / "LF.HLP", "\\\\HELPFILE//\nbefore\n.A Title a\nalpha\n");
  const HelpTopicText a = FindHelpTopic(dir / "LF.HLP", "A");
  EXPECT_EQ(a.lines, std::vector<std::string>{"alpha"});
  const HelpTopicText before = FindHelpTopic(dir / "LF.HLP", "before");
  EXPECT_FALSE(before.found);
  EXPECT_EQ(before.title, "No Help");
  // A topic that is not found comes back as the same "No Help" text the window shows: a blank
  // line, then the message with the topic name in quotes.
  EXPECT_EQ(before.lines, (std::vector<std::string>{"", "No help found on topic \"before\""}));
}

// The list opens where Enter does something: on the topic shown, else the first topic.
TEST(HelpTopicList, OpensOnTheTopicShownOrTheFirstTopicLine) {
  // Positions are counted from 1, so MAIN is 2 and Keys is 4. "keys" matches Keys with no regard
  // to case. An unknown name, a heading's name or an empty name falls back to the first
  // non-heading entry, 2.
  const std::vector<HelpTopicEntry> entries = {
      {"General", true}, {"MAIN The main screen", false}, {"Sub", true}, {"Keys Keys of the list", false}};
  const struct {
    const char* topic;
    int start;
  } cases[] = {{"MAIN", 2}, {"keys", 4}, {"Unknown", 2}, {"General", 2}, {"", 2}};
  for (const auto& c : cases) EXPECT_EQ(TopicListStart(entries, c.topic), c.start) << c.topic;
  // With only headings, or no entries at all, the start is 1.
  EXPECT_EQ(TopicListStart({{"Only", true}}, "MAIN"), 1) << "nothing to choose";
  EXPECT_EQ(TopicListStart({}, "MAIN"), 1);
}

}  // namespace
}  // namespace lv::help
