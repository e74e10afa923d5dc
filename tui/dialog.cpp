// How a dialog opens and closes: its colours, its framed window, its controls.
#include "tui/dialog.hpp"

namespace lv::tui {

void OpenDialog(const DialogWindow& d) {
  PushColor();
  switch (d.Coloring) {
    case DialogColoring::Normal:
      SetNormalColor(d.Colors);
      break;
    case DialogColoring::Alert:
      SetAlertColor(d.Colors);
      break;
    case DialogColoring::Reverse:
      SetReverseColor(d.Colors);
      break;
    case DialogColoring::Exact:
      SetExactColor(d.Colors.fg, d.Colors.bg);
      break;
  }
  OpenWindow(d.X1, d.Y1, d.X2, d.Y2, d.Title);
  if (d.Controls != 0) DrawWindowControls(d.Controls);
  if (d.Clear) ClearWindow();
}

void CloseDialog() {
  CloseWindow();
  PopColor();
}

}  // namespace lv::tui
