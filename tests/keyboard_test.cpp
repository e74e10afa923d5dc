// GetKey on the headless terminal: keys, click translation, mouse regions, auto-repeat and
// the mouse state seen by drag loops.
#include "tui/keyboard.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/toolkit_fixture.hpp"
#include "tui/mouse.hpp"
#include "tui/multitasker.hpp"
#include "tui/window.hpp"

namespace lv::tui {
namespace {

// Each test starts from the toolkit fixture with the mouse initialised; the headless terminal term
// queues keys, raw bytes and mouse reports for GetKey to read.
class KeyboardTest : public lv::testing::ToolkitTest {
 protected:
  // InitMouse comes after the base set-up because, as PointerVisibilityCounter shows, it finds a
  // mouse only while the full screen is on.
  void SetUp() override {
    ToolkitTest::SetUp();
    InitMouse();
  }
  // GetKey until something happens (at most a few polls).
  void NextInput() {
    // A single GetKey can end with InputNone while queued input is still on its way, so this polls
    // up to ten times and stops at the first event, leaving later input queued. After ten empty
    // polls InputEvent stays InputNone.
    for (int i = 0; i < 10; ++i) {
      GetKey();
      if (InputEvent != InputNone) return;
    }
  }
};

// Three queued keys come out one event at a time, in order. Ctrl-PgUp arrives as the code 4, the
// same code the decoder gives it.
TEST_F(KeyboardTest, KeysAndExtendedKeys) {
  term->PushKeys("a");
  term->PushKey(KeyUp);
  term->PushKey(KeyCtrlPgUp);
  NextInput();
  EXPECT_EQ(InputEvent, InputKey);
  EXPECT_EQ(LastKey, 'a');
  NextInput();
  EXPECT_EQ(LastKey, KeyUp);
  NextInput();
  EXPECT_EQ(LastKey, 4);
  // A poll with nothing queued clears both InputEvent and LastKey.
  GetKey();
  EXPECT_EQ(InputEvent, InputNone);
  EXPECT_EQ(LastKey, 0);
}

// An extended key reads as two raw keys, 0 and then the scan code 59 for F1, and KeyWaiting stays
// true between the two halves.
TEST_F(KeyboardTest, ReadRawKeyGivesZeroThenTheScanCode) {
  platform::QueueKey(KeyF1);
  platform::QueueKey('x');
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadRawKey(), 0);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadRawKey(), 59);
  EXPECT_EQ(ReadRawKey(), 'x');
  EXPECT_FALSE(KeyWaiting());
}

// Raw terminal bytes pass through the decoder before GetKey: DEL becomes Backspace, and the lone
// ESC at the end still comes out as KeyEsc within the polls.
TEST_F(KeyboardTest, TerminalBytesReachGetKeyDecoded) {
  term->PushBytes("\x1b[5;5~\x1bx\x1b[20;3~\x7f\x1b");
  std::vector<int> keys;
  for (int i = 0; i < 5; ++i) {
    NextInput();
    keys.push_back(LastKey);
  }
  EXPECT_EQ(keys, (std::vector<int>{KeyCtrlPgUp, KeyAltX, KeyAltF9, KeyBackspace, KeyEsc}));
}

