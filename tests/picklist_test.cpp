// Pick lists on the headless terminal: paging, letters, hot keys, headings, results, the
// button panel, mouse lines, double click and the pointer-following drag.
#include "tui/picklist.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/toolkit_fixture.hpp"
#include "tui/colors.hpp"
#include "tui/cursor.hpp"
#include "tui/keyboard.hpp"
#include "tui/mouse.hpp"
#include "tui/screen.hpp"
#include "tui/window.hpp"

namespace lv::tui {
namespace {

using lv::testing::ToolkitState;
using platform::Page;

// The default box (15, 4)-(60, 21): interior 44 x 16, page of 11 lines. Items of at most
// 13 characters sit at columns 30-44 (list columns 15-29 of the text window that starts at
// column 16), lines on rows 6-16, the list frame's bottom edge on row 17, the buttons on
// rows 18 and 20.
constexpr int kFirstRow = 6;
// kListCol and kListEnd bound the 15 columns that Shown fills; kEdgeRow is the row where the end
// mark appears.
constexpr int kListCol = 30;
constexpr int kListEnd = 44;
constexpr int kEdgeRow = 17;

// Attributes of the list's parts: kBar the current line, kLine other lines, kHeading heading
// lines, kBlank empty lines and the list frame, kMark the end mark on the frame's bottom edge.
constexpr std::uint8_t kBar = 0x3F;      // WHITE on CYAN
constexpr std::uint8_t kLine = 0x0F;     // WHITE on BLACK
constexpr std::uint8_t kHeading = 0x0A;  // LIGHTGREEN on BLACK
constexpr std::uint8_t kBlank = 0x1F;    // WHITE on BLUE
constexpr std::uint8_t kMark = 0x1E;     // YELLOW on BLUE

// Pads to two digits, so each item below 100 has 7 characters: Item(7) is "Item 07".
std::string Item(int n) { return std::string("Item ") + (n < 10 ? "0" : "") + std::to_string(n); }

class PickListTest : public lv::testing::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    InitMouse();
    ShowMouse();
    // Gives the screen a known background, which the ToolkitState comparisons and the wide-line
    // test compare against.
    FillPattern();
    SetMouseRegion(1, 1, 80, 25, 25, 'Q');  // a region of the screen below
    // The pauses of the scrolling drag are what these tests watch: the box appears at once.
    ExpandingBoxes = false;
    // Each pause is recorded in milliseconds, so tests can check the timing of the scrolling drag.
    term->SetPauseHook([this](int ms) { pauses.push_back(ms); });
    // Each step runs when the list waits on an empty script; after the last one Esc ends
    // whatever still waits, and the test learns that it ran out.
    term->SetIdleHook([this] {
      // Steps run one per idle wait, in order; next carries over between runs, so a test that runs
      // several lists appends one step for each run.
      if (next < steps.size()) {
        steps[next++]();
      } else {
        ranOut = true;
        term->PushKey(KeyEsc);
      }
    });
  }

  // Items are "Item 01" to "Item nn"; corners of 0 take the default box, and only the close box is
  // set as a control.
  std::unique_ptr<PickList> Numbered(int count, int left = 0, int top = 0, int right = 0, int bottom = 0) {
    auto list = CreatePickList(left, top, right, bottom, "Numbers");
    for (int i = 1; i <= count; ++i) list->AddPickItem(Item(i));
    list->SetPickControls(ControlCloseBox);
    return list;
  }

  // Line i of the page (1-based) in the default box without letters.
  static std::string Line(int i) { return Text(kFirstRow + i - 1, kListCol, kListEnd); }
  // The expected 15 columns of an item line: a blank, the text padded to 13, a blank; Shown("Item
  // 07") is a blank, Item 07 and seven blanks. Holds for texts of at most 13 characters.
  static std::string Shown(const std::string& s) { return " " + s + std::string(13 - s.size(), ' ') + " "; }

  // Scripted checks and input, one step per idle wait of the list.
  std::vector<std::function<void()>> steps;
  // Index of the next step to run.
  std::size_t next = 0;
  // Set when the fallback Esc ended the run, so a test can tell that its own keys did not end it.
  bool ranOut = false;
  // Every pause the list asked for, in order.
  std::vector<int> pauses;
};

