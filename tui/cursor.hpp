// The hardware cursor: shapes and the cursor stack.
#pragma once

#include <cstdint>

namespace lv::tui {

struct CursorShape {
  std::uint8_t start = 6;  // scan lines
  std::uint8_t end = 7;
  bool operator==(const CursorShape&) const = default;
};

extern bool CursorVisible;
extern CursorShape CurrentCursorShape;
extern CursorShape StartupCursorShape;

// Start-up: the start-up shape (the line cursor), visible, empty stack.
void InitCursor();
void HideCursor();
void ShowLineCursor();   // scan lines 6-7 (12-13 in mode 7)
void ShowBlockCursor();  // scan lines 1-7 (1-13 in mode 7)
void RestoreStartupCursor();
void SetCursorShape(CursorShape shape);
// At most 32 entries; a push on a full stack overwrites the top entry.
void PushCursor();
void PopCursor();
int CursorDepth();

}  // namespace lv::tui