TEST_F(KeyboardTest, CloseBoxIsTestedBeforeTheRegions) {
  // The window's frame controls are checked before the regions. The region below spans the whole
  // top row, yet a click on the close box at column 12 gives Esc and one on the accept box at
  // column 48 gives Enter. Column 20 of the same row reaches the region's 'X'.
  OpenWindow(10, 5, 50, 15, "");
  DrawWindowControls(ControlCloseBox | ControlAcceptBox | ControlVerticalArrows | ControlHorizontalArrows);
  // A region covering the whole top row, the close box included.
  MouseRegionTable[0] = MouseRegion{10, 50, 5, 5, 'X'};

  struct Case {
    int col, row;
    KeyCode key;
    std::uint8_t event;
  };
  // The window runs from column 10 to 50 and row 5 to 15. Column 50 holds the vertical arrows at
  // rows 6 and 14 and the page zones at rows 7 and 13; row 15 holds the horizontal arrows at
  // columns 11 and 49.
  const Case cases[] = {
      {12, 5, KeyEsc, InputCloseBox}, {48, 5, KeyEnter, InputAcceptBox}, {50, 6, KeyUp, InputClick},
      {50, 14, KeyDown, InputClick},  {50, 7, KeyPgUp, InputClick},      {50, 13, KeyPgDn, InputClick},
      {11, 15, KeyLeft, InputClick},  {49, 15, KeyRight, InputClick},    {20, 5, 'X', InputClick},
  };
  // PushClick queues a press and its release. The extra GetKey takes the release, so each case
  // starts with the button up.
  for (const Case& c : cases) {
    term->PushClick(c.col, c.row);
    NextInput();
    EXPECT_EQ(LastKey, c.key) << c.col << "," << c.row;
    EXPECT_EQ(InputEvent, c.event) << c.col << "," << c.row;
    GetKey();  // applies the release
  }
}

TEST_F(KeyboardTest, RegionsAreRelativeToTheTextWindow) {
  // Region coordinates are relative to the text window. With its corner at column 21, row 11,
  // region column c becomes c + 20 and row r becomes r + 10, so columns 1-10, rows 3-4 land on
  // 21-30, 13-14.
  SetTextWindow(21, 11, 60, 20);
  SetMouseRegion(1, 1, 10, 1, 1, 'A');
  SetMouseRegion(2, 1, 10, 3, 4, 'B');
  SetMouseRegion(3, 20, 20, 0, 0, 'C');  // a 0 stays 0
  EXPECT_EQ(MouseRegionTable[0], (MouseRegion{21, 30, 11, 11, 'A'}));
  EXPECT_EQ(MouseRegionTable[1], (MouseRegion{21, 30, 13, 14, 'B'}));
  EXPECT_EQ(MouseRegionTable[2], (MouseRegion{40, 40, 0, 0, 'C'}));
  // Indices 61 and 0 lie outside 1 to MouseRegionCount and are ignored, so every entry from the
  // fourth on stays empty.
  SetMouseRegion(61, 1, 10, 1, 1, 'Z');
  SetMouseRegion(0, 1, 10, 1, 1, 'Z');
  for (int i = 3; i < MouseRegionCount; ++i)
    EXPECT_EQ(MouseRegionTable[static_cast<std::size_t>(i)], MouseRegion{});

  // Column 25, row 14 falls in region B. MouseColumn and MouseRow give the press relative to the
  // text window (25 - 20 = 5, 14 - 10 = 4); PixelToColumn and PixelToRow give the screen cell.
  term->PushClick(25, 14);
  NextInput();
  EXPECT_EQ(LastKey, 'B');
  EXPECT_EQ(InputEvent, InputClick);
  EXPECT_EQ(MouseColumn(Mouse.pressX), 5);
  EXPECT_EQ(MouseRow(Mouse.pressY), 4);
  EXPECT_EQ(PixelToColumn(Mouse.pressX), 25);
  EXPECT_EQ(PixelToRow(Mouse.pressY), 14);
}

TEST_F(KeyboardTest, ClickOutsideEveryRegion) {
  SetMouseRegion(1, 1, 5, 1, 1, 'A');
  SetMouseRegion(2, 1, 5, 2, 2, 'B');
  SetMouseRegion(3, 1, 5, 3, 3, 'C');
  // Entry 4 is empty: the scan ends there with its key 0, and the click stays a click.
  term->PushClick(40, 20);
  NextInput();
  EXPECT_EQ(InputEvent, InputClick);
  EXPECT_EQ(LastKey, 0);
  // This poll takes the release of the first click.
  GetKey();

  // With all 60 entries set and none matching, nothing happened at all.
  for (int i = 1; i <= MouseRegionCount; ++i) SetMouseRegion(i, 1, 1, 1, 1, 'Q');
  SetMouseRegion(7, 40, 40, 20, 20, 0);  // a region with key 0 is passed over
  // Entry 7 now covers the click, but its key 0 is skipped. Every other entry covers only column
  // 1, row 1, so with no empty entry to stop at, the scan finds nothing and the click gives no
  // event at all.
  term->PushClick(40, 20);
  GetKey();
  EXPECT_EQ(InputEvent, InputNone);
  EXPECT_EQ(LastKey, 0);
}