TEST_F(PickListTest, CreationShowsTheBoxWithPleaseWaitAndDoneRestoresEverything) {
  const ToolkitState before = ToolkitState::Take();
  {
    auto list = CreatePickList(0, 0, 0, 0, "Title");
    EXPECT_EQ(list->Box(), (BoxRect{15, 4, 60, 21}));
    EXPECT_EQ(list->PageSize(), 11);
    EXPECT_EQ(Cols(4, 15, 25), "\xD6\xC4\xC4\xC4\xC4Title\xC4");
    EXPECT_EQ(Text(12, 30, 43), "Please Wait...");
    EXPECT_EQ(Attr(30, 12), 0x1F);
    EXPECT_FALSE(CursorVisible);
    EXPECT_FALSE(MouseVisible());
    list->AddPickItem("One");
    // With no steps, the first idle wait pushes Esc, so PickedIndex is 0 and ranOut is set.
    list->RunPickList();  // Esc from the idle hook
    EXPECT_TRUE(ranOut);
    EXPECT_EQ(PickedIndex, 0);
    list->DonePickList();
    before.ExpectSame(ToolkitState::Take());
  }
  // The destructor runs here on a list DonePickList already finished, and the state still matches.
  before.ExpectSame(ToolkitState::Take());  // the destructor does not close it twice

  // A list the caller forgets to finish is finished by its destructor.
  { auto list = CreatePickList(10, 3, 50, 20, ""); }
  before.ExpectSame(ToolkitState::Take());

  // Corners of 0 each take their own default.
  auto list = CreatePickList(5, 0, 0, 0, "");
  // Only the left edge is given: top and bottom take 4 and 21, and the right edge comes out at 50,
  // 45 columns past 5, the same span as the default 15 to 60.
  EXPECT_EQ(list->Box(), (BoxRect{5, 4, 50, 21}));
}

// Pages are items 1-11, 12-22 and 23-30; the last page shows 8 items over 3 blank lines, and its
// end mark changes from More to End of List.
TEST_F(PickListTest, ThirtyItemsPageByPageWithTheirEndMarks) {
  auto list = Numbered(30);
  steps = {
      [&] {
        for (int i = 1; i <= 11; ++i) EXPECT_EQ(Line(i), Shown(Item(i))) << i;
        EXPECT_EQ(Attr(kListCol, kFirstRow), kBar);
        EXPECT_EQ(Attr(kListCol, kFirstRow + 1), kLine);
        EXPECT_EQ(Text(kEdgeRow, 29, 45), "└─────[More...]─┘");
        EXPECT_EQ(Attr(35, kEdgeRow), kMark);
        EXPECT_EQ(Attr(kListCol, kEdgeRow), kBlank);
        term->PushKey(KeyPgDn);
      },
      [&] {
        for (int i = 1; i <= 11; ++i) EXPECT_EQ(Line(i), Shown(Item(i + 11))) << i;
        EXPECT_EQ(Text(kEdgeRow, 29, 45), "└─────[More...]─┘");
        term->PushKey(KeyPgDn);
      },
      [&] {
        for (int i = 1; i <= 8; ++i) EXPECT_EQ(Line(i), Shown(Item(i + 22))) << i;
        for (int i = 9; i <= 11; ++i) {
          EXPECT_EQ(Line(i), std::string(15, ' ')) << i;
          EXPECT_EQ(Attr(kListCol, kFirstRow + i - 1), kBlank);
        }
        EXPECT_EQ(Text(kEdgeRow, 29, 45), "└─[End of List]─┘");
        EXPECT_EQ(list->TopItem(), 23);
        term->PushKey(KeyPgDn);  // the page holds the last item: nothing
        term->PushKey(KeyDown);
      },
      [&] {
        EXPECT_EQ(list->TopItem(), 23);
        EXPECT_EQ(list->CurrentLine(), 2);
        term->PushKey(KeyPgUp);
      },
      [&] {
        EXPECT_EQ(list->TopItem(), 12);
        EXPECT_EQ(list->CurrentLine(), 2);
        EXPECT_EQ(Attr(kListCol, kFirstRow + 1), kBar);
        term->PushKey(KeyEnter);
      },
  };
  list->RunPickList();
  EXPECT_FALSE(ranOut);
  EXPECT_EQ(PickedIndex, 13);
  EXPECT_EQ(PickedHeadings, 0);
  EXPECT_EQ(PickedText, "Item 13");
  // No item was given data, so PickedData is empty.
  EXPECT_EQ(PickedData, "");
}

