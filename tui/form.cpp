// Entry forms: field editing, date completion and steps, validation, the push buttons, the
// mouse and the built-in help box.
#include "tui/form.hpp"

#include <algorithm>

#include "core/calendar.hpp"
#include "core/recurrence.hpp"
#include "platform/clock.hpp"
#include "text/text.hpp"
#include "tui/colors.hpp"
#include "tui/cursor.hpp"
#include "tui/prompt.hpp"
#include "tui/window.hpp"

namespace lv::tui {

// 0 while a form runs, 1 once it is accepted, 2 once it is cancelled. DoneForm puts back the value
// held by an outer running form.
std::uint8_t FormResult = 0;

namespace {

// Forms whose RunForm has not returned: a form created while one runs belongs to a check
// routine or key filter, and hands the outer form's result back when it is done.
int g_runningForms = 0;

// A field with more than one of these bits set gets type 0 from Type and is edited as plain text.
constexpr std::uint16_t TypeBits = FieldDate | FieldNumeric | FieldLetters | FieldCheckBox;
// Fields take mouse regions 1..count and the three buttons take count+1..count+3.
constexpr int MaxFormFields = MouseRegionCount - 3;  // the buttons need three regions
constexpr int MinYear = 1000;
constexpr int MaxYear = 9999;

// Indexed by WeekdayOf minus one, so WeekdayOf's 1 must be the day named first here.
const char* const kWeekdays[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string DateString(int m, int d, int y) {
  return cal::ZeroPad(m, 2) + "/" + cal::ZeroPad(d, 2) + "/" + cal::ZeroPad(y, 4);
}

// A word of at most nine digits as a number; -1 for anything else.
int WordNumber(const std::string& w) {
  if (w.empty() || w.size() > 9 || !std::all_of(w.begin(), w.end(), [](char c) { return IsDigit(c); }))
    return -1;
  return std::stoi(w);
}

// MM/DD/YYYY of a valid date with a four-digit year.
bool IsCompleteDate(std::string_view s) {
  if (s.size() != 10 || s[2] != '/' || s[5] != '/') return false;
  for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (!IsDigit(s[static_cast<std::size_t>(i)])) return false;
  const int m = std::stoi(std::string(s.substr(0, 2)));
  const int d = std::stoi(std::string(s.substr(3, 2)));
  const int y = std::stoi(std::string(s.substr(6, 4)));
  return m >= 1 && m <= 12 && y >= MinYear && d >= 1 && d <= cal::DaysInMonth(m, y);
}

// Puts a field's screen cells back after something was written over them.
bool Overlaps(int col, int row, int length, const FormField& f) {
  // Two runs of cells on one row overlap when each starts no later than the other ends. A message
  // at columns 10-19 and a field at 15-24 overlap, because 15 <= 19 and 10 <= 24.
  auto hit = [&](int c, int r, int w) { return r == row && c <= col + length - 1 && col <= c + w - 1; };
  return hit(f.col, f.row, f.width) ||
         (!f.label.empty() && hit(f.labelCol, f.labelRow, static_cast<int>(f.label.size())));
}

}  // namespace

// The search starts from tomorrow, so naming today's weekday gives the date a week ahead. Every
// weekday occurs within seven days, so the empty result comes only from a name not in kWeekdays.
std::string NextWeekdayDate(std::string_view weekday) {
  const platform::LocalTime now = platform::Now();
  int m = now.month, d = now.day, y = now.year;
  for (int i = 0; i < 7; ++i) {
    rec::NextDay(m, d, y);
    if (weekday == kWeekdays[cal::WeekdayOf(m, d, y) - 1]) return DateString(m, d, y);
  }
  return {};
}

bool CompleteDateValue(std::string& value) {
  // Steps: a weekday name becomes its next date, separators become spaces, and a missing month or
  // year is taken from today. For example, "3-15" becomes "3 15", then "3 15 YY" with YY the
  // current year mod 100, then 03/15 with the current century added to YY.
  std::string t = text::UpperCase(text::Trim(value));
  for (const char* w : kWeekdays)
    if (t == w) t = NextWeekdayDate(t);
  for (char& c : t)
    if (c == '-' || c == '.' || c == '/') c = ' ';
  const platform::LocalTime now = platform::Now();
  // A single word is taken as a day in the current month.
  if (text::WordCount(t) == 1) t = std::to_string(now.month) + " " + t;
  if (text::WordCount(t) == 2) t += " " + std::to_string(now.year % 100);
  if (text::WordCount(t) != 3) return false;
  const int m = WordNumber(text::GetWord(t, 1));
  const int d = WordNumber(text::GetWord(t, 2));
  int y = WordNumber(text::GetWord(t, 3));
  if (m < 1 || m > 12 || d < 1 || d > 31 || y < 0) return false;
  // A two-digit year gets the current century: 5 read in the 2000s becomes 2005.
  if (y < 100) y += now.year - now.year % 100;
  // This catches day 31 in a 30-day month and day 29 of month 2 outside leap years.
  if (y < MinYear || y > MaxYear || d > cal::DaysInMonth(m, y)) return false;
  value = DateString(m, d, y);
  return true;
}

// The cursor is pushed and hidden and the mouse hidden around the write. The cursor then moves
// just past the text but never beyond the window width, and its previous shape and visibility come
// back.
void WriteFieldText(std::string_view text) {
  PushCursor();
  HideCursor();
  HideMouse();
  const int x = WhereX(), y = WhereY();
  PutInWindow(x, y, text);
  GotoXY(std::min(x + static_cast<int>(text.size()), WindowWidth), y);
  ShowMouse();
  PopCursor();
}

void FormNoHelp() { NoHelpBox(25, 55); }

// TextAttr is captured now because ClearFieldMessage blanks messages in it. The field count is
// capped at MaxFormFields. A form made while another runs remembers that form's FormResult so
// DoneForm can hand it back. The mouse regions are saved because RunForm clears them.
EntryForm::EntryForm(int fieldCount, std::uint16_t options, FormHelp help, std::uint8_t fg, std::uint8_t bg)
    : textAttr_(TextAttr),
      options_(options),
      fg_(fg),
      bg_(bg),
      count_(std::clamp(fieldCount, 0, MaxFormFields)),
      help_(std::move(help)),
      outerResult_(g_runningForms > 0 ? FormResult : 0) {
  fields_.resize(static_cast<std::size_t>(count_));
  SaveMouseRegions(savedRegions_);
}

// DoneForm guards itself with done_, so calling it before destruction is harmless.
EntryForm::~EntryForm() { DoneForm(); }

std::unique_ptr<EntryForm> CreateForm(int fieldCount, std::uint16_t options, FormHelp help, std::uint8_t fg,
                                      std::uint8_t bg) {
  return std::make_unique<EntryForm>(fieldCount, options, std::move(help), fg, bg);
}

FormField* EntryForm::FieldAt(int n) {
  return n >= 1 && n <= added_ ? &fields_[static_cast<std::size_t>(n - 1)] : nullptr;
}
const FormField* EntryForm::FieldAt(int n) const {
  return n >= 1 && n <= added_ ? &fields_[static_cast<std::size_t>(n - 1)] : nullptr;
}

int EntryForm::Type(const FormField& f) const {
  const int t = f.flags & TypeBits;
  return t == FieldDate || t == FieldNumeric || t == FieldLetters || t == FieldCheckBox ? t : 0;
}

// Date fields take letters for weekday names and three separators, which CompleteDateValue later
// rewrites.
bool EntryForm::Accepts(const FormField& f, KeyCode key) const {
  switch (Type(f)) {
    case FieldDate:
      return key == '-' || key == '.' || key == '/' || IsDigit(key) || IsLetter(key);
    case FieldNumeric:
      return IsDigit(key);
    case FieldLetters:
      return IsLetter(key);
    default:
      // Code page 437 above 127 arrives only as a typed character.
      return key >= 32 && key != 127;
  }
}

// A check box is always 3 cells wide and keeps one character. A short right-justified value is
// padded on the left: width 5 with "42" becomes "   42".
void EntryForm::Normalise(FormField& f) const {
  f.value = text::Limit(f.value);
  if (Type(f) == FieldCheckBox) {
    f.width = 3;
    f.value = f.value.substr(0, 1);
  } else if ((f.flags & FieldRightJustify) && static_cast<int>(f.value.size()) < f.width) {
    f.value.insert(0, static_cast<std::size_t>(f.width) - f.value.size(), ' ');
  }
}

void EntryForm::AddFormField(const FieldSpec& given) {
  // Calls beyond the count given to the constructor are ignored.
  if (added_ >= count_) return;
  FormField& f = fields_[static_cast<std::size_t>(added_++)];
  f.col = std::clamp(given.Col, 1, 255);
  f.row = std::clamp(given.Row, 1, 255);
  f.width = std::clamp(given.Width, 1, static_cast<int>(text::MaxTextLength));
  f.flags = given.Flags;
  f.value = std::string(given.Value);
  // A zero label or message position falls back to the field's own column or row.
  f.labelCol = given.LabelCol == 0 ? f.col : given.LabelCol;
  f.labelRow = given.LabelRow == 0 ? f.row : given.LabelRow;
  f.label = text::Limit(std::string(given.Label));
  // Field 1 gets key 255, field 2 gets 254, and so on. HandleClick recovers the number as 256
  // minus the key.
  f.mouseKey = static_cast<KeyCode>(256 - added_);
  f.messageCol = given.MessageCol == 0 ? f.col : given.MessageCol;
  f.messageRow = given.MessageRow == 0 ? f.row : given.MessageRow;
  f.defaultMessage = text::Limit(std::string(given.DefaultMessage));
  f.check = given.Check;
  f.help = given.Help;
  Normalise(f);
  // The first field added becomes current, so current_ is non-null from then on.
  if (current_ == nullptr) current_ = &f;
}

void EntryForm::SetFieldKeyFilter(FieldKeyFilter filter) {
  // Key filters and change callbacks attach to the most recently added field, so set them right
  // after its AddFormField.
  if (added_ > 0) fields_[static_cast<std::size_t>(added_ - 1)].keyFilter = std::move(filter);
}

void EntryForm::SetFieldChanged(FieldChanged changed) {
  if (added_ > 0) fields_[static_cast<std::size_t>(added_ - 1)].changed = std::move(changed);
}

// The callback sees the changed field as current. current_, cursorPos_ and the screen cursor are
// put back afterwards, because the callback may read, set or draw other fields.
void EntryForm::NotifyChanged(FormField& f) {
  if (!f.changed) return;
  FormField* const saved = current_;
  const int cursor = cursorPos_;
  const int x = CursorRawX(), y = WhereY();
  current_ = &f;
  f.changed(*this);
  current_ = saved;
  cursorPos_ = cursor;
  SetCursorRaw(x, y);
}

void EntryForm::SetStartField(int n) {
  if (n >= 1 && n <= added_) startField_ = n;
}

void EntryForm::SetResult(std::uint8_t r) {
  result_ = r;
  FormResult = r;
}

// Button frames span 12 columns and buttons start gap_+11 apart. A window from column 1 that is 80
// wide gives gap_ 12 and buttons at columns 14, 37 and 60.
int EntryForm::ButtonColumn(int i) const { return window_.x1 + gap_ + 1 + (i - 1) * (gap_ + 11); }

// Positions 1..count are the fields and count+1..count+3 the three buttons. Reaching 0 cancels
// with result 2, and anything past count+3 accepts with result 1 and then validates every field.
void EntryForm::RunForm() {
  if (added_ == 0) {  // nothing to edit: the form can only be cancelled
    SetResult(2);
    return;
  }
  // count_ shrinks to the fields actually added, so positions and regions follow them.
  count_ = added_;
  ++g_runningForms;
  running_ = true;
  if (!MouseReady) InitMouse();
  savedVisible_ = MouseVisible();
  while (MouseVisible()) HideMouse();
  PushColor();
  PushCursor();
  ShowLineCursor();
  ClearMouseRegions();

  buttonFg_ = BLACK;
  // The buttons contrast with the form: cyan, unless the form's background is cyan, in which case
  // green.
  buttonBg_ = ((textAttr_ >> 4) & 7) == CYAN ? GREEN : CYAN;
  window_ = CurrentTextWindow();
  gap_ = std::max(0, (WindowWidth - 30) / 4);

  ClearFieldMessage();
  // Every field is drawn once. Its mouse region covers the value and, when on the same row, the
  // label too.
  for (int n = 1; n <= count_; ++n) {
    position_ = n;
    SelectField();
    DrawField();
    const FormField& f = *current_;
    int left = f.col, right = f.col + f.width - 1;
    if (!f.label.empty() && f.labelRow == f.row) {
      left = std::min(left, f.labelCol);
      right = std::max(right, f.labelCol + static_cast<int>(f.label.size()) - 1);
    }
    SetMouseRegion(n, left, right, f.row, f.row, f.mouseKey);
  }
  position_ = startField_;
  SelectField();
  DrawFormButtons();
  DrawAcceptHint();
  ShowMouse();
  SetResult(0);
  message_.clear();

  while (result_ == 0) {
    UpdateFormCursor();
    RunKeyLoop();
    // Tab past the last button wraps to field 1, and Shift-Tab before field 1 wraps to the last
    // button.
    const int stops = count_ + 3;
    switch (key_) {
      case KeyTab:
      case KeyDown:
        position_ = position_ >= stops ? 1 : position_ + 1;
        GoToField(position_);
        break;
      case KeyShiftTab:
      case KeyUp:
        position_ = position_ <= 1 ? stops : position_ - 1;
        GoToField(position_);
        break;
      case KeyEnter:
        // Enter on the first button accepts, on the second shows the form's help, and on the third
        // cancels.
        if (position_ == count_ + 1) {
          position_ = count_ + 4;
        } else if (position_ == count_ + 2) {
          ShowHelpFor(0);
        } else if (position_ == count_ + 3) {
          position_ = 0;
        } else if (OnField()) {
          GoToField(position_ + 1);
        }
        break;
      case KeyEsc:
        // Esc on any button cancels. On a field, HandleKey has already emptied the field, and Esc
        // then steps back one field; on field 1 it cancels.
        if (position_ > count_ && position_ <= stops) {
          position_ = 0;
        } else if (OnField()) {
          if (--position_ > 0) GoToField(position_);
        }
        break;
      // Ctrl-C ends the key loop without moving.
      default:  // Ctrl-C: the field is already empty
        break;
    }
    if (position_ == 0) {
      SetResult(2);
    } else if (position_ > stops) {
      SetResult(1);
      ValidateForm();
    }
  }

  // Teardown runs in the reverse order of setup.
  HideMouse();
  PopCursor();
  PopColor();
  if (savedVisible_) ShowMouse();
  running_ = false;
  --g_runningForms;
  // The result is copied again so that FormResult holds this form's outcome after any nested form
  // used during the run.
  FormResult = result_;
}

void EntryForm::GoToField(int n) {
  position_ = n;
  SelectField();
  if (OnField()) DrawField();
  DrawFormButtons();
}

void EntryForm::RunKeyLoop() {
  auto ends = [](KeyCode k) {
    return k == KeyCtrlC || k == KeyTab || k == KeyEnter || k == KeyEsc || k == KeyShiftTab || k == KeyUp ||
           k == KeyDown;
  };
  // The loop reads input until a key that moves between positions or ends the form. Every other
  // key is handled here.
  do {
    GetKey();
    // A shown message vanishes on the next real input.
    if (InputEvent != InputNone && !message_.empty()) ClearFieldMessage();
    key_ = LastKey;
    FormField* const edited = OnField() ? current_ : nullptr;
    // The value is copied before handling so the change callback runs only when the edit actually
    // changed it.
    const std::string before = edited != nullptr ? edited->value : std::string();
    switch (InputEvent) {
      case InputCloseBox:
        // The close box acts as Esc on the first button, and so cancels.
        key_ = KeyEsc;
        position_ = count_ + 1;
        break;
      case InputAcceptBox:
        key_ = KeyEnter;
        // The accept box lands past the last stop, which RunForm treats as accept.
        position_ = count_ + 4;
        break;
      case InputClick:
        HandleClick();
        break;
      case InputKey:
        HandleKey();
        break;
      default:
        // With no input, key_ 0 keeps the loop reading.
        key_ = 0;
        break;
    }
    if (edited != nullptr && edited->value != before) NotifyChanged(*edited);
    if (InputEvent != InputNone && result_ == 0) UpdateFormCursor();
  } while (!ends(key_));
}

void EntryForm::HandleClick() {
  // Region n is 256 minus its key: 1..count are fields, and count+1..count+3 are the first, second
  // and third buttons.
  const int n = 256 - key_;
  key_ = 0;
  if (n > count_) {
    if (n == count_ + 1) {
      key_ = KeyEnter;
      position_ = count_ + 4;
    } else if (n == count_ + 2) {
      ShowHelpFor(0);  // the HELP button always gives the form's help
    } else if (n == count_ + 3) {
      key_ = KeyEsc;
      position_ = count_ + 1;
    }
    return;  // anything else is a click on nothing
  }
  if (n != position_) {
    // The field left is not validated.
    GoToField(n);
    UpdateFormCursor();
    return;
  }
  if (Type(*current_) == FieldCheckBox) {
    PushColor();
    SetNormalColor(fg_, bg_);
    ToggleCheckBox();
    PopColor();
    return;
  }
  // A click in the field being edited puts the cursor where it points; only the keys
  // empty a field, so a click never loses what was typed.
  if (!(current_->flags & FieldRightJustify)) {
    // The press is turned into a window column and then a position inside the value, capped at one
    // past the text. For field column 10 with value "abc", a click at window column 20 gives 11,
    // clamped to 4.
    const int column = PixelToColumn(Mouse.pressX) - window_.x1 + 1;
    cursorPos_ = std::clamp(column - current_->col + 1, 1,
                            std::min(static_cast<int>(current_->value.size()), current_->width) + 1);
  }
  PlaceCursor();
}

void EntryForm::ShowHelpFor(int n) {
  if (n >= 1 && n <= count_) {
    const FormField& f = fields_[static_cast<std::size_t>(n - 1)];
    if (f.help)
      f.help(n);
    else
      FormNoHelp();
  } else if (help_) {
    help_(0);
  } else {
    FormNoHelp();
  }
}

// The field's key filter runs before F1 and all editing, whether or not the cursor is on a field.
void EntryForm::HandleKey() {
  if (OnField() && current_->keyFilter) current_->keyFilter(*this, key_);
  if (key_ == KeyF1) {
    ShowHelpFor(OnField() ? position_ : 0);
    key_ = 0;
    return;
  }
  const bool onField = OnField();
  // Reset on every key so auto-advance fires only on the key that filled the field.
  typedChar_ = false;
  // Editing draws in the form's own colours, and PopColor restores the caller's.
  PushColor();
  SetNormalColor(fg_, bg_);
  switch (key_) {
    case '+':
    case '-':
    case '*':
      // In text fields StepFieldValue just types the character.
      if (onField) StepFieldValue(key_);
      break;
    case KeyEnter:
      // A failed check turns Enter into 0, so the key loop continues and the cursor stays in the
      // field.
      if (onField && !ValidateField()) key_ = 0;
      break;
    case KeyCtrlEnter:
      // Only the current field is checked here; RunForm then validates all fields through
      // ValidateForm.
      if (!onField || ValidateField()) {
        key_ = KeyEnter;
        position_ = count_ + 4;
      } else {
        key_ = 0;
      }
      break;
    case KeyLeft:
      // On a button, Left and Right move like Shift-Tab and Tab.
      if (onField)
        FieldCursorLeft();
      else
        key_ = KeyShiftTab;
      break;
    case KeyRight:
      if (onField)
        FieldCursorRight();
      else
        key_ = KeyTab;
      break;
    case KeyHome:
      if (onField) FieldHome();
      break;
    case KeyEnd:
      if (onField) FieldEnd();
      break;
    case KeyIns:
      if (onField) ToggleInsertMode();
      break;
    case KeyDel:
      if (onField) FieldDeleteChar();
      break;
    case KeyCtrlEnd:
      if (onField) FieldDeleteToEnd();
      break;
    case KeyBackspace:
      // Backspace at the start of a field moves to the end of the previous field without deleting
      // anything.
      if (onField && cursorPos_ == 1 && position_ > 1) {
        position_ -= 1;
        SelectField();
        DrawField();
        FieldEnd();
      } else if (onField) {
        FieldBackspace();
      }
      break;
    case KeyCtrlC:
    case 21:  // Ctrl-U
    case KeyEsc:
      if (onField) ClearFieldText();
      break;
    case KeyAltX:
      key_ = KeyEsc;
      position_ = count_ + 1;
      break;
    case 0:
      // A character beyond ASCII (LastKey is 0 for it): text fields take it.
      if (onField && TypedChar != 0) TypeFieldChar(TypedChar);
      break;
    default:
      if (onField && key_ >= 32 && key_ <= 126) TypeFieldChar(key_);
      break;
  }
  PopColor();
  // Typing the character that fills an auto-advance field leaves it as Enter does.
  if (typedChar_ && OnField() && (current_->flags & FieldAutoAdvance) &&
      static_cast<int>(current_->value.size()) == current_->width &&
      cursorPos_ > static_cast<int>(current_->value.size())) {
    key_ = ValidateField() ? KeyEnter : 0;
  }
}

// Positions past the fields clamp to the last field, so current_ stays valid while a button is
// selected.
void EntryForm::SelectField() {
  if (count_ == 0 || added_ == 0) return;
  const int n = std::clamp(position_, 1, added_);
  current_ = &fields_[static_cast<std::size_t>(n - 1)];
  cursorPos_ = (current_->flags & FieldRightJustify) ? current_->width : 1;
}

void EntryForm::RedrawValue() {
  if (current_ == nullptr) return;
  const FormField& f = *current_;
  HideMouse();
  PushColor();
  if (Type(f) == FieldCheckBox) {
    SetAccentColor(YELLOW, bg_);
    PutInWindow(f.col, f.row, "[ ]");
    SetNormalColor(fg_, bg_);
    // The box is drawn in the accent colour and its mark in the normal colour, with checkMark_
    // shown only for "Y".
    PutInWindow(f.col + 1, f.row, std::string(1, f.value == "Y" ? static_cast<char>(checkMark_) : ' '));
  } else {
    SetNormalColor(fg_, bg_);
    PutInWindow(f.col, f.row, std::string(static_cast<std::size_t>(f.width), ' '));
    // A value may be longer than its field (set by a check routine): only the field's
    // width is shown.
    if (!(f.flags & FieldHidden) && !f.value.empty())
      PutInWindow(f.col, f.row, std::string_view(f.value).substr(0, static_cast<std::size_t>(f.width)));
  }
  PopColor();
  ShowMouse();
  PlaceCursor();
}

// A check box's cursor sits inside the brackets and a right-justified field's on its last cell.
// Otherwise cursorPos_ 1..width+1 maps to the columns from the field start up to one past its end.
void EntryForm::PlaceCursor() {
  if (current_ == nullptr) return;
  const FormField& f = *current_;
  int x = f.col;
  if (Type(f) == FieldCheckBox)
    x = f.col + 1;
  else if (f.flags & FieldRightJustify)
    x = f.col + f.width - 1;
  else
    x = f.col + std::clamp(cursorPos_, 1, f.width + 1) - 1;
  GotoXY(std::clamp(x, 1, std::max(1, WindowWidth)), f.row);
}

void EntryForm::DrawField() {
  if (current_ == nullptr) return;
  const FormField& f = *current_;
  if (!f.label.empty()) {
    HideMouse();
    PushColor();
    SetAccentColor(YELLOW, bg_);
    PutInWindow(f.labelCol, f.labelRow, f.label);
    PopColor();
    ShowMouse();
  }
  // Drawing resets the cursor to the field's start position, which is why callers that draw other
  // fields save and restore cursorPos_.
  cursorPos_ = (f.flags & FieldRightJustify) ? f.width : 1;
  RedrawValue();
}

void EntryForm::DrawFormButtons() {
  HideMouse();
  PushColor();
  const int x = CursorRawX(), y = WhereY();
  for (int i = 1; i <= 3; ++i) {
    const int c = ButtonColumn(i);
    SetNormalColor(WHITE, buttonBg_);
    // The frame covers the three rows above the window's bottom line. Its inside becomes the text
    // window that SetMouseRegion, ClearWindow and PutInWindow use, and SetTextWindow below
    // restores the form's window.
    DrawFrameWithShadow(c - 1, window_.y2 - 3, c + 10, window_.y2 - 1, "");
    SetMouseRegion(count_ + i, 1, 10, 1, 1, static_cast<KeyCode>(256 - count_ - i));
    SetExactColor(buttonFg_, buttonBg_);
    ClearWindow();
    // The selected button is shown reversed.
    if (position_ == count_ + i) SetReverseColor(WHITE, BLACK);
    PutInWindow(2, 1, ButtonTexts[i - 1]);
    SetTextWindow(window_);
  }
  SetCursorRaw(x, y);
  PopColor();
  ShowMouse();
}

void EntryForm::DrawAcceptHint() {
  // Neither F10 nor PgDn accepts a form: its bottom frame line says what does.
  const std::string_view hint = AcceptHint;
  const int row = window_.y2 + 1;
  const int width = window_.x2 - window_.x1 + 1;
  // The hint goes on the line under the window, which must be on screen and leave two cells each
  // side.
  if (row > ScreenRows || width < static_cast<int>(hint.size()) + 4) return;
  const int col = window_.x1 + (width - static_cast<int>(hint.size())) / 2;
  // Only on a frame: a single or double line under the whole hint.
  for (int x = col - 1; x <= col + static_cast<int>(hint.size()); ++x)
    if (GetCell(x, row).ch != 0xC4 && GetCell(x, row).ch != 0xCD) return;
  // The hint takes the frame's own attribute, not the current colours.
  const std::uint8_t attr = GetCell(col, row).attr;
  HideMouse();
  for (std::size_t i = 0; i < hint.size(); ++i)
    PutCell(col + static_cast<int>(i), row, static_cast<std::uint8_t>(hint[i]), attr);
  ShowMouse();
}

void EntryForm::UpdateFormCursor() {
  if (!OnField()) {
    HideCursor();
    return;
  }
  // The shape is set only when the cursor is hidden, so an existing insert-mode block is kept.
  if (!CursorVisible) {
    if (insertMode_)
      ShowBlockCursor();
    else
      RestoreStartupCursor();
  }
  PlaceCursor();
}

void EntryForm::ToggleInsertMode() {
  insertMode_ = !insertMode_;
  if (OnField() && CursorVisible) {
    if (insertMode_)
      ShowBlockCursor();
    else
      RestoreStartupCursor();
  }
}

void EntryForm::FormBeep() { Beep(); }

void EntryForm::ToggleCheckBox() {
  if (current_ == nullptr || Type(*current_) != FieldCheckBox) return;
  current_->value = current_->value == "Y" ? "N" : "Y";
  RedrawValue();
}

void EntryForm::TypeFieldChar(KeyCode key) {
  if (current_ == nullptr) return;
  FormField& f = *current_;
  if (Type(f) == FieldCheckBox) {
    ToggleCheckBox();
    // An auto-advance check box moves on as Tab after each toggle.
    if (f.flags & FieldAutoAdvance) key_ = KeyTab;
    return;
  }
  if (!Accepts(f, key)) {
    FormBeep();
    return;
  }
  const char ch = static_cast<char>(key);
  // Like a calculator, a digit typed after a lone 0 replaces it.
  if (Type(f) == FieldNumeric && text::Trim(f.value) == "0" &&
      ((f.flags & FieldRightJustify) || cursorPos_ > static_cast<int>(f.value.size()))) {
    f.value =
        (f.flags & FieldRightJustify) ? std::string(static_cast<std::size_t>(f.width), ' ') : std::string();
    cursorPos_ = (f.flags & FieldRightJustify) ? f.width : 1;
  }
  if (f.flags & FieldRightJustify) {
    // Like a calculator: the digit comes in at the right and the value moves left.
    if (static_cast<int>(f.value.size()) >= f.width && f.value[0] != ' ') {
      FormBeep();
      return;
    }
    if (static_cast<int>(f.value.size()) >= f.width) f.value.erase(0, 1);
    f.value += ch;
    cursorPos_ = f.width;
    typedChar_ = true;
    RedrawValue();
    return;
  }
  const int len = static_cast<int>(f.value.size());
  cursorPos_ = std::clamp(cursorPos_, 1, len + 1);
  // A value that reaches the width is full, even when it is longer than the field.
  const bool fits = cursorPos_ <= f.width;
  // Overwrite mode, which one-cell fields always use, so a single character can be retyped.
  if (!insertMode_ || f.width == 1) {
    // Overwrite beeps when the cursor is past the width, or when it is appending to a value
    // already at full width.
    if (!fits || (cursorPos_ > len && len >= f.width)) {
      FormBeep();
      return;
    }
    if (cursorPos_ <= len)
      f.value[static_cast<std::size_t>(cursorPos_ - 1)] = ch;
    else
      f.value += ch;
  } else {
    // Insert mode refuses any character once the value reaches the width.
    if (!fits || len >= f.width) {
      FormBeep();
      return;
    }
    f.value.insert(static_cast<std::size_t>(cursorPos_ - 1), 1, ch);
  }
  ++cursorPos_;
  typedChar_ = true;
  RedrawValue();
}

void EntryForm::FieldBackspace() {
  if (current_ == nullptr || Type(*current_) == FieldCheckBox) return;
  FormField& f = *current_;
  // The last character goes and Normalise pads again: " 123" becomes " 12" and then "  12".
  if (f.flags & FieldRightJustify) {
    if (text::Trim(f.value).empty()) return;
    f.value.pop_back();
    Normalise(f);
    RedrawValue();
    return;
  }
  // The cursor is clamped first because a check routine may have shortened the value.
  cursorPos_ = std::clamp(cursorPos_, 1, static_cast<int>(f.value.size()) + 1);
  if (cursorPos_ > 1 && !f.value.empty()) {
    f.value.erase(static_cast<std::size_t>(cursorPos_ - 2), 1);
    --cursorPos_;
    RedrawValue();
  }
}

void EntryForm::FieldCursorLeft() {
  if (current_ == nullptr || Type(*current_) == FieldCheckBox || (current_->flags & FieldRightJustify))
    return;
  if (cursorPos_ > 1) --cursorPos_;
  PlaceCursor();
}

void EntryForm::FieldCursorRight() {
  if (current_ == nullptr || Type(*current_) == FieldCheckBox || (current_->flags & FieldRightJustify))
    return;
  // The cursor never passes one after the text or one after the field.
  cursorPos_ = std::min({cursorPos_ + 1, static_cast<int>(current_->value.size()) + 1, current_->width + 1});
  PlaceCursor();
}

void EntryForm::FieldHome() {
  if (current_ == nullptr || Type(*current_) == FieldCheckBox || (current_->flags & FieldRightJustify))
    return;
  cursorPos_ = 1;
  PlaceCursor();
}

void EntryForm::FieldEnd() {
  if (current_ == nullptr || Type(*current_) == FieldCheckBox || (current_->flags & FieldRightJustify))
    return;
  cursorPos_ = std::min(static_cast<int>(current_->value.size()) + 1, current_->width + 1);
  PlaceCursor();
}

void EntryForm::FieldDeleteChar() {
  if (current_ == nullptr || Type(*current_) == FieldCheckBox || (current_->flags & FieldRightJustify))
    return;
  FormField& f = *current_;
  if (cursorPos_ >= 1 && cursorPos_ <= static_cast<int>(f.value.size())) {
    f.value.erase(static_cast<std::size_t>(cursorPos_ - 1), 1);
    RedrawValue();
  }
}

void EntryForm::FieldDeleteToEnd() {
  if (current_ == nullptr || Type(*current_) == FieldCheckBox || (current_->flags & FieldRightJustify))
    return;
  FormField& f = *current_;
  if (cursorPos_ >= 1 && cursorPos_ <= static_cast<int>(f.value.size())) {
    f.value.erase(static_cast<std::size_t>(cursorPos_ - 1));
    RedrawValue();
  }
}

void EntryForm::ClearFieldText() {
  if (current_ == nullptr || Type(*current_) == FieldCheckBox) return;
  FormField& f = *current_;
  if (f.flags & FieldRightJustify) {
    f.value = std::string(static_cast<std::size_t>(f.width), ' ');
    cursorPos_ = f.width;
  } else {
    f.value.clear();
    cursorPos_ = 1;
  }
  RedrawValue();
}

// Empty text means the field's default message. Nothing is drawn when the message column or row is
// 0, but the beep sounds in every case.
void EntryForm::ShowFieldMessage(std::string_view text) {
  if (current_ == nullptr) return;
  const FormField& f = *current_;
  if (!message_.empty()) ClearFieldMessage();
  message_ = text.empty() ? f.defaultMessage : std::string(text);
  if (f.messageCol != 0 && f.messageRow != 0 && !message_.empty()) {
    HideMouse();
    PushColor();
    SetAlertColor(LIGHTRED, BLUE);
    PutInWindow(f.messageCol, f.messageRow, message_);
    PopColor();
    ShowMouse();
    // The area is remembered so ClearFieldMessage can blank exactly it.
    messageCol_ = f.messageCol;
    messageRow_ = f.messageRow;
    messageLength_ = static_cast<int>(message_.size());
  }
  FormBeep();
}

void EntryForm::ClearFieldMessage() {
  if (!message_.empty() && messageLength_ > 0) {
    HideMouse();
    PushColor();
    // The message area is blanked in the attribute taken at construction.
    TextAttr = textAttr_;
    PutInWindow(messageCol_, messageRow_, std::string(static_cast<std::size_t>(messageLength_), ' '));
    PopColor();
    ShowMouse();
    // A message written over a field or a label must not leave it blank.
    FormField* const saved = current_;
    const int cursor = cursorPos_;
    for (int n = 1; n <= added_; ++n) {
      FormField& f = fields_[static_cast<std::size_t>(n - 1)];
      if (!Overlaps(messageCol_, messageRow_, messageLength_, f)) continue;
      current_ = &f;
      DrawField();
    }
    current_ = saved;
    cursorPos_ = cursor;
    PlaceCursor();
  }
  message_.clear();
  messageLength_ = 0;
}

// '+' and '-' step a date by one day or a number by one. '*' completes a partial date, puts today
// into an empty one, and leaves a number as it is, only reformatted.
void EntryForm::StepFieldValue(KeyCode key) {
  if (current_ == nullptr) return;
  FormField& f = *current_;
  const int type = Type(f);
  if (type != FieldDate && type != FieldNumeric) {
    TypeFieldChar(key);
    return;
  }
  std::string value = f.value;
  if (type == FieldDate) {
    const std::string t = text::Trim(value);
    // Only an empty or complete date is stepped; "-" inside a partial date is its separator.
    if (key != '*' && !t.empty() && !IsCompleteDate(t)) {
      TypeFieldChar(key);
      return;
    }
    // With an empty field, '+' gives tomorrow and '-' gives yesterday.
    if (t.empty()) value = DateString(platform::Now().month, platform::Now().day, platform::Now().year);
    if (!CompleteDateValue(value)) {
      FormBeep();
      return;
    }
    int m = std::stoi(value.substr(0, 2)), d = std::stoi(value.substr(3, 2)),
        y = std::stoi(value.substr(6, 4));
    if (key == '+') rec::NextDay(m, d, y);
    if (key == '-') rec::PreviousDay(m, d, y);
    if (y < MinYear || y > MaxYear) {
      FormBeep();
      return;
    }
    value = DateString(m, d, y);
  } else {
    std::int64_t n = text::TextToInt(value);
    if (key == '+') ++n;
    if (key == '-') --n;
    // A number never steps below 0.
    if (n < 0) n = 0;
    value = std::to_string(n);
    // A number that outgrows the field beeps: width 2 "99" plus one gives "100", which is refused.
    if (static_cast<int>(value.size()) > f.width) {
      FormBeep();
      return;
    }
  }
  f.value = value;
  Normalise(f);
  cursorPos_ =
      (f.flags & FieldRightJustify) ? f.width : std::min(static_cast<int>(f.value.size()) + 1, f.width + 1);
  RedrawValue();
}

bool EntryForm::CompleteDateText() {
  if (current_ == nullptr) return false;
  if (!CompleteDateValue(current_->value)) return false;
  Normalise(*current_);
  RedrawValue();
  return true;
}

// The checks run in order: required, then the date is completed and rewritten as MM/DD/YYYY, then
// the check routine on a copy. A changed copy is written back even when the check fails. The text
// window and cursor are restored because the routine may draw.
bool EntryForm::ValidateField() {
  if (current_ == nullptr) return true;
  FormField& f = *current_;
  if ((f.flags & FieldRequired) && text::Trim(f.value).empty()) {
    ShowFieldMessage(" Field requires an entry ");
    return false;
  }
  if (Type(f) == FieldDate && !text::Trim(f.value).empty() && !CompleteDateText()) {
    ShowFieldMessage(" Invalid Date Entered ");
    return false;
  }
  if (!f.check) return true;
  std::string value = f.value;
  std::string message;
  const int x = CursorRawX(), y = WhereY();
  const TextWindow window = CurrentTextWindow();
  const bool ok = f.check(*this, value, message);
  SetTextWindow(window);
  SetCursorRaw(x, y);
  if (value != f.value) {
    f.value = value;
    Normalise(f);
    RedrawValue();
  }
  if (!ok) ShowFieldMessage(message);
  return ok;
}

// Stops at the first failing field and leaves it current and drawn. Result 0 keeps RunForm
// looping.
void EntryForm::ValidateForm() {
  validatingAll_ = true;
  for (int n = 1; n <= count_; ++n) {
    position_ = n;
    SelectField();
    if (!ValidateField()) {
      DrawField();
      DrawFormButtons();
      SetResult(0);
      break;
    }
  }
  validatingAll_ = false;
}

void EntryForm::SetFieldText(int n, std::string_view text) {
  // n 0 means the current field.
  FormField* f = n == 0 ? current_ : FieldAt(n);
  if (f == nullptr) return;
  f->value = std::string(text);
  Normalise(*f);
  // The field is checked as itself: its check routine sees its own positions.
  FormField* const saved = current_;
  const int cursor = cursorPos_;
  current_ = f;
  ValidateField();
  RedrawValue();
  current_ = saved;
  cursorPos_ = cursor;
  NotifyChanged(*f);
  if (running_ && OnField()) PlaceCursor();
}

std::string EntryForm::GetFieldText(int n) const {
  const FormField* f = n == 0 ? current_ : FieldAt(n);
  // Trimmed, so right-justified padding never reaches the caller.
  return f == nullptr ? std::string() : text::Trim(f->value);
}

int EntryForm::FieldColumn() const { return current_ ? current_->col : 0; }
int EntryForm::FieldRow() const { return current_ ? current_->row : 0; }
int EntryForm::FieldMessageColumn() const { return current_ ? current_->messageCol : 0; }
int EntryForm::FieldMessageRow() const { return current_ ? current_->messageRow : 0; }

// Runs once: the mouse regions saved at construction come back, pending input is dropped, and
// FormResult returns to the outer form's result, or 0 if none was running.
void EntryForm::DoneForm() {
  if (done_) return;
  done_ = true;
  RestoreMouseRegions(savedRegions_);
  InputEvent = InputNone;
  FormResult = outerResult_;
}

}  // namespace lv::tui