// Button 2 gives Esc wherever it lands, even over a region that covers the whole screen.
TEST_F(KeyboardTest, RightClickAnywhereIsEsc) {
  SetMouseRegion(1, 1, 80, 1, 25, 'A');
  term->PushClick(10, 10, 2);
  NextInput();
  EXPECT_EQ(LastKey, KeyEsc);
  EXPECT_EQ(InputEvent, InputClick);
}

// The press and the release reach the handler before any poll. When GetKey looks, the button is
// already up and the click gives nothing.
TEST_F(KeyboardTest, ClickWhoseButtonIsAlreadyUpIsDropped) {
  SetMouseRegion(1, 1, 80, 1, 25, 'A');
  platform::MouseReport press{platform::MouseLeftPressed, 1, 0, 0};
  platform::MouseReport release{platform::MouseLeftReleased, 0, 0, 0};
  MouseEventHandler(press);
  MouseEventHandler(release);
  GetKey();
  EXPECT_EQ(InputEvent, InputNone);
  EXPECT_EQ(LastKey, 0);
}

// The first repeat comes 25 ticks after the press. Ticks t0 to t0 + 24 give nothing; after that
// one Up comes per tick, and a second poll in the same tick gives nothing.
TEST_F(KeyboardTest, HeldButtonRepeatsAfterTwentyFourTicksThenEveryTick) {
  OpenWindow(10, 5, 50, 15, "");
  DrawWindowControls(ControlVerticalArrows);
  term->PushPress(50, 6);
  NextInput();
  EXPECT_EQ(LastKey, KeyUp) << "one Up at once";
  const std::int32_t t0 = ticks;
  for (std::int32_t t = t0; t <= t0 + 24; ++t) {
    ticks = t;
    GetKey();
    EXPECT_EQ(InputEvent, InputNone) << "tick " << t - t0;
  }
  ticks = t0 + 25;
  GetKey();
  EXPECT_EQ(InputEvent, InputClick);
  EXPECT_EQ(LastKey, KeyUp);
  GetKey();
  EXPECT_EQ(InputEvent, InputNone) << "once per tick";
  ticks = t0 + 26;
  GetKey();
  EXPECT_EQ(LastKey, KeyUp);

  // Moving while holding postpones the repeat by 24 ticks per movement.
  term->PushMove(50, 6);
  // The move at tick t0 + 26 restarts the wait, so t0 + 27 gives nothing and the next repeat comes
  // at t0 + 26 + 25 = t0 + 51.
  GetKey();
  EXPECT_EQ(InputEvent, InputNone);
  ticks = t0 + 27;
  GetKey();
  EXPECT_EQ(InputEvent, InputNone);
  ticks = t0 + 26 + 25;
  GetKey();
  EXPECT_EQ(LastKey, KeyUp);

  // After the release, no amount of time brings a repeat.
  term->PushRelease(50, 6);
  GetKey();
  ticks += 100;
  GetKey();
  EXPECT_EQ(InputEvent, InputNone) << "no repeat once released";
}