TEST_F(PickListTest, AShortListHasNoEndMarkAndBlankLinesBelowIt) {
  auto list = Numbered(5);
  steps = {[&] {
    EXPECT_EQ(Text(kEdgeRow, 29, 45), "└───────────────┘");
    EXPECT_EQ(Text(5, 29, 45), "┌───────────────┐");
    EXPECT_EQ(Line(6), std::string(15, ' '));
    term->PushKey(KeyPgDn);
    term->PushKey(KeyEnd);
    term->PushKey(KeyEnd);  // already on the last line and the list ends here
    term->PushKey(KeyEnter);
  }};
  list->RunPickList();
  EXPECT_EQ(PickedIndex, 5);
  EXPECT_EQ(list->TopItem(), 1);
}

TEST_F(PickListTest, PgDnStopsAtTheLastItemAndPgUpAtTheFirst) {
  // A box of 14 rows has a page of 7 lines.
  auto list = Numbered(30, 15, 4, 60, 17);
  // Four rows fewer than the default box give four lines fewer: 11 - 4 = 7.
  ASSERT_EQ(list->PageSize(), 7);
  list->PickListGoTo(22);
  steps = {
      [&] {
        EXPECT_EQ(list->TopItem(), 22);
        EXPECT_EQ(list->CurrentLine(), 1);
        for (int i = 0; i < 7; ++i) term->PushKey(KeyDown);  // the 7th scrolls by one item
      },
      [&] {
        EXPECT_EQ(list->TopItem(), 23);
        EXPECT_EQ(list->CurrentLine(), 7);
        term->PushKey(KeyPgDn);
      },
      [&] {
        EXPECT_EQ(list->TopItem(), 30);
        EXPECT_EQ(list->LinesOnPage(), 1);
        EXPECT_EQ(list->CurrentLine(), 1);
        EXPECT_EQ(Line(1), Shown("Item 30"));
        term->PushKey(KeyDown);  // nothing at the last item
        term->PushKey(KeyPgUp);
      },
      [&] {
        // PgUp steps back 7 at a time, 30, 23, 16, 9, 2, and the last one stops at item 1 instead
        // of going below it.
        EXPECT_EQ(list->TopItem(), 23);
        term->PushKey(KeyPgUp);
        term->PushKey(KeyPgUp);
      },
      [&] {
        EXPECT_EQ(list->TopItem(), 9);
        term->PushKey(KeyPgUp);
      },
      [&] {
        EXPECT_EQ(list->TopItem(), 2);
        term->PushKey(KeyPgUp);
      },
      [&] {
        EXPECT_EQ(list->TopItem(), 1);
        term->PushKey(KeyUp);  // nothing at the first item
        term->PushKey(KeyEnter);
      },
  };
  list->RunPickList();
  EXPECT_FALSE(ranOut);
  EXPECT_EQ(PickedIndex, 1);
}

