// The button bar: buttons drawn at the bottom of the dialog, chosen by Tab, arrows, hot
// keys, Enter, Esc or a click.
#include "tui/buttonbar.hpp"

#include "text/text.hpp"
#include "tui/colors.hpp"
#include "tui/screen.hpp"
#include "tui/window.hpp"

namespace lv::tui {

namespace {

// Blanks added alternately in front and behind, starting in front, up to 8 characters.
std::string CentreLabel(std::string_view label) {
  // For "OK" the six blanks go front, back and so on in turn, giving "   OK   "; an odd count puts
  // the extra blank in front, as in "   YES  ". A label longer than 8 is cut.
  std::string s(label.substr(0, 8));
  bool front = true;
  while (s.size() < 8) {
    if (front)
      s.insert(s.begin(), ' ');
    else
      s.push_back(' ');
    front = !front;
  }
  return s;
}

}  // namespace

// The bar takes the bounds of the current text window. Buttons come in the order of letters, and
// letters with no button are skipped. The button background is picked to differ from a cyan
// current background.
ButtonBar::ButtonBar(std::string_view letters, char defaultLetter)
    : defaultLetter_(text::UpCase(defaultLetter)) {
  const TextWindow w = CurrentTextWindow();
  left_ = w.x1;
  right_ = w.x2;
  top_ = w.y1;
  bottom_ = w.y2;
  buttonBg_ = CurrentColor.bg == CYAN ? GREEN : CYAN;
  for (char c : letters) {
    switch (text::UpCase(c)) {
      case 'C':
        AddButton("CANCEL", 'C', KeyEsc);
        break;
      case 'D':
        AddButton("PgDn", 'D', KeyPgDn);
        break;
      case 'N':
        AddButton("NO", 'N', 'N');
        break;
      case 'O':
        AddButton("OK", 'O', 'O');
        break;
      case 'U':
        AddButton("PgUp", 'U', KeyPgUp);
        break;
      case 'Y':
        AddButton("YES", 'Y', 'Y');
        break;
      default:
        break;
    }
  }
}

// Buttons past MaxButtons are dropped. labels_, letters_ and keys_ stay parallel, so button i
// (1-based) is found at index i - 1 in each.
void ButtonBar::AddButton(std::string_view label, char letter, KeyCode key) {
  if (adding_ >= MaxButtons) return;
  labels_[static_cast<std::size_t>(adding_)] = CentreLabel(label);
  letters_ += text::UpCase(letter);
  keys_ += static_cast<char>(key);
  ++adding_;
}

// The Help button is added after the others. RunButtonBar copies the button count at its start, so
// this must be called before it.
void ButtonBar::SetButtonHelp(std::function<void(std::uint8_t)> help, std::uint8_t argument,
                              KeyCode helpKey) {
  help_ = std::move(help);
  helpArgument_ = argument;
  helpKey_ = helpKey;
  AddButton("Help", 'H', helpKey);
}

int ButtonBar::Position(char letter) const {
  const std::size_t p = letters_.find(letter);
  return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

void ButtonBar::RunButtonBar() {
  if (!MouseReady) InitMouse();
  savedAttr_ = TextAttr;
  savedVisible_ = MouseVisible();
  while (MouseVisible()) HideMouse();
  SaveMouseRegions(savedRegions_);
  ClearMouseRegions();
  SaveScreenArea(left_, top_, right_, bottom_);
  // When the default letter has no button, selected_ is 0, and Enter does nothing until an arrow
  // or Tab picks a button.
  selected_ = Position(defaultLetter_);
  count_ = adding_;
  ShowMouse();
  DrawButtons();

  done_ = false;
  while (!done_) {
    GetKey();
    if (LastKey != 0) LastKey = UpCaseKey(LastKey);
    // The help key is handled before the switch and then cleared to 0, so the switch ignores it
    // and the bar stays open.
    if (helpKey_ != 0 && LastKey == helpKey_ && help_) {
      help_(helpArgument_);
      LastKey = 0;
    }
    switch (LastKey) {
      case 0:
        break;
      case KeyTab:
      case KeyRight:
        if (count_ > 0) {
          selected_ = selected_ >= count_ ? 1 : selected_ + 1;
          DrawButtons();
        }
        break;
      case KeyShiftTab:
      case KeyLeft:
        if (count_ > 0) {
          selected_ = selected_ <= 1 ? count_ : selected_ - 1;
          DrawButtons();
        }
        break;
      case KeyEnter:
        if (selected_ > 0) {
          LastKey = Code(selected_);
          if (helpKey_ != 0 && LastKey == helpKey_ && help_) {
            help_(helpArgument_);
            LastKey = 0;
          } else {
            done_ = true;
          }
        }
        break;
      // Esc ends the bar even without a Cancel button; selected_ then stays where it was.
      case KeyEsc:
        if (const int c = Position('C'); c > 0) selected_ = c;
        done_ = true;
        break;
      case KeyPgUp:
        if (const int u = Position('U'); u > 0) {
          selected_ = u;
          done_ = true;
        }
        break;
      case KeyPgDn:
        if (const int d = Position('D'); d > 0) {
          selected_ = d;
          done_ = true;
        }
        break;
      default:
        for (int i = 1; i <= count_; ++i) {
          if (Code(i) == LastKey) {
            selected_ = i;
            done_ = true;
            break;
          }
        }
        break;
    }
    // With no input event pending, a poll_ that returns true ends the bar, as though Enter had
    // been pressed on the selected button.
    if (!done_ && InputEvent == InputNone && poll_ && poll_()) {
      if (selected_ > 0) LastKey = Code(selected_);
      done_ = true;
    }
  }

  DrawButtons();
  HideMouse();
  CloseWindow();
  TextAttr = savedAttr_;
  RestoreMouseRegions(savedRegions_);
  if (savedVisible_) ShowMouse();
}

void ButtonBar::DrawButtons() {
  HideMouse();
  const int n = count_;
  const int width = right_ - left_ + 1;
  // The width left over by the buttons is shared among n + 1 equal gaps, one before each button
  // and one after the last.
  const int gap = (width - ButtonWidth * n) / (n + 1);
  for (int i = 1; i <= n; ++i) {
    const int b = left_ + gap + 1 + (i - 1) * (11 + gap);
    SetNormalColor(WHITE, buttonBg_);
    DrawFrameWithShadow(b - 1, bottom_ - 3, b + 10, bottom_ - 1, "");
    // A click in this region gives the button's own code, the same as pressing its key.
    SetMouseRegion(i, 1, 10, 1, 1, Code(i));
    SetExactColor(labelFg_, buttonBg_);
    ClearWindow();
    if (i == selected_) SetReverseColor(WHITE, BLACK);
    GotoXY(2, 1);
    WriteText(labels_[static_cast<std::size_t>(i - 1)]);
    // The window is set back to the bar's bounds before the next button is drawn.
    SetTextWindow(left_, top_, right_, bottom_);
  }
  ShowMouse();
}

std::unique_ptr<ButtonBar> CreateButtonBar(std::string_view letters, char defaultLetter) {
  return std::make_unique<ButtonBar>(letters, defaultLetter);
}

}  // namespace lv::tui
