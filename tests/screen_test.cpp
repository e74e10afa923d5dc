// Screen, windows, colours and cursor on the headless terminal, checked as cell grids.
#include "tui/screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/toolkit_fixture.hpp"
#include "tui/colors.hpp"
#include "tui/cursor.hpp"
#include "tui/prompt.hpp"
#include "tui/window.hpp"

namespace lv::tui {
namespace {

using platform::Cell;
using platform::Page;

class ScreenTest : public lv::testing::ToolkitTest {};

// Copies every cell of the current page, for whole-screen comparisons.
std::vector<Cell> Snapshot() { return Page().Cells(); }

// Every cell outside the rectangle is as in the snapshot.
void ExpectUnchangedOutside(const std::vector<Cell>& before, int x1, int y1, int x2, int y2) {
  // Cells are indexed row by row, 80 to a row, as Snapshot stores them; the rectangle is
  // inclusive. ASSERT_EQ leaves the helper at the first differing cell, and its column and row are
  // printed.
  for (int r = 1; r <= Page().Rows(); ++r)
    for (int c = 1; c <= 80; ++c) {
      if (c >= x1 && c <= x2 && r >= y1 && r <= y2) continue;
      ASSERT_EQ(Page().At(c, r), before[static_cast<std::size_t>((r - 1) * 80 + c - 1)])
          << "column " << c << " row " << r;
    }
}

TEST_F(ScreenTest, UntitledAndTitledFrames) {
  SetNormalColor(WHITE, BLUE);
  DrawFrame(3, 2, 14, 5, "");
  EXPECT_EQ(Text(2, 1, 14), "  ╔══════════╗");
  EXPECT_EQ(Cols(3, 3, 14), "\xBA          \xBA") << "the interior is left as it was";
  EXPECT_EQ(Text(5, 1, 14), "  ╚══════════╝");
  // 0x1F is white on blue: the background sits in the high half of the byte. DrawFrame also sets
  // the text window to the interior and homes the cursor.
  EXPECT_EQ(Attr(3, 2), 0x1F);
  EXPECT_EQ(CurrentTextWindow(), (TextWindow{4, 3, 13, 4}));
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);

