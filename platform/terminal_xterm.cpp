// The xterm backend: alternate screen, diffed output in one write per flush, SGR colours,
// code page 437 glyphs as UTF-8, DECSCUSR cursors, SGR mouse, raw input, and the terminal
// restored on every way out (exit, SIGTERM, SIGHUP, crash signals).
#include "platform/terminal_xterm.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/clock.hpp"
#include "text/cp437.hpp"

namespace lv::platform {

namespace {

// State the signal handlers read: only flags, a saved termios and constant texts.
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_rawActive = 0;
volatile std::sig_atomic_t g_fullActive = 0;
volatile std::sig_atomic_t g_endRequested = 0;
// Set while signals held during a save are let through: they join the ending
// already under way instead of cutting it short.
volatile std::sig_atomic_t g_releasingHeld = 0;
// Writing to the terminal failed for good (it is gone): nothing more is drawn.
volatile std::sig_atomic_t g_outputGone = 0;
bool g_runSignals = false;  // SIGTERM and SIGHUP request the end of the run
termios g_savedTermios{};

constexpr char kEnterSequence[] =
    "\x1b[?1049h"                        // alternate screen (the console screen is kept)
    "\x1b[?7l"                           // no autowrap: the page is clipped, never wrapped
    "\x1b[?25l"                          // cursor hidden until the first flush places it
    "\x1b[?1000h\x1b[?1002h\x1b[?1006h"  // mouse presses, drags, SGR coordinates
    "\x1b[0m\x1b[H\x1b[2J";
constexpr char kLeaveSequence[] =
    "\x1b[0m"
    "\x1b[?1006l\x1b[?1002l\x1b[?1000l"
    "\x1b[?7h"
    "\x1b[0 q"  // the terminal's own cursor shape
    "\x1b[?25h"
    "\x1b[?1049l";

void WriteAll(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A terminal that hung up answers EIO to every write from now on.
      if (errno != EAGAIN) g_outputGone = 1;
      return;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Async-signal-safe: write(2) and tcsetattr(3) only.
void RestoreTerminalState() {
  if (g_fullActive) {
    g_fullActive = 0;
    WriteAll(kLeaveSequence, sizeof kLeaveSequence - 1);
  }
  if (g_rawActive) {
    g_rawActive = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &g_savedTermios);
  }
}

void OnFatalSignal(int sig) {
  RestoreTerminalState();
  // The handler was reset to the default on entry; the signal now ends the process as it
  // would have without us (with a core dump for the crash signals).
  std::raise(sig);
}

void OnResize(int) { g_resized = 1; }

// SIGTERM and SIGHUP: the first asks the main flow to end the run. A hang-up
// reported again (closing a window sends SIGHUP from the kernel and from the
// shell, milliseconds apart) is the same ending, and so is any signal that was
// held back during a save. A SIGTERM on top of a pending ending ends the
// process at once, as the signal would have without us: outside a save that
// is safe, because the file is only ever replaced whole.
void OnEndSignal(int sig) {
  if (!g_endRequested) {
    g_endRequested = sig;
    return;
  }
  if (sig != SIGTERM || g_releasingHeld) return;
  RestoreTerminalState();
  struct sigaction dfl {};
  sigemptyset(&dfl.sa_mask);
  dfl.sa_handler = SIG_DFL;
  sigaction(sig, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(sig);
  _exit(128 + sig);
}

void AtExit() { RestoreTerminalState(); }

}  // namespace

int EndRequested() { return g_endRequested; }

namespace {
sigset_t g_maskBeforeHold;
}  // namespace

void HoldEndSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&set, sig);
  sigprocmask(SIG_BLOCK, &set, &g_maskBeforeHold);
}

void ReleaseEndSignals() {
  // What arrived meanwhile is delivered before sigprocmask returns.
  g_releasingHeld = 1;
  sigprocmask(SIG_SETMASK, &g_maskBeforeHold, nullptr);
  g_releasingHeld = 0;
}

