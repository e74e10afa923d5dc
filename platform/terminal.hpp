// The text page and the terminal that shows it (xterm or headless), with its input.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.hpp"

namespace lv::platform {

// One cell of the text page: a code page 437 character and a PC attribute byte
// (foreground in bits 0-3, background in bits 4-6, blink in bit 7).
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

inline constexpr int PageColumns = 80;
inline constexpr int MaxPageRows = 50;

// The text page: 80 columns by 25, 43 or 50 rows, addressed 1-based.
class TextPage {
 public:
  explicit TextPage(int rows = 25);
  int Rows() const { return rows_; }
  int Cols() const { return PageColumns; }
  // New size; every cell becomes a blank in attribute 07h.
  void Resize(int rows);
  bool Inside(int col, int row) const { return col >= 1 && col <= PageColumns && row >= 1 && row <= rows_; }
  // Callers keep inside the page.
  Cell& At(int col, int row) { return cells_[Index(col, row)]; }
  const Cell& At(int col, int row) const { return cells_[Index(col, row)]; }
  // A row as code page 437 bytes, or as UTF-8 glyphs (every byte shown as its glyph).
  std::string RowCp437(int row) const;
  std::string RowText(int row) const;
  std::vector<std::uint8_t> RowAttributes(int row) const;
  // Every cell, row by row.
  const std::vector<Cell>& Cells() const { return cells_; }

 private:
  std::size_t Index(int col, int row) const {
    return static_cast<std::size_t>((row - 1) * PageColumns + (col - 1));
  }
  int rows_;
  std::vector<Cell> cells_;
};

// The page the program draws in; the terminal shows it at every flush.
TextPage& Page();

enum class CursorShape : std::uint8_t { Hidden, Underline, Block };

struct CursorView {
  CursorShape shape = CursorShape::Underline;
  int col = 1;  // 1-based on the page
  int row = 1;
  bool operator==(const CursorView&) const = default;
};

struct TerminalSize {
  int cols = 0;
  int rows = 0;
};

// What a terminal backend does: show the page, read input, ring the bell.
class TerminalBackend {
 public:
  virtual ~TerminalBackend() = default;
  // Alternate screen, raw input and mouse reporting on (the console screen is kept), or off.
  virtual void EnterFullScreen() = 0;
  virtual void LeaveFullScreen() = 0;
  virtual bool FullScreen() const = 0;
  virtual TerminalSize Size() = 0;
  // Colours the terminal offers (0 when it has none).
  virtual int Colors() = 0;
  // Shows the page: only what changed since the last call, written at once.
  virtual void Present(const TextPage& page, const CursorView& cursor, bool monochrome) = 0;
  // Moves decoded input into the queues; waits at most waitMs while none is there.
  virtual void Pump(int waitMs) = 0;
  // Line mode: waits for one key and returns its code (Esc at the end of input).
  virtual std::uint8_t ReadLineModeKey() = 0;
  // Line mode: drops everything typed so far.
  virtual void DiscardTypedInput() = 0;
  // Line mode output (code page 437 text, shown as UTF-8); attribute 07h is the terminal's
  // own colours.
  virtual void ConsoleOutput(std::string_view text, std::uint8_t attr) = 0;
  virtual void ConsoleClearToEndOfLine(std::uint8_t attr) = 0;
  // Line mode: the whole normal screen cleared, the cursor at its top left.
  virtual void ConsoleClearScreen() = 0;
  virtual void Bell() = 0;
  // A pause the user is meant to see (an animation step); a terminal nobody watches
  // does not wait.
  virtual void VisiblePause(int ms) = 0;
};

// Endings from outside the program: SIGTERM, SIGHUP (the terminal closed) and the
// end of terminal input. The signal handlers only record them; the next poll of
// input runs the ending hook, which ends the run and does not return. Another
// SIGHUP is the same hang-up; a SIGTERM on top of a pending ending ends the
// process at once, except during a save (see EndingDeferred).
int EndRequested();  // 0, or the signal (SIGHUP for the end of input)
void RequestEnd(int sig);
void SetEndingHook(std::function<void()> hook);
// Runs the hook when an ending is pending and nothing defers it.
void CheckEnding();
// While one lives a save is being written: the hook waits, and SIGTERM, SIGHUP
// and SIGINT are held back, so that none of them cuts the save short. When the
// last one goes, what was held arrives and counts as one ending.
class EndingDeferred {
 public:
  EndingDeferred();
  ~EndingDeferred();
  EndingDeferred(const EndingDeferred&) = delete;
  EndingDeferred& operator=(const EndingDeferred&) = delete;
};
// Signals of the whole run: file-size limits give write errors instead of
// ending the program, a broken pipe is ignored, SIGTERM and SIGHUP request the end.
void InstallRunSignals();
// Back to the toolkit's own handling (SIGTERM and SIGHUP restore the terminal and
// end the process); for a process that goes on without a run.
void RemoveRunSignals();

// The backend in use: the xterm one unless a test chose the headless one.
TerminalBackend& Terminal();

// Scripted terminal for tests: no system terminal is touched.
class HeadlessTerminal : public TerminalBackend {
 public:
  HeadlessTerminal(int cols = 80, int rows = 25);

