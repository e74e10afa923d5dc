// Printing: the two lists, the status window, and the print data produced a page header
// or an event at a time and sent while the status window waits for its CANCEL.
#include "screens/print.hpp"

#include <algorithm>

#include "core/calendar.hpp"
#include "core/category.hpp"
#include "core/eventline.hpp"
#include "core/eventlist.hpp"
#include "core/paths.hpp"
#include "platform/printer.hpp"
#include "screens/listdialogs.hpp"
#include "screens/mainscreen.hpp"
#include "screens/mainscreenstate.hpp"
#include "screens/settingsrecord.hpp"
#include "text/cp437.hpp"
#include "text/text.hpp"
#include "tui/buttonbar.hpp"
#include "tui/colors.hpp"
#include "tui/keyboard.hpp"
#include "tui/mouse.hpp"
#include "tui/picklist.hpp"
#include "tui/prompt.hpp"
#include "tui/screen.hpp"
#include "tui/window.hpp"

namespace lv::print {

int PrintSelection = 0;
char PrintCategoryCode = cat::AllCategoriesCode;
std::string PrintSelectionText;
std::string PrintCategoryText;

namespace {

using ev::EventRecord;

// Each poll sends for this long: CANCEL stays live and a long list prints in seconds.
constexpr int StepMs = 15;
// The memo lines of an event with a text start under it.
constexpr std::size_t TextColumn = 26;

// Print progress, reset when a run starts.
std::string g_buffer;  // UTF-8, ready to send
std::size_t g_bufferPos = 0;
int g_lineCount = 0;
int g_stage = 1;
int g_page = 0;
int g_pageShown = 0;
EventRecord* g_current = nullptr;
bool g_finished = false;
int g_progressRow = 1;
// Set when every page went out.
bool g_printed = false;
// Set when the run ends by itself or by CANCEL in the "Printer not ready" box.
bool g_over = false;

// Text of the program (code page 437) as the printer gets it: the screen's glyphs, and
// "?" for control bytes, so that no text can send the printer a command.
void AppendText(std::string_view s) {
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    g_buffer += c < 0x20 ? std::string("?") : text::GlyphUtf8(c);
  }
}
void AppendLineEnd() { g_buffer += "\r\n"; }
void AppendFormFeed() { g_buffer += '\f'; }

void ResetProgress() {
  g_current = evlist::List.First;
  g_finished = false;
  g_lineCount = PageLines;
  g_stage = 1;
  g_buffer.clear();
  g_bufferPos = 0;
  g_page = 0;
  g_pageShown = 0;
}

EventRecord* NextPrinted(EventRecord* e) {
  while (e && !IsEventPrinted(e)) e = e->Next;
  return e;
}

// The header line with the date: the run's today, as the events are judged by it.
std::string DateLine() {
  const cal::DayNumber today = cal::Today();
  const cal::CalendarDate d = cal::DateOfDayNumber(today);
  return std::string(cal::WeekdayNames[cal::WeekdayOfNumber(today)]) + " " + cal::DateText(d) + " - " +
         PrintSelectionText + " - " + PrintCategoryText;
}

void FormatPrintEvent(const EventRecord* e) {
  g_buffer.clear();
  g_bufferPos = 0;
  if (!e || e->Deleted) return;
  const std::string line = EventLineOf(*e);
  AppendText(line);
  AppendLineEnd();
  ++g_lineCount;
  const bool hasText = line.find_first_not_of(' ', TextColumn) != std::string::npos;
  const std::string indent(hasText ? TextColumn : 0, ' ');
  for (int i = 1; i <= text::MemoLines::Count; ++i) {
    const std::string_view memo = e->Memos.line(i);
    if (memo.empty()) continue;
    AppendText(indent + std::string(memo));
    AppendLineEnd();
    ++g_lineCount;
  }
}

void FillPrintBuffer() {
  // A new page only for an event to print on it: the first page always comes, so a run
  // with nothing selected still shows what was asked for.
  if (g_lineCount >= PageLines && !g_finished && g_stage >= 5) {
    EventRecord* next = g_page == 0 ? g_current : g_current ? g_current->Next : nullptr;
    if (g_page == 0 || NextPrinted(next)) g_stage = 1;
  }
  if (g_stage <= 4) {
    g_buffer.clear();
    g_bufferPos = 0;
    if (g_stage == 1) {
      ++g_page;
      if (g_page > 1) AppendFormFeed();
      AppendLineEnd();
      AppendText(settings::ProgramTitle);
      AppendLineEnd();
      AppendText(DateLine());
      AppendLineEnd();
      AppendText("Page " + text::IntToText(g_page));
      AppendLineEnd();
      g_lineCount = 5;
    }
    AppendText(mainscreen::ColumnHeadings[static_cast<std::size_t>(g_stage - 1)]);
    AppendLineEnd();
    ++g_stage;
    ++g_lineCount;
    return;
  }
  const bool keep = g_stage == 5 && g_page == 1;
  g_stage = 6;
  if (!keep && g_current) g_current = g_current->Next;
  g_current = NextPrinted(g_current);
  FormatPrintEvent(g_current);
  if (!g_current && !g_finished) {
    g_buffer.clear();
    g_bufferPos = 0;
    AppendFormFeed();
    g_finished = true;
  }
}

void ShowProgress() {
  if (g_pageShown == g_page) return;
  using namespace lv::tui;
  HideMouse();
  PushColor();
  SetAccentColor(15, 10);
  PutInWindow(1, g_progressRow,
              text::CenterText("Print in progress - page " + text::IntToText(g_page), WindowWidth));
  PopColor();
  ShowMouse();
  g_pageShown = g_page;
}

// The "Printer not ready" box; true for Retry, false for CANCEL.
bool AskRetry() {
  using namespace lv::tui;
  PushColor();
  SetAlertColor(14, 4);
  HideMouse();
  OpenWindow(22, 9, 56, 16, "Error");
  ClearWindow();
  SetExactColor(15, 4);
  WriteLine();
  WriteText(text::CenterText("Printer not ready", WindowWidth));
  ShowMouse();
  auto bar = CreateButtonBar("", 'R');
  bar->AddButton("Retry", 'R', 'R');
  bar->AddButton("CANCEL", 'C', KeyEsc);
  Beep();
  bar->RunButtonBar();
  bar.reset();
  HideMouse();
  CloseWindow();
  PopColor();
  ShowMouse();
  return LastKey != KeyEsc;
}

// Not ready: Retry goes on (a command that has ended is started again with the run
// from its beginning, so that its output is whole); CANCEL ends the run at once.
bool NotReady() {
  if (!AskRetry()) {
    platform::PrinterCancel();
    g_over = true;
    return true;
  }
  if (platform::PrinterCommandEnded())
    ResetProgress();
  else
    platform::PrinterRetry();
  return false;
}

}  // namespace