TEST_F(PickListTest, HomeEndUpAndDown) {
  auto list = Numbered(30);
  steps = {
      [&] { term->PushKey(KeyEnd); },
      [&] {
        EXPECT_EQ(list->CurrentItem(), 11);
        term->PushKey(KeyDown);  // the page scrolls by one item
      },
      [&] {
        EXPECT_EQ(list->TopItem(), 2);
        EXPECT_EQ(list->CurrentLine(), 11);
        term->PushKey(KeyEnd);  // already on the last line: the last item alone on top
      },
      [&] {
        EXPECT_EQ(list->TopItem(), 30);
        EXPECT_EQ(list->CurrentLine(), 1);
        EXPECT_EQ(Text(kEdgeRow, 29, 45), "└─[End of List]─┘");
        term->PushKey(KeyUp);  // the first line of the page: back by one item
      },
      [&] {
        EXPECT_EQ(list->TopItem(), 29);
        EXPECT_EQ(list->LinesOnPage(), 2);
        term->PushKey(KeyDown);
        term->PushKey(KeyHome);
      },
      [&] {
        EXPECT_EQ(list->TopItem(), 29);
        EXPECT_EQ(list->CurrentLine(), 1);
        term->PushKey(KeyHome);  // already there: the first page
      },
      [&] {
        EXPECT_EQ(list->TopItem(), 1);
        EXPECT_EQ(list->CurrentLine(), 1);
        term->PushKey(KeyEnter);
      },
  };
  list->RunPickList();
  EXPECT_FALSE(ranOut);
  EXPECT_EQ(PickedIndex, 1);
}

TEST_F(PickListTest, GoToShowsThePageHoldingTheLine) {
  auto list = Numbered(30);
  list->PickListGoTo(25);
  steps = {[&] {
    EXPECT_EQ(Line(1), Shown("Item 23"));
    EXPECT_EQ(Attr(kListCol, kFirstRow + 2), kBar);
    term->PushKey(KeyEnter);
  }};
  list->RunPickList();
  EXPECT_EQ(PickedIndex, 25);

  auto other = Numbered(30);
  other->PickListGoTo(31);  // no such line: ignored
  // Neither call moves the list off item 1, and Enter chooses it.
  other->PickListGoTo(0);
  steps.push_back([&] { term->PushKey(KeyEnter); });
  other->RunPickList();
  EXPECT_EQ(PickedIndex, 1);
}

TEST_F(PickListTest, HeadingsAreCentredAndCannotBeChosen) {
  auto list = CreatePickList(0, 0, 0, 0, "");
  list->AddPickHeading("H1");
  list->AddPickItem("A");
  // Data attaches to the item added last, here A.
  list->SetPickItemData("data of A");
  list->AddPickItem("B");
  list->AddPickHeading("H2");
  list->AddPickItem("C");
  list->SetPickItemData("data of C");
  steps = {
      [&] {
        // The heading is drawn between double-line fill, 6 characters before H1 and 7 after,
        // filling 15 columns.
        EXPECT_EQ(Line(1), "══════H1═══════");
        EXPECT_EQ(Attr(kListCol, kFirstRow), kBar) << "the first line is current, heading or not";
        EXPECT_EQ(Line(4), "══════H2═══════");
        EXPECT_EQ(Attr(kListCol, kFirstRow + 3), kHeading);
        term->PushKey(KeyEnter);  // on a heading: nothing
      },
      [&] {
        EXPECT_EQ(list->CurrentLine(), 1);
        term->PushKey(KeyEnd);
        term->PushKey(KeyEnter);
      },
  };
  list->RunPickList();
  EXPECT_FALSE(ranOut);
  EXPECT_EQ(PickedIndex, 3);
  // PickedIndex counts items only, A, B, C giving 3, and PickedHeadings counts the headings above
  // the chosen item, 2.
  EXPECT_EQ(PickedHeadings, 2);
  EXPECT_EQ(PickedText, "C");
  EXPECT_EQ(PickedData, "data of C");
  list->DonePickList();

  // A line without data gives an empty PickedData.
  auto second = CreatePickList(0, 0, 0, 0, "");
  second->AddPickHeading("H1");
  second->AddPickItem("A");
  second->SetPickItemData("data of A");
  second->AddPickItem("B");
  steps.push_back([&] {
    term->PushKey(KeyEnd);
    term->PushKey(KeyEnter);
  });
  second->RunPickList();
  // B is the second item with one heading above it; its data is empty because only A received
  // data.
  EXPECT_EQ(PickedIndex, 2);
  EXPECT_EQ(PickedHeadings, 1);
  EXPECT_EQ(PickedText, "B");
  EXPECT_EQ(PickedData, "");
}