  void EnterFullScreen() override { fullScreen_ = true; }
  void LeaveFullScreen() override { fullScreen_ = false; }
  bool FullScreen() const override { return fullScreen_; }
  TerminalSize Size() override { return size_; }
  int Colors() override { return colors_; }
  void Present(const TextPage& page, const CursorView& cursor, bool monochrome) override;
  void Pump(int waitMs) override;
  std::uint8_t ReadLineModeKey() override;
  void DiscardTypedInput() override;
  void ConsoleOutput(std::string_view text, std::uint8_t attr) override;
  void ConsoleClearToEndOfLine(std::uint8_t) override {}
  // A clear empties the console text kept so far.
  void ConsoleClearScreen() override {
    console_.clear();
    ++consoleClears_;
  }
  void Bell() override { ++bells_; }
  // Pauses do not wait here; a test may watch them.
  void VisiblePause(int ms) override {
    if (pauseHook_) pauseHook_(ms);
  }

  void SetSize(int cols, int rows) { size_ = {cols, rows}; }
  void SetColors(int colors) { colors_ = colors; }

  // Script: each entry reaches the program once everything before it was taken.
  void PushKey(std::uint8_t code);
  void PushKeys(std::string_view codes);  // one key per byte
  // A left (1) or right (2) click: press and release at the text cell.
  void PushClick(int col, int row, int button = 1);
  void PushPress(int col, int row, int button = 1);
  void PushRelease(int col, int row, int button = 1);
  void PushMove(int col, int row);  // with the buttons held as they are
  // Raw terminal bytes, run through the decoder (a trailing lone ESC becomes Esc).
  void PushBytes(std::string_view bytes);
  // Keys typed while a line-mode question waits (DiscardTypedInput drops these first).
  void PushTypeAhead(std::string_view codes);
  bool ScriptEmpty() const { return script_.empty(); }

  // Runs on every poll that finds the script empty (tests advance their clock here).
  // Without one, a program that keeps waiting on an empty script is stopped with a message
  // after a great many polls, so a test fails instead of hanging.
  void SetIdleHook(std::function<void()> hook) { idleHook_ = std::move(hook); }
  void SetPauseHook(std::function<void(int ms)> hook) { pauseHook_ = std::move(hook); }

  int Bells() const { return bells_; }
  int Presents() const { return presents_; }
  const CursorView& LastCursor() const { return cursor_; }
  bool LastMonochrome() const { return monochrome_; }
  // Everything written in line mode, as UTF-8.
  const std::string& ConsoleText() const { return console_; }
  void ClearConsoleText() { console_.clear(); }
  int ConsoleClears() const { return consoleClears_; }

 private:
  struct Entry {
    bool isMouse = false;
    bool typeAhead = false;
    std::uint8_t key = 0;
    KeyKind kind = KeyKind::Key;
    MouseReport mouse;
  };
  void Release();
  MouseReport Report(int col, int row, std::uint16_t events) const;

  TerminalSize size_;
  int colors_ = 256;
  bool fullScreen_ = true;
  std::deque<Entry> script_;
  std::uint16_t buttons_ = 0;
  std::function<void()> idleHook_;
  std::function<void(int)> pauseHook_;
  long idlePolls_ = 0;
  int bells_ = 0;
  int presents_ = 0;
  int consoleClears_ = 0;
  CursorView cursor_;
  bool monochrome_ = false;
  std::string console_;
};

// Makes a fresh headless terminal the backend (and empties the page and the input queues);
// returns it for scripting. UseXtermTerminal goes back to the real terminal.
HeadlessTerminal& UseHeadlessTerminal(int cols = 80, int rows = 25);
void UseXtermTerminal();

// Start-up facts about the terminal.
struct TerminalCheck {
  bool stdinIsTerminal = false;
  bool stdoutIsTerminal = false;
  int cols = 0;  // size found (0 when unknown)
  int rows = 0;
  // Both streams are terminals and the size is at least 80 x 25.
  bool ok = false;
};
TerminalCheck CheckTerminal();
// The line to show when the check fails, at most 80 columns, for example "lorvet needs a
// terminal of at least 80 x 25; this one is 80 x 24.".
std::string TerminalCheckMessage(const TerminalCheck& check);
// The environment asks for no colour: NO_COLOR set and not empty, or fewer than 8 colours.
bool MonochromeTerminal();

// Full screen on and off (leaving it brings the console screen back).
void EnterFullScreen();
void LeaveFullScreen();
bool InFullScreen();

// How the page is shown: the cursor, and monochrome attributes (video mode 7).
void SetCursorView(const CursorView& cursor);
const CursorView& CurrentCursorView();
void SetMonochromeRendering(bool monochrome);
// Shows the page on the terminal now (only when the full screen is up).
void FlushScreen();

// Input queues: keys and mouse reports wait in separate queues, each in arrival order.
void PumpInput(int waitMs);
bool KeyQueued();
// The next key's code; kind (when given) tells a key from a typed character.
std::uint8_t TakeKey(KeyKind* kind = nullptr);
// The kind of the key TakeKey would give next.
KeyKind QueuedKeyKind();
bool MouseQueued();
MouseReport TakeMouseReport();
void QueueKey(std::uint8_t code, KeyKind kind = KeyKind::Key);
void QueueMouseReport(const MouseReport& report);
void DiscardQueuedInput();
// Waits at most maxMs for input; the idle time slice (the caller flushes the page).
void WaitForInput(int maxMs);

// Line mode: one key without Enter (Esc at the end of input), and dropping type-ahead.
std::uint8_t ReadLineModeKey();
void DiscardTypedInput();
void ConsoleOutput(std::string_view text, std::uint8_t attr);
void ConsoleClearToEndOfLine(std::uint8_t attr);
void ConsoleClearScreen();

// The bell: BEL to the terminal.
void RingBell();
// Waits ms milliseconds on a terminal someone watches.
void VisiblePause(int ms);

}  // namespace lv::platform
