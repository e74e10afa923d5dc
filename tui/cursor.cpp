// The hardware cursor: visibility, shape and the cursor stack.
#include "tui/cursor.hpp"

#include <array>

#include "tui/screen.hpp"

namespace lv::tui {

bool CursorVisible = true;
CursorShape CurrentCursorShape{6, 7};
CursorShape StartupCursorShape{6, 7};

namespace {

struct CursorSave {
  bool visible = true;
  CursorShape shape;
};
constexpr int CursorStackSize = 32;
std::array<CursorSave, CursorStackSize> g_stack{};
int g_depth = 0;

// Mode 7 has a taller character cell, so its cursor scan lines are 12-13 instead of 6-7.
bool Monochrome() { return (VideoMode() & 0xFF) == 7; }

}  // namespace

void InitCursor() {
  // The terminal's start-up cursor is the underline: the line cursor of the mode.
  StartupCursorShape = Monochrome() ? CursorShape{12, 13} : CursorShape{6, 7};
  CurrentCursorShape = StartupCursorShape;
  CursorVisible = true;
  g_depth = 0;
}

// Hiding also overwrites the shape with {0, 0}, so a PushCursor after HideCursor saves an
// invisible cursor, not the earlier shape.
void HideCursor() {
  CurrentCursorShape = CursorShape{0, 0};
  CursorVisible = false;
}

void SetCursorShape(CursorShape shape) {
  CurrentCursorShape = shape;
  CursorVisible = true;
}

void ShowLineCursor() { SetCursorShape(Monochrome() ? CursorShape{12, 13} : CursorShape{6, 7}); }
void ShowBlockCursor() { SetCursorShape(Monochrome() ? CursorShape{1, 13} : CursorShape{1, 7}); }
void RestoreStartupCursor() { SetCursorShape(StartupCursorShape); }

// The entry is written at g_depth before the depth advances, and the depth never passes 31. Once
// 31 entries are held, each further push overwrites slot 31.
void PushCursor() {
  g_stack[static_cast<std::size_t>(g_depth)] = CursorSave{CursorVisible, CurrentCursorShape};
  if (g_depth < CursorStackSize - 1) ++g_depth;
}

// The depth drops first and slot g_depth is then read. On an empty stack this reads slot 0: the
// last state pushed there, or a visible 6-7 cursor if nothing was pushed.
void PopCursor() {
  if (g_depth > 0) --g_depth;
  const CursorSave& s = g_stack[static_cast<std::size_t>(g_depth)];
  if (!s.visible)
    HideCursor();
  else
    SetCursorShape(s.shape);
}

int CursorDepth() { return g_depth; }

}  // namespace lv::tui
