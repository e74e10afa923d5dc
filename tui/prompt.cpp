// Ready-made prompts, the message line, the bell, line output and the line-mode question.
#include "tui/prompt.hpp"

#include <cstdio>
#include <cstdlib>

#include "platform/terminal.hpp"
#include "text/text.hpp"
#include "tui/buttonbar.hpp"
#include "tui/colors.hpp"
#include "tui/cursor.hpp"
#include "tui/keyboard.hpp"
#include "tui/mouse.hpp"
#include "tui/screen.hpp"
#include "tui/window.hpp"

namespace lv::tui {

bool SoundEnabled = false;
bool BellViaConsole = false;

void PromptOk() {
  ButtonBar bar("O", 'O');
  bar.RunButtonBar();
}

// n is clamped to 0-3 and picks that many of Y, N, C; n = 2 gives "YN". Y is the default button.
void PromptYesNo(int n) {
  Beep();
  ButtonBar bar(std::string_view("YNC").substr(0, static_cast<std::size_t>(n < 0 ? 0 : n > 3 ? 3 : n)), 'Y');
  bar.RunButtonBar();
}

void PromptOkCancel() {
  Beep();
  ButtonBar bar("OC", 'O');
  bar.RunButtonBar();
}

// The box always spans rows 8 to 16. Colour, pointer and cursor are saved first and put back after
// OK is answered.
void NoHelpBox(int x1, int x2) {
  PushColor();
  HideMouse();
  PushCursor();
  HideCursor();
  SetAlertColor(WHITE, RED);
  OpenWindow(x1, 8, x2, 16, "Help");
  NewLine();
  WriteText(text::CenterText("Sorry, no help available", WindowWidth - 1));
  PromptOk();
  CloseWindow();
  ShowMouse();
  PopCursor();
  PopColor();
}

// The caller's window and cursor are saved, and row ScreenRows - 3 (row 22 on 25 rows) becomes a
// one-row window. Clearing to the end of the line erases what remains of an earlier, longer
// message.
void ShowMessageLine(std::string_view text) {
  PushColor();
  SetNormalColor(ColorTable[BLANK]);
  const TextWindow window = CurrentTextWindow();
  const int x = CursorRawX(), y = WhereY();
  SetTextWindow(1, ScreenRows - 3, ScreenCols, ScreenRows - 3);
  if (!text.empty()) WriteText(text);
  ClearToEndOfLine();
  SetTextWindow(window);
  SetCursorRaw(x, y);
  PopColor();
}

void Beep() {
  if (!SoundEnabled) return;
  // The console bell and the speaker's tones are both the terminal's bell here.
  platform::RingBell();
}

void WriteLine(std::string_view text) {
  WriteText(text);
  NewLine();
}

bool ReadLineModeYesNo() {
  for (;;) {
    std::uint8_t k = platform::ReadLineModeKey();
    // Codes of 128 and above are skipped and lower case is folded, so y and Y both answer yes.
    if (k >= 128) continue;  // an extended key
    if (k >= 'a' && k <= 'z') k = static_cast<std::uint8_t>(k - 'a' + 'A');
    if (k == 'Y') return true;
    if (k == 'N' || k == KeyCtrlC || k == KeyEsc) return false;
  }
}

bool AnswerContinueAnyway() {
  platform::ConsoleOutput("\n", 0x07);
  // Keys typed before the question are dropped so they cannot answer it; the answer is echoed as Y
  // or N.
  platform::DiscardTypedInput();
  platform::ConsoleOutput("Do you wish to continue anyway? ", TextAttr);
  Beep();
  const bool yes = ReadLineModeYesNo();
  platform::ConsoleOutput(yes ? "Y\n" : "N\n", TextAttr);
  if (!yes) {
    platform::ConsoleOutput("Program terminated\n", TextAttr);
    return false;
  }
  return true;
}

void AskContinueAnyway() {
  if (!AnswerContinueAnyway()) {
    // stdout is flushed, then the program ends with exit code 1 when the answer is N.
    std::fflush(stdout);
    std::exit(1);
  }
}

}  // namespace lv::tui
