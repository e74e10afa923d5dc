#!/bin/sh
# Measures the CPU an idle full-screen program uses over 10 seconds while it waits for a
# key, in tmux at 80 x 25 (utime + stime from /proc/PID/stat before and after).
#
#   bench/idle_cpu.sh              the toolkit's own idle loop (built here into bench/out)
#   bench/idle_cpu.sh build/lorvet  any full-screen program, started with its arguments
#
# The target is under 1% of one core.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT="$ROOT/bench/out"
SECONDS_IDLE=${SECONDS_IDLE:-10}
mkdir -p "$OUT"

if [ $# -eq 0 ]; then
  BUILD=${BUILD:-$ROOT/build-bench}
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DLORVET_TESTS=OFF >/dev/null
  cmake --build "$BUILD" -j2 --target lorvet_tui >/dev/null
  cat > "$OUT/idle_driver.cpp" <<'EOF'
// An idle full-screen loop on the toolkit: a dialog on a coloured screen, then GetKey until
// Esc. Keys show on the message line; "y" asks a YES/NO question.
#include <string>

#include "platform/terminal.hpp"
#include "tui/buttonbar.hpp"
#include "tui/colors.hpp"
#include "tui/cursor.hpp"
#include "tui/keyboard.hpp"
#include "tui/mouse.hpp"
#include "tui/prompt.hpp"
#include "tui/screen.hpp"
#include "tui/toolkit.hpp"
#include "tui/window.hpp"

using namespace lv::tui;

int main() {
  const lv::platform::TerminalCheck check = lv::platform::CheckTerminal();
  if (!check.ok) {
    std::puts(lv::platform::TerminalCheckMessage(check).c_str());
    return 1;
  }
  InitToolkit();
  SetDefaultColors();
  SaveScreenArea(1, 1, ScreenCols, ScreenRows);
  EnterFullScreen();
  HideCursor();
  SetNormalColor(ColorTable[BLANK]);
  ClearWindow();
  SetNormalColor(ColorTable[LEGEND]);
  PutText(1, 1, std::string(80, ' '), TextAttr);
  PutText(30, 1, "Lorvet  Version 3.1", TextAttr);
  InitMouse();
  ShowMouse();
  SetNormalColor(ColorTable[ADDUPD]);
  OpenWindow(5, 7, 75, 17, " Idle ");
  DrawWindowControls(ControlCloseBox | ControlVerticalArrows);
  WriteLine("Waiting for a key: Esc ends, y asks a question.");
  WriteText("\xDA\xC4\xBF \x1E\x1F\x10\x11 \xFB \xFE \xAF\xAE \xB0\xB1\xB2\xDB");
  SetMouseRegion(1, 1, 10, 2, 2, 'y');
  for (;;) {
    GetKey();
    if (InputEvent == InputNone) continue;
    if (LastKey == KeyEsc) break;
    ShowMessageLine("Key " + std::to_string(LastKey) + ", event " + std::to_string(InputEvent));
    if (LastKey == 'y' || LastKey == 'Y') {
      PushColor();
      SetNormalColor(ColorTable[CONFIRM]);
      OpenWindow(20, 9, 60, 18, " Question ");
      DrawWindowControls(ControlCloseBox);
      WriteLine();
      WriteLine("      Do you like it?");
      PromptYesNo(3);
      const int answer = LastKey;
      CloseWindow();
      PopColor();
      ShowMessageLine("Answer " + std::to_string(answer));
    }
  }
  CloseWindow();
  CloseWindow();
  LeaveFullScreen();
  RestoreStartupColors();
  ShowLineCursor();
  WriteLine("End of run.");
  return 0;
}
EOF
  g++ -std=c++20 -O2 -I"$ROOT" "$OUT/idle_driver.cpp" "$BUILD/liblorvet_tui.a" "$BUILD/liblorvet_platform.a" \
    "$BUILD/liblorvet_text.a" -o "$OUT/idle_driver"
  set -- "$OUT/idle_driver"
fi

SESSION="lorvet-idle-$$"
tmux new-session -d -s "$SESSION" -x 80 -y 25 "$*"
trap 'tmux kill-session -t "$SESSION" 2>/dev/null || true' EXIT
sleep 1
PID=$(tmux list-panes -t "$SESSION" -F '#{pane_pid}')
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }
before=$(cpu_ticks "$PID")
sleep "$SECONDS_IDLE"
after=$(cpu_ticks "$PID")
hz=$(getconf CLK_TCK)
awk -v b="$before" -v a="$after" -v hz="$hz" -v s="$SECONDS_IDLE" -v p="$*" 'BEGIN {
  used = (a - b) / hz
  printf "%s: %.2f s of CPU in %d s idle = %.2f%% of one core\n", p, used, s, 100 * used / s
}'
