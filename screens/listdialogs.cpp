// The windows of the event list, its loader and the history file.
#include "screens/listdialogs.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/eventfile.hpp"
#include "core/eventlist.hpp"
#include "core/history.hpp"
#include "core/paths.hpp"
#include "platform/terminal.hpp"
#include "screens/help.hpp"
#include "text/text.hpp"
#include "tui/buttonbar.hpp"
#include "tui/colors.hpp"
#include "tui/cursor.hpp"
#include "tui/dialog.hpp"
#include "tui/keyboard.hpp"
#include "tui/prompt.hpp"
#include "tui/screen.hpp"
#include "tui/window.hpp"

namespace lv::listdialogs {

// This file is made of the toolkit's drawing calls.
using namespace lv::tui;

namespace {

// A text centred on its own row of the current window.
void WriteCentred(const std::string& s) { WriteLine(text::CenterText(s, WindowWidth - 1)); }

// The small white-on-red error box of the history and event files.
void ErrorBox(const std::string& first, const std::string& second, const std::string& third = {}) {
  OpenDialog({.X1 = 10,
              .Y1 = 10,
              .X2 = 70,
              .Y2 = 20,
              .Title = "Error",
              .Colors = {WHITE, RED},
              .Coloring = DialogColoring::Alert,
              .Controls = 0,
              .Clear = false});
  WriteLine();
  WriteCentred(first);
  WriteCentred(second);
  if (!third.empty()) WriteCentred(third);
  PromptOk();
  CloseDialog();
}

}  // namespace

void ShowHelpTopic(const std::string& topic) {
  help::ShowHelp(help::HelpFileName, topic, 5, 5, ScreenCols - 5, ScreenRows - 5);
}

void ScreenListUI::ShowProgress(const evlist::ProgressText& progress) {
  pending_ = &progress;
  if ((progressCalls_++ & 31u) == 0 && ProgressFlushDue()) SettleProgress();
}

void ScreenListUI::SettleProgress() {
  // The next text, a new loop's first among them, is weighed against the clock at once.
  progressCalls_ = 0;
  if (!pending_) return;
  const evlist::ProgressText* const progress = pending_;
  pending_ = nullptr;
  progressText_.clear();
  progress->Write(progressText_);
  ShowMessage(progressText_);
}

void ScreenListUI::ShowMessage(const std::string& message) {
  SettleProgress();
  // Loading and updating a large file report every line and every step: the
  // message row is rewritten in place, and a longer text is cut so that it
  // cannot scroll itself out of the line. The result is the one ShowMessageLine
  // gives.
  PushColor();
  SetNormalColor(ColorTable[BLANK]);
  const platform::Cell blank{' ', TextAttr};
  PopColor();
  platform::TextPage& page = platform::Page();
  const int row = ScreenRows - 3;
  if (!InFullScreen() || !page.Inside(ScreenCols, row)) return;
  // The row is written whole, in one sweep: the terminal is sent only what
  // differs from what it shows when the page is next flushed.
  // The bytes of the cells are put together apart and copied in one piece, a
  // loop the compiler turns into a few vector steps.
  static_assert(sizeof(platform::Cell) == 2 && offsetof(platform::Cell, ch) == 0 &&
                offsetof(platform::Cell, attr) == 1);
  std::uint8_t bytes[2 * platform::PageColumns];
  const std::size_t width = static_cast<std::size_t>(ScreenCols);
  const std::size_t shown = std::min(message.size(), width);
  const std::uint8_t* text = reinterpret_cast<const std::uint8_t*>(message.data());
  for (std::size_t i = 0; i < shown; ++i) {
    bytes[2 * i] = text[i];
    bytes[2 * i + 1] = blank.attr;
  }
  for (std::size_t i = shown; i < width; ++i) {
    bytes[2 * i] = blank.ch;
    bytes[2 * i + 1] = blank.attr;
  }
  std::memcpy(&page.At(1, row), bytes, 2 * width);
  FlushProgress();
}

bool ScreenListUI::AskIgnoreDataError(int lineNumber, const std::string& shownLine, int column, int carets) {
  SettleProgress();
  PushCursor();
  HideCursor();
  OpenDialog({.X1 = 5,
              .Y1 = 7,
              .X2 = ScreenCols - 5,
              .Y2 = 19,
              .Title = "Error",
              .Colors = {YELLOW, RED},
              .Coloring = DialogColoring::Alert,
              .Controls = 0});
  WriteLine();
  WriteLine(evfile::DataErrorHeading(lineNumber));

  // The line gets one row after two blanks; when the marked columns lie beyond
  // it, the row starts further into the line so that the carets stay under them.
  const int room = WindowWidth - 2;
  column = std::max(column, 1);
  carets = std::clamp(carets, 1, room);
  const int shift = std::max(0, column + carets - 1 - room);
  SetHighColor(WHITE, RED);
  WriteText("  " + std::string(std::string_view(shownLine).substr(
                       std::min(static_cast<std::size_t>(shift), shownLine.size()),
                       static_cast<std::size_t>(room))));
  NewLine();
  SetAlertColor(YELLOW, RED);
  GotoXY(column - shift + 2, WhereY());
  WriteText(std::string(static_cast<std::size_t>(carets), '^'));
  NewLine();
  WriteCentred(evfile::IgnoreQuestion);
  PromptOkCancel();
  const bool ignore = LastKey == 'O';
  PopCursor();
  CloseDialog();
  return ignore;
}

bool ScreenListUI::AskTruncate(int recordNumber) {
  SettleProgress();
  PushCursor();
  HideCursor();
  OpenDialog({.X1 = 5,
              .Y1 = 7,
              .X2 = ScreenCols - 5,
              .Y2 = 17,
              .Title = "Load Error",
              .Colors = ColorTable[CONFIRM],
              .Coloring = DialogColoring::Alert,
              .Controls = 0});
  WriteLine();
  WriteCentred(evfile::NoMemoryText);
  WriteCentred(evfile::TruncateQuestion(recordNumber));
  ButtonBar bar("YN", 'Y');
  bar.RunButtonBar();
  const bool truncate = LastKey == 'Y';
  CloseDialog();
  PopCursor();
  return truncate;
}

bool ScreenListUI::ConfirmRemoval(const std::string& word, const ev::EventRecord& record) {
  SettleProgress();
  const evlist::RemovalQuestion q = evlist::RemovalQuestionFor(word, record);
  OpenDialog({.X1 = 5,
              .Y1 = 7,
              .X2 = ScreenCols - 5,
              .Y2 = 17,
              .Title = q.Title,
              .Colors = ColorTable[CONFIRM],
              .Coloring = DialogColoring::Alert});
  WriteLine();
  WriteCentred(q.Question);
  WriteCentred(q.Quoted);
  ButtonBar bar("YN", 'Y');
  const std::string topic = q.HelpTopic;
  bar.SetButtonHelp([topic](std::uint8_t) { ShowHelpTopic(topic); }, 0, KeyF1);
  Beep();
  bar.RunButtonBar();
  const bool yes = LastKey == 'Y';
  CloseDialog();
  return yes;
}

void ScreenListUI::ReportHistoryOpenError(const std::string& fileName) {
  SettleProgress();
  ErrorBox(hist::OpenErrorText(fileName), hist::DisabledText);
}

void ScreenListUI::ReportHistoryWriteError(const std::string& fileName) {
  SettleProgress();
  ErrorBox(hist::WriteErrorText(fileName), hist::DisabledText);
}

std::string EventFileErrorReason(platform::FileStatus status) {
  switch (status) {
    case platform::FileStatus::Locked:
      return "The file is in use by another program.";
    case platform::FileStatus::Denied:
      return "Permission to read it was refused.";
    case platform::FileStatus::TooLong:
      return "The file name is too long.";
    case platform::FileStatus::IsDirectory:
      return "The name is that of a directory.";
    case platform::FileStatus::NotAFile:
      return "The name is not that of a regular file.";
    case platform::FileStatus::IoError:
      return "It could not be read to its end.";
    default:
      return "It could not be read.";
  }
}

void ScreenListUI::ReportEventFileError(const std::string& fileName, platform::FileStatus status) {
  SettleProgress();
  PushCursor();
  HideCursor();
  ErrorBox("Error reading lorveter file " + paths::ShortenPath(fileName, 30), EventFileErrorReason(status),
           "Changes cannot be saved to this file.");
  PopCursor();
}

void ScreenListUI::ShowSaveProgress(int saved) {
  SettleProgress();
  if (SaveCountColumn <= 0) return;
  GotoXY(SaveCountColumn, WhereY());
  WriteText(text::IntToText(saved));
  FlushProgress();
}

ScreenListUI& ScreenUI() {
  static ScreenListUI ui;
  return ui;
}

}  // namespace lv::listdialogs
