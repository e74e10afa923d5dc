// The text screen: geometry, video modes, the text window, writing and the full screen.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/terminal.hpp"

namespace lv::tui {

using Cell = platform::Cell;

// Screen state.
extern int ScreenCols;   // always 80
extern int ScreenRows;   // 25, 43 or 50
extern int WindowWidth;  // size of the current text window
extern int WindowHeight;
extern int StartupVideoMode;  // 3, or 7 for monochrome; + 256 when started with 43/50 rows
extern bool EgaPresent;       // the terminal had at least 43 rows at start-up
extern bool VgaPresent;
// The current text attribute: every write and clear uses it.
extern std::uint8_t TextAttr;

// Video modes: 3 colour, 7 monochrome; + 256 for the 43/50-line variant.
inline constexpr int DenseModeFlag = 256;
int VideoMode();
// The mode and rows the terminal gives at start-up (read once, then remembered).
int DetectStartupVideoMode();
// Rows of the 43/50-line mode: 50 when the terminal had at least 50 rows at start-up, else 43.
int DenseRows();

void InitScreen();
// Switches the mode: the page takes the mode's rows and is cleared, the text window
// becomes the whole screen and the cursor goes home.
void SetTextMode(int mode);
// The 43/50-line variant of the current mode; nothing without an EGA/VGA-class terminal.
void SetDenseLineMode();

// The text window (absolute 1-based corners); output, clearing and cursor positions are
// relative to it.
struct TextWindow {
  int x1 = 1, y1 = 1, x2 = 80, y2 = 25;
  bool operator==(const TextWindow&) const = default;
};
void SetTextWindow(int x1, int y1, int x2, int y2);
void SetTextWindow(const TextWindow& w);
TextWindow CurrentTextWindow();

// The cursor inside the text window (1-based). After a write reaches the window's last
// column the cursor waits there: the next character wraps, a line end just moves down.
void GotoXY(int x, int y);
int WhereX();
int WhereY();
// The cursor exactly as kept, including a wrap waiting at the end of a row (for saving and
// restoring it with a window).
int CursorRawX();
void SetCursorRaw(int x, int y);

// Writes the text at the cursor in TextAttr. Every byte is shown as its code page 437
// glyph; text wraps at the window's right edge and scrolls the window at its bottom.
// Before the full screen is up the text goes to the console instead.
void WriteText(std::string_view text);
// Cursor to column 1 of the next window row, scrolling the window at its bottom.
void NewLine();
// Clears the text window in TextAttr; cursor to its top-left.
void ClearWindow();
// Clears from the cursor to the end of its window row in TextAttr.
void ClearToEndOfLine();

// Direct cell access, absolute 1-based coordinates; outside the page nothing happens and
// reads give a blank.
void PutCell(int col, int row, std::uint8_t ch, std::uint8_t attr);
void PutChar(int col, int row, std::uint8_t ch);  // in TextAttr
Cell GetCell(int col, int row);
// Writes a text on one row, clipped at the page edge (no wrapping, no cursor change).
void PutText(int col, int row, std::string_view text, std::uint8_t attr);
// Writes a text in TextAttr at a column and row of the text window, clipped at the
// window's edges: a line as wide as the window must not wrap or scroll it.
void PutInWindow(int col, int row, std::string_view text);

// The full screen: entering it keeps the console screen (the terminal's alternate screen),
// leaving it brings the console screen back.
void EnterFullScreen();
void LeaveFullScreen();
bool InFullScreen();
// Shows the page on the terminal (done by every wait for input).
void FlushScreen();
// For a progress text that changes faster than anyone reads it: shows the page
// when the last showing is older than ProgressIntervalMs, so the terminal keeps
// up without being written for every step.
inline constexpr int ProgressIntervalMs = 40;
void FlushProgress();
// Whether FlushProgress would show the screen now.
bool ProgressFlushDue();
// Shows the page, then waits at most maxMs or until input arrives: a pause the
// user sees.
void PauseShown(int maxMs);

}  // namespace lv::tui