// The first page shows items 1 and 2, the Group heading, then items 4 to 11; letters go to item
// lines only, so 1 to 9 cover items 1, 2 and 4 to 10, and item 11 is left without one.
TEST_F(PickListTest, PageLettersChooseAtOnceAndSkipHeadings) {
  auto list = CreatePickList(0, 0, 0, 0, "");
  for (int i = 1; i <= 14; ++i) {
    if (i == 3)
      list->AddPickHeading("Group");
    else
      list->AddPickItem(Item(i));
  }
  list->SetPickLetters("123456789");
  steps = {
      [&] {
        // The list is 17 wide now: letter, dot, blank, text, blank; still at column 30.
        EXPECT_EQ(Text(kFirstRow, 30, 46), "1. Item 01       ");
        EXPECT_EQ(Text(kFirstRow + 2, 30, 46), "══════Group══════");
        EXPECT_EQ(Text(kFirstRow + 3, 30, 46), "3. Item 04       ");
        EXPECT_EQ(Text(kFirstRow + 9, 30, 46), "9. Item 10       ");
        EXPECT_EQ(Text(kFirstRow + 10, 30, 46), "   Item 11       ") << "no letter left for this line";
        term->PushKey(KeyPgDn);
      },
      [&] {
        EXPECT_EQ(Text(kFirstRow, 30, 46), "1. Item 12       ") << "every page deals the letters anew";
        // Page two holds items 12, 13 and 14 with letters 1, 2 and 3; pressing 3 chooses item 14
        // at once, the 13th item, with one heading before it.
        term->PushKey('3');
      },
  };
  list->RunPickList();
  EXPECT_FALSE(ranOut);
  EXPECT_EQ(PickedText, "Item 14");
  EXPECT_EQ(PickedIndex, 13);
  EXPECT_EQ(PickedHeadings, 1);
}

TEST_F(PickListTest, LettersInEitherCaseThenHotKeysFromTheStartOfTheList) {
  auto make = [&] {
    auto list = CreatePickList(0, 0, 0, 0, "");
    list->AddPickHeading("Heading with a key");
    list->SetPickItemKey('H');
    const char* names[] = {"Day", "Week", "Month", "Quarter", "Year"};
    for (const char* n : names) {
      list->AddPickItem(n);
      list->SetPickItemKey(static_cast<KeyCode>(n[0]));
    }
    list->SetPickLetters("DWMQY");
    return list;
  };
  struct Case {
    std::vector<KeyCode> keys;
    int index;  // 0: left with Esc
  };
  // Letters match in either case, so w chooses Week; the heading's own key H chooses nothing and x
  // matches nothing, so Esc (27) ends the run with index 0.
  const std::vector<Case> cases = {
      {{'w'}, 2},           // a page letter, lower case
      {{'Y'}, 5},           // a page letter
      {{'h', 'x', 27}, 0},  // a heading's hot key and an unknown key choose nothing
  };
  for (const Case& c : cases) {
    auto list = make();
    // steps grows by one per case and next continues from the previous run, so each run meets only
    // its own step.
    steps.push_back([&] {
      for (KeyCode k : c.keys) term->PushKey(k);
    });
    list->RunPickList();
    EXPECT_EQ(PickedIndex, c.index);
  }

  // Hot keys work wherever the line is, also off the page, when no letter matches.
  auto list = CreatePickList(0, 0, 0, 0, "");
  for (int i = 1; i <= 20; ++i) {
    list->AddPickItem(Item(i));
    list->SetPickItemKey(static_cast<KeyCode>('A' + i - 1));
  }
  list->SetPickLetters("ABC");
  steps.push_back([&] { term->PushKey('r'); });
  list->RunPickList();
  EXPECT_EQ(PickedText, "Item 18");
  EXPECT_FALSE(ranOut);
}