  // W = 16: the title is cut to 9 characters and starts after the corner and four lines.
  DrawFrame(20, 2, 35, 4, "A long title text");
  EXPECT_EQ(Cols(2, 20, 35),
            "\xD6\xC4\xC4\xC4\xC4"
            "A long ti"
            "\xC4\xB7");
  // In the 11-column frame below there is room for 11 - 7 = 4 title characters, so " T " fits
  // after the corner and four frame characters, with two more before the other corner.
  UseSingleFrame();
  DrawFrame(40, 2, 50, 4, " T ");
  EXPECT_EQ(Cols(2, 40, 50), "\xDA\xC4\xC4\xC4\xC4 T \xC4\xC4\xBF");
  EXPECT_EQ(Cols(4, 40, 50), "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
  DrawFrame(55, 2, 60, 4, "Cut away");  // W - 7 < 1: no title text at all
  EXPECT_EQ(Cols(2, 55, 60), "\xDA\xC4\xC4\xC4\xC4\xBF");
}

TEST_F(ScreenTest, BoxAtColumnOneHasNoShadowAndSavesFromColumnOne) {
  FillPattern();
  const auto before = Snapshot();
  SetNormalColor(WHITE, RED);
  // At column 1 there is no column left of the box for a shadow, so the saved area starts there;
  // it takes in row 25, one below the box, yet nothing outside the box changes.
  OpenWindow(1, 20, 30, 24, "Err");
  const WindowSave& s = WindowStack.back();
  EXPECT_EQ((BoxRect{s.x1, s.y1, s.x2, s.y2}), (BoxRect{1, 20, 30, 25}));
  ExpectUnchangedOutside(before, 1, 20, 30, 24);
  EXPECT_EQ(Cols(20, 1, 10),
            "\xD6\xC4\xC4\xC4\xC4"
            "Err"
            "\xC4\xC4");
  EXPECT_EQ(Cols(22, 1, 4), "\xBA   ");
  EXPECT_EQ(Attr(2, 22), 0x4F) << "interior cleared in the current colour";
  CloseWindow();
  // Closing puts back every saved cell.
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(ScreenTest, BoxOnTheLastRowGetsTheShadowColumnOnly) {
  FillPattern();
  const auto before = Snapshot();
  SetNormalColor(BLACK, LIGHTGRAY);
  OpenWindow(10, 20, 40, 25, "");
  const WindowSave& s = WindowStack.back();
  EXPECT_EQ((BoxRect{s.x1, s.y1, s.x2, s.y2}), (BoxRect{9, 20, 40, 25})) << "nothing below the screen";
  EXPECT_EQ(Cols(25, 10, 11), "\xC8\xCD");
  // The shadow column keeps its characters in LIGHTGRAY on BLACK, from the second row.
  EXPECT_EQ(Page().At(9, 20), before[19 * 80 + 8]);
  for (int r = 21; r <= 25; ++r) {
    EXPECT_EQ(Ch(9, r), before[static_cast<std::size_t>((r - 1) * 80 + 8)].ch);
    // 0x07 is light gray on black.
    EXPECT_EQ(Attr(9, r), 0x07);
  }
  ExpectUnchangedOutside(before, 9, 20, 40, 25);
  CloseWindow();
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(ScreenTest, ShadowFallsLeftAndBelow) {
  FillPattern();
  const auto before = Snapshot();
  OpenWindow(20, 5, 40, 10, "");
  // The shadow lies one column left and one row down: column 19 for rows 6 to 11 and row 11 for
  // columns 19 to 39. It keeps the characters under it and only recolours them, so 40,11 and 19,5
  // are untouched.
  for (int r = 6; r <= 11; ++r) EXPECT_EQ(Attr(19, r), 0x07) << r;
  for (int c = 19; c <= 39; ++c) {
    EXPECT_EQ(Attr(c, 11), 0x07) << c;
    EXPECT_EQ(Ch(c, 11), before[10 * 80 + static_cast<std::size_t>(c - 1)].ch);
  }
  EXPECT_EQ(Page().At(40, 11), before[10 * 80 + 39]) << "the shadow row ends one column left of the box";
  EXPECT_EQ(Page().At(19, 5), before[4 * 80 + 18]);
  ExpectUnchangedOutside(before, 19, 5, 40, 11);
}

TEST_F(ScreenTest, ExpandingBoxStepsOfTheExample) {
  // For 5,7 to 75,17 each step widens by seven columns a side and grows a row a side, the top held
  // at row 7: left edges 38, 31, 24, 17 and 10, bottom rows 9 to 13. The final box itself is not
  // among the steps.
  const auto steps = ExpandingBoxSteps(5, 7, 75, 17);
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_EQ(steps[0], (BoxRect{38, 9, 38, 9}));
  EXPECT_EQ(steps[1], (BoxRect{31, 8, 45, 10}));
  EXPECT_EQ(steps[2], (BoxRect{24, 7, 52, 11}));
  EXPECT_EQ(steps[3], (BoxRect{17, 7, 59, 12}));
  EXPECT_EQ(steps[4], (BoxRect{10, 7, 66, 13}));
  EXPECT_TRUE(ExpandingBoxSteps(40, 5, 78, 10).empty()) << "the start column is not right of x1";
  // A tall box steps faster vertically.
  const auto tall = ExpandingBoxSteps(5, 2, 20, 24);
  ASSERT_EQ(tall.size(), 5u);
  EXPECT_EQ(tall[0], (BoxRect{10, 12, 10, 12}));
  EXPECT_EQ(tall[1], (BoxRect{9, 10, 11, 14}));
  EXPECT_TRUE(ExpandingBoxSteps(1, 1, 1, 1).empty());
}

TEST_F(ScreenTest, ExpandingOrNotTheOpenedBoxIsTheSame) {
  FillPattern();
  // Attribute and full-screen text window are set before the snapshot so both openings start
  // alike.
  TextAttr = 0x1E;
  SetTextWindow(1, 1, 80, 25);
  const auto before = Snapshot();
  OpenWindow(5, 7, 75, 17, "Title");
  const auto expanded = Snapshot();
  // The intermediate frames leave nothing outside the box and its shadow.
  ExpectUnchangedOutside(before, 4, 7, 75, 18);
  for (int r = 8; r <= 16; ++r) EXPECT_EQ(Cols(r, 6, 74), std::string(69, ' ')) << r;
  EXPECT_EQ(CurrentTextWindow(), (TextWindow{6, 8, 74, 16}));
  CloseWindow();
  EXPECT_EQ(Snapshot(), before);

  ExpandingBoxes = false;
  OpenWindow(5, 7, 75, 17, "Title");
  // With ExpandingBoxes off the window must come out cell for cell as the animated one did.
  EXPECT_EQ(Snapshot(), expanded);
  CloseWindow();
  EXPECT_EQ(Snapshot(), before);
}

// The terminal shows only what it is sent: each step of the growing box goes out on its
// own, with a short pause after it, the whole effect well under 150 ms.
TEST_F(ScreenTest, EachStepOfTheExpandingBoxReachesTheTerminal) {
  struct Step {
    int presents;
    int ms;
    char corner;  // the top-left corner shown with this step
  };
  std::vector<Step> shown;
  // The hook runs at each step's pause and records the present count, the pause asked for and the
  // cell at the step's top-left: 38,9, then 31,8, 24,7, 17,7 and 10,7, max holding the top at row
  // 7.
  term->SetPauseHook([&](int ms) {
    const int i = static_cast<int>(shown.size());
    shown.push_back({term->Presents(), ms, static_cast<char>(GetCell(38 - 7 * i, std::max(9 - i, 7)).ch)});
  });
  OpenWindow(5, 7, 75, 17, "Title");
  ASSERT_EQ(shown.size(), 5u) << "left edges 38, 31, 24, 17 and 10";
  int total = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (i > 0) {
      // Exactly one present between pauses: each step reaches the terminal before its pause.
      EXPECT_EQ(shown[i].presents, shown[i - 1].presents + 1) << "step " << i << " was presented";
      EXPECT_EQ(static_cast<unsigned char>(shown[i].corner), 0xD6) << "step " << i;  // 0 is one cell
    }
    EXPECT_GE(shown[i].ms, 1);
    total += shown[i].ms;
  }
  EXPECT_LT(total, 150);
  CloseWindow();

  // Many steps still stay under the limit; with the option off nothing waits.
  for (int steps : {1, 5, 10, 40, 80}) EXPECT_LT(steps * FrameStepMs(steps), 150) << steps;
  shown.clear();
  ExpandingBoxes = false;
  OpenWindow(5, 7, 75, 17, "Title");
  EXPECT_TRUE(shown.empty()) << "the window appears at once";
  CloseWindow();
}

TEST_F(ScreenTest, WindowsClosedInReverseOrderRestoreEverything) {
  FillPattern();
  SetTextWindow(1, 1, 80, 25);
  GotoXY(7, 9);
  // Each of three nested windows changes colour, controls, text window and cursor; each close must
  // bring back exactly the level below.
  const auto level0 = Snapshot();

  SetNormalColor(WHITE, BLUE);
  OpenWindow(10, 5, 60, 15, "One");
  DrawWindowControls(ControlCloseBox | ControlHorizontalArrows);
  WriteText("first");
  const auto level1 = Snapshot();
  const HotSpots spots1 = WindowHotSpots;
  const int x1 = WhereX(), y1 = WhereY();

  SetNormalColor(BLACK, CYAN);
  OpenWindow(20, 8, 70, 20, "Two");
  DrawWindowControls(ControlCloseBox | ControlVerticalArrows);
  WriteLine("second");
  const auto level2 = Snapshot();
  const HotSpots spots2 = WindowHotSpots;
  const TextWindow window2 = CurrentTextWindow();

  SetNormalColor(WHITE, RED);
  OpenWindow(2, 2, 79, 24, "");
  DrawWindowControls(ControlAcceptBox);
  WriteText("third");
  EXPECT_EQ(WindowStack.size(), 3u);

  CloseWindow();
  EXPECT_EQ(Snapshot(), level2);
  EXPECT_EQ(WindowHotSpots, spots2);
  EXPECT_EQ(CurrentTextWindow(), window2);
  // "second" ended with a line end, so window two's cursor is at column 1 of row 2.
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 2);

  CloseWindow();
  EXPECT_EQ(Snapshot(), level1);
  EXPECT_EQ(WindowHotSpots, spots1);
  EXPECT_EQ(CurrentTextWindow(), (TextWindow{11, 6, 59, 14}));
  EXPECT_EQ(WhereX(), x1);
  EXPECT_EQ(WhereY(), y1);

  CloseWindow();
  EXPECT_EQ(Snapshot(), level0);
  // Column 0 marks a hot spot that is not set.
  EXPECT_EQ(WindowHotSpots[HotLeftArrow].col, 0) << "the arrows left with their window";
  EXPECT_EQ(WindowHotSpots[HotRightArrow].col, 0);
  EXPECT_EQ(CurrentTextWindow(), (TextWindow{1, 1, 80, 25}));
  EXPECT_EQ(WhereX(), 7);
  EXPECT_EQ(WhereY(), 9);

  CloseWindow();  // on an empty stack: nothing
  EXPECT_EQ(Snapshot(), level0);
}

TEST_F(ScreenTest, SaveScreenAreaChangesNothingUntilClosed) {
  FillPattern();
  const auto before = Snapshot();
  // SaveScreenArea only saves; CloseWindow then restores the area as after OpenWindow.
  SaveScreenArea(1, 1, 80, 25);
  EXPECT_EQ(Snapshot(), before);
  SetNormalColor(WHITE, BLACK);
  ClearWindow();
  EXPECT_EQ(Cols(1, 1, 3), "   ");
  CloseWindow();
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(ScreenTest, WindowControlsAndTheirHotSpots) {
  OpenWindow(10, 5, 50, 15, "");
  WriteText("ab");
  DrawWindowControls(ControlCloseBox | ControlAcceptBox | ControlVerticalArrows | ControlHorizontalArrows);
  // In the window 10,5 to 50,15 the boxes sit on the top frame just inside the corners, hot on
  // their middle cells, 12,5 and 48,5. Vertical arrows take the right frame's first and last
  // interior rows with page spots one row further in; horizontal arrows sit one column in on the
  // bottom frame.
  EXPECT_EQ(Cols(5, 11, 13), "[\xFE]");
  EXPECT_EQ(Cols(5, 47, 49), "[\xFB]");
  EXPECT_EQ(Text(5, 1, 14), "         ╔[■]═");
  EXPECT_EQ(Ch(50, 6), 0x1E);
  EXPECT_EQ(Ch(50, 14), 0x1F);
  EXPECT_EQ(Ch(11, 15), 0x11);
  EXPECT_EQ(Ch(49, 15), 0x10);
  EXPECT_EQ(WindowHotSpots[HotCloseBox], (HotSpot{12, 5}));
  EXPECT_EQ(WindowHotSpots[HotAcceptBox], (HotSpot{48, 5}));
  EXPECT_EQ(WindowHotSpots[HotUpArrow], (HotSpot{50, 6}));
  EXPECT_EQ(WindowHotSpots[HotDownArrow], (HotSpot{50, 14}));
  EXPECT_EQ(WindowHotSpots[HotPageUp], (HotSpot{50, 7}));
  EXPECT_EQ(WindowHotSpots[HotPageDown], (HotSpot{50, 13}));
  EXPECT_EQ(WindowHotSpots[HotLeftArrow], (HotSpot{11, 15}));
  EXPECT_EQ(WindowHotSpots[HotRightArrow], (HotSpot{49, 15}));
  EXPECT_EQ(WhereX(), 3) << "the cursor stays";
  EXPECT_EQ(CurrentTextWindow(), (TextWindow{11, 6, 49, 14}));
  // Each call starts from no controls, so controls left out lose their hot spots.
  DrawWindowControls(ControlCloseBox);
  EXPECT_EQ(WindowHotSpots[HotAcceptBox].col, 0) << "each call starts from no controls";
}

TEST_F(ScreenTest, DefaultColorTable) {
  // The table is filled with one pair first, so each entry checked must have been written by
  // SetDefaultColors.
  ColorTable.fill(ColorPair{1, 1});
  SetDefaultColors();
  EXPECT_EQ(ColorTable[PAST], (ColorPair{YELLOW, BLACK}));
  EXPECT_EQ(ColorTable[TODAY], (ColorPair{LIGHTGREEN, BLACK}));
  EXPECT_EQ(ColorTable[BLANK], (ColorPair{WHITE, BLACK}));
  for (ColorElement e : {CURSOR, CURSORP, CURSORT, CURSORF, LEGEND})
    EXPECT_EQ(ColorTable[e], (ColorPair{BLACK, CYAN}));
  EXPECT_EQ(ColorTable[ADDUPD], (ColorPair{WHITE, BLUE}));
  EXPECT_EQ(ColorTable[CONFIRM], (ColorPair{WHITE, RED}));
  EXPECT_EQ(ColorTable[EXITBOX], (ColorPair{BLACK, LIGHTGRAY}));
  EXPECT_EQ(ColorNames[LIGHTMAGENTA], "LIGHTMAGENTA");
  EXPECT_EQ(ColorElementNames[EXITBOX], "EXITBOX");
}

TEST_F(ScreenTest, ColourRolesOnAColourDisplay) {
  ASSERT_TRUE(ColorDisplay);
  SetNormalColor(ColorTable[ADDUPD]);
  EXPECT_EQ(TextAttr, 0x1F);
  // KeepColor in both places takes the role's own colours.
  SetNormalColor(KeepColor, KeepColor);
  EXPECT_EQ(TextAttr, 0x03) << "normal role: CYAN on BLACK";
  // One KeepColor is enough: the YELLOW is dropped and the high role's 0x02 used.
  SetHighColor(YELLOW, KeepColor);
  EXPECT_EQ(TextAttr, 0x02) << "KeepColor for either value takes the role";
  SetAccentColor(KeepColor, KeepColor);
  EXPECT_EQ(TextAttr, 0x0E);
  SetAlertColor(KeepColor, KeepColor);
  EXPECT_EQ(TextAttr, 0x0C);
  SetReverseColor(KeepColor, KeepColor);
  EXPECT_EQ(TextAttr, 0x30);
  SetExactColor(WHITE, RED);
  EXPECT_EQ(TextAttr, 0x4F);
  // Only the normal role changes; reverse then swaps it, and BLUE on WHITE comes out as 0x71, with
  // WHITE shown as 7 in the background half.
  SetColorRoles(WHITE, BLUE, KeepColor, KeepColor, KeepColor, KeepColor, KeepColor, KeepColor);
  SetReverseColor(KeepColor, KeepColor);
  EXPECT_EQ(TextAttr, 0x71) << "reverse follows the normal role";
  SetHighColor(KeepColor, KeepColor);
  EXPECT_EQ(TextAttr, 0x02);
}

TEST_F(ScreenTest, MonochromeStartShowsTheMonochromeRoles) {
  // NO_COLOR set before Start gives a monochrome start, mode 7: the roles collapse to 0x07, 0x0F
  // and 0x70 whatever colours are passed, and the line cursor takes 12 to 13 instead of 6 to 7.
  setenv("NO_COLOR", "1", 1);
  Start(80, 25);
  EXPECT_EQ(StartupVideoMode, 7);
  EXPECT_FALSE(ColorDisplay);
  SetNormalColor(ColorTable[ADDUPD]);
  EXPECT_EQ(TextAttr, 0x07);
  SetHighColor(ColorTable[TITLES]);
  EXPECT_EQ(TextAttr, 0x0F);
  SetAccentColor(YELLOW, BLUE);
  EXPECT_EQ(TextAttr, 0x0F);
  SetAlertColor(WHITE, RED);
  EXPECT_EQ(TextAttr, 0x0F);
  SetReverseColor(WHITE, BLACK);
  EXPECT_EQ(TextAttr, 0x70);
  SetExactColor(WHITE, RED);
  EXPECT_EQ(TextAttr, 0x70) << "SetExactColor changes nothing";
  ShowLineCursor();
  EXPECT_EQ(CurrentCursorShape, (CursorShape{12, 13}));
}

TEST_F(ScreenTest, FewColoursAlsoMeanMonochrome) {
  // A terminal reporting two colours also starts monochrome.
  term->SetColors(2);
  InitToolkit();
  EXPECT_EQ(StartupVideoMode, 7);
  EXPECT_FALSE(ColorDisplay);
}

TEST_F(ScreenTest, ColourDisplaySwitchedOffLaterKeepsTheColourRoles) {
  // Clearing ColorDisplay after start keeps the colour roles: normal still gives 0x03 and reverse
  // 0x30.
  ColorDisplay = false;
  SetNormalColor(ColorTable[ADDUPD]);
  EXPECT_EQ(TextAttr, 0x03);
  SetReverseColor(WHITE, BLACK);
  EXPECT_EQ(TextAttr, 0x30);
}

TEST_F(ScreenTest, ColourStackHoldsThirtyTwo) {
  // Push i holds i % 16 on i % 8, so the 32nd, i = 31, is 15 on 7, and the pop after the dropped
  // 33rd push returns it. Popping down to i = 0 leaves 0x00.
  for (int i = 0; i < 32; ++i) {
    SetExactColor(static_cast<std::uint8_t>(i % 16), static_cast<std::uint8_t>(i % 8));
    PushColor();
  }
  SetExactColor(WHITE, BLUE);
  PushColor();  // ignored: the stack is full
  EXPECT_EQ(ColorDepth(), 32);
  SetExactColor(BLACK, BLACK);
  PopColor();
  EXPECT_EQ(TextAttr, AttributeOf({15, 7}));
  EXPECT_EQ(CurrentColor, (ColorPair{15, 7}));
  while (ColorDepth() > 0) PopColor();
  EXPECT_EQ(TextAttr, 0x00);
  PopColor();  // empty: nothing
  EXPECT_EQ(TextAttr, 0x00);

  // A pop restores the saved attribute even on a monochrome display.
  SetExactColor(YELLOW, BLUE);
  PushColor();
  ColorDisplay = false;
  SetNormalColor(KeepColor, KeepColor);
  PopColor();
  // The pop sets the saved 0x1E directly, not through the monochrome roles.
  EXPECT_EQ(TextAttr, 0x1E);
}

TEST_F(ScreenTest, CursorShapesAndStack) {
  EXPECT_TRUE(CursorVisible);
  EXPECT_EQ(CurrentCursorShape, (CursorShape{6, 7}));
  ShowBlockCursor();
  EXPECT_EQ(CurrentCursorShape, (CursorShape{1, 7}));
  PushCursor();
  HideCursor();
  EXPECT_FALSE(CursorVisible);
  PushCursor();
  ShowLineCursor();
  // Each pop restores visibility and shape together, so two pops end on the visible block cursor.
  PopCursor();
  EXPECT_FALSE(CursorVisible);
  PopCursor();
  EXPECT_TRUE(CursorVisible);
  EXPECT_EQ(CurrentCursorShape, (CursorShape{1, 7}));

  // Beyond 32 pushes the top entry is overwritten; a pop on empty re-applies entry 0.
  for (int i = 0; i < 40; ++i) {
    SetCursorShape({static_cast<std::uint8_t>(i % 8), 7});
    PushCursor();
  }
  EXPECT_EQ(CursorDepth(), 31);
  // Entry 30 came from i = 30, and 30 % 8 = 6 gives shape 6 to 7; entry 0, re-applied on empty,
  // came from i = 0.
  PopCursor();
  // The pop takes entry 30 (the 31st push): the pushes from the 32nd on all went to entry 31.
  EXPECT_EQ(CurrentCursorShape, (CursorShape{6, 7}));
  for (int i = 0; i < 40; ++i) PopCursor();
  EXPECT_EQ(CurrentCursorShape, (CursorShape{0, 7}));
  RestoreStartupCursor();
  EXPECT_EQ(CurrentCursorShape, (CursorShape{6, 7}));
}

TEST_F(ScreenTest, TheTerminalShowsTheCursorAtTheTextCursor) {
  SetTextWindow(11, 6, 40, 10);
  GotoXY(3, 2);
  ShowBlockCursor();
  // GotoXY is relative to the window: 3,2 in a window at 11,6 is column 13, row 7 on the terminal,
  // which sees it only after FlushScreen.
  FlushScreen();
  EXPECT_EQ(term->LastCursor(), (platform::CursorView{platform::CursorShape::Block, 13, 7}));
  HideCursor();
  FlushScreen();
  EXPECT_EQ(term->LastCursor().shape, platform::CursorShape::Hidden);
  ShowLineCursor();
  FlushScreen();
  EXPECT_EQ(term->LastCursor().shape, platform::CursorShape::Underline);
}

TEST_F(ScreenTest, WritingWrapsAndScrollsInsideTheWindow) {
  FillPattern();
  const auto before = Snapshot();
  TextAttr = 0x1F;
  SetTextWindow(11, 6, 20, 8);  // 10 x 3
  ClearWindow();
  // The window is 10 columns by 3 rows; ten characters fill row 1 exactly.
  WriteText("0123456789");
  EXPECT_EQ(WhereX(), 10) << "the wrap waits for the next character";
  EXPECT_EQ(WhereY(), 1);
  WriteLine();
  EXPECT_EQ(WhereY(), 2) << "a line end after a full row moves down once";
  // Thirteen characters fill row 2 and carry three onto row 3.
  WriteText("abcdefghijKLM");
  EXPECT_EQ(Cols(7, 11, 20), "abcdefghij");
  EXPECT_EQ(Cols(8, 11, 20), "KLM       ");
  WriteLine();
  WriteText("xyz");  // the line end on the last row scrolled the window
  EXPECT_EQ(Cols(6, 11, 20), "abcdefghij");
  EXPECT_EQ(Cols(7, 11, 20), "KLM       ");
  EXPECT_EQ(Cols(8, 11, 20), "xyz       ");
  // Cells opened by the scroll take the current attribute.
  EXPECT_EQ(Attr(20, 8), 0x1F);
  ExpectUnchangedOutside(before, 11, 6, 20, 8);
  GotoXY(2, 1);
  // Clears from column 2 to the window's right edge, keeping the a.
  ClearToEndOfLine();
  EXPECT_EQ(Cols(6, 11, 20), "a         ");
  GotoXY(11, 1);  // outside the window: ignored
  EXPECT_EQ(WhereX(), 2);
}

TEST_F(ScreenTest, WritingTheLastCellOfTheScreenDoesNotScroll) {
  SetTextWindow(1, 1, 80, 25);
  GotoXY(80, 25);
  // At the screen's last cell the cursor stays on column 80, as at a window's edge, and nothing
  // scrolls.
  WriteText("#");
  EXPECT_EQ(Ch(80, 25), '#');
  EXPECT_EQ(Ch(1, 1), ' ');
  EXPECT_EQ(WhereX(), 80);
}

TEST_F(ScreenTest, MessageLine) {
  SetTextWindow(5, 5, 30, 10);
  GotoXY(4, 3);
  TextAttr = 0x4E;
  const std::string full(80, '=');
  // The message goes to row 22 whatever the text window; 0x0F is BLANK's WHITE on BLACK. Shorter
  // messages are padded over the whole row, an empty one clears it, and window, cursor and
  // TextAttr are put back.
  ShowMessageLine(full);
  EXPECT_EQ(Cols(22, 1, 80), full) << "a full-width message stays whole";
  EXPECT_EQ(Attr(1, 22), 0x0F) << "BLANK colours";
  ShowMessageLine("Loading...");
  EXPECT_EQ(Cols(22, 1, 12), "Loading...  ");
  EXPECT_EQ(Cols(22, 70, 80), std::string(11, ' '));
  ShowMessageLine("");
  EXPECT_EQ(Cols(22, 1, 80), std::string(80, ' '));
  EXPECT_EQ(CurrentTextWindow(), (TextWindow{5, 5, 30, 10}));
  EXPECT_EQ(WhereX(), 4);
  EXPECT_EQ(WhereY(), 3);
  EXPECT_EQ(TextAttr, 0x4E);
}

// One terminal height with the rows expected at start and after dense mode.
struct RowsCase {
  int terminalRows;
  int startRows;
  int denseRows;
};

class ScreenRowsTest : public lv::testing::ToolkitTest, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(ScreenRowsTest, RowsFollowTheTerminalAtStartUp) {
  const RowsCase& c = GetParam();
  // Columns are always 80, even on a 100-column terminal; the start picks 25, 43 or 50 rows, the
  // largest that fits, so 42 gives 25, 49 gives 43 and 70 gives 50. Mode 3 is always 25 rows, and
  // dense mode returns to the start count, flagged in VideoMode unless that count is 25.
  Start(100, c.terminalRows);
  EXPECT_EQ(ScreenCols, 80);
  EXPECT_EQ(ScreenRows, c.startRows);
  EXPECT_EQ(Page().Rows(), c.startRows);
  EXPECT_EQ(CurrentTextWindow(), (TextWindow{1, 1, 80, c.startRows}));
  SetTextMode(3);
  EXPECT_EQ(ScreenRows, 25);
  EXPECT_EQ(Page().Rows(), 25);
  SetDenseLineMode();
  EXPECT_EQ(ScreenRows, c.denseRows);
  EXPECT_EQ(VideoMode(), c.denseRows == 25 ? 3 : 3 + DenseModeFlag);
  EXPECT_EQ(CurrentTextWindow(), (TextWindow{1, 1, 80, c.denseRows}));
}

INSTANTIATE_TEST_SUITE_P(Screen, ScreenRowsTest,
                         ::testing::Values(RowsCase{25, 25, 25}, RowsCase{42, 25, 25}, RowsCase{43, 43, 43},
                                           RowsCase{49, 43, 43}, RowsCase{50, 50, 50}, RowsCase{70, 50, 50}),
                         [](const ::testing::TestParamInfo<RowsCase>& info) {
                           // Names each instance by terminal height, as Terminal42Rows.
                           return "Terminal" + std::to_string(info.param.terminalRows) + "Rows";
                         });

TEST_F(ScreenTest, LineModeWritesGoToTheConsole) {
  // Out of full screen WriteLine goes to the console with a newline, and the page is left as it
  // was.
  platform::LeaveFullScreen();
  const auto before = Snapshot();
  WriteLine("Error reading option file");
  EXPECT_EQ(term->ConsoleText(), "Error reading option file\n");
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
}  // namespace lv::tui
