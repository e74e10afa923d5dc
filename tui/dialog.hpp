// How a dialog opens and closes: its colours, its framed window, its controls.
#pragma once

#include <cstdint>
#include <string_view>

#include "tui/colors.hpp"
#include "tui/window.hpp"

namespace lv::tui {

// Which colour role the dialog's colours take (they differ on a monochrome screen).
enum class DialogColoring : std::uint8_t { Normal, Alert, Reverse, Exact };

struct DialogWindow {
  int X1 = 1, Y1 = 1, X2 = 80, Y2 = 25;
  std::string_view Title{};
  ColorPair Colors{};
  DialogColoring Coloring = DialogColoring::Normal;
  std::uint8_t Controls = ControlCloseBox;  // 0: no controls on the frame
  bool Clear = true;                        // the inside cleared in the dialog's colours
};

// Keeps the current colours, takes the dialog's, opens its window with its controls
// and clears the inside. CloseDialog closes the window and gives the colours back.
void OpenDialog(const DialogWindow& d);
void CloseDialog();

}  // namespace lv::tui