TEST_F(PickListTest, ButtonPanelDrawnAndClickable) {
  auto list = Numbered(30);
  // Index 4 is the button at 48,18, which the leaving test clicks as Cancel; labels given to 10
  // and 0 do not appear in the panel.
  list->SetPickButtonLabel(4, " Return ");
  list->SetPickButtonLabel(10, "ignored");
  list->SetPickButtonLabel(0, "ignored");
  steps = {
      [&] {
        // Row 18 holds PgUp, Home, Ok and the new label, row 20 PgDn, End, Help and the two
        // arrows, each label one blank apart.
        EXPECT_EQ(Text(18, 24, 52),
                  std::string(" PgUp ") + " " + " Home " + " " + "  Ok  " + " " + " Return ");
        EXPECT_EQ(Text(20, 24, 51),
                  std::string(" PgDn ") + " " + " End  " + " " + " Help " + " " + " ↑ " + " " + " ↓ ");
        EXPECT_EQ(Attr(24, 18), 0x21) << "BLUE on GREEN";
        EXPECT_EQ(Attr(38, 18), 0x2F) << "Ok: WHITE on GREEN";
        EXPECT_EQ(Attr(30, 18), 0x1F) << "the cell before each label is untouched";
        term->PushClick(26, 20);  // PgDn
      },
      [&] {
        EXPECT_EQ(list->TopItem(), 12);
        term->PushClick(50, 20);  // down arrow
        term->PushClick(50, 20);
      },
      [&] {
        EXPECT_EQ(list->CurrentLine(), 3);
        term->PushClick(33, 20);  // End
      },
      [&] {
        EXPECT_EQ(list->CurrentLine(), 11);
        term->PushClick(46, 20);  // up arrow
      },
      [&] {
        EXPECT_EQ(list->CurrentLine(), 10);
        term->PushClick(40, 18);  // Ok
      },
  };
  list->RunPickList();
  EXPECT_FALSE(ranOut);
  EXPECT_EQ(PickedIndex, 21);
}

TEST_F(PickListTest, EveryWayOfLeavingGivesNothing) {
  struct Case {
    const char* what;
    std::function<void(platform::HeadlessTerminal&)> push;
  };
  // The close box sits at column 17 of the top edge, the right click is button 2 inside the list,
  // and Cancel is the button at 48,18; each follows a Down, so a moved bar still chooses nothing.
  const std::vector<Case> cases = {
      {"Esc", [](auto& t) { t.PushKey(KeyEsc); }},
      {"close box", [](auto& t) { t.PushClick(17, 4); }},
      {"right click", [](auto& t) { t.PushClick(35, 8, 2); }},
      {"Cancel button", [](auto& t) { t.PushClick(48, 18); }},
  };
  for (const Case& c : cases) {
    auto list = Numbered(5);
    steps.push_back([&] {
      term->PushKey(KeyDown);
      c.push(*term);
    });
    // Stale values show that every way out clears the results rather than leaving them.
    PickedText = "stale";
    PickedIndex = 9;
    list->RunPickList();
    EXPECT_EQ(PickedIndex, 0) << c.what;
    EXPECT_EQ(PickedHeadings, 0) << c.what;
    EXPECT_EQ(PickedText, "") << c.what;
    EXPECT_FALSE(ranOut) << c.what;
  }
}

TEST_F(PickListTest, AnEmptyListReturnsAtOnce) {
  const ToolkitState before = ToolkitState::Take();
  auto list = CreatePickList(0, 0, 0, 0, "Empty");
  PickedIndex = 4;
  list->RunPickList();
  EXPECT_EQ(PickedIndex, 0);
  // next stays 0, so the idle hook never ran, and PickedIndex was cleared from 4.
  EXPECT_EQ(next, 0u) << "no input was awaited";
  list->DonePickList();
  before.ExpectSame(ToolkitState::Take());
}

TEST_F(PickListTest, ASingleClickMovesTheBarAndADoubleClickChooses) {
  auto list = Numbered(30);
  steps = {
      [&] { term->PushClick(35, kFirstRow + 2); },
      [&] {
        EXPECT_EQ(list->CurrentLine(), 3) << "a single click only moves the bar";
        EXPECT_EQ(Attr(kListCol, kFirstRow + 2), kBar);
        ticks += 7;  // too late for a double click
        term->PushClick(35, kFirstRow + 2);
      },
      [&] {
        ticks += 2;  // a click on another line within the time is no double click
        term->PushClick(35, kFirstRow + 3);
      },
      [&] {
        EXPECT_EQ(list->CurrentLine(), 4);
        term->PushClick(35, kFirstRow + 3);  // the same tick: not yet
      },
      [&] {
        ticks += 6;
        term->PushClick(35, kFirstRow + 3);
      },
  };
  list->RunPickList();
  EXPECT_FALSE(ranOut);
  EXPECT_EQ(PickedIndex, 4);
}

