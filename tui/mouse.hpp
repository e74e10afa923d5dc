// The mouse: driver state, the event handler, click regions and pixel conversions.
#pragma once

#include <array>
#include <cstdint>

#include "platform/input.hpp"

namespace lv::tui {

extern bool MouseReady;      // initialised since start-up or the last mode change
extern bool MousePresent;    // a driver answered the reset
extern bool SoftMouseReset;  // copied from the setting "Soft mouse reset"

// The state the driver's event handler keeps (positions in pixels).
struct MouseDriverState {
  int buttonCount = 0;
  int x = 0, y = 0;
  std::uint16_t buttons = 0;
  int pressX = 0, pressY = 0;
  bool clickPending = false;
  int visibility = -1;              // the pointer shows at 0 or more
  std::int32_t repeatDeadline = 0;  // BIOS ticks
  bool handlerInstalled = false;
  int areaX1 = 0, areaY1 = 0, areaX2 = 0, areaY2 = 0;  // pointer limits (pixels)
  int wheelLines = 0;  // lines the wheel still has to scroll: up below 0, down above
};
// Lines one notch of the wheel scrolls.
inline constexpr int WheelLinesPerNotch = 3;
extern MouseDriverState Mouse;

// One click region: absolute screen coordinates (0 = unset) and the key a click gives.
struct MouseRegion {
  std::uint8_t left = 0, right = 0, top = 0, bottom = 0;
  std::uint8_t key = 0;
  bool operator==(const MouseRegion&) const = default;
};
inline constexpr int MouseRegionCount = 60;
using MouseRegionBlock = std::array<MouseRegion, MouseRegionCount>;
extern MouseRegionBlock MouseRegionTable;

// Start-up of the mouse module: state reset, regions cleared, SoftMouseReset on; the
// driver is not touched.
void InitMouseModule();
void InitMouse();
void ShowMouse();
void HideMouse();
bool MouseVisible();
// Tests the button mask (1 left, 2 right). While a button is held, a read after the state
// was already seen once first applies the next queued report (waiting briefly for one), so
// a loop that waits for the release sees it; a press applied by GetKey stays visible to
// the first read after it.
bool IsButtonDown(std::uint16_t mask);
// The same reading step for drag and follow loops that look at the pointer position;
// true when a report was applied.
bool ReadMouseState();
// GetKey's poll: applies the next queued report, whatever the buttons; false when none.
bool PollMouseReport();
bool TakeClick();
bool InRect(int x, int y, int x1, int y1, int x2, int y2);
int PixelToColumn(int x);
int PixelToRow(int y);
int MouseColumn(int x);  // relative to the current text window
int MouseRow(int y);
void SetMouseArea(int x1, int y1, int x2, int y2);
// Index 1-60; coordinates relative to the current text window (0 stays 0).
void SetMouseRegion(int index, int left, int right, int top, int bottom, std::uint8_t key);
void ClearMouseRegions();
void SaveMouseRegions(MouseRegionBlock& block);
void RestoreMouseRegions(const MouseRegionBlock& block);
void InstallMouseHandler();
void RemoveMouseHandler();
// The driver's event handler.
void MouseEventHandler(const platform::MouseReport& report);

}  // namespace lv::tui
