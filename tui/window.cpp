// Framed windows: frames and titles, shadows, the expanding box, window controls and the
// stack of saved screen areas.
#include "tui/window.hpp"

#include <algorithm>
#include <cmath>

#include "platform/terminal.hpp"

namespace lv::tui {

FrameChars FrameSet = DoubleFrame;
bool ExpandingBoxes = true;
HotSpots WindowHotSpots{};
std::vector<WindowSave> WindowStack;

namespace {

// Halves away from zero (37.5 gives 38).
int Nearest(double v) { return static_cast<int>(std::lround(v)); }

void ClearRect(int x1, int y1, int x2, int y2) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) PutCell(x, y, ' ', TextAttr);
}

}  // namespace

int FrameStepMs(int steps) { return steps <= 0 ? 0 : std::clamp(ExpandingEffectMs / steps, 1, 12); }

void InitWindows() {
  WindowStack.clear();
  WindowHotSpots = HotSpots{};
  SetTextWindow(1, 1, ScreenCols, ScreenRows);
  ExpandingBoxes = true;
  FrameSet = DoubleFrame;
}

void UseDoubleFrame() { FrameSet = DoubleFrame; }
void UseSingleFrame() { FrameSet = SingleFrame; }

void DrawFrame(int x1, int y1, int x2, int y2, std::string_view title) {
  const int w = x2 - x1 + 1;
  const bool titled = !title.empty();
  const FrameChars& f = FrameSet;
  PutChar(x1, y1, titled ? f.titledTopLeft : f.topLeft);
  for (int x = x1 + 1; x < x2; ++x) PutChar(x, y1, titled ? f.titledTop : f.top);
  PutChar(x2, y1, titled ? f.titledTopRight : f.topRight);
  for (int y = y1 + 1; y < y2; ++y) {
    PutChar(x1, y, f.side);
    PutChar(x2, y, f.side);
  }
  // Cells are written directly, so the last corner of the screen never scrolls it.
  PutChar(x1, y2, f.bottomLeft);
  for (int x = x1 + 1; x < x2; ++x) PutChar(x, y2, f.bottom);
  PutChar(x2, y2, f.bottomRight);
  if (titled && w > 7) PutText(x1 + 5, y1, title.substr(0, static_cast<std::size_t>(w - 7)), TextAttr);
  // A frame too small to have an interior leaves the text window as it was.
  SetTextWindow(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
}

std::vector<BoxRect> ExpandingBoxSteps(int x1, int y1, int x2, int y2) {
  std::vector<BoxRect> steps;
  const int w = x2 - x1 + 1;
  const int h = y2 - y1 + 1;
  // The box grows from the halves of its right and bottom coordinates, not its centre.
  const int c = std::max(Nearest(x2 / 2.0), x1);
  const int r = std::max(Nearest(y2 / 2.0), y1);
  const int dx = c - x1 + 1;
  const int dy = r - y1 + 1;
  int sx = 1, sy = 1;
  if (dx > dy)
    sx = Nearest(static_cast<double>(dx) / dy);
  else
    sy = Nearest(static_cast<double>(dy) / dx);
  if (h > 0 && w > 2 * h) sx = Nearest(static_cast<double>(w) / h) + 1;
  if (sx < 1) sx = 1;
  if (sy < 1) sy = 1;
  BoxRect b{c, r, c, r};
  while (b.x1 > x1) {
    steps.push_back(b);
    b.x1 = std::max(b.x1 - sx, x1);
    b.y1 = std::max(b.y1 - sy, y1);
    b.x2 = std::min(b.x2 + sx, x2);
    b.y2 = std::min(b.y2 + sy, y2);
  }
  return steps;
}

void DrawExpandingFrame(int x1, int y1, int x2, int y2, std::string_view title) {
  if (ExpandingBoxes) {
    const std::vector<BoxRect> steps = ExpandingBoxSteps(x1, y1, x2, y2);
    const int ms = FrameStepMs(static_cast<int>(steps.size()));
    for (const BoxRect& b : steps) {
      DrawFrame(b.x1, b.y1, b.x2, b.y2, title);
      // The interior of the frame just drawn, by its own corners: a frame too small to
      // have one has nothing to clear (its text window is not the interior).
      ClearRect(b.x1 + 1, b.y1 + 1, b.x2 - 1, b.y2 - 1);
      // A terminal shows only what it is sent: each step goes out on its own, or the
      // growing box would never be seen.
      FlushScreen();
      platform::VisiblePause(ms);
    }
  }
  DrawFrame(x1, y1, x2, y2, title);
  ClearRect(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
  GotoXY(1, 1);
}

void DrawShadow(int x1, int y1, int x2, int y2) {
  if (x1 <= 1) return;
  for (int y = y1 + 1; y <= y2; ++y) PutCell(x1 - 1, y, GetCell(x1 - 1, y).ch, ShadowAttribute);
  if (y2 < ScreenRows)
    for (int x = x1 - 1; x <= x2 - 1; ++x) PutCell(x, y2 + 1, GetCell(x, y2 + 1).ch, ShadowAttribute);
}

void DrawFrameWithShadow(int x1, int y1, int x2, int y2, std::string_view title) {
  DrawFrame(x1, y1, x2, y2, title);
  DrawShadow(x1, y1, x2, y2);
}

void OpenWindow(int x1, int y1, int x2, int y2, std::string_view title) {
  SaveScreenArea(x1 > 1 ? x1 - 1 : x1, y1, x2, y2 < ScreenRows ? y2 + 1 : y2);
  DrawExpandingFrame(x1, y1, x2, y2, title);
  DrawShadow(x1, y1, x2, y2);
}

void SaveScreenArea(int x1, int y1, int x2, int y2) {
  WindowSave s;
  s.x1 = x1;
  s.y1 = y1;
  s.x2 = x2;
  s.y2 = y2;
  s.cursorX = CursorRawX();
  s.cursorY = WhereY();
  s.window = CurrentTextWindow();
  s.hotSpots = WindowHotSpots;
  if (x2 >= x1 && y2 >= y1) {
    s.cells.reserve(static_cast<std::size_t>((x2 - x1 + 1) * (y2 - y1 + 1)));
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) s.cells.push_back(GetCell(x, y));
  }
  WindowStack.push_back(std::move(s));
}

void CloseWindow() {
  if (WindowStack.empty()) return;
  const WindowSave& s = WindowStack.back();
  std::size_t i = 0;
  for (int y = s.y1; y <= s.y2 && i < s.cells.size(); ++y)
    for (int x = s.x1; x <= s.x2 && i < s.cells.size(); ++x, ++i)
      PutCell(x, y, s.cells[i].ch, s.cells[i].attr);
  SetTextWindow(s.window);
  SetCursorRaw(s.cursorX, s.cursorY);
  WindowHotSpots = s.hotSpots;
  WindowStack.pop_back();
}

void DrawWindowControls(std::uint8_t flags) {
  const TextWindow w = CurrentTextWindow();
  const int l = w.x1 - 1, r = w.x2 + 1, t = w.y1 - 1, b = w.y2 + 1;
  auto spot = [](int col, int row) {
    return HotSpot{static_cast<std::uint8_t>(std::clamp(col, 0, 255)),
                   static_cast<std::uint8_t>(std::clamp(row, 0, 255))};
  };
  WindowHotSpots = HotSpots{};
  if (flags & ControlCloseBox) {
    PutText(l + 1, t, "[\xFE]", TextAttr);
    WindowHotSpots[HotCloseBox] = spot(l + 2, t);
  }
  if (flags & ControlAcceptBox) {
    PutText(r - 3, t, "[\xFB]", TextAttr);
    WindowHotSpots[HotAcceptBox] = spot(r - 2, t);
  }
  if (flags & ControlVerticalArrows) {
    PutChar(r, t + 1, 0x1E);
    PutChar(r, b - 1, 0x1F);
    WindowHotSpots[HotUpArrow] = spot(r, t + 1);
    WindowHotSpots[HotDownArrow] = spot(r, b - 1);
    WindowHotSpots[HotPageUp] = spot(r, t + 2);
    WindowHotSpots[HotPageDown] = spot(r, b - 2);
  }
  if (flags & ControlHorizontalArrows) {
    PutChar(l + 1, b, 0x11);
    PutChar(r - 1, b, 0x10);
    WindowHotSpots[HotLeftArrow] = spot(l + 1, b);
    WindowHotSpots[HotRightArrow] = spot(r - 1, b);
  }
}

}  // namespace lv::tui
