// The text screen: video modes, the text window with its cursor, writing and clearing.
#include "tui/screen.hpp"

#include <algorithm>

#include "platform/clock.hpp"
#include "platform/terminal.hpp"
#include "tui/cursor.hpp"
#include "tui/mouse.hpp"

namespace lv::tui {

// These globals start at colour mode 3 with 25 rows; ApplyModeGeometry and SetTextWindow overwrite
// them, so they are only accurate after InitScreen.
int ScreenCols = 80;
int ScreenRows = 25;
int WindowWidth = 80;
int WindowHeight = 25;
int StartupVideoMode = 3;
bool EgaPresent = false;
bool VgaPresent = false;
std::uint8_t TextAttr = 0x07;

namespace {

// The low byte holds the base mode (3 or 7); DenseModeFlag is added on top for the 43/50-row
// variant.
int g_mode = 3;
int g_denseRows = 43;
TextWindow g_window;
// Steady-clock time of the last FlushScreen.
std::int64_t g_lastFlushMs = 0;
// Cursor inside the window; x may be WindowWidth + 1 after a write reached the last column
// (the wrap waits for the next character).
int g_cx = 1;
int g_cy = 1;

// The dense flag gives g_denseRows rows only when EgaPresent is set, otherwise 25. Any mode change
// resets the window to the whole page and sends the cursor home, discarding any window set
// earlier.
void ApplyModeGeometry() {
  ScreenCols = platform::PageColumns;
  ScreenRows = (g_mode & DenseModeFlag) && EgaPresent ? g_denseRows : 25;
  platform::Page().Resize(ScreenRows);
  platform::SetMonochromeRendering((g_mode & 0xFF) == 7);
  g_window = TextWindow{1, 1, ScreenCols, ScreenRows};
  WindowWidth = ScreenCols;
  WindowHeight = ScreenRows;
  g_cx = g_cy = 1;
}

platform::TextPage& PageRef() { return platform::Page(); }

// Rows are copied top-down, so each source row is read before it is overwritten. The bottom row is
// then blanked in TextAttr.
void ScrollWindowUp() {
  auto& page = PageRef();
  for (int y = g_window.y1; y < g_window.y2; ++y)
    for (int x = g_window.x1; x <= g_window.x2; ++x)
      if (page.Inside(x, y) && page.Inside(x, y + 1)) page.At(x, y) = page.At(x, y + 1);
  for (int x = g_window.x1; x <= g_window.x2; ++x) PutCell(x, g_window.y2, ' ', TextAttr);
}

// At the window's last row the cursor stays put and the window scrolls instead.
void LineFeed() {
  if (g_cy < WindowHeight)
    ++g_cy;
  else
    ScrollWindowUp();
}

}  // namespace

int VideoMode() { return g_mode; }
int DenseRows() { return g_denseRows; }

// A 50-row colour terminal gives EgaPresent, 50 dense rows and mode 3 + 256 = 259. A 30-row
// terminal gives mode 3, and its dense row count stays 43.
int DetectStartupVideoMode() {
  const platform::TerminalSize size = platform::Terminal().Size();
  EgaPresent = VgaPresent = size.rows >= 43;
  g_denseRows = size.rows >= 50 ? 50 : 43;
  StartupVideoMode = (platform::MonochromeTerminal() ? 7 : 3) + (EgaPresent ? DenseModeFlag : 0);
  return StartupVideoMode;
}

void InitScreen() {
  g_mode = DetectStartupVideoMode();
  ApplyModeGeometry();
}

// The fix-up keeps the flag: mode 1 becomes 3, and 256 + 0 becomes 258.
void SetTextMode(int mode) {
  // The PC's 40-column modes have 80-column partners; the page is always 80 wide.
  if ((mode & 0xFF) < 2) mode += 2;
  g_mode = mode;
  ApplyModeGeometry();
  MouseReady = false;
}

void SetDenseLineMode() {
  if (!EgaPresent && !VgaPresent) return;
  // Masking to the low byte drops any flag already set, so a repeated call never adds
  // DenseModeFlag twice.
  int mode = g_mode & 0xFF;
  if (mode < 2) mode += 2;
  SetTextMode(mode + DenseModeFlag);
}

void SetTextWindow(int x1, int y1, int x2, int y2) {
  // Corners that are invalid leave the window and cursor unchanged; a valid call always homes the
  // cursor.
  if (x1 < 1 || y1 < 1 || x2 > ScreenCols || y2 > ScreenRows || x1 > x2 || y1 > y2) return;
  g_window = TextWindow{x1, y1, x2, y2};
  WindowWidth = x2 - x1 + 1;
  WindowHeight = y2 - y1 + 1;
  g_cx = g_cy = 1;
}

void SetTextWindow(const TextWindow& w) { SetTextWindow(w.x1, w.y1, w.x2, w.y2); }
TextWindow CurrentTextWindow() { return g_window; }

void GotoXY(int x, int y) {
  // The pending-wrap column WindowWidth + 1 is rejected here; only SetCursorRaw can set it.
  if (x < 1 || y < 1 || x > WindowWidth || y > WindowHeight) return;
  g_cx = x;
  g_cy = y;
}

// A pending wrap is reported as the last column.
int WhereX() { return std::min(g_cx, WindowWidth); }
int WhereY() { return g_cy; }
int CursorRawX() { return g_cx; }
void SetCursorRaw(int x, int y) {
  g_cx = std::clamp(x, 1, WindowWidth + 1);
  g_cy = std::clamp(y, 1, WindowHeight);
}

void WriteText(std::string_view text) {
  if (!platform::InFullScreen()) {
    platform::ConsoleOutput(text, TextAttr);
    return;
  }
  for (char ch : text) {
    // The wrap happens before a character is placed. In a 10-wide window at its last row, ten
    // characters fill the row without scrolling; the eleventh scrolls and lands in column 1.
    if (g_cx > WindowWidth) {
      g_cx = 1;
      LineFeed();
    }
    PutCell(g_window.x1 + g_cx - 1, g_window.y1 + g_cy - 1, static_cast<std::uint8_t>(ch), TextAttr);
    ++g_cx;
  }
}

void NewLine() {
  if (!platform::InFullScreen()) {
    // The console newline uses attribute 0x07, not TextAttr.
    platform::ConsoleOutput("\n", 0x07);
    return;
  }
  g_cx = 1;
  LineFeed();
}

void ClearWindow() {
  if (!platform::InFullScreen()) return;
  for (int y = g_window.y1; y <= g_window.y2; ++y)
    for (int x = g_window.x1; x <= g_window.x2; ++x) PutCell(x, y, ' ', TextAttr);
  g_cx = g_cy = 1;
}

void ClearToEndOfLine() {
  if (!platform::InFullScreen()) {
    platform::ConsoleClearToEndOfLine(TextAttr);
    return;
  }
  const int y = g_window.y1 + g_cy - 1;
  // With a pending wrap the start column is x2 + 1, so nothing is cleared.
  for (int x = g_window.x1 + g_cx - 1; x <= g_window.x2; ++x) PutCell(x, y, ' ', TextAttr);
}

void PutCell(int col, int row, std::uint8_t ch, std::uint8_t attr) {
  auto& page = PageRef();
  if (!page.Inside(col, row)) return;
  page.At(col, row) = Cell{ch, attr};
}

void PutChar(int col, int row, std::uint8_t ch) { PutCell(col, row, ch, TextAttr); }

void PutInWindow(int col, int row, std::string_view s) {
  if (row < 1 || row > WindowHeight) return;
  const TextWindow w = CurrentTextWindow();
  for (char ch : s) {
    if (col >= 1 && col <= WindowWidth)
      PutCell(w.x1 + col - 1, w.y1 + row - 1, static_cast<std::uint8_t>(ch), TextAttr);
    // The column advances even for clipped characters, so text starting at column -2 shows from
    // its fourth character.
    ++col;
  }
}

Cell GetCell(int col, int row) {
  const auto& page = PageRef();
  if (!page.Inside(col, row)) return Cell{};
  return page.At(col, row);
}

void PutText(int col, int row, std::string_view text, std::uint8_t attr) {
  for (char ch : text) PutCell(col++, row, static_cast<std::uint8_t>(ch), attr);
}

// The mouse exists only while the full screen is up: the next dialog initialises it anew.
void EnterFullScreen() {
  platform::EnterFullScreen();
  MouseReady = false;
  FlushScreen();
}

void LeaveFullScreen() {
  // The page is flushed while the alternate screen is still active.
  FlushScreen();
  platform::LeaveFullScreen();
  MouseReady = false;
}

bool InFullScreen() { return platform::InFullScreen(); }

void FlushScreen() {
  platform::CursorView view;
  // A cursor spanning at least three scan lines is shown as a block: start 0, end 7 gives Block;
  // start 6, end 7 gives Underline.
  view.shape = !CursorVisible                                           ? platform::CursorShape::Hidden
               : CurrentCursorShape.end - CurrentCursorShape.start >= 3 ? platform::CursorShape::Block
                                                                        : platform::CursorShape::Underline;
  view.col = g_window.x1 + WhereX() - 1;
  view.row = g_window.y1 + g_cy - 1;
  platform::SetCursorView(view);
  platform::FlushScreen();
  g_lastFlushMs = platform::SteadyMilliseconds();
}

// The interval counts from any FlushScreen, so a flush 10 ms ago delays the next progress flush by
// 30 ms.
bool ProgressFlushDue() { return platform::SteadyMilliseconds() - g_lastFlushMs >= ProgressIntervalMs; }

void FlushProgress() {
  if (ProgressFlushDue()) FlushScreen();
}

void PauseShown(int maxMs) {
  FlushScreen();
  platform::WaitForInput(maxMs);
}

}  // namespace lv::tui