// The heading takes the bar on the first click and stays current after the second click 2 ticks
// later; nothing is chosen until Down and Enter reach B.
TEST_F(PickListTest, AClickOnAHeadingMakesItCurrentButDoesNotChoose) {
  auto list = CreatePickList(0, 0, 0, 0, "");
  list->AddPickItem("A");
  list->AddPickHeading("H");
  list->AddPickItem("B");
  steps = {
      [&] { term->PushClick(35, kFirstRow + 1); },
      [&] {
        ticks += 2;
        term->PushClick(35, kFirstRow + 1);
      },
      [&] {
        EXPECT_EQ(list->CurrentLine(), 2);
        term->PushKey(KeyDown);
        term->PushKey(KeyEnter);
      },
  };
  list->RunPickList();
  EXPECT_FALSE(ranOut);
  EXPECT_EQ(PickedText, "B");
}

TEST_F(PickListTest, DraggingTheBarFollowsThePointer) {
  auto list = Numbered(30);
  // The press, six moves and the release are queued before the run, so the list handles them all
  // before the first idle step.
  term->PushPress(35, kFirstRow + 1);
  for (int i = 0; i < 6; ++i) term->PushMove(36, kFirstRow + 5);
  term->PushRelease(36, kFirstRow + 5);
  steps = {[&] {
    EXPECT_EQ(list->CurrentLine(), 6);
    EXPECT_TRUE(pauses.empty()) << "no pause inside the list";
    term->PushKey(KeyEnter);
  }};
  list->RunPickList();
  EXPECT_FALSE(ranOut);
  EXPECT_EQ(PickedIndex, 6);
}

TEST_F(PickListTest, DraggingOntoTheFrameAboveScrollsWithShorterPauses) {
  auto list = Numbered(30);
  list->PickListGoTo(12);
  term->PushPress(35, kFirstRow);
  for (int i = 0; i < 5; ++i) term->PushMove(35, kFirstRow - 1);
  term->PushRelease(35, kFirstRow - 1);
  steps = {[&] {
    EXPECT_EQ(list->TopItem(), 7);
    EXPECT_EQ(list->CurrentLine(), 1);
    EXPECT_EQ(Line(1), Shown("Item 07"));
    // Only three pauses are recorded for the five scrolls, each 100 ms shorter than the one
    // before.
    EXPECT_EQ(pauses, (std::vector<int>{300, 200, 100}));
    term->PushKey(KeyEnter);
  }};
  list->RunPickList();
  EXPECT_EQ(PickedIndex, 7);
}

TEST_F(PickListTest, DraggingBelowTheLastLineScrollsDownToTheEnd) {
  auto list = Numbered(14);
  term->PushPress(35, kFirstRow + 9);
  for (int i = 0; i < 8; ++i) term->PushMove(35, kEdgeRow);
  term->PushRelease(35, kEdgeRow);
  steps = {[&] {
    // One move reaches line 11, three more scroll to the end, the rest find nothing to do.
    EXPECT_EQ(list->TopItem(), 4);
    EXPECT_EQ(list->CurrentItem(), 14);
    EXPECT_EQ(pauses, (std::vector<int>{300, 200, 100}));
    term->PushKey(KeyEnter);
  }};
  list->RunPickList();
  EXPECT_EQ(PickedIndex, 14);
}

TEST_F(PickListTest, APressHeldOutsideTheListIsNoDoubleClick) {
  auto list = Numbered(30);
  term->PushPress(35, kFirstRow + 1);
  term->PushMove(20, kFirstRow + 1);  // out of the list columns: following stops
  steps = {
      [&] { ticks += 3; },  // still held, time passes
      [&] { ticks += 1; },
      [&] {
        term->PushRelease(20, kFirstRow + 1);
        term->PushKey(KeyDown);
        term->PushKey(KeyEnter);
      },
  };
  list->RunPickList();
  EXPECT_FALSE(ranOut);
  EXPECT_EQ(PickedIndex, 3);
}