void RemoveRunSignals() {
  if (!g_runSignals) return;
  g_runSignals = false;
  g_endRequested = 0;
  for (int sig : {SIGTERM, SIGHUP}) {
    struct sigaction now {};
    sigaction(sig, nullptr, &now);
    if (now.sa_handler != OnEndSignal) continue;
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = OnFatalSignal;
    sa.sa_flags = SA_RESETHAND;
    sigaction(sig, &sa, nullptr);
  }
}
void RequestEnd(int sig) {
  if (!g_endRequested) g_endRequested = sig;
}

void InstallRunSignals() {
  if (g_runSignals) return;
  g_runSignals = true;
  g_endRequested = 0;
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnEndSignal;
  for (int sig : {SIGTERM, SIGHUP}) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // keep what the parent chose to ignore
    sigaction(sig, &sa, nullptr);
  }
}

namespace {

void InstallHandlersOnce() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(AtExit);
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnFatalSignal;
  sa.sa_flags = SA_RESETHAND;
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) {
    if (g_runSignals && (sig == SIGTERM || sig == SIGHUP)) continue;
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // keep what the parent chose to ignore
    sigaction(sig, &sa, nullptr);
  }
  struct sigaction winch {};
  sigemptyset(&winch.sa_mask);
  winch.sa_handler = OnResize;
  winch.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &winch, nullptr);
}

bool EnterRawMode() {
  if (g_rawActive) return true;
  if (!isatty(STDIN_FILENO)) return false;
  termios t{};
  if (tcgetattr(STDIN_FILENO, &t) != 0) return false;
  g_savedTermios = t;
  // No echo, no line editing, no signals from the keyboard, no flow control, 8-bit input.
  t.c_iflag &= static_cast<tcflag_t>(~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | IXOFF));
  t.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON | IEXTEN | ISIG));
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  InstallHandlersOnce();
  g_rawActive = 1;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &t) != 0) {
    g_rawActive = 0;
    return false;
  }
  return true;
}

void LeaveRawMode() {
  if (!g_rawActive) return;
  g_rawActive = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &g_savedTermios);
}

const std::array<std::string, 256>& Glyphs() {
  static const std::array<std::string, 256> glyphs = [] {
    std::array<std::string, 256> g;
    for (int i = 0; i < 256; ++i)
      g[static_cast<std::size_t>(i)] = text::GlyphUtf8(static_cast<unsigned char>(i));
    return g;
  }();
  return glyphs;
}

// PC colour number (0-7) to ANSI colour number.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendCup(std::string& out, int row, int col) {
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(col);
  out += 'H';
}

std::uint16_t ReadShort(const std::string& d, std::size_t at) {
  if (at + 1 >= d.size()) return 0xFFFF;
  return static_cast<std::uint16_t>(static_cast<unsigned char>(d[at]) |
                                    (static_cast<unsigned char>(d[at + 1]) << 8));
}

// A terminal description (a few kilobytes): false when it cannot be opened or read,
// or is larger than any description is.
bool ReadSmallFile(const std::string& path, std::string& data) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  constexpr std::size_t kLimit = 1 << 20;
  char buf[16384];
  bool ok = true;
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    data.append(buf, static_cast<std::size_t>(n));
    if (data.size() > kLimit) {
      ok = false;
      break;
    }
  }
  close(fd);
  return ok;
}

// max_colors from a compiled terminfo entry; -1 when the file is not one.
int ParseTerminfoColors(const std::string& d) {
  const std::uint16_t magic = ReadShort(d, 0);
  if (magic != 0432 && magic != 01036) return -1;
  const int numberSize = magic == 01036 ? 4 : 2;
  const std::size_t namesSize = ReadShort(d, 2);
  const std::size_t boolCount = ReadShort(d, 4);
  const std::size_t numCount = ReadShort(d, 6);
  std::size_t at = 12 + namesSize + boolCount;
  if (at % 2) ++at;
  constexpr std::size_t MaxColorsIndex = 13;
  if (numCount <= MaxColorsIndex) return 0;
  at += MaxColorsIndex * static_cast<std::size_t>(numberSize);
  if (at + static_cast<std::size_t>(numberSize) > d.size()) return -1;
  long value = 0;
  for (int i = numberSize - 1; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(d[at + static_cast<std::size_t>(i)]);
  if (numberSize == 2 && value >= 0x8000) value -= 0x10000;
  if (numberSize == 4 && value >= 0x80000000L) value -= 0x100000000L;
  return value < 0 ? 0 : static_cast<int>(std::min(value, 1L << 24));
}

}  // namespace

