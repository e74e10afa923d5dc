// Pick lists: a framed box of lines shown page by page, one of which the user chooses.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tui/keyboard.hpp"
#include "tui/mouse.hpp"
#include "tui/window.hpp"

namespace lv::tui {

// What the last run chose; cleared by every run. PickedIndex counts only the lines that
// are not headings (0: nothing chosen), so PickedIndex + PickedHeadings is the line's
// position in the whole list.
extern int PickedIndex;
extern int PickedHeadings;
extern std::string PickedText;
extern std::string PickedData;

// One line of a list.
struct PickListItem {
  bool heading = false;  // shown centred between double lines; cannot be chosen
  KeyCode hotKey = 0;    // 0: none
  std::string text;
  bool hasData = false;
  std::string data;
};

class PickList {
 public:
  using HelpProc = std::function<void()>;
  using IdleProc = std::function<void()>;

  static constexpr int MaxPageLines = 50;
  static constexpr int ButtonCount = 9;

  // Opens the box at once with "Please Wait..." while the caller fills it. A 0 corner takes
  // a default (left 15, top 4, right left + 45, bottom top + 17); without a help procedure
  // the list offers its own "no help" box.
  PickList(int left, int top, int right, int bottom, std::string_view title, HelpProc help = {});
  virtual ~PickList();
  PickList(const PickList&) = delete;
  PickList& operator=(const PickList&) = delete;

  // Lines can only be added before the first run.
  virtual void AddPickItem(std::string_view text);
  // Attaches a data text to the line added last.
  virtual void SetPickItemData(std::string_view data);
  virtual void AddPickHeading(std::string_view text);
  // The lines of each page (headings skipped) take these letters in order; typing one
  // chooses its line at once.
  virtual void SetPickLetters(std::string_view letters);
  // Typing the key chooses the line added last, wherever it is in the list.
  virtual void SetPickItemKey(KeyCode key);
  // Line n (headings counted, 1-based) is current when the list runs; ignored when there
  // is no such line.
  virtual void PickListGoTo(int n);
  // Called while no input arrives.
  virtual void SetPickIdle(IdleProc idle);
  // Panel buttons 1-9: " PgUp ", " Home ", "  Ok  ", " Cancel ", " PgDn ", " End  ",
  // " Help ", " ↑ ", " ↓ "; other numbers are ignored.
  virtual void SetPickButtonLabel(int number, std::string_view label);
  // Window controls drawn when the list is first laid out (ControlCloseBox ...).
  virtual void SetPickControls(std::uint8_t flags);
  // Runs until a line is chosen or the list is left, then sets the Picked... results.
  virtual void RunPickList();
  // Restores colours, cursor, mouse regions and the screen. The destructor does it when
  // the caller did not.
  virtual void DonePickList();

  // The state a caller or a test may look at.
  int ItemCount() const { return static_cast<int>(items_.size()); }
  const PickListItem& Item(int n) const { return items_[static_cast<std::size_t>(n - 1)]; }
  int PageSize() const { return pageSize_; }
  int TopItem() const { return top_ + 1; }  // 1-based
  int CurrentLine() const { return line_; }
  int LinesOnPage() const { return linesOnPage_; }
  int CurrentItem() const { return top_ + line_; }  // 1-based
  int ItemWidth() const { return itemWidth_; }
  int ListLeft() const { return listLeft_; }  // inside the text window
  int ListRight() const { return listRight_; }
  BoxRect Box() const { return box_; }
  const std::string& ButtonLabel(int number) const { return labels_[static_cast<std::size_t>(number - 1)]; }

 protected:
  // The item references and letters of the current page.
  virtual void FillPickPage();
  virtual void DrawPickButton(int number, int col, int row);

 private:
  void AddLine(std::string_view text, bool heading);
  void DrawPickList();
  void LayOut();
  void Choose(int index);
  void Cancel();
  bool MoveUp();
  bool MoveDown();
  bool FollowPointer();
  // The steps of one turn of RunPickList: the mouse button on the current line (true:
  // a double press, which is Enter), the key read, a click or a page letter turned into
  // a line, the key's action (true: the page is drawn again).
  bool DoublePressOnCurrentLine();
  void ReadPickInput();
  bool TakeLineOfInput();
  bool ApplyPickKey();
  bool PageKey(KeyCode key);
  // Writes a text in the current attribute at a column and row of the text window, cut at
  // the window's edges.
  void Finish();

  BoxRect box_;
  HelpProc help_;
  IdleProc idle_;
  std::vector<PickListItem> items_;
  int itemWidth_ = 13;
  int extraWidth_ = 2;
  int pageSize_ = 1;
  int top_ = 0;   // index of the page's first item
  int line_ = 1;  // current line on the page
  int linesOnPage_ = 0;
  int listLeft_ = 1, listRight_ = 1;
  bool panelDrawn_ = false;
  bool layoutNeeded_ = true;
  bool positioned_ = false;
  bool done_ = false;
  bool finished_ = false;
  bool savedVisible_ = false;
  std::uint8_t controls_ = 0;
  MouseRegionBlock savedRegions_{};
  std::string letters_;
  std::vector<char> pageLetters_;  // one per line of the page; 0 for none
  std::array<std::string, ButtonCount> labels_;
  // The last press on the current line, for the double click.
  int pressLine_ = 0;
  std::int32_t pressTicks_ = 0;
  // The press the pointer-following has already taken care of, until its release is seen.
  bool pressHandled_ = false;
};

// The list object a caller creates, fills, runs and frees.
std::unique_ptr<PickList> CreatePickList(int left, int top, int right, int bottom, std::string_view title,
                                         PickList::HelpProc help = {});

// The list's own help when the caller gives none: "Sorry, no help available".
void PickListNoHelp();

// How the list pauses between scroll steps while the pointer is held on its edge; tests
// replace it to see the pauses without waiting (nullptr: the real pause).

}  // namespace lv::tui
