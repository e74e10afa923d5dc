// Start-up of the whole screen toolkit.
#include "tui/toolkit.hpp"

#include "tui/colors.hpp"
#include "tui/cursor.hpp"
#include "tui/keyboard.hpp"
#include "tui/mouse.hpp"
#include "tui/multitasker.hpp"
#include "tui/screen.hpp"
#include "tui/window.hpp"

namespace lv::tui {

// InitScreen must come before InitWindows, which sizes the text window from the ScreenCols and
// ScreenRows that InitScreen sets.
void InitToolkit() {
  InitColors();
  InitScreen();
  InitCursor();
  DetectMultitasker();
  OpenMultitaskerApi();
  InitWindows();
  InitKeyboard();
  InitMouseModule();
  LastKey = 0;
  InputEvent = InputNone;
}

}  // namespace lv::tui