// Two seconds on a command word act once; on a navigation word, arrow or page zone the
// press repeats.
TEST_F(KeyboardTest, AHeldPressRepeatsOnlyNavigation) {
  struct Case {
    KeyCode key;
    bool repeats;
  };
  // F9, Alt-F9, F2, Enter and Home act only on the press; the arrows and page keys repeat.
  const Case cases[] = {{KeyF9, false},   {KeyAltF9, false}, {KeyF2, false},  {KeyEnter, false},
                        {KeyHome, false}, {KeyUp, true},     {KeyDown, true}, {KeyPgUp, true},
                        {KeyPgDn, true},  {KeyLeft, true},   {KeyRight, true}};
  for (const Case& c : cases) {
    ClearMouseRegions();
    SetMouseRegion(1, 10, 18, 24, 24, c.key);
    term->PushPress(12, 24);
    NextInput();
    EXPECT_EQ(LastKey, c.key) << "the press itself acts, key " << int(c.key);
    int repeats = 0;
    const std::int32_t t0 = ticks;
    // Over ticks t0 + 1 to t0 + 37, a repeating key fires at t0 + 25 and at every tick after that,
    // 13 times in all.
    for (std::int32_t t = t0 + 1; t <= t0 + 37; ++t) {  // about two seconds
      ticks = t;
      GetKey();
      if (InputEvent != InputNone) {
        EXPECT_EQ(LastKey, c.key);
        ++repeats;
      }
    }
    if (c.repeats)
      EXPECT_EQ(repeats, 13) << "key " << int(c.key);
    else
      EXPECT_EQ(repeats, 0) << "key " << int(c.key);
    // The release ends the hold before the next case clears the regions.
    term->PushRelease(12, 24);
    GetKey();
  }
  // A window's scroll arrow and page zone repeat whatever region lies below them.
  OpenWindow(10, 5, 50, 15, "");
  DrawWindowControls(ControlVerticalArrows);
  // The window's page zone at column 50, row 13 gives PgDn on the press, and again once 30 ticks
  // have passed, beyond the 24-tick wait.
  term->PushPress(50, 13);
  NextInput();
  EXPECT_EQ(LastKey, KeyPgDn);
  ticks += 30;
  GetKey();
  EXPECT_EQ(LastKey, KeyPgDn);
  term->PushRelease(50, 13);
  GetKey();
}

TEST_F(KeyboardTest, AWheelNotchIsThreeLinesWhereTheCallerScrolls) {
  // Up, then down: three Up keys, then three Down keys, as keys.
  term->PushBytes("\x1b[<64;10;10M\x1b[<65;10;10M");
  std::vector<int> keys;
  for (int i = 0; i < 12; ++i) {
    GetKey(true);
    if (InputEvent != InputNone) {
      EXPECT_EQ(InputEvent, InputKey);
      keys.push_back(LastKey);
    }
  }
  EXPECT_EQ(keys, (std::vector<int>{KeyUp, KeyUp, KeyUp, KeyDown, KeyDown, KeyDown}));
  EXPECT_EQ(Mouse.buttons, 0) << "a notch holds no button";

  // Where the wheel does not scroll (forms, buttons), a notch is dropped.
  term->PushBytes("\x1b[<65;10;10M");
  // A plain GetKey() drops the notch, so five polls give nothing.
  for (int i = 0; i < 5; ++i) {
    GetKey();
    EXPECT_EQ(InputEvent, InputNone);
  }
  // The 'x' comes first even with GetKey(true), so no part of the dropped notch waited in a queue.
  term->PushKey('x');
  GetKey(true);
  EXPECT_EQ(LastKey, 'x') << "nothing of the notch is left for the next list";
}

TEST_F(KeyboardTest, APressStaysVisibleAfterGetKeyAndADragLoopSeesTheRelease) {
  SetMouseRegion(1, 1, 80, 1, 25, 'L');
  // The press, two moves and the release wait in the mouse queue, while 'k' waits in the key
  // queue. NextInput applies only the press; the IsButtonDown loop then reads the moves up to the
  // release and sees columns 11 and 12.
  term->PushPress(10, 5);
  term->PushMove(11, 5);
  term->PushMove(12, 6);
  term->PushRelease(12, 6);
  term->PushKeys("k");
  NextInput();
  EXPECT_EQ(LastKey, 'L');
  EXPECT_TRUE(IsButtonDown(1)) << "the press the poll applied is still down";
  std::vector<int> columns;
  while (IsButtonDown(1)) columns.push_back(PixelToColumn(Mouse.x));
  EXPECT_EQ(columns, (std::vector<int>{11, 12}));
  EXPECT_FALSE(IsButtonDown(1));
  NextInput();
  EXPECT_EQ(LastKey, 'k') << "the key waited in its own queue";
}

