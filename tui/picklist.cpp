// Pick lists: paging, letters, hot keys, the button panel, mouse lines, double click and
// the pointer-following drag with its scroll pauses.
#include "tui/picklist.hpp"

#include <algorithm>

#include "platform/clock.hpp"
#include "platform/terminal.hpp"
#include "text/text.hpp"
#include "tui/colors.hpp"
#include "tui/cursor.hpp"
#include "tui/prompt.hpp"
#include "tui/screen.hpp"

namespace lv::tui {

// Choose fills all four results and Cancel zeroes the index and heading count and clears the text.
// Cancel leaves PickedData alone, but RunPickList has already cleared it when the run began.
int PickedIndex = 0;
int PickedHeadings = 0;
std::string PickedText;
std::string PickedData;

namespace {

// Entry i belongs to button number i + 1. Buttons 1-4 sit on the upper panel row and 5-9 on the
// bottom row. kButtonKeys runs in parallel and gives the key a click on that button's region
// produces.
constexpr std::array<std::string_view, PickList::ButtonCount> kDefaultLabels = {
    " PgUp ", " Home ", "  Ok  ", " Cancel ", " PgDn ", " End  ", " Help ", " \x18 ", " \x19 "};
constexpr std::array<KeyCode, PickList::ButtonCount> kButtonKeys = {
    KeyPgUp, KeyHome, KeyEnter, KeyEsc, KeyPgDn, KeyEnd, KeyF1, KeyUp, KeyDown};

// kDoubleLine pads heading lines on both sides of their text; kSingleLine draws the rule under the
// page when the list is longer than one page.
constexpr char kDoubleLine = '\xCD';
constexpr char kSingleLine = '\xC4';

// One step of the scrolling effect: shown, then a pause a watcher can see.
void Pause(int ms) {
  FlushScreen();
  platform::VisiblePause(ms);
}

}  // namespace

void PickListNoHelp() { NoHelpBox(22, 53); }

// Each zero corner is replaced in order, so right and bottom use the defaulted left and top; all
// zeros give the box 15,4 to 60,21.
PickList::PickList(int left, int top, int right, int bottom, std::string_view title, HelpProc help)
    : help_(help ? std::move(help) : HelpProc(PickListNoHelp)) {
  if (left == 0) left = 15;
  if (top == 0) top = 4;
  if (right == 0) right = left + 45;
  if (bottom == 0) bottom = top + 17;
  box_ = BoxRect{left, top, right, bottom};

  PushColor();
  if (!MouseReady) InitMouse();
  // The pointer visibility is a counter, so hiding may take several calls; Finish shows the
  // pointer again only if it was visible here.
  savedVisible_ = MouseVisible();
  while (MouseVisible()) HideMouse();
  TakeClick();
  PushCursor();
  HideCursor();

  SetNormalColor(WHITE, BLUE);
  OpenWindow(left, top, right, bottom, title);
  // The 14 is the width of the waiting text, which is centred; in a window 44 wide it starts at
  // column 15.
  tui::PutInWindow(std::max(1, (WindowWidth - 14) / 2), std::max(1, WindowHeight / 2), "Please Wait...");
  GotoXY(1, 1);

  // The five rows left over below the page hold the rule line and the two button rows. A window 16
  // rows high gives 11 lines a page.
  pageSize_ = std::clamp(WindowHeight - 5, 1, MaxPageLines);
  // DrawPickList clears and refills the whole region table, so Finish puts these saved regions
  // back.
  SaveMouseRegions(savedRegions_);
  for (std::size_t i = 0; i < labels_.size(); ++i) labels_[i] = std::string(kDefaultLabels[i]);
}

PickList::~PickList() { Finish(); }

// Lines are ignored once LayOut has run or the list is finished. itemWidth_ starts at 13 and grows
// to the longest text, and every line is padded to that width.
void PickList::AddLine(std::string_view text, bool heading) {
  if (!layoutNeeded_ || finished_) return;
  PickListItem item;
  item.heading = heading;
  item.text = text::Cut(text, text::MaxTextLength);
  itemWidth_ = std::max(itemWidth_, static_cast<int>(item.text.size()));
  items_.push_back(std::move(item));
}

void PickList::AddPickItem(std::string_view text) { AddLine(text, false); }

void PickList::AddPickHeading(std::string_view text) { AddLine(text, true); }

void PickList::SetPickItemData(std::string_view data) {
  if (items_.empty() || !layoutNeeded_) return;
  items_.back().hasData = true;
  items_.back().data = text::Cut(data, text::MaxTextLength);
}

// Only MaxPageLines letters can ever be used, because the letters restart on each page.
void PickList::SetPickLetters(std::string_view letters) { letters_ = text::Cut(letters, MaxPageLines); }

void PickList::SetPickItemKey(KeyCode key) {
  if (!items_.empty() && layoutNeeded_) items_.back().hotKey = key;
}

// With 10 lines a page, n = 23 gives top_ 20 and line_ 3, so the page starts at item 21 and the
// bar sits on item 23.
void PickList::PickListGoTo(int n) {
  if (n < 1 || n > ItemCount()) return;
  top_ = (n - 1) / pageSize_ * pageSize_;
  line_ = (n - 1) % pageSize_ + 1;
  positioned_ = true;
}

void PickList::SetPickIdle(IdleProc idle) { idle_ = std::move(idle); }

void PickList::SetPickButtonLabel(int number, std::string_view label) {
  if (number < 1 || number > ButtonCount) return;
  labels_[static_cast<std::size_t>(number - 1)] = text::Cut(label, 8);
}

void PickList::SetPickControls(std::uint8_t flags) { controls_ = flags; }

// LayOut runs once, before the first draw, so the two columns added for the letter prefix are
// added only once. The list is centred: with a window 44 wide and items 20 wide, it spans columns
// 12 to 33.
void PickList::LayOut() {
  if (controls_ != 0) DrawWindowControls(controls_);
  if (!letters_.empty()) extraWidth_ += 2;
  listLeft_ = (WindowWidth - itemWidth_) / 2;
  listRight_ = listLeft_ + itemWidth_ + extraWidth_ - 1;
  // Lines wider than the box are cut at its frame rather than drawn over the screen
  // around it, which closing the box would not restore.
  listLeft_ = std::max(listLeft_, 1);
  // The right edge stays inside the window but never falls left of listLeft_.
  listRight_ = std::clamp(listRight_, listLeft_, std::max(WindowWidth, listLeft_));
  if (!positioned_) {
    top_ = 0;
    line_ = 1;
  }
  layoutNeeded_ = false;
}

// A page holds at most pageSize_ lines and fewer on the last page. line_ is pulled back onto the
// page after a page key or scroll shortens it.
void PickList::FillPickPage() {
  linesOnPage_ = std::min(pageSize_, ItemCount() - top_);
  line_ = std::clamp(line_, 1, std::max(linesOnPage_, 1));
  pageLetters_.assign(static_cast<std::size_t>(std::max(linesOnPage_, 0)), 0);
  std::size_t next = 0;
  for (int i = 0; i < linesOnPage_; ++i) {
    // Headings take no letter and the letters restart on each page. With "ABC", a page of heading,
    // item, item gets none, A, B.
    if (items_[static_cast<std::size_t>(top_ + i)].heading || next >= letters_.size()) continue;
    pageLetters_[static_cast<std::size_t>(i)] = letters_[next++];
  }
}

// Button regions follow the line regions: with 10 lines on the page, buttons take regions 11 to
// 19. The most is 50 + 9 = 59, within the 60-entry table.
void PickList::DrawPickButton(int number, int col, int row) {
  if (number == 3)
    SetReverseColor(WHITE, GREEN);
  else
    SetReverseColor(BLUE, GREEN);
  const std::string& label = labels_[static_cast<std::size_t>(number - 1)];
  tui::PutInWindow(col, row, label);
  SetMouseRegion(linesOnPage_ + number, col, col + static_cast<int>(label.size()) - 1, row, row,
                 kButtonKeys[static_cast<std::size_t>(number - 1)]);
}

// Old regions are cleared first so lines of the previous page cannot still be clicked; the pointer
// stays hidden while drawing.
void PickList::DrawPickList() {
  PushColor();
  ClearMouseRegions();
  HideMouse();
  FillPickPage();

  // The frame around the list is drawn once per run, one column wider than the list on each side
  // and kept inside the box. FrameSet is restored so the single frame style does not carry over to
  // other boxes.
  if (!panelDrawn_) {
    const FrameChars frames = FrameSet;
    UseSingleFrame();
    const int fx1 = std::max(box_.x1 + listLeft_ - 1, box_.x1);
    const int fx2 = std::min(box_.x1 + listRight_ + 1, box_.x2);
    DrawFrame(fx1, box_.y1 + 1, fx2, box_.y2 - 4, "");
    SetTextWindow(box_.x1 + 1, box_.y1 + 2, box_.x2 - 1, box_.y2 - 1);
    FrameSet = frames;
    panelDrawn_ = true;
  }
  // Both button rows start from the same column and leave a one-column gap after each label. A
  // window 58 wide puts the first button at column 16 and the second at 23.
  int col = (WindowWidth - 28) / 2;
  for (int b = 1; b <= 4; ++b) {
    DrawPickButton(b, col + 1, WindowHeight - 2);
    col += 1 + static_cast<int>(labels_[static_cast<std::size_t>(b - 1)].size());
  }
  col = (WindowWidth - 28) / 2;
  for (int b = 5; b <= ButtonCount; ++b) {
    DrawPickButton(b, col + 1, WindowHeight);
    col += 1 + static_cast<int>(labels_[static_cast<std::size_t>(b - 1)].size());
  }

  const int full = itemWidth_ + extraWidth_;
  for (int i = 1; i <= pageSize_; ++i) {
    // Rows past the end of a short last page are blanked so lines from the previous page do not
    // remain.
    if (i > linesOnPage_) {
      SetNormalColor(WHITE, BLUE);
      tui::PutInWindow(listLeft_, i, std::string(static_cast<std::size_t>(full), ' '));
      continue;
    }
    const PickListItem& item = items_[static_cast<std::size_t>(top_ + i - 1)];
    if (i == line_)
      SetReverseColor(WHITE, CYAN);
    else if (item.heading)
      SetNormalColor(LIGHTGREEN, BLACK);
    else
      SetNormalColor(WHITE, BLACK);
    std::string s;
    if (item.heading) {
      const int len = static_cast<int>(item.text.size());
      s.assign(static_cast<std::size_t>(std::max((full - len) / 2, 0)), kDoubleLine);
      s += item.text;
      if (static_cast<int>(s.size()) < full) s.append(static_cast<std::size_t>(full) - s.size(), kDoubleLine);
    } else {
      // The letter prefix is two columns, the letter and a dot, or two blanks for a line without a
      // letter. It matches the two extra columns added in LayOut.
      if (!letters_.empty()) {
        const char letter = pageLetters_[static_cast<std::size_t>(i - 1)];
        s = letter != 0 ? std::string{letter, '.'} : std::string("  ");
      }
      s += ' ';
      s += item.text;
      if (static_cast<int>(item.text.size()) < itemWidth_)
        s.append(static_cast<std::size_t>(itemWidth_) - item.text.size(), ' ');
      s += ' ';
    }
    tui::PutInWindow(listLeft_, i, s);
    SetMouseRegion(i, listLeft_, listRight_, i, i, static_cast<std::uint8_t>(256 - i));
  }

  if (ItemCount() > pageSize_) {
    SetNormalColor(WHITE, BLUE);
    tui::PutInWindow(listLeft_, pageSize_ + 1,
                     std::string(static_cast<std::size_t>(itemWidth_), kSingleLine));
    SetHighColor(YELLOW, BLUE);
    // "[End of List]" shows when this page reaches the last item, else "[More...]"; either ends
    // one column before listRight_.
    const std::string_view mark = top_ + linesOnPage_ >= ItemCount() ? "[End of List]" : "[More...]";
    tui::PutInWindow(listRight_ - static_cast<int>(mark.size()), pageSize_ + 1, mark);
  }
  ShowMouse();
  PopColor();
}

bool PickList::MoveUp() {
  if (line_ > 1) {
    --line_;
    return true;
  }
  if (top_ > 0) {
    --top_;
    return true;
  }
  return false;
}

// At the last line of the page the list scrolls by one item while items remain below, so pages
// need not start on a multiple of pageSize_.
bool PickList::MoveDown() {
  if (line_ < linesOnPage_) {
    ++line_;
    return true;
  }
  if (top_ + linesOnPage_ < ItemCount()) {
    ++top_;
    return true;
  }
  return false;
}

// Follows the pointer while the left button stays down on the list; at the frame above
// the list or the line after the last the page scrolls, slowly at first.
bool PickList::FollowPointer() {
  // The first three edge scrolls pause for these times and later ones do not pause, so scrolling
  // speeds up the longer the button is held.
  static constexpr int kPauses[] = {300, 200, 100};
  std::size_t scrolls = 0;
  bool moved = false;
  // Each IsButtonDown call applies the next report, so Mouse.x and Mouse.y are fresh in every
  // turn. Leaving the list's columns, or going more than four rows below its last line, ends the
  // loop.
  while (IsButtonDown(1)) {
    const int col = MouseColumn(Mouse.x);
    const int row = MouseRow(Mouse.y);
    if (col < listLeft_ || col > listRight_ || row < 0 || row > linesOnPage_ + 4) break;
    const int oldTop = top_;
    bool step = false;
    // Row 0 is the frame above the list and linesOnPage_ + 1 is the row after the last line; rows
    // further down keep the loop going without moving the bar.
    if (row < line_)
      step = MoveUp();
    else if (row > line_ && row <= linesOnPage_ + 1)
      step = MoveDown();
    if (!step) continue;
    moved = true;
    DrawPickList();
    // The pause applies only when the page itself scrolled while the pointer was on one of the two
    // edge rows.
    if (top_ != oldTop && (row == 0 || row == linesOnPage_ + 1)) {
      if (scrolls < std::size(kPauses)) Pause(kPauses[scrolls]);
      ++scrolls;
    }
  }
  return moved;
}

// index counts headings. In the list heading, A, B, heading, C, choosing C (index 5) gives
// PickedHeadings 2 and PickedIndex 3.
void PickList::Choose(int index) {
  const PickListItem& item = items_[static_cast<std::size_t>(index - 1)];
  int headings = 0;
  for (int i = 0; i < index - 1; ++i)
    if (items_[static_cast<std::size_t>(i)].heading) ++headings;
  PickedText = item.text;
  PickedData = item.hasData ? item.data : std::string();
  PickedHeadings = headings;
  PickedIndex = index - headings;
  done_ = true;
}

void PickList::Cancel() {
  PickedIndex = 0;
  PickedHeadings = 0;
  PickedText.clear();
  done_ = true;
}

// After Finish a run does nothing. With no items the run returns at once and PickedIndex stays 0.
void PickList::RunPickList() {
  if (finished_) return;
  ClearWindow();
  ShowMouse();
  if (layoutNeeded_) LayOut();
  // A second run starts from a cleared list area: the panel is drawn again.
  panelDrawn_ = false;

  PickedIndex = 0;
  PickedHeadings = 0;
  PickedText.clear();
  PickedData.clear();
  if (items_.empty()) {
    HideMouse();
    return;
  }

  DrawPickList();
  done_ = false;
  // Each turn reads input, turns a click or letter into a line, runs help on F1 and clears the key
  // so ApplyPickKey ignores it, applies the key, then redraws. The idle procedure runs only on a
  // turn with no event and no key.
  while (!done_) {
    ReadPickInput();
    bool redraw = TakeLineOfInput();
    if (LastKey == KeyF1) {
      help_();
      LastKey = 0;
    }
    if (ApplyPickKey()) redraw = true;
    if (!done_ && redraw) DrawPickList();
    if (!done_ && InputEvent == InputNone && LastKey == 0 && idle_) idle_();
  }
  HideMouse();
}

bool PickList::DoublePressOnCurrentLine() {
  // A press on the current line: the second one within 1 to 6 ticks is Enter, otherwise
  // the bar follows the pointer until the button is released.
  if (!IsButtonDown(1)) {
    pressHandled_ = false;
    return false;
  }
  const TextWindow w = CurrentTextWindow();
  // The press position is used rather than the current one, so a press is judged where it began.
  const int col = PixelToColumn(Mouse.pressX) - w.x1 + 1;
  const int row = PixelToRow(Mouse.pressY) - w.y1 + 1;
  if (pressHandled_ || row != line_ || col < listLeft_ || col > listRight_) return false;
  pressHandled_ = true;
  const std::int32_t now = platform::TicksSinceMidnight();
  const std::int32_t since = now - pressTicks_;
  // A second press on the same item 1 to 6 ticks after the first counts as Enter; a gap of 0 ticks
  // does not count.
  if (pressLine_ == CurrentItem() && since >= 1 && since <= 6) {
    pressLine_ = 0;
    return true;
  }
  pressLine_ = CurrentItem();
  pressTicks_ = now;
  FollowPointer();
  return false;
}

void PickList::ReadPickInput() {
  if (DoublePressOnCurrentLine()) {
    LastKey = KeyEnter;
    InputEvent = InputKey;
  } else {
    GetKey(true);
  }
}

bool PickList::TakeLineOfInput() {
  bool moved = false;
  // A click on a line of the page makes it current.
  if (InputEvent == InputClick && LastKey != 0 && 256 - LastKey <= linesOnPage_) {
    line_ = 256 - LastKey;
    LastKey = 0;
    InputEvent = InputNone;
    moved = true;
  }
  // A page letter chooses its line.
  if (LastKey != 0 && !letters_.empty()) {
    const KeyCode up = UpCaseKey(LastKey);
    for (int i = 0; i < linesOnPage_; ++i) {
      const char letter = pageLetters_[static_cast<std::size_t>(i)];
      if (letter != 0 && static_cast<KeyCode>(letter) == up) {
        line_ = i + 1;
        LastKey = KeyEnter;
        break;
      }
    }
  }
  return moved;
}

bool PickList::ApplyPickKey() {
  switch (LastKey) {
    case 0:
      return false;
    case KeyEnter:
      // Enter on a heading does nothing. Choosing ends the loop through done_, so no redraw is
      // asked for.
      if (!items_[static_cast<std::size_t>(CurrentItem() - 1)].heading) Choose(CurrentItem());
      return false;
    case KeyEsc:
      Cancel();
      return false;
    case KeyDown:
      return MoveDown();
    case KeyUp:
      return MoveUp();
    case KeyPgDn:
    case KeyPgUp:
    case KeyHome:
    case KeyEnd:
      return PageKey(LastKey);
    default: {
      // An item's hot key chooses it.
      const KeyCode up = UpCaseKey(LastKey);
      for (int i = 0; i < ItemCount(); ++i) {
        const PickListItem& item = items_[static_cast<std::size_t>(i)];
        if (!item.heading && item.hotKey != 0 && item.hotKey == up) {
          Choose(i + 1);
          break;
        }
      }
      return false;
    }
  }
}

bool PickList::PageKey(KeyCode key) {
  switch (key) {
    case KeyPgDn:
      // With 25 items and 10 lines a page, PgDn goes from top_ 10 to 20 and then stops. The page
      // at 20 shows only 5 lines.
      if (top_ + linesOnPage_ >= ItemCount()) return false;
      top_ = std::min(top_ + pageSize_, ItemCount() - 1);
      return true;
    case KeyPgUp:
      if (top_ <= 0) return false;
      top_ = std::max(top_ - pageSize_, 0);
      return true;
    case KeyHome:
      // Home first moves the bar to the page's first line; a second press scrolls to the top of
      // the list.
      if (line_ != 1) {
        line_ = 1;
      } else if (top_ != 0) {
        top_ = 0;
      } else {
        return false;
      }
      return true;
    case KeyEnd:
      if (line_ != linesOnPage_) {
        line_ = linesOnPage_;
      } else if (top_ + linesOnPage_ < ItemCount()) {
        top_ = ItemCount() - 1;
        line_ = 1;
      } else {
        return false;
      }
      return true;
    default:
      return false;
  }
}

void PickList::DonePickList() { Finish(); }

// Finish undoes each push the constructor made. finished_ makes a second call, such as
// DonePickList followed by the destructor, do nothing.
void PickList::Finish() {
  if (finished_) return;
  finished_ = true;
  items_.clear();
  PopColor();
  if (savedVisible_) ShowMouse();
  PopCursor();
  RestoreMouseRegions(savedRegions_);
  HideMouse();
  CloseWindow();
  ShowMouse();
}

std::unique_ptr<PickList> CreatePickList(int left, int top, int right, int bottom, std::string_view title,
                                         PickList::HelpProc help) {
  return std::make_unique<PickList>(left, top, right, bottom, title, std::move(help));
}

}  // namespace lv::tui
