// The mouse: the driver's state kept by its event handler, click regions, conversions.
// Reports from the terminal wait in a queue; each poll applies the next one, so a press is
// seen with its button down before its release is applied.
#include "tui/mouse.hpp"

#include "platform/clock.hpp"
#include "platform/terminal.hpp"
#include "tui/screen.hpp"

namespace lv::tui {

bool MouseReady = false;
bool MousePresent = false;
bool SoftMouseReset = true;
MouseDriverState Mouse;
MouseRegionBlock MouseRegionTable{};

namespace {

// False from the moment a report is applied until the program has read the state once:
// a read while a button is held then applies the next report (drag and follow loops make
// progress), while a press stays visible to the read that follows the poll applying it.
bool g_stateSeen = true;

constexpr int DragWaitMs = 10;

bool ApplyNext() {
  if (!platform::MouseQueued()) return false;
  MouseEventHandler(platform::TakeMouseReport());
  g_stateSeen = false;
  return true;
}

// How a drag loop reads the mouse: show the page, then take the next report, waiting a
// little for one so that a loop holding a button does not spin.
bool ReadWhileHeld() {
  bool applied = false;
  if ((Mouse.buttons & 3) && g_stateSeen) {
    if (!platform::MouseQueued()) {
      FlushScreen();
      platform::PumpInput(DragWaitMs);
    }
    applied = ApplyNext();
  }
  g_stateSeen = true;
  return applied;
}

bool TextModeColumns() {
  const int mode = VideoMode() & 0xFF;
  return mode == 2 || mode == 3 || mode == 7;
}

}  // namespace

// Used by GetKey: the next report, whatever the buttons.
bool PollMouseReport() { return ApplyNext(); }

void InitMouseModule() {
  Mouse = MouseDriverState{};
  MouseReady = false;
  MousePresent = false;
  SoftMouseReset = true;
  MouseRegionTable = MouseRegionBlock{};
  g_stateSeen = true;
}

void InitMouse() {
  const std::int32_t deadline = Mouse.repeatDeadline;
  const bool installed = Mouse.handlerInstalled;
  Mouse = MouseDriverState{};
  Mouse.repeatDeadline = deadline;
  Mouse.handlerInstalled = installed;
  MousePresent = false;
  MouseReady = true;
  // The terminal reports the mouse whenever the full screen is up; the reset, soft or
  // hard, has nothing more to do.
  if (!platform::InFullScreen()) return;
  MousePresent = true;
  Mouse.buttonCount = 2;
  Mouse.areaX1 = 0;
  Mouse.areaY1 = 0;
  Mouse.areaX2 = 8 * (ScreenCols - 1);
  Mouse.areaY2 = 8 * (ScreenRows - 1);
  InstallMouseHandler();
}

void ShowMouse() {
  if (!MousePresent) return;
  if (Mouse.visibility < 0) ++Mouse.visibility;
}

void HideMouse() {
  if (!MousePresent) return;
  --Mouse.visibility;
}

bool MouseVisible() { return Mouse.visibility >= 0; }

bool IsButtonDown(std::uint16_t mask) {
  ReadWhileHeld();
  return (Mouse.buttons & mask) != 0;
}

bool ReadMouseState() { return ReadWhileHeld(); }

bool TakeClick() {
  const bool click = Mouse.clickPending;
  Mouse.clickPending = false;
  return click;
}

bool InRect(int x, int y, int x1, int y1, int x2, int y2) { return x1 <= x && x <= x2 && y1 <= y && y <= y2; }

int PixelToColumn(int x) {
  const int mode = VideoMode() & 0xFF;
  if (mode == 0 || mode == 1) return ScreenCols < 64 ? x / 16 + 1 : x / 8 + 1;
  if (TextModeColumns()) return x / 8 + 1;
  if (mode == 4 || mode == 5 || mode == 13 || mode == 19) return x / 2 + 1;
  return x + 1;
}

int PixelToRow(int y) { return y / 8 + 1; }

int MouseColumn(int x) { return PixelToColumn(x) - CurrentTextWindow().x1 + 1; }
int MouseRow(int y) { return PixelToRow(y) - CurrentTextWindow().y1 + 1; }

void SetMouseArea(int x1, int y1, int x2, int y2) {
  // The terminal cannot hold the pointer in; the limits are kept as a driver keeps them.
  auto toPixel = [](int col) {
    const int mode = VideoMode() & 0xFF;
    if (mode == 0 || mode == 1) return ScreenCols < 64 ? (col - 1) * 16 : (col - 1) * 8;
    if (TextModeColumns()) return (col - 1) * 8;
    if (mode == 4 || mode == 5 || mode == 13 || mode == 19) return (col - 1) * 2;
    return col - 1;
  };
  Mouse.areaX1 = toPixel(x1);
  Mouse.areaX2 = toPixel(x2);
  Mouse.areaY1 = (y1 - 1) * 8;
  Mouse.areaY2 = (y2 - 1) * 8;
}

void SetMouseRegion(int index, int left, int right, int top, int bottom, std::uint8_t key) {
  if (index < 1 || index > MouseRegionCount) return;
  const TextWindow w = CurrentTextWindow();
  auto absolute = [](int v, int origin) {
    if (v == 0) return std::uint8_t{0};
    const int a = v + origin - 1;
    return static_cast<std::uint8_t>(a < 0 ? 0 : a > 255 ? 255 : a);
  };
  MouseRegion& r = MouseRegionTable[static_cast<std::size_t>(index - 1)];
  r.left = absolute(left, w.x1);
  r.right = absolute(right, w.x1);
  r.top = absolute(top, w.y1);
  r.bottom = absolute(bottom, w.y1);
  r.key = key;
}

void ClearMouseRegions() {
  MouseRegionTable = MouseRegionBlock{};
  Mouse.repeatDeadline = platform::TicksSinceMidnight() + 36;
}

void SaveMouseRegions(MouseRegionBlock& block) {
  block = MouseRegionTable;
  Mouse.clickPending = false;
  Mouse.repeatDeadline = platform::TicksSinceMidnight() + 36;
}

void RestoreMouseRegions(const MouseRegionBlock& block) {
  MouseRegionTable = block;
  Mouse.clickPending = false;
  Mouse.repeatDeadline = platform::TicksSinceMidnight() + 36;
}

void InstallMouseHandler() { Mouse.handlerInstalled = true; }

void RemoveMouseHandler() { Mouse.handlerInstalled = false; }

void MouseEventHandler(const platform::MouseReport& report) {
  if (!Mouse.handlerInstalled) return;
  if (MousePresent && (report.events & (platform::MouseWheelUp | platform::MouseWheelDown))) {
    Mouse.wheelLines += (report.events & platform::MouseWheelUp) ? -WheelLinesPerNotch : WheelLinesPerNotch;
    return;  // a notch moves nothing else and does not postpone a held press
  }
  if (MousePresent) {
    Mouse.buttons = report.buttons;
    Mouse.x = report.x;
    Mouse.y = report.y;
    if (report.events & (platform::MouseLeftPressed | platform::MouseRightPressed)) {
      Mouse.pressX = report.x;
      Mouse.pressY = report.y;
      Mouse.clickPending = true;
    }
  }
  // Mouse activity postpones the auto-repeat.
  Mouse.repeatDeadline += 24;
}

}  // namespace lv::tui