TEST_F(KeyboardTest, ReadingTheStateWithNoButtonHeldLeavesTheNextPressToGetKey) {
  SetMouseRegion(1, 1, 80, 1, 25, 'L');
  // With no button held, IsButtonDown and ReadMouseState both report up and leave the queued click
  // for GetKey.
  term->PushClick(10, 5);
  EXPECT_FALSE(IsButtonDown(1));
  EXPECT_FALSE(ReadMouseState());
  NextInput();
  EXPECT_EQ(LastKey, 'L');
  EXPECT_EQ(InputEvent, InputClick);
}

TEST_F(KeyboardTest, RemovedHandlerIgnoresTheMouse) {
  SetMouseRegion(1, 1, 80, 1, 25, 'L');
  // With the handler removed, two polls give nothing. Once it is installed again, the same click
  // reaches region L.
  RemoveMouseHandler();
  term->PushClick(10, 5);
  GetKey();
  GetKey();
  EXPECT_EQ(InputEvent, InputNone);
  InstallMouseHandler();
  term->PushClick(10, 5);
  NextInput();
  EXPECT_EQ(LastKey, 'L');
}

TEST_F(KeyboardTest, SavingOrRestoringRegionsDropsAPendingClick) {
  SetMouseRegion(1, 1, 80, 1, 25, 'L');
  MouseRegionBlock saved;
  MouseEventHandler(platform::MouseReport{platform::MouseLeftPressed, 1, 0, 0});
  // SaveMouseRegions and RestoreMouseRegions each drop a click that the handler has taken but
  // GetKey has not, so TakeClick finds nothing after either call.
  SaveMouseRegions(saved);
  EXPECT_FALSE(TakeClick());
  EXPECT_EQ(saved[0].key, 'L');
  ClearMouseRegions();
  EXPECT_EQ(MouseRegionTable[0], MouseRegion{});
  // The press keeps its repeat deadline, 36 ticks from now, even though its click was dropped.
  EXPECT_EQ(Mouse.repeatDeadline, ticks + 36);
  MouseEventHandler(platform::MouseReport{platform::MouseLeftPressed, 1, 0, 0});
  RestoreMouseRegions(saved);
  EXPECT_FALSE(TakeClick());
  EXPECT_EQ(MouseRegionTable[0].key, 'L');
}

TEST_F(KeyboardTest, PointerVisibilityCounter) {
  // Visibility works as a counter that shows the pointer at 0. One ShowMouse from the start shows
  // it, and a second keeps the count at 0. One HideMouse hides it again, and after two hides a
  // single show still leaves it hidden.
  EXPECT_TRUE(MousePresent);
  EXPECT_FALSE(MouseVisible());
  ShowMouse();
  EXPECT_TRUE(MouseVisible());
  ShowMouse();  // no further than 0
  HideMouse();
  EXPECT_FALSE(MouseVisible());
  ShowMouse();
  EXPECT_TRUE(MouseVisible());
  HideMouse();
  HideMouse();
  ShowMouse();
  EXPECT_FALSE(MouseVisible());

  // Without the full screen there is no mouse: nothing changes.
  platform::LeaveFullScreen();
  InitMouse();
  EXPECT_FALSE(MousePresent);
  ShowMouse();
  EXPECT_FALSE(MouseVisible());
}

TEST_F(KeyboardTest, AnIdlePollFlushesThePageAndGivesUpTheTimeSlice) {
  int waits = 0;
  term->SetIdleHook([&] { ++waits; });
  // An idle poll presents the page. It calls the idle hook twice while MultitaskerConnected is set
  // and only once when it is not; OpenMultitaskerApi connects it again.
  const int presents = term->Presents();
  GetKey();
  EXPECT_GT(term->Presents(), presents);
  EXPECT_EQ(waits, 2) << "the poll itself and the time slice";
  MultitaskerConnected = false;
  GetKey();
  EXPECT_EQ(waits, 3);
  OpenMultitaskerApi();
  EXPECT_TRUE(MultitaskerConnected);
}

}  // namespace
}  // namespace lv::tui