std::string EventLineOf(const EventRecord& e) { return ev::FormatEventLine(e, cal::Today()); }

bool IsEventPrinted(const EventRecord* e) {
  if (!e || e->Deleted) return false;
  if (PrintCategoryCode != cat::AllCategoriesCode && PrintCategoryCode != e->Category) return false;
  const cal::DayNumber today = cal::Today();
  switch (PrintSelection) {
    case 1:
      return e->DueNumber == today;
    case 2:
      return true;
    case 3:
      return e->WarnStart <= today && today <= e->DueNumber;
    case 4:
      return e->SearchMatch;
    default:
      return false;
  }
}

bool PrintStep() {
  const std::int64_t deadline = platform::PrinterClock() + StepMs;
  for (;;) {
    if (!g_current && g_bufferPos >= g_buffer.size()) {
      switch (platform::PrinterFinish(deadline)) {
        case platform::PrinterEnd::Done:
          g_over = true;
          g_printed = true;
          return true;
        case platform::PrinterEnd::Waiting:
          return false;
        case platform::PrinterEnd::Failed:
          return NotReady();
      }
    }
    if (g_bufferPos >= g_buffer.size()) {
      FillPrintBuffer();
      continue;
    }
    const platform::PrinterWrite w =
        platform::PrinterSend(std::string_view(g_buffer).substr(g_bufferPos), deadline);
    g_bufferPos += w.taken;
    if (w.taken > 0) ShowProgress();
    if (w.notReady) return NotReady();
    if (g_bufferPos < g_buffer.size() || platform::PrinterClock() >= deadline) return false;
  }
}

