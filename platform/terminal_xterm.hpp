// The xterm backend: the page on an xterm-compatible terminal, raw input, SGR mouse.
#pragma once

#include <string>
#include <vector>

#include "platform/terminal.hpp"

namespace lv::platform {

class XtermTerminal : public TerminalBackend {
 public:
  static XtermTerminal& Instance();

  void EnterFullScreen() override;
  void LeaveFullScreen() override;
  bool FullScreen() const override { return fullScreen_; }
  TerminalSize Size() override;
  int Colors() override;
  void Present(const TextPage& page, const CursorView& cursor, bool monochrome) override;
  void Pump(int waitMs) override;
  std::uint8_t ReadLineModeKey() override;
  void DiscardTypedInput() override;
  void ConsoleOutput(std::string_view text, std::uint8_t attr) override;
  void ConsoleClearToEndOfLine(std::uint8_t attr) override;
  void ConsoleClearScreen() override;
  void Bell() override;
  void VisiblePause(int ms) override;

 private:
  XtermTerminal() = default;
  bool ReadBytes(int waitMs);
  void Drain();
  std::string Sgr(std::uint8_t attr, bool monochrome) const;

  bool fullScreen_ = false;
  bool inputClosed_ = false;
  InputDecoder decoder_;
  // What the terminal shows now, so that only changed cells are written.
  std::vector<Cell> shown_;
  int shownCols_ = 0;
  int shownRows_ = 0;
  int shownPageRows_ = 0;
  bool shownMonochrome_ = false;
  bool invalid_ = true;
  CursorView shownCursor_;
  // The page and cursor of the last flush, to skip a flush that has nothing to do.
  std::vector<Cell> lastPage_;
  CursorView lastCursor_;
  bool cursorShown_ = false;
  bool shapeKnown_ = false;  // the DECSCUSR shape sent since entering
  int colors_ = -1;
  std::string frame_;
};

// SIGTERM, SIGHUP and SIGINT wait (pending) from HoldEndSignals until ReleaseEndSignals;
// for EndingDeferred, which nests them.
void HoldEndSignals();
void ReleaseEndSignals();

// The number of colours the terminal type's description gives (terminfo max_colors),
// from TERM and the terminfo directories; guessed from TERM when no description is found.
int TerminfoColors(const std::string& term);

}  // namespace lv::platform