TEST_F(PickListTest, HelpKeyAndHelpButtonCallTheHelpProcedure) {
  int calls = 0;
  // The sixth argument is the help procedure; F1 and the Help button at 40,20 each call it once,
  // and Esc then leaves with nothing chosen.
  auto list = CreatePickList(0, 0, 0, 0, "", [&] { ++calls; });
  list->AddPickItem("Only");
  list->SetPickItemKey(KeyF1);  // the help key is not a hot key
  steps = {
      [&] {
        term->PushKey(KeyF1);
        term->PushClick(40, 20);
      },
      [&] { term->PushKey(KeyEsc); },
  };
  list->RunPickList();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(PickedIndex, 0);
}

TEST_F(PickListTest, WithoutAHelpProcedureTheListSaysSo) {
  auto list = Numbered(3);
  std::vector<platform::Cell> listed;
  steps = {
      [&] {
        // A copy of the page before F1, compared once the help box has gone.
        listed = Page().Cells();
        term->PushKey(KeyF1);
      },
      [&] {
        EXPECT_EQ(Cols(8, 22, 31), "\xD6\xC4\xC4\xC4\xC4Help\xC4");
        EXPECT_EQ(Text(10, 23, 51), "   Sorry, no help available  ");
        EXPECT_EQ(Attr(30, 10), 0x4F) << "WHITE on RED";
        EXPECT_NE(Text(13, 23, 52).find("OK"), std::string::npos);
        term->PushKey(KeyEnter);
      },
      [&] {
        EXPECT_TRUE(Page().Cells() == listed) << "the help box left no trace";
        term->PushKey(KeyEnter);
      },
  };
  list->RunPickList();
  EXPECT_FALSE(ranOut);
  EXPECT_EQ(PickedIndex, 1);
}

// The 60-character line widens the list to the whole interior, columns 16 to 59: a blank and 43
// x's, cut at the box edge.
TEST_F(PickListTest, LinesWiderThanTheBoxStayInsideIt) {
  const ToolkitState before = ToolkitState::Take();
  auto list = CreatePickList(0, 0, 0, 0, "");
  list->AddPickItem(std::string(60, 'x'));
  list->AddPickItem("short");
  steps = {[&] {
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) {
        // Cells outside the box and its shadow are compared with the snapshot, indexed row by row
        // at 80 cells per row from the 1-based column and row.
        if (c >= 14 && c <= 60 && r >= 4 && r <= 22) continue;  // box and shadow
        ASSERT_EQ(Page().At(c, r), before.cells[static_cast<std::size_t>((r - 1) * 80 + c - 1)])
            << c << "," << r;
      }
    EXPECT_EQ(Text(kFirstRow, 16, 59), " " + std::string(43, 'x'));
    term->PushKey(KeyDown);
    term->PushKey(KeyEnter);
  }};
  list->RunPickList();
  EXPECT_EQ(PickedText, "short");
  list->DonePickList();
  before.ExpectSame(ToolkitState::Take());
}

TEST_F(PickListTest, RunningRestoresRegionsOnDone) {
  const ToolkitState before = ToolkitState::Take();
  auto list = Numbered(12);
  steps = {[&] {
    EXPECT_EQ(MouseRegionTable[0].key, 255) << "line 1";
    EXPECT_EQ(MouseRegionTable[10].key, 245) << "line 11";
    EXPECT_EQ(MouseRegionTable[11].key, KeyPgUp) << "the buttons follow the lines";
    EXPECT_EQ(MouseRegionTable[19].key, KeyDown);
    EXPECT_EQ(MouseRegionTable[20], MouseRegion{});
    EXPECT_TRUE(MouseVisible());
    term->PushKey(KeyEnter);
  }};
  list->RunPickList();
  // The mouse stays hidden from the end of the run until DonePickList puts the saved state back.
  EXPECT_FALSE(MouseVisible()) << "hidden between the run and DonePickList";
  list->DonePickList();
  before.ExpectSame(ToolkitState::Take());
  EXPECT_TRUE(MouseVisible());
}

}  // namespace
}  // namespace lv::tui
