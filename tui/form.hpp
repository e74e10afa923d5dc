// Entry forms: typed input fields in a dialog window with OK, HELP and CANCEL push buttons.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tui/keyboard.hpp"
#include "tui/mouse.hpp"
#include "tui/screen.hpp"

namespace lv::tui {

// Field flags. The type is bits 1, 2, 4 and 16 together: exactly one of them selects its
// rules, anything else is a plain text field.
inline constexpr std::uint16_t FieldDate = 1;
inline constexpr std::uint16_t FieldNumeric = 2;
inline constexpr std::uint16_t FieldLetters = 4;
inline constexpr std::uint16_t FieldRequired = 8;
inline constexpr std::uint16_t FieldCheckBox = 16;
inline constexpr std::uint16_t FieldHidden = 64;
inline constexpr std::uint16_t FieldAutoAdvance = 128;
inline constexpr std::uint16_t FieldRightJustify = 32768;

// The check mark of a check box (the square-root sign of code page 437).
inline constexpr std::uint8_t CheckMark = 0xFB;

// 0 while a form is being edited, 1 accepted, 2 cancelled: the result of the form that runs
// or ran last. A form run from inside another form's check routine or key filter leaves the
// outer form's result alone.
extern std::uint8_t FormResult;

class EntryForm;

// Called with the value (which it may change) and an empty message to fill; true accepts.
using FieldCheck = std::function<bool(EntryForm& form, std::string& value, std::string& message)>;
// Field help gets the field number; the form help gets 0.
using FormHelp = std::function<void(int field)>;
// Sees every key typed while its field is current, before the form does; may change it
// (0 drops the key).
using FieldKeyFilter = std::function<void(EntryForm& form, KeyCode& key)>;
// Runs with its field current whenever the field's value has changed (typing, steps,
// emptying, SetFieldText): redraws what the screen shows beside the field.
using FieldChanged = std::function<void(EntryForm& form)>;

// A field as a form is given it. A label or message column or row of 0 takes the
// field's own.
struct FieldSpec {
  int Col = 1, Row = 1, Width = 1;
  std::string_view Value{};
  std::uint16_t Flags = 0;
  int LabelCol = 0, LabelRow = 0;
  std::string_view Label{};
  int MessageCol = 0, MessageRow = 0;
  std::string_view DefaultMessage{};
  FieldCheck Check{};
  FormHelp Help{};
};

struct FormField {
  int col = 0, row = 0;  // inside the dialog's text window, 1-based
  int width = 0;
  std::uint16_t flags = 0;
  std::string value;
  int labelCol = 0, labelRow = 0;
  std::string label;
  KeyCode mouseKey = 0;  // 256 - field number
  int messageCol = 0, messageRow = 0;
  std::string defaultMessage;
  FieldCheck check;
  FormHelp help;
  FieldKeyFilter keyFilter;
  FieldChanged changed;
};

class EntryForm {
 public:
  // The three push buttons, in stop order after the fields.
  static constexpr std::string_view ButtonTexts[3] = {"   OK   ", "  HELP  ", " CANCEL "};
  // On the window's bottom frame line while the form runs.
  static constexpr std::string_view AcceptHint = " Ctrl-Enter or Ctrl-J accepts ";

  // Saves the mouse regions, remembers the text attribute; overwrite mode, start field 1.
  // Without a help procedure the form shows "Sorry, no help available".
  EntryForm(int fieldCount, std::uint16_t options, FormHelp help, std::uint8_t fg, std::uint8_t bg);
  virtual ~EntryForm();
  EntryForm(const EntryForm&) = delete;
  EntryForm& operator=(const EntryForm&) = delete;

  // The next field in tab order (ignored beyond the count given at creation).
  virtual void AddFormField(const FieldSpec& given);
  // Gives the field added last a key filter.
  virtual void SetFieldKeyFilter(FieldKeyFilter filter);
  // Gives the field added last a routine run whenever its value changes.
  void SetFieldChanged(FieldChanged changed);
  virtual void SetStartField(int n);
  // Runs until the form is accepted or cancelled; FormResult (and Result()) tells which.
  virtual void RunForm();
  // Field n (0: the current one) takes the text, is validated as field n and redrawn.
  virtual void SetFieldText(int n, std::string_view text);
  // Field n's value without leading and trailing blanks (0: the current field).
  virtual std::string GetFieldText(int n) const;
  // Positions of the current field, inside the window.
  virtual int FieldColumn() const;
  virtual int FieldRow() const;
  virtual int FieldMessageColumn() const;
  virtual int FieldMessageRow() const;
  virtual std::uint8_t FormBackground() const { return bg_; }
  virtual std::uint8_t FormForeground() const { return fg_; }
  // True during the final check of all fields.
  virtual bool FormValidating() const { return validatingAll_; }
  // Restores the mouse regions; FormResult back to what it was before this form ran.
  virtual void DoneForm();

