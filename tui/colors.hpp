// Colours: the named screen elements, colour roles, monochrome fallback and colour stack.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace lv::tui {

// The 16 PC text colours; backgrounds are 0-7.
enum PcColor : std::uint8_t {
  BLACK,
  BLUE,
  GREEN,
  CYAN,
  RED,
  MAGENTA,
  BROWN,
  LIGHTGRAY,
  DARKGRAY,
  LIGHTBLUE,
  LIGHTGREEN,
  LIGHTCYAN,
  LIGHTRED,
  LIGHTMAGENTA,
  YELLOW,
  WHITE
};

// In place of a colour: no explicit colour given.
inline constexpr std::uint8_t KeepColor = 255;

struct ColorPair {
  std::uint8_t fg = LIGHTGRAY;
  std::uint8_t bg = BLACK;
  bool operator==(const ColorPair&) const = default;
};

// The screen elements, in table order (indexes into ColorTable).
enum ColorElement : std::uint8_t {
  PAST,
  TODAY,
  FUTURE,
  BLANK,
  CURSOR,
  CURSORP,
  CURSORT,
  CURSORF,
  FILE,
  MEMORY,
  TITLES,
  LEGEND,
  ADDUPD,
  CONFIRM,
  SEARCH,
  EXITBOX
};
inline constexpr int ColorElementCount = 16;

extern std::array<ColorPair, ColorElementCount> ColorTable;
// "BLACK" ... "WHITE", indexed by colour number.
extern const std::array<std::string_view, 16> ColorNames;
// "PAST" ... "EXITBOX", in table order.
extern const std::array<std::string_view, ColorElementCount> ColorElementNames;
// Fills ColorTable with the defaults (CURSORP, CURSORT, CURSORF copy CURSOR).
void SetDefaultColors();

// True when the start-up video mode is a colour mode; the setting "Color monitor" changes it.
extern bool ColorDisplay;
extern std::uint8_t StartupTextAttr;  // 07h

enum ColorRole : std::uint8_t { RoleNormal, RoleHigh, RoleAccent, RoleAlert, RoleReverse };
extern std::array<ColorPair, 5> ColorRoles;
// The current foreground and background.
extern ColorPair CurrentColor;

// Start-up: start-up attribute, ColorDisplay from the start-up mode, the default roles,
// empty colour stack.
void InitColors();
std::uint8_t AttributeOf(ColorPair pair);

void SetColorRoles(std::uint8_t normalFg, std::uint8_t normalBg, std::uint8_t highFg, std::uint8_t highBg,
                   std::uint8_t accentFg, std::uint8_t accentBg, std::uint8_t alertFg, std::uint8_t alertBg);
void SetNormalColor(std::uint8_t fg, std::uint8_t bg);
void SetHighColor(std::uint8_t fg, std::uint8_t bg);
void SetAccentColor(std::uint8_t fg, std::uint8_t bg);
void SetAlertColor(std::uint8_t fg, std::uint8_t bg);
void SetReverseColor(std::uint8_t fg, std::uint8_t bg);
inline void SetNormalColor(ColorPair p) { SetNormalColor(p.fg, p.bg); }
inline void SetHighColor(ColorPair p) { SetHighColor(p.fg, p.bg); }
inline void SetAccentColor(ColorPair p) { SetAccentColor(p.fg, p.bg); }
inline void SetAlertColor(ColorPair p) { SetAlertColor(p.fg, p.bg); }
inline void SetReverseColor(ColorPair p) { SetReverseColor(p.fg, p.bg); }
// Only on a colour display.
void SetExactColor(std::uint8_t fg, std::uint8_t bg);

// At most 32 entries; a push on a full stack is ignored, a pop on an empty one too.
void PushColor();
void PopColor();
int ColorDepth();

// Program end: the start-up attribute again, and the rest of the current line cleared in it.
void RestoreStartupColors();

}  // namespace lv::tui