int TerminfoColors(const std::string& term) {
  if (term.empty() || term == "dumb") return 0;
  if (term.find('/') == std::string::npos && term.find("..") == std::string::npos) {
    std::vector<std::string> dirs;
    if (const char* t = std::getenv("TERMINFO"); t && *t) dirs.emplace_back(t);
    if (const char* h = std::getenv("HOME"); h && *h) dirs.push_back(std::string(h) + "/.terminfo");
    if (const char* list = std::getenv("TERMINFO_DIRS"); list && *list) {
      std::string all = list;
      std::size_t start = 0;
      while (start <= all.size()) {
        const std::size_t end = std::min(all.find(':', start), all.size());
        if (end > start) dirs.push_back(all.substr(start, end - start));
        start = end + 1;
      }
    }
    for (const char* d : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo", "/usr/lib/terminfo"})
      dirs.emplace_back(d);
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
    for (const std::string& dir : dirs) {
      for (const std::string& sub : {std::string(1, term[0]), std::string(hex)}) {
        std::string data;
        if (!ReadSmallFile(dir + "/" + sub + "/" + term, data)) continue;
        const int colors = ParseTerminfoColors(data);
        if (colors >= 0) return colors;
      }
    }
  }
  // No description: guess from the name, taking an unknown terminal as xterm-like.
  if (const char* ct = std::getenv("COLORTERM"); ct && *ct) return 256;
  if (term.find("mono") != std::string::npos) return 0;
  if (term.find("256") != std::string::npos) return 256;
  return 8;
}

XtermTerminal& XtermTerminal::Instance() {
  static XtermTerminal t;
  return t;
}

TerminalSize XtermTerminal::Size() {
  winsize ws{};
  if ((ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 || ioctl(STDIN_FILENO, TIOCGWINSZ, &ws) == 0) &&
      ws.ws_col > 0 && ws.ws_row > 0)
    return {ws.ws_col, ws.ws_row};
  TerminalSize s;
  if (const char* c = std::getenv("COLUMNS")) s.cols = std::atoi(c);
  if (const char* l = std::getenv("LINES")) s.rows = std::atoi(l);
  if (s.cols < 0) s.cols = 0;
  if (s.rows < 0) s.rows = 0;
  return s;
}

int XtermTerminal::Colors() {
  if (colors_ < 0) {
    const char* term = std::getenv("TERM");
    colors_ = TerminfoColors(term ? term : "");
  }
  return colors_;
}

void XtermTerminal::EnterFullScreen() {
  if (fullScreen_) return;
  std::fflush(stdout);
  InstallHandlersOnce();
  EnterRawMode();
  decoder_.Reset();
  inputClosed_ = false;
  g_fullActive = 1;
  WriteAll(kEnterSequence, sizeof kEnterSequence - 1);
  fullScreen_ = true;
  invalid_ = true;
  cursorShown_ = false;
  shapeKnown_ = false;
}

void XtermTerminal::LeaveFullScreen() {
  if (!fullScreen_) return;
  fullScreen_ = false;
  if (g_fullActive) {
    g_fullActive = 0;
    WriteAll(kLeaveSequence, sizeof kLeaveSequence - 1);
  }
  LeaveRawMode();
  decoder_.Reset();
}

std::string XtermTerminal::Sgr(std::uint8_t attr, bool monochrome) const {
  const int a = attr & 0x7F;  // the blink bit is not shown
  const int fg = a & 0x0F;
  const int bg = (a >> 4) & 0x07;
  if (a == 0x07) return "\x1b[0m";  // the start-up attribute: the terminal's own colours
  if (monochrome) {
    // As a monochrome adapter shows attributes: any background is reverse video, bright
    // is bold, blue on black is underlined, black on black is invisible.
    std::string s = "\x1b[0";
    if (bg != 0) {
      s += ";7";
      if (fg & 8) s += ";1";
    } else if ((fg & 7) == 0 && !(fg & 8)) {
      s += ";8";
    } else {
      if (fg & 8) s += ";1";
      if ((fg & 7) == 1) s += ";4";
    }
    return s + "m";
  }
  const int fgCode = (fg < 8 ? 30 : 90) + kAnsi[fg & 7];
  const int bgCode = 40 + kAnsi[bg];
  return "\x1b[0;" + std::to_string(fgCode) + ";" + std::to_string(bgCode) + "m";
}

void XtermTerminal::Present(const TextPage& page, const CursorView& cursor, bool monochrome) {
  // A terminal that is gone is not drawn on: a save under way is not slowed by it.
  if (!fullScreen_ || g_outputGone) return;
  if (g_resized) {
    g_resized = 0;
    invalid_ = true;
  }
  // An idle program flushes many times a second: when nothing changed, stop here. A new
  // terminal size always comes with SIGWINCH.
  if (!invalid_ && !g_resized && monochrome == shownMonochrome_ && cursor == lastCursor_ &&
      page.Cells() == lastPage_)
    return;
  lastPage_ = page.Cells();
  lastCursor_ = cursor;
  TerminalSize size = Size();
  if (size.cols <= 0 || size.rows <= 0) size = {PageColumns, page.Rows()};
  if (size.cols != shownCols_ || size.rows != shownRows_ || page.Rows() != shownPageRows_ ||
      monochrome != shownMonochrome_)
    invalid_ = true;

  frame_.clear();
  int attr = -1;
  int tx = -1, ty = -1;
  if (invalid_) {
    invalid_ = false;
    shownCols_ = size.cols;
    shownRows_ = size.rows;
    shownPageRows_ = page.Rows();
    shownMonochrome_ = monochrome;
    frame_ += "\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
    cursorShown_ = false;
    attr = 0x07;
    tx = ty = 1;
    // A cleared terminal shows blanks in its own colours, which is how 07h is shown.
    shown_.assign(static_cast<std::size_t>(PageColumns * page.Rows()), Cell{' ', 0x07});
  }

  const int rows = std::min(page.Rows(), size.rows);
  const int cols = std::min(PageColumns, size.cols);
  const auto& glyphs = Glyphs();
  bool drew = false;
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= cols; ++c) {
      Cell cell = page.At(c, r);
      cell.attr &= 0x7F;
      Cell& seen = shown_[static_cast<std::size_t>((r - 1) * PageColumns + (c - 1))];
      if (seen == cell) continue;
      if (!drew && cursorShown_) {
        frame_ += "\x1b[?25l";
        cursorShown_ = false;
      }
      drew = true;
      if (tx != c || ty != r) AppendCup(frame_, r, c);
      if (cell.attr != attr) {
        frame_ += Sgr(cell.attr, monochrome);
        attr = cell.attr;
      }
      frame_ += glyphs[cell.ch];
      tx = c + 1;
      ty = r;
      seen = cell;
    }
  }

  const bool wantCursor = cursor.shape != CursorShape::Hidden && cursor.col >= 1 && cursor.col <= cols &&
                          cursor.row >= 1 && cursor.row <= rows;
  if (wantCursor) {
    if (!cursorShown_ || drew || cursor != shownCursor_) {
      AppendCup(frame_, cursor.row, cursor.col);
      if (!shapeKnown_ || cursor.shape != shownCursor_.shape)
        frame_ += cursor.shape == CursorShape::Block ? "\x1b[1 q" : "\x1b[3 q";
      shapeKnown_ = true;
      frame_ += "\x1b[?25h";
      cursorShown_ = true;
      shownCursor_ = cursor;
    }
  } else if (cursorShown_) {
    frame_ += "\x1b[?25l";
    cursorShown_ = false;
  }

  if (!frame_.empty()) {
    std::fflush(stdout);
    WriteAll(frame_.data(), frame_.size());
  }
}

