// Colours: the element table, the roles with their monochrome fallback, and the colour stack.
#include "tui/colors.hpp"

#include "tui/screen.hpp"

namespace lv::tui {

namespace {

// One pair per screen element, in ColorElement order. SetDefaultColors copies this table and then
// makes CURSORP, CURSORT and CURSORF equal to CURSOR, so only the CURSOR entry here decides how
// all four look.
constexpr std::array<ColorPair, ColorElementCount> kDefaults = {{
    {YELLOW, BLACK},      // PAST
    {LIGHTGREEN, BLACK},  // TODAY
    {WHITE, BLACK},       // FUTURE
    {WHITE, BLACK},       // BLANK
    {BLACK, CYAN},        // CURSOR
    {BLACK, CYAN},        // CURSORP
    {BLACK, CYAN},        // CURSORT
    {BLACK, CYAN},        // CURSORF
    {CYAN, BLACK},        // FILE
    {LIGHTGREEN, BLACK},  // MEMORY
    {LIGHTRED, BLACK},    // TITLES
    {BLACK, CYAN},        // LEGEND
    {WHITE, BLUE},        // ADDUPD
    {WHITE, RED},         // CONFIRM
    {BLACK, LIGHTGRAY},   // SEARCH
    {BLACK, LIGHTGRAY},   // EXITBOX
}};

// One stack entry keeps both the attribute byte and the pair, so PopColor can put TextAttr and
// CurrentColor back together.
struct ColorSave {
  std::uint8_t attr;
  ColorPair pair;
};
constexpr int ColorStackSize = 32;
// g_depth counts the used entries. PushColor stops silently at 32 entries, so the 33rd push and
// its matching pop do not pair up.
std::array<ColorSave, ColorStackSize> g_stack{};
int g_depth = 0;

// The explicit colours are used only on a colour display and only when neither is KeepColor.
// Otherwise the role's stored pair is used, so on monochrome SetNormalColor(WHITE, BLUE) still
// gives the normal role's LIGHTGRAY on BLACK.
void SetRoleColor(ColorRole role, std::uint8_t fg, std::uint8_t bg) {
  if (ColorDisplay && fg != KeepColor && bg != KeepColor)
    CurrentColor = ColorPair{fg, bg};
  else
    CurrentColor = ColorRoles[role];
  TextAttr = AttributeOf(CurrentColor);
}

}  // namespace

std::array<ColorPair, ColorElementCount> ColorTable = kDefaults;

const std::array<std::string_view, 16> ColorNames = {
    "BLACK",    "BLUE",      "GREEN",      "CYAN",      "RED",      "MAGENTA",      "BROWN",  "LIGHTGRAY",
    "DARKGRAY", "LIGHTBLUE", "LIGHTGREEN", "LIGHTCYAN", "LIGHTRED", "LIGHTMAGENTA", "YELLOW", "WHITE"};

const std::array<std::string_view, ColorElementCount> ColorElementNames = {
    "PAST", "TODAY",  "FUTURE", "BLANK",  "CURSOR", "CURSORP", "CURSORT", "CURSORF",
    "FILE", "MEMORY", "TITLES", "LEGEND", "ADDUPD", "CONFIRM", "SEARCH",  "EXITBOX"};

bool ColorDisplay = true;
std::uint8_t StartupTextAttr = 0x07;
std::array<ColorPair, 5> ColorRoles = {
    {{CYAN, BLACK}, {GREEN, BLACK}, {YELLOW, BLACK}, {LIGHTRED, BLACK}, {BLACK, CYAN}}};
ColorPair CurrentColor{LIGHTGRAY, BLACK};

void SetDefaultColors() {
  ColorTable = kDefaults;
  ColorTable[CURSORP] = ColorTable[CURSORT] = ColorTable[CURSORF] = ColorTable[CURSOR];
}

// The foreground fills the low four bits and the background only bits 4-6, so bit 7 is always
// clear. For example, YELLOW (14) on BLUE (1) gives 1Eh, and a background of 8-15 loses its high
// bit.
std::uint8_t AttributeOf(ColorPair pair) {
  return static_cast<std::uint8_t>((pair.fg & 0x0F) | ((pair.bg & 0x07) << 4));
}

void InitColors() {
  // The terminal starts in its own colours, which stand for 07h.
  StartupTextAttr = 0x07;
  TextAttr = StartupTextAttr;
  CurrentColor = ColorPair{static_cast<std::uint8_t>(StartupTextAttr & 0x0F),
                           static_cast<std::uint8_t>((StartupTextAttr >> 4) & 0x07)};
  const int mode = DetectStartupVideoMode() & 0xFF;
  // Only start-up modes 1 and 3 count as colour; every other mode is treated as monochrome.
  ColorDisplay = mode == 1 || mode == 3;
  // This must follow the ColorDisplay assignment, because SetColorRoles branches on it.
  SetColorRoles(CYAN, BLACK, GREEN, BLACK, YELLOW, BLACK, LIGHTRED, BLACK);
  g_depth = 0;
}

// On a colour display, each argument that is KeepColor leaves that half of its role unchanged. On
// monochrome, every argument is ignored and the fixed grey and white pairs are used.
void SetColorRoles(std::uint8_t normalFg, std::uint8_t normalBg, std::uint8_t highFg, std::uint8_t highBg,
                   std::uint8_t accentFg, std::uint8_t accentBg, std::uint8_t alertFg, std::uint8_t alertBg) {
  if (ColorDisplay) {
    auto set = [](std::uint8_t& target, std::uint8_t value) {
      if (value != KeepColor) target = value;
    };
    set(ColorRoles[RoleNormal].fg, normalFg);
    set(ColorRoles[RoleNormal].bg, normalBg);
    set(ColorRoles[RoleHigh].fg, highFg);
    set(ColorRoles[RoleHigh].bg, highBg);
    set(ColorRoles[RoleAccent].fg, accentFg);
    set(ColorRoles[RoleAccent].bg, accentBg);
    set(ColorRoles[RoleAlert].fg, alertFg);
    set(ColorRoles[RoleAlert].bg, alertBg);
  } else {
    ColorRoles[RoleNormal] = {LIGHTGRAY, BLACK};
    ColorRoles[RoleHigh] = ColorRoles[RoleAccent] = ColorRoles[RoleAlert] = {WHITE, BLACK};
  }
  // Reverse is recomputed on every call as the normal pair swapped, so CYAN on BLACK gives BLACK
  // on CYAN.
  ColorRoles[RoleReverse] = {ColorRoles[RoleNormal].bg, ColorRoles[RoleNormal].fg};
}

void SetNormalColor(std::uint8_t fg, std::uint8_t bg) { SetRoleColor(RoleNormal, fg, bg); }
void SetHighColor(std::uint8_t fg, std::uint8_t bg) { SetRoleColor(RoleHigh, fg, bg); }
void SetAccentColor(std::uint8_t fg, std::uint8_t bg) { SetRoleColor(RoleAccent, fg, bg); }
void SetAlertColor(std::uint8_t fg, std::uint8_t bg) { SetRoleColor(RoleAlert, fg, bg); }
void SetReverseColor(std::uint8_t fg, std::uint8_t bg) { SetRoleColor(RoleReverse, fg, bg); }

// On monochrome this changes nothing, so the previous colour stays in force.
void SetExactColor(std::uint8_t fg, std::uint8_t bg) {
  if (!ColorDisplay) return;
  CurrentColor = ColorPair{fg, bg};
  TextAttr = AttributeOf(CurrentColor);
}

void PushColor() {
  if (g_depth >= ColorStackSize) return;
  g_stack[static_cast<std::size_t>(g_depth++)] = ColorSave{TextAttr, CurrentColor};
}

// A pop on an empty stack leaves the current colours as they are.
void PopColor() {
  if (g_depth == 0) return;
  const ColorSave& s = g_stack[static_cast<std::size_t>(--g_depth)];
  TextAttr = s.attr;
  CurrentColor = s.pair;
}

int ColorDepth() { return g_depth; }

// CurrentColor is split from the start-up attribute the same way InitColors does it, so the two
// stay consistent.
void RestoreStartupColors() {
  TextAttr = StartupTextAttr;
  CurrentColor = ColorPair{static_cast<std::uint8_t>(StartupTextAttr & 0x0F),
                           static_cast<std::uint8_t>((StartupTextAttr >> 4) & 0x07)};
  ClearToEndOfLine();
}

}  // namespace lv::tui