void PrintEvents() {
  using namespace lv::tui;
  auto menu = CreatePickList(19, 6, 56, 16, "Print Events Menu", [] { listdialogs::ShowHelpTopic("PRINT"); });
  menu->AddPickItem("Today's Events");
  menu->SetPickItemData("1");
  if (evlist::List.AnyActive) {
    menu->AddPickItem("Active Events");
    menu->SetPickItemData("3");
  }
  if (mainscreen::ShowMatches) {
    menu->AddPickItem("Matches from Search");
    menu->SetPickItemData("4");
  }
  menu->AddPickItem("All Events");
  menu->SetPickItemData("2");
  menu->SetPickLetters("123456789");
  menu->SetPickControls(ControlCloseBox);
  menu->RunPickList();
  if (PickedIndex == 0) {
    menu->DonePickList();
    return;
  }
  PrintSelection = text::TextToInt(PickedData);
  PrintSelectionText = PickedText;

  const int count = cat::CategoryCount();
  const int n = std::min(count + 1, 11);
  auto categories = CreatePickList(20, 7, 57, 12 + n, "Category for Printing",
                                   [] { listdialogs::ShowHelpTopic("PrintCategory"); });
  for (int i = 1; i <= count; ++i) {
    const char code = cat::CategoryCodes[static_cast<std::size_t>(i - 1)];
    categories->AddPickItem(std::string(1, code) + " - " + cat::CategoryDescription(i));
    categories->SetPickItemKey(static_cast<KeyCode>(code));
  }
  categories->PickListGoTo(2);
  categories->SetPickControls(ControlCloseBox);
  categories->RunPickList();
  if (PickedIndex == 0) {
    categories->DonePickList();
    menu->DonePickList();
    return;
  }
  PrintCategoryCode = cat::CategoryCodes[static_cast<std::size_t>(PickedIndex - 1)];
  PrintCategoryText =
      std::string("Catagory \"") + PrintCategoryCode + "\" - " + cat::CategoryDescription(PickedIndex);

  HideMouse();
  PushColor();
  OpenWindow(21, 8, 58, 18, "Status");
  DrawWindowControls(ControlCloseBox);
  ClearWindow();
  PutInWindow(1, 2, text::CenterText("Printing " + PrintSelectionText, WindowWidth));
  PutInWindow(1, 3, text::CenterText(PrintCategoryText, WindowWidth));
  ShowMouse();
  g_progressRow = 5;

  ResetProgress();
  g_over = false;
  g_printed = false;
  platform::StartPrinterRun();
  auto bar = CreateButtonBar("C", 'O');
  bar->SetButtonPoll(PrintStep);
  bar->RunButtonBar();
  bar.reset();
  // CANCEL in the status window: a command is ended before its pipe is closed.
  if (!g_over) platform::PrinterCancel();

  CloseWindow();
  PopColor();
  categories->DonePickList();
  menu->DonePickList();
  if (g_printed) listdialogs::ScreenUI().ShowMessage(PrintedText(platform::PrinterDestination()));
}

std::string PrintedText(const std::string& destination) {
  if (!destination.empty() && destination[0] == '|')
    return "Printed through the command " + text::Trim(destination.substr(1));
  return "Printed to " + paths::ShortenPath(destination, 60);
}

}  // namespace lv::print