bool XtermTerminal::ReadBytes(int waitMs) {
  if (inputClosed_) {
    // Nothing will come: wait as asked rather than spin, unless the run is ending
    // anyway (then the caller takes the ending at once).
    if (waitMs > 0 && !g_endRequested) ::usleep(static_cast<useconds_t>(waitMs) * 1000);
    return false;
  }
  pollfd p{STDIN_FILENO, POLLIN, 0};
  const int r = ::poll(&p, 1, waitMs);
  if (r <= 0) return false;
  unsigned char buf[512];
  const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
  if (n > 0) {
    const std::int64_t now = SteadyMilliseconds();
    for (ssize_t i = 0; i < n; ++i) decoder_.Feed(buf[i], now);
    return true;
  }
  if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    inputClosed_ = true;
    // In the full screen nobody can answer any more: the run ends.
    if (g_fullActive) RequestEnd(SIGHUP);
  }
  return false;
}

void XtermTerminal::Drain() {
  DecodedInput in;
  while (decoder_.Next(in)) {
    if (in.isMouse)
      QueueMouseReport(in.mouse);
    else
      QueueKey(in.key, in.kind);
  }
}

void XtermTerminal::Pump(int waitMs) {
  decoder_.Tick(SteadyMilliseconds());
  Drain();
  if (KeyQueued() || MouseQueued()) waitMs = 0;
  const std::int64_t deadline = decoder_.Deadline();
  if (deadline >= 0) {
    const std::int64_t left = std::max<std::int64_t>(0, deadline - SteadyMilliseconds());
    if (waitMs < 0 || left < waitMs) waitMs = static_cast<int>(left);
  }
  ReadBytes(waitMs);
  decoder_.Tick(SteadyMilliseconds());
  Drain();
}

