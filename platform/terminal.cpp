// The text page, the input queues and the headless terminal; the xterm backend is in
// terminal_xterm.cpp.
#include "platform/terminal.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/terminal_xterm.hpp"
#include "text/cp437.hpp"

namespace lv::platform {

// ---- Text page ----

TextPage::TextPage(int rows) { Resize(rows); }

// Clamps the row count to 1 through MaxPageRows before sizing, so Resize(60) gives 50 rows of 4000
// cells and Resize(0) gives one row; assign replaces every old cell, so the page is blank
// afterwards.
void TextPage::Resize(int rows) {
  if (rows < 1) rows = 1;
  if (rows > MaxPageRows) rows = MaxPageRows;
  rows_ = rows;
  cells_.assign(static_cast<std::size_t>(rows_ * PageColumns), Cell{});
}

// A row outside the page gives an empty string; any other row gives exactly 80 bytes, one per
// cell.
std::string TextPage::RowCp437(int row) const {
  std::string s;
  if (row < 1 || row > rows_) return s;
  for (int c = 1; c <= PageColumns; ++c) s += static_cast<char>(At(c, row).ch);
  return s;
}

// Each cell's byte becomes its UTF-8 glyph, so unlike RowCp437 the length depends on the
// characters.
std::string TextPage::RowText(int row) const {
  std::string s;
  if (row < 1 || row > rows_) return s;
  for (int c = 1; c <= PageColumns; ++c) s += text::GlyphUtf8(At(c, row).ch);
  return s;
}

std::vector<std::uint8_t> TextPage::RowAttributes(int row) const {
  std::vector<std::uint8_t> a;
  if (row < 1 || row > rows_) return a;
  for (int c = 1; c <= PageColumns; ++c) a.push_back(At(c, row).attr);
  return a;
}

// Built on first use with 25 rows; callers resize it for 43 or 50.
TextPage& Page() {
  static TextPage page(25);
  return page;
}

// ---- Input queues ----

namespace {

struct QueuedKey {
  std::uint8_t code;
  KeyKind kind;
};

// Keys and mouse reports wait in separate queues, so their relative order is not kept.
std::deque<QueuedKey>& Keys() {
  static std::deque<QueuedKey> q;
  return q;
}

std::deque<MouseReport>& Reports() {
  static std::deque<MouseReport> q;
  return q;
}

CursorView& Cursor() {
  static CursorView c;
  return c;
}

bool& Monochrome() {
  static bool m = false;
  return m;
}

// Null until Terminal() first picks the xterm backend or a Use…Terminal call chooses one.
TerminalBackend*& Current() {
  static TerminalBackend* t = nullptr;
  return t;
}

// Owns the headless terminal; Current only points at it. It stays alive after UseXtermTerminal
// switches away.
std::unique_ptr<HeadlessTerminal>& Headless() {
  static std::unique_ptr<HeadlessTerminal> h;
  return h;
}

}  // namespace

void QueueKey(std::uint8_t code, KeyKind kind) { Keys().push_back({code, kind}); }
void QueueMouseReport(const MouseReport& report) { Reports().push_back(report); }
bool KeyQueued() { return !Keys().empty(); }
bool MouseQueued() { return !Reports().empty(); }

std::uint8_t TakeKey(KeyKind* kind) {
  // The kind is set before the empty check, so an empty queue reports code 0 with KeyKind::Key.
  if (kind != nullptr) *kind = KeyKind::Key;
  if (Keys().empty()) return 0;
  const QueuedKey k = Keys().front();
  Keys().pop_front();
  if (kind != nullptr) *kind = k.kind;
  return k.code;
}

KeyKind QueuedKeyKind() { return Keys().empty() ? KeyKind::Key : Keys().front().kind; }

MouseReport TakeMouseReport() {
  if (Reports().empty()) return {};
  const MouseReport r = Reports().front();
  Reports().pop_front();
  return r;
}

void DiscardQueuedInput() {
  Keys().clear();
  Reports().clear();
}

namespace {

std::function<void()>& EndingHook() {
  static std::function<void()> hook;
  return hook;
}
// The number of live EndingDeferred objects; the hook waits while it is above zero.
int gDeferred = 0;
// Set while the hook runs, so a CheckEnding reached from inside the hook (for example through
// PumpInput) does not start it again.
bool gEnding = false;

}  // namespace

void SetEndingHook(std::function<void()> hook) { EndingHook() = std::move(hook); }

void CheckEnding() {
  if (!EndRequested() || gDeferred > 0 || gEnding || !EndingHook()) return;
  gEnding = true;
  EndingHook()();
  gEnding = false;
}

EndingDeferred::EndingDeferred() {
  // Only the outermost guard holds the signals back; nested ones just count.
  if (gDeferred++ == 0) HoldEndSignals();
}
EndingDeferred::~EndingDeferred() {
  // Only the last guard to go releases the signals, so what was held arrives once.
  if (--gDeferred == 0) ReleaseEndSignals();
}

void PumpInput(int waitMs) {
  // Checked before and after the pump, so an ending recorded during the wait is handled as soon as
  // the pump returns.
  CheckEnding();
  Terminal().Pump(waitMs);
  CheckEnding();
}

void WaitForInput(int maxMs) {
  CheckEnding();
  // Input already queued ends the wait at once without asking the backend.
  if (KeyQueued() || MouseQueued()) return;
  Terminal().Pump(maxMs);
  CheckEnding();
}

// ---- Backend selection and the page's presentation ----

TerminalBackend& Terminal() {
  if (!Current()) Current() = &XtermTerminal::Instance();
  return *Current();
}

HeadlessTerminal& UseHeadlessTerminal(int cols, int rows) {
  Headless() = std::make_unique<HeadlessTerminal>(cols, rows);
  Current() = Headless().get();
  DiscardQueuedInput();
  // A fresh headless run starts from a 25-row blank page, the default cursor and colour rendering,
  // so one test's state does not reach the next.
  Page() = TextPage(25);
  Cursor() = CursorView{};
  Monochrome() = false;
  return *Headless();
}

void UseXtermTerminal() {
  Current() = &XtermTerminal::Instance();
  DiscardQueuedInput();
}

void EnterFullScreen() { Terminal().EnterFullScreen(); }
void LeaveFullScreen() {
  // FlushScreen only presents while the full screen is up, so the last drawing is shown here
  // before it is left.
  FlushScreen();
  Terminal().LeaveFullScreen();
}
bool InFullScreen() { return Terminal().FullScreen(); }

void SetCursorView(const CursorView& cursor) { Cursor() = cursor; }
const CursorView& CurrentCursorView() { return Cursor(); }
void SetMonochromeRendering(bool monochrome) { Monochrome() = monochrome; }

void FlushScreen() {
  if (Terminal().FullScreen()) Terminal().Present(Page(), Cursor(), Monochrome());
}

std::uint8_t ReadLineModeKey() { return Terminal().ReadLineModeKey(); }
void DiscardTypedInput() {
  DiscardQueuedInput();
  Terminal().DiscardTypedInput();
}
void ConsoleOutput(std::string_view text, std::uint8_t attr) { Terminal().ConsoleOutput(text, attr); }
void ConsoleClearToEndOfLine(std::uint8_t attr) { Terminal().ConsoleClearToEndOfLine(attr); }
void ConsoleClearScreen() { Terminal().ConsoleClearScreen(); }
void RingBell() { Terminal().Bell(); }
void VisiblePause(int ms) { Terminal().VisiblePause(ms); }

// ---- Start-up facts ----

TerminalCheck CheckTerminal() {
  TerminalCheck c;
  c.stdinIsTerminal = isatty(STDIN_FILENO) == 1;
  c.stdoutIsTerminal = isatty(STDOUT_FILENO) == 1;
  const TerminalSize size = Terminal().Size();
  c.cols = size.cols;
  c.rows = size.rows;
  // Both streams must be terminals and the size at least 80 x 25; an 80 x 24 terminal fails.
  c.ok = c.stdinIsTerminal && c.stdoutIsTerminal && c.cols >= 80 && c.rows >= 25;
  return c;
}

std::string TerminalCheckMessage(const TerminalCheck& check) {
  // One line that fits the smallest terminal it may be shown on.
  std::string s = "lorvet needs a terminal of at least 80 x 25; ";
  // A stream that is not a terminal is reported before any size; a size of 0 in either direction
  // counts as unknown.
  if (!check.stdinIsTerminal || !check.stdoutIsTerminal)
    s += "its input or output is not one.";
  else if (check.cols <= 0 || check.rows <= 0)
    s += "this one does not tell its size.";
  else
    s += "this one is " + std::to_string(check.cols) + " x " + std::to_string(check.rows) + ".";
  return s;
}

bool MonochromeTerminal() {
  const char* noColor = std::getenv("NO_COLOR");
  // Any non-empty NO_COLOR wins over the terminal's colour count.
  if (noColor && *noColor) return true;
  return Terminal().Colors() < 8;
}

// ---- Headless terminal ----

HeadlessTerminal::HeadlessTerminal(int cols, int rows) : size_{cols, rows} {}

// The page itself is not kept; tests see only the count of presents and the last cursor and
// monochrome setting.
void HeadlessTerminal::Present(const TextPage&, const CursorView& cursor, bool monochrome) {
  ++presents_;
  cursor_ = cursor;
  monochrome_ = monochrome;
}

// Cells become 8-unit coordinates from 0: column 3, row 2 gives x 16, y 8. The buttons are those
// held when the entry is pushed.
MouseReport HeadlessTerminal::Report(int col, int row, std::uint16_t events) const {
  MouseReport r;
  r.events = events;
  r.buttons = buttons_;
  r.x = 8 * (col - 1);
  r.y = 8 * (row - 1);
  return r;
}

void HeadlessTerminal::PushKey(std::uint8_t code) {
  Entry e;
  e.key = code;
  script_.push_back(e);
}

void HeadlessTerminal::PushKeys(std::string_view codes) {
  for (char c : codes) PushKey(static_cast<std::uint8_t>(c));
}

void HeadlessTerminal::PushTypeAhead(std::string_view codes) {
  for (char c : codes) {
    Entry e;
    e.key = static_cast<std::uint8_t>(c);
    e.typeAhead = true;
    script_.push_back(e);
  }
}

void HeadlessTerminal::PushPress(int col, int row, int button) {
  // Any button other than 2 counts as the left one. The held bit is set before the report is
  // built, so the press report already shows the button held.
  const std::uint16_t bit = button == 2 ? 2 : 1;
  buttons_ |= bit;
  Entry e;
  e.isMouse = true;
  e.mouse = Report(col, row, button == 2 ? MouseRightPressed : MouseLeftPressed);
  script_.push_back(e);
}

void HeadlessTerminal::PushRelease(int col, int row, int button) {
  const std::uint16_t bit = button == 2 ? 2 : 1;
  buttons_ &= static_cast<std::uint16_t>(~bit);
  Entry e;
  e.isMouse = true;
  e.mouse = Report(col, row, button == 2 ? MouseRightReleased : MouseLeftReleased);
  script_.push_back(e);
}

void HeadlessTerminal::PushMove(int col, int row) {
  Entry e;
  e.isMouse = true;
  e.mouse = Report(col, row, MouseMoved);
  script_.push_back(e);
}

void HeadlessTerminal::PushClick(int col, int row, int button) {
  PushPress(col, row, button);
  PushRelease(col, row, button);
}

void HeadlessTerminal::PushBytes(std::string_view bytes) {
  InputDecoder d;
  // The bytes are decoded when pushed, all with time 0; Flush ends any unfinished sequence.
  for (char c : bytes) d.Feed(static_cast<std::uint8_t>(c), 0);
  d.Flush();
  DecodedInput in;
  while (d.Next(in)) {
    Entry e;
    e.isMouse = in.isMouse;
    e.key = in.key;
    e.kind = in.kind;
    e.mouse = in.mouse;
    script_.push_back(e);
  }
}

// The next script entry reaches the queues; a click's press and release come together.
void HeadlessTerminal::Release() {
  const Entry e = script_.front();
  script_.pop_front();
  if (!e.isMouse) {
    QueueKey(e.key, e.kind);
    return;
  }
  QueueMouseReport(e.mouse);
  // A release that directly follows a press in the script is queued in the same pump, so a click
  // arrives whole.
  if ((e.mouse.events & (MouseLeftPressed | MouseRightPressed)) && !script_.empty() &&
      script_.front().isMouse && (script_.front().mouse.events & (MouseLeftReleased | MouseRightReleased))) {
    QueueMouseReport(script_.front().mouse);
    script_.pop_front();
  }
}

void HeadlessTerminal::Pump(int) {
  // Nothing is released while the program has input left to take, which keeps each entry behind
  // the ones before it.
  if (KeyQueued() || MouseQueued()) return;
  if (!script_.empty()) {
    idlePolls_ = 0;
    Release();
    return;
  }
  if (idleHook_) {
    idleHook_();
    return;
  }
  // Without an idle hook, 2,000,000 polls on an empty script end the test with a message.
  if (++idlePolls_ > 2000000) {
    std::fprintf(stderr, "HeadlessTerminal: the program keeps waiting for input and the script is empty\n");
    std::abort();
  }
}

std::uint8_t HeadlessTerminal::ReadLineModeKey() {
  for (;;) {
    // Keys already queued come first; script keys are taken directly without passing through the
    // queues, and mouse entries are skipped.
    if (KeyQueued()) return TakeKey();
    if (script_.empty()) return 27;  // end of input
    const Entry e = script_.front();
    script_.pop_front();
    if (!e.isMouse) return e.key;
  }
}

void HeadlessTerminal::DiscardTypedInput() {
  while (!script_.empty() && script_.front().typeAhead) script_.pop_front();
}

void HeadlessTerminal::ConsoleOutput(std::string_view text, std::uint8_t) {
  // The attribute is ignored; only the text is kept.
  console_ += text::VisibleCp437(text, true);
}

}  // namespace lv::platform