  virtual void UpdateFormCursor();
  virtual void FormBeep();
  // Fields plus the three buttons.
  virtual int FormStopCount() const { return count_ + 3; }
  virtual void SelectField();
  virtual void DrawField();
  virtual void DrawFormButtons();
  virtual void ToggleCheckBox();
  virtual void TypeFieldChar(KeyCode key);
  virtual void FieldBackspace();
  virtual void FieldCursorLeft();
  virtual void FieldCursorRight();
  virtual void FieldHome();
  virtual void FieldEnd();
  virtual void ToggleInsertMode();
  virtual void FieldDeleteChar();
  virtual void ClearFieldText();
  virtual void FieldDeleteToEnd();
  // An empty text shows the field's default message; beeps.
  virtual void ShowFieldMessage(std::string_view text);
  virtual void ClearFieldMessage();
  virtual void StepFieldValue(KeyCode key);
  // Completes a partial date in the current field ("15", "3/15", "3-15-92", "fri") to
  // MM/DD/YYYY; false (value unchanged) when it is no date.
  virtual bool CompleteDateText();
  virtual bool ValidateField();
  virtual void ValidateForm();

  // The state a caller or a test may look at.
  std::uint8_t Result() const { return result_; }
  int Position() const { return position_; }
  int CursorPosition() const { return cursorPos_; }
  bool InsertMode() const { return insertMode_; }
  int FieldCount() const { return added_; }
  const FormField& Field(int n) const { return fields_[static_cast<std::size_t>(n - 1)]; }
  const std::string& Message() const { return message_; }
  // Window column of button i (1-3): the first column of its interior.
  int ButtonColumn(int i) const;

 private:
  FormField* Current() { return current_; }
  const FormField* Current() const { return current_; }
  FormField* FieldAt(int n);
  const FormField* FieldAt(int n) const;
  bool OnField() const { return position_ >= 1 && position_ <= count_; }
  int Type(const FormField& f) const;
  bool Accepts(const FormField& f, KeyCode key) const;
  bool CompleteDate(std::string& value) const;
  void RedrawValue();
  void PlaceCursor();
  void Normalise(FormField& f) const;
  void SetResult(std::uint8_t r);
  void GoToField(int n);
  void RunKeyLoop();
  void HandleClick();
  void HandleKey();
  void NotifyChanged(FormField& f);
  void DrawAcceptHint();
  void ShowHelpFor(int n);

  std::uint8_t checkMark_ = CheckMark;
  std::string message_;
  int messageCol_ = 0, messageRow_ = 0, messageLength_ = 0;
  bool savedVisible_ = false;
  bool insertMode_ = false;
  bool validatingAll_ = false;
  KeyCode key_ = 0;
  bool typedChar_ = false;  // the last key went into the field as a character
  std::uint8_t textAttr_;
  std::uint16_t options_;
  int gap_ = 0;
  TextWindow window_;
  std::uint8_t fg_, bg_;
  std::uint8_t buttonFg_ = 0, buttonBg_ = 0;
  std::vector<FormField> fields_;
  FormField* current_ = nullptr;
  int startField_ = 1;
  int cursorPos_ = 1;
  int count_;
  int added_ = 0;
  int position_ = 1;
  FormHelp help_;
  MouseRegionBlock savedRegions_{};
  std::uint8_t result_ = 0;
  std::uint8_t outerResult_ = 0;
  bool running_ = false;
  bool done_ = false;
};

// The procedural constructor: a form the caller owns, runs once and frees.
std::unique_ptr<EntryForm> CreateForm(int fieldCount, std::uint16_t options, FormHelp help, std::uint8_t fg,
                                      std::uint8_t bg);

// Writes a text at the cursor with the cursor and the pointer hidden meanwhile.
void WriteFieldText(std::string_view text);

// The help box of forms and fields that have none of their own.
void FormNoHelp();

// The first date after today whose weekday starts with these three (upper-case) letters.
std::string NextWeekdayDate(std::string_view weekday);
// The completion rules of date fields on a text: true and MM/DD/YYYY in the text, or false
// and the text unchanged.
bool CompleteDateValue(std::string& value);

}  // namespace lv::tui
