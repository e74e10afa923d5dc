// Framed windows: frames, shadows, the expanding box, window controls and the window stack.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "tui/screen.hpp"

namespace lv::tui {

// The ten frame characters, in this order.
struct FrameChars {
  std::uint8_t topLeft, topRight, top;
  std::uint8_t titledTopLeft, titledTopRight, titledTop;
  std::uint8_t bottomLeft, bottomRight, bottom;
  std::uint8_t side;
};
inline constexpr FrameChars DoubleFrame{0xC9, 0xBB, 0xCD, 0xD6, 0xB7, 0xC4, 0xC8, 0xBC, 0xCD, 0xBA};
inline constexpr FrameChars SingleFrame{0xDA, 0xBF, 0xC4, 0xDA, 0xBF, 0xC4, 0xC0, 0xD9, 0xC4, 0xB3};

extern FrameChars FrameSet;
// The setting "Expanding boxes".
extern bool ExpandingBoxes;

inline constexpr std::uint8_t ShadowAttribute = 0x07;

// Mouse controls of the current window: a column of 0 means absent.
struct HotSpot {
  std::uint8_t col = 0;
  std::uint8_t row = 0;
  bool operator==(const HotSpot&) const = default;
};
enum HotSpotIndex : std::uint8_t {
  HotCloseBox,
  HotAcceptBox,
  HotUpArrow,
  HotDownArrow,
  HotPageUp,
  HotPageDown,
  HotLeftArrow,
  HotRightArrow
};
using HotSpots = std::array<HotSpot, 8>;
extern HotSpots WindowHotSpots;

// One saved screen area.
struct WindowSave {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // the saved rectangle
  int cursorX = 1, cursorY = 1;        // inside the text window below
  TextWindow window;
  HotSpots hotSpots{};
  std::vector<Cell> cells;  // row by row
};
// Last opened on top (back()).
extern std::vector<WindowSave> WindowStack;

inline constexpr std::uint8_t ControlCloseBox = 128;
inline constexpr std::uint8_t ControlAcceptBox = 64;
inline constexpr std::uint8_t ControlVerticalArrows = 32;
inline constexpr std::uint8_t ControlHorizontalArrows = 16;

// Start-up of the window layer: empty stack, no hot spots, double frames, expanding boxes.
void InitWindows();

void UseDoubleFrame();
void UseSingleFrame();
// Frame in TextAttr; its interior becomes the text window (not cleared), cursor at its
// top-left. A title shows its first W - 7 characters from column x1 + 5.
void DrawFrame(int x1, int y1, int x2, int y2, std::string_view title);
struct BoxRect {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool operator==(const BoxRect&) const = default;
};
// The frames the expanding box draws before the final one.
std::vector<BoxRect> ExpandingBoxSteps(int x1, int y1, int x2, int y2);
// DrawFrame growing out of the screen (when ExpandingBoxes is on); the interior is cleared.
// Each step is shown on the terminal and followed by a pause of FrameStepMs, so the whole
// effect stays under ExpandingEffectMs.
void DrawExpandingFrame(int x1, int y1, int x2, int y2, std::string_view title);
inline constexpr int ExpandingEffectMs = 120;
// The pause after each of `steps` frames: a few milliseconds, less when there are many.
int FrameStepMs(int steps);
void DrawShadow(int x1, int y1, int x2, int y2);
void DrawFrameWithShadow(int x1, int y1, int x2, int y2, std::string_view title);
// Saves the box and its shadow cells, draws the expanding frame and the shadow.
void OpenWindow(int x1, int y1, int x2, int y2, std::string_view title);
// Pushes the rectangle's cells with the cursor, text window and hot spots.
void SaveScreenArea(int x1, int y1, int x2, int y2);
// Pops the top entry and restores all it holds; nothing when the stack is empty.
void CloseWindow();
// Mouse controls on the frame of the current text window (sum of the Control... values).
void DrawWindowControls(std::uint8_t flags);

}  // namespace lv::tui
