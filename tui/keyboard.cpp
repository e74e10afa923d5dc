// Keyboard reading and GetKey: keys and mouse clicks become one stream of key codes.
#include "tui/keyboard.hpp"

#include "platform/clock.hpp"
#include "platform/terminal.hpp"
#include "tui/mouse.hpp"
#include "tui/multitasker.hpp"
#include "tui/screen.hpp"
#include "tui/window.hpp"

namespace lv::tui {

KeyCode LastKey = 0;
std::uint8_t InputEvent = InputNone;
std::uint8_t TypedChar = 0;

namespace {

std::uint8_t g_pendingScan = 0;

// Which control a click on (col, row) hits, in the order they are tested.
struct HotSpotKey {
  HotSpotIndex spot;
  KeyCode key;
  std::uint8_t event;
};
constexpr HotSpotKey kHotSpotKeys[] = {
    {HotCloseBox, KeyEsc, InputCloseBox}, {HotAcceptBox, KeyEnter, InputAcceptBox},
    {HotUpArrow, KeyUp, InputClick},      {HotDownArrow, KeyDown, InputClick},
    {HotPageUp, KeyPgUp, InputClick},     {HotPageDown, KeyPgDn, InputClick},
    {HotLeftArrow, KeyLeft, InputClick},  {HotRightArrow, KeyRight, InputClick},
};

void TranslateClick(int button) {
  if (button == 2) {
    LastKey = KeyEsc;  // a right click anywhere is Esc
    return;
  }
  if (!(Mouse.buttons & 3)) {
    InputEvent = InputNone;
    LastKey = 0;
    return;
  }
  const int col = PixelToColumn(Mouse.pressX);
  const int row = PixelToRow(Mouse.pressY);
  for (const HotSpotKey& h : kHotSpotKeys) {
    const HotSpot& s = WindowHotSpots[h.spot];
    if (s.col != 0 && s.col == col && s.row == row) {
      LastKey = h.key;
      InputEvent = h.event;
      return;
    }
  }
  for (const MouseRegion& r : MouseRegionTable) {
    if (r.left == 0 && r.right == 0 && r.top == 0 && r.bottom == 0) {
      LastKey = r.key;  // the end of the table
      return;
    }
    if (r.key != 0 && InRect(col, row, r.left, r.top, r.right, r.bottom)) {
      LastKey = r.key;
      return;
    }
  }
  LastKey = 0;
  InputEvent = InputNone;
}

// A held button repeats only what moves through a list or a page: arrows, page zones and
// the words and buttons that stand for them. Any other command acts once per press.
bool RepeatsWhileHeld(KeyCode key) {
  switch (key) {
    case KeyUp:
    case KeyDown:
    case KeyPgUp:
    case KeyPgDn:
    case KeyLeft:
    case KeyRight:
      return true;
    default:
      return false;
  }
}

}  // namespace

void InitKeyboard() { g_pendingScan = 0; }

bool KeyWaiting() { return g_pendingScan != 0 || platform::KeyQueued(); }

std::uint8_t ReadRawKey() {
  if (g_pendingScan != 0) {
    const std::uint8_t scan = g_pendingScan;
    g_pendingScan = 0;
    return scan;
  }
  const std::uint8_t key = platform::TakeKey();
  if (key >= 128) {
    g_pendingScan = static_cast<std::uint8_t>(key - 128);
    return 0;
  }
  return key;
}

void GetKey(bool wheel) {
  LastKey = 0;
  TypedChar = 0;
  int button = 0;
  FlushScreen();
  platform::PumpInput(0);
  // The lines of a notch go out before the next report is applied (it may be another notch).
  if (Mouse.wheelLines == 0 || !wheel) PollMouseReport();

  // A wheel notch is three Up or Down keys where the caller scrolls with it, ahead of
  // keys typed after it; elsewhere the notches are dropped.
  if (!wheel) Mouse.wheelLines = 0;
  bool wheelKey = false;

  InputEvent = InputNone;
  if (TakeClick()) {
    InputEvent = InputClick;
    if (Mouse.buttons & 2) button = 2;
    if (Mouse.buttons & 1) button = 1;
    Mouse.repeatDeadline = platform::TicksSinceMidnight() + 24;
  } else if (Mouse.wheelLines != 0) {
    InputEvent = InputKey;
    wheelKey = true;
  } else if (KeyWaiting()) {
    InputEvent = InputKey;
  }
  bool repeat = false;
  if (InputEvent == InputNone && (Mouse.buttons & 1)) {
    const std::int32_t now = platform::TicksSinceMidnight();
    if (now > Mouse.repeatDeadline) {
      InputEvent = InputClick;
      button = 1;
      repeat = true;
      Mouse.repeatDeadline = now;  // from here on, one repeat per tick
    }
  }

  if (InputEvent == InputClick) {
    TranslateClick(button);
    if (repeat && InputEvent != InputNone && !RepeatsWhileHeld(LastKey)) {
      LastKey = 0;
      InputEvent = InputNone;
    }
  } else if (wheelKey) {
    LastKey = Mouse.wheelLines < 0 ? KeyUp : KeyDown;
    Mouse.wheelLines += Mouse.wheelLines < 0 ? 1 : -1;
  } else if (InputEvent == InputKey && g_pendingScan == 0 && platform::QueuedKeyKind() != platform::KeyKind::Key) {
    platform::KeyKind kind;
    const std::uint8_t c = platform::TakeKey(&kind);
    if (kind == platform::KeyKind::Character) {
      TypedChar = c;
    } else {
      platform::RingBell();  // nothing the program can store: heard even with the sound off
      InputEvent = InputNone;
    }
  } else if (InputEvent == InputKey) {
    LastKey = ReadRawKey();
    if (LastKey == 0) LastKey = static_cast<KeyCode>(ReadRawKey() + 128);
  }

  if (InputEvent == InputNone && MultitaskerConnected) GiveUpTimeSlice();
}

}  // namespace lv::tui