std::uint8_t XtermTerminal::ReadLineModeKey() {
  const bool wasRaw = g_rawActive;
  if (!wasRaw) EnterRawMode();
  std::fflush(stdout);
  std::uint8_t key = 27;
  for (;;) {
    if (g_endRequested) break;  // answered as Esc: the run is ending
    if (KeyQueued()) {
      key = TakeKey();
      break;
    }
    while (MouseQueued()) TakeMouseReport();
    if (inputClosed_) {
      decoder_.Flush();
      Drain();
      if (KeyQueued()) continue;
      inputClosed_ = false;  // a later question may find more input
      break;                 // end of input answers as Esc
    }
    Pump(-1);
  }
  if (!wasRaw) LeaveRawMode();
  return key;
}

void XtermTerminal::DiscardTypedInput() {
  if (isatty(STDIN_FILENO)) tcflush(STDIN_FILENO, TCIFLUSH);
  decoder_.Reset();
}

void XtermTerminal::ConsoleOutput(std::string_view text, std::uint8_t attr) {
  if (g_outputGone) return;
  const bool colour = (attr & 0x7F) != 0x07 && isatty(STDOUT_FILENO);
  std::string out;
  if (colour) out += Sgr(attr, MonochromeTerminal());
  // Console lines carry data (option words, file names): no byte of them may act
  // on the terminal.
  out += text::VisibleCp437(text, true);
  if (colour) out += "\x1b[0m";
  std::fwrite(out.data(), 1, out.size(), stdout);
}

void XtermTerminal::ConsoleClearScreen() {
  if (!isatty(STDOUT_FILENO)) return;
  std::fputs("\x1b[0m\x1b[H\x1b[2J", stdout);
}

void XtermTerminal::ConsoleClearToEndOfLine(std::uint8_t attr) {
  if (g_outputGone || !isatty(STDOUT_FILENO)) return;
  std::string out;
  const bool colour = (attr & 0x7F) != 0x07;
  if (colour) out += Sgr(attr, MonochromeTerminal());
  out += "\x1b[K";
  if (colour) out += "\x1b[0m";
  std::fwrite(out.data(), 1, out.size(), stdout);
}

void XtermTerminal::VisiblePause(int ms) {
  // Nobody watches a terminal that is gone, nor a run that is ending.
  if (ms > 0 && !g_outputGone && !g_endRequested) ::usleep(static_cast<useconds_t>(ms) * 1000);
}

void XtermTerminal::Bell() {
  if (g_outputGone) return;
  std::fflush(stdout);
  WriteAll("\a", 1);
}

}  // namespace lv::platform
