// Entry forms on the headless terminal: typing and editing, field types, date completion and
// steps, movement between fields and buttons, validation, check routines, nested forms,
// clicks, help and the state left behind.
#include "tui/form.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/toolkit_fixture.hpp"
#include "tui/colors.hpp"
#include "tui/cursor.hpp"
#include "tui/keyboard.hpp"
#include "tui/mouse.hpp"
#include "tui/prompt.hpp"
#include "tui/screen.hpp"
#include "tui/window.hpp"

namespace lv::tui {
namespace {

using lv::testing::ToolkitState;

// The dialog (10, 4)-(70, 20): text window (11, 5)-(69, 19), 59 x 15. Field n sits at
// window column 14, row 2n (screen column 24, row 4 + 2n), its label "Field n:" at window
// column 2 and its messages one row below it at column 14. The buttons' interiors start at
// screen columns 19, 37 and 55 on row 17 (gap (59 - 30) / 4 = 7).
constexpr int kFieldCol = 24;
// Field 1 is on screen row 6 and field 3 on row 10. A field's messages are on the row below.
int FieldRow(int n) { return 4 + 2 * n; }
constexpr int kButtonRow = 17;
// The window's first column, 11, plus the gap of 7 puts the first frame at 18 and its interior at
// 19. Each frame is 12 cells wide (10 inside) and frames are 7 apart, so each interior starts 18
// columns after the last.
constexpr int kButtonCol[3] = {19, 37, 55};

constexpr std::uint8_t kForm = 0x1F;     // WHITE on BLUE
constexpr std::uint8_t kLabel = 0x1E;    // YELLOW on BLUE
constexpr std::uint8_t kMessage = 0x1C;  // LIGHTRED on BLUE
// 21 is the control code of Ctrl-U, which empties the field in the editing cases.
constexpr KeyCode kCtrlU = 21;

// The defaults give a plain text field 10 wide with no check and no help. Make turns each spec
// into the field at row 2n.
struct FieldSpec {
  std::string value;
  std::uint16_t flags = 0;
  int width = 10;
  FieldCheck check = {};
  FormHelp help = {};
};

class FormTest : public lv::testing::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    // Sound is on so refused keys ring and term->Bells() counts them. Tests that need silence turn
    // it off.
    SoundEnabled = true;
    InitMouse();
    ShowMouse();
    FillPattern();
    SetMouseRegion(1, 1, 80, 25, 25, 'Q');  // a region of the screen below
    SetNormalColor(WHITE, BLUE);
    // The snapshot is taken before the dialog opens, so a test that closes every window can
    // compare the toolkit state against it.
    outside = ToolkitState::Take();
    OpenDialog();
    // Each step runs when the form waits on an empty script; after the last one Alt-X
    // leaves whatever form still waits, and the test learns that it ran out.
    term->SetIdleHook([this] {
      if (next < steps.size()) {
        steps[next++]();
      } else {
        ranOut = true;
        // Alt-X cancels, so a form ended this way leaves FormResult at 2.
        term->PushKey(KeyAltX);
      }
    });
  }
  void TearDown() override {
    SoundEnabled = false;
    ToolkitTest::TearDown();
  }

  // Static, so the exit test can open a fresh dialog after each CloseWindow.
  static void OpenDialog() {
    SetNormalColor(WHITE, BLUE);
    OpenWindow(10, 4, 70, 20, "Test Form");
    DrawWindowControls(ControlCloseBox);
  }

  EntryForm& Make(const std::vector<FieldSpec>& specs, FormHelp help = {}) {
    // Assigning a new form destroys any previous one. The form help is given to the form, and each
    // field's help to its field.
    form = CreateForm(static_cast<int>(specs.size()), 0, std::move(help), WHITE, BLUE);
    for (std::size_t i = 0; i < specs.size(); ++i) {
      const int n = static_cast<int>(i) + 1;
      const FieldSpec& s = specs[i];
      form->AddFormField({.Col = 14,
                          .Row = 2 * n,
                          .Width = s.width,
                          .Value = s.value,
                          .Flags = s.flags,
                          .LabelCol = 2,
                          .LabelRow = 2 * n,
                          .Label = "Field " + std::to_string(n) + ":",
                          .MessageCol = 14,
                          .MessageRow = 2 * n + 1,
                          .Check = s.check,
                          .Help = s.help});
    }
    return *form;
  }
  // The keys are queued before RunForm, so they are all read before the idle hook runs any step.
  void Run(std::string_view keys) {
    term->PushKeys(keys);
    form->RunForm();
  }
  // Field numbers start at 1.
  std::string Value(int n) const { return form->Field(n).value; }
  // Shown gives the width screen cells of field n. MessageText gives the same cells on the row
  // below.
  static std::string Shown(int n, int width) { return Text(FieldRow(n), kFieldCol, kFieldCol + width - 1); }
  static std::string MessageText(int n, int width) {
    return Text(FieldRow(n) + 1, kFieldCol, kFieldCol + width - 1);
  }

  ToolkitState outside;
  std::unique_ptr<EntryForm> form;
  std::vector<std::function<void()>> steps;
  // next indexes the step to run next. ranOut tells a test that the form did not end on its own
  // but had to be left with Alt-X.
  std::size_t next = 0;
  bool ranOut = false;
};

TEST_F(FormTest, DrawsLabelsFieldsAndButtonsInTheFormColours) {
  Make({{"Smith", 0, 12},
        {"Y", FieldCheckBox},
        {"42", FieldNumeric | FieldRightJustify, 5},
        {"secret", FieldHidden, 8}});
  steps = {[&] {
             EXPECT_EQ(Text(FieldRow(1), 12, 19), "Field 1:");
             EXPECT_EQ(Attr(12, FieldRow(1)), kLabel);
             // A text field fills its whole width in the form colours. A check box takes 3 cells
             // with its brackets in the label colour. A right-justified number is padded on the
             // left. A hidden value shows only blanks.
             EXPECT_EQ(Shown(1, 12), "Smith       ");
             EXPECT_EQ(Attr(kFieldCol + 11, FieldRow(1)), kForm) << "the whole width in the form colours";
             EXPECT_EQ(Shown(2, 3), "[√]");
             EXPECT_EQ(Attr(kFieldCol, FieldRow(2)), kLabel);
             EXPECT_EQ(Attr(kFieldCol + 1, FieldRow(2)), kForm);
             EXPECT_EQ(Shown(3, 5), "   42") << "padded to the width";
             EXPECT_EQ(Shown(4, 8), "        ") << "a hidden value is not shown";
             for (int i = 0; i < 3; ++i) {
               EXPECT_EQ(Text(kButtonRow - 1, kButtonCol[i] - 1, kButtonCol[i] + 10), "╔══════════╗");
               EXPECT_EQ(Attr(kButtonCol[i] - 1, kButtonRow - 1), 0x3F) << "WHITE on CYAN";
               EXPECT_EQ(Attr(kButtonCol[i] + 1, kButtonRow), 0x30) << "BLACK on CYAN";
             }
             EXPECT_EQ(Text(kButtonRow, 19, 28), "    OK    ");
             EXPECT_EQ(Text(kButtonRow, 37, 46), "   HELP   ");
             EXPECT_EQ(Text(kButtonRow, 55, 64), "  CANCEL  ");
             // Regions: each field with its label on the same row, then the three buttons.
             EXPECT_EQ(MouseRegionTable[0], (MouseRegion{12, 35, 6, 6, 255}));
             EXPECT_EQ(MouseRegionTable[1], (MouseRegion{12, 26, 8, 8, 254}));
             EXPECT_EQ(MouseRegionTable[4], (MouseRegion{19, 28, 17, 17, 251}));
             EXPECT_EQ(MouseRegionTable[6], (MouseRegion{55, 64, 17, 17, 249}));
             EXPECT_EQ(MouseRegionTable[7], MouseRegion{});
             EXPECT_TRUE(CursorVisible);
             EXPECT_EQ(CurrentCursorShape, StartupCursorShape) << "overwrite mode: the line cursor";
             EXPECT_EQ(term->LastCursor().col, kFieldCol);
             EXPECT_EQ(term->LastCursor().row, FieldRow(1));
             // Four Tabs from field 1 pass fields 2 to 4 and land on OK, position 5. One more
             // reaches HELP.
             term->PushKeys("\t\t\t\t");
           },
           [&] {
             EXPECT_EQ(form->Position(), 5);
             EXPECT_EQ(Attr(kButtonCol[0] + 1, kButtonRow), 0x0F) << "the current button: WHITE on BLACK";
             EXPECT_FALSE(CursorVisible) << "no cursor on a button";
             term->PushKeys("\t");
           },
           [&] {
             EXPECT_EQ(form->Position(), 6);
             EXPECT_EQ(term->LastCursor().shape, platform::CursorShape::Hidden);
           }};
  form->RunForm();
  EXPECT_TRUE(ranOut);
  // The form ended through the hook's Alt-X, hence the cancel result.
  EXPECT_EQ(FormResult, 2);
}

TEST_F(FormTest, ButtonsTurnGreenOnACyanDialog) {
  SetNormalColor(BLACK, CYAN);
  OpenWindow(10, 4, 70, 20, "Cyan");
  Make({{"x"}});
  // On a CYAN dialog the button interiors use GREEN instead of CYAN.
  steps = {[&] { EXPECT_EQ(Attr(kButtonCol[0] + 1, kButtonRow), 0x20) << "BLACK on GREEN"; }};
  form->RunForm();
  EXPECT_TRUE(ranOut);
}

TEST_F(FormTest, EveryWayOutRestoresTheScreenAndTheToolkitState) {
  struct Exit {
    const char* name;
    std::function<void()> push;
    std::uint8_t result;
  };
  // Three Enters go field 1, field 2, OK, then accept. The close box is on the frame's top row, 4.
  // Columns 60 and 22 fall inside CANCEL (55-64) and OK (19-28). Four Tabs reach CANCEL. Ctrl-C
  // only empties the field, so the hook's Alt-X ends that form.
  const std::vector<Exit> exits = {
      {"Enter on every field and OK", [&] { term->PushKeys("\r\r\r"); }, 1},
      {"Ctrl-Enter", [&] { term->PushKey(KeyCtrlEnter); }, 1},
      {"Esc in field 1", [&] { term->PushKey(KeyEsc); }, 2},
      {"Alt-X", [&] { term->PushKey(KeyAltX); }, 2},
      {"close box", [&] { term->PushClick(12, 4); }, 2},
      {"click on CANCEL", [&] { term->PushClick(60, kButtonRow); }, 2},
      {"click on OK", [&] { term->PushClick(22, kButtonRow); }, 1},
      {"Tab to CANCEL and Enter", [&] { term->PushKeys("\t\t\t\t\r"); }, 2},
      {"Esc on a button", [&] { term->PushKeys("\t\t\x1b"); }, 2},
      {"Ctrl-C, then the script runs out", [&] { term->PushKey(KeyCtrlC); }, 2},
  };
  // The dialog opened in SetUp is closed so each round opens its own and the state after closing
  // can equal the snapshot.
  CloseWindow();
  for (const Exit& e : exits) {
    SCOPED_TRACE(e.name);
    OpenDialog();
    Make({{"abc"}, {"Y", FieldCheckBox}});
    e.push();
    form->RunForm();
    EXPECT_EQ(FormResult, e.result);
    EXPECT_EQ(form->Result(), e.result);
    form->DoneForm();
    EXPECT_EQ(FormResult, 0) << "DoneForm resets it";
    // The form is destroyed before its window is closed.
    form.reset();
    CloseWindow();
    outside.ExpectSame(ToolkitState::Take());
  }
}

// Typing and editing keys in one field; the form is then left with Alt-X, which empties
// nothing.
struct EditCase {
  const char* name;
  std::string value;
  std::uint16_t flags;
  int width;
  std::vector<KeyCode> keys;
  std::string result;
  std::string shown;  // the field's cells afterwards
  // The bells expected from term->Bells() for refused keys.
  int bells;
};

class FormEditing : public FormTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(FormEditing, KeysChangeTheValueAsTheFieldAllows) {
  const EditCase& c = GetParam();
  // Field 2 must still read "other" afterwards, which shows the keys never reached it.
  Make({{c.value, c.flags, c.width}, {"other"}});
  for (KeyCode k : c.keys) term->PushKey(k);
  term->PushKey(KeyAltX);
  form->RunForm();
  EXPECT_EQ(Value(1), c.result);
  EXPECT_EQ(Shown(1, form->Field(1).width), c.shown);
  EXPECT_EQ(term->Bells(), c.bells);
  EXPECT_EQ(Value(2), "other");
}

// In a full field of width 3, inserting or typing past the end rings once and changes nothing.
// "NumberTakesDigitsOnly" rings for 'a', ' ' and '.'. Setting both numeric and letter bits makes a
// plain text field. A value longer than the field is kept but shown clipped. A check box keeps
// only its first character. Right-justified values are stored padded, so "12" in width 4 is "  12"
// and a fifth digit rings. A lone "0" is replaced by the first digit typed.
INSTANTIATE_TEST_SUITE_P(
    Keys, FormEditing,
    ::testing::Values(
        EditCase{"OverwriteInside", "abc", 0, 10, {KeyRight, 'X'}, "aXc", "aXc       ", 0},
        EditCase{"InsertInside", "abc", 0, 10, {KeyIns, KeyRight, 'X'}, "aXbc", "aXbc      ", 0},
        EditCase{"InsertIntoFullField", "abc", 0, 3, {KeyIns, KeyRight, 'X'}, "abc", "abc", 1},
        EditCase{"OverwriteAtTheWidth", "abc", 0, 3, {KeyEnd, 'X'}, "abc", "abc", 1},
        EditCase{"OverwriteLastCharacter", "abc", 0, 3, {KeyEnd, KeyLeft, 'X'}, "abX", "abX", 0},
        EditCase{"AppendUpToTheWidth", "ab", 0, 3, {KeyEnd, 'X', 'Y'}, "abX", "abX", 1},
        EditCase{"WidthOneOverwritesInInsertMode", "a", 0, 1, {KeyIns, 'b'}, "b", "b", 0},
        EditCase{"TypeIntoEmpty", "", 0, 10, {'H', 'i', ' ', '!', '~'}, "Hi !~", "Hi !~     ", 0},
        EditCase{"Backspace", "abc", 0, 10, {KeyEnd, KeyBackspace}, "ab", "ab        ", 0},
        EditCase{"BackspaceInside", "abc", 0, 10, {KeyRight, KeyRight, KeyBackspace}, "ac", "ac        ", 0},
        EditCase{"BackspaceAtTheStartOfField1", "abc", 0, 10, {KeyBackspace}, "abc", "abc       ", 0},
        EditCase{"Delete", "abc", 0, 10, {KeyRight, KeyDel}, "ac", "ac        ", 0},
        EditCase{"DeleteAtTheEnd", "abc", 0, 10, {KeyEnd, KeyDel}, "abc", "abc       ", 0},
        EditCase{"CtrlEnd", "abcdef", 0, 10, {KeyRight, KeyRight, KeyCtrlEnd}, "ab", "ab        ", 0},
        EditCase{"CtrlU", "abcdef", 0, 10, {KeyRight, kCtrlU}, "", "          ", 0},
        EditCase{"HomeAndEnd", "abc", 0, 10, {KeyEnd, 'd', KeyHome, 'X'}, "Xbcd", "Xbcd      ", 0},
        EditCase{"RightStopsPastTheEnd",
                 "ab",
                 0,
                 10,
                 {KeyRight, KeyRight, KeyRight, KeyRight, 'c'},
                 "abc",
                 "abc       ",
                 0},
        EditCase{"LeftStopsAtTheStart", "ab", 0, 10, {KeyLeft, KeyLeft, 'X'}, "Xb", "Xb        ", 0},
        EditCase{"NumberTakesDigitsOnly", "", FieldNumeric, 5, {'1', 'a', '2', ' ', '.'}, "12", "12   ", 3},
        EditCase{"LettersOnly", "", FieldLetters, 5, {'a', '1', 'B', '-'}, "aB", "aB   ", 2},
        EditCase{"DateCharacters",
                 "",
                 FieldDate,
                 10,
                 {'3', '/', 'a', '.', '_', ' ', '1'},
                 "3/a.1",
                 "3/a.1     ",
                 2},
        EditCase{"TextTakesEveryPrintable", "", 0, 10, {'+', '-', '*', '=', '{'}, "+-*={", "+-*={     ", 0},
        EditCase{
            "MixedTypeBitsMakeAText", "", FieldNumeric | FieldLetters, 5, {'a', '1', '#'}, "a1#", "a1#  ", 0},
        EditCase{"HiddenShowsBlanks", "", FieldHidden, 6, {'p', 'w', KeyBackspace, 'x'}, "px", "      ", 0},
        EditCase{"LongValueIsClipped", "abcdefgh", 0, 5, {KeyEnd, 'X'}, "abcdefgh", "abcde", 1},
        EditCase{"LongValueOverwriteInside", "abcdefgh", 0, 5, {KeyRight, 'X'}, "aXcdefgh", "aXcde", 0},
        EditCase{"CheckBoxToggles", "N", FieldCheckBox, 3, {' '}, "Y", "[√]", 0},
        EditCase{"CheckBoxTogglesTwice", "Y", FieldCheckBox, 3, {'x', '+'}, "Y", "[√]", 0},
        EditCase{
            "CheckBoxIgnoresEditing", "Y", FieldCheckBox, 3, {KeyBackspace, KeyDel, kCtrlU}, "Y", "[√]", 0},
        EditCase{"CheckBoxKeepsOneCharacter", "Yes", FieldCheckBox, 9, {}, "Y", "[√]", 0},
        EditCase{
            "RightJustifiedTyping", "", FieldNumeric | FieldRightJustify, 4, {'1', '2'}, "  12", "  12", 0},
        EditCase{"RightJustifiedFull",
                 "",
                 FieldNumeric | FieldRightJustify,
                 4,
                 {'1', '2', '3', '4', '5'},
                 "1234",
                 "1234",
                 1},
        EditCase{"RightJustifiedBackspace",
                 "123",
                 FieldNumeric | FieldRightJustify,
                 4,
                 {KeyBackspace, KeyBackspace},
                 "   1",
                 "   1",
                 0},
        EditCase{"RightJustifiedCtrlU",
                 "123",
                 FieldNumeric | FieldRightJustify,
                 4,
                 {kCtrlU, '7'},
                 "   7",
                 "   7",
                 0},
        EditCase{"RightJustifiedLoneZeroIsReplaced",
                 "0",
                 FieldNumeric | FieldRightJustify,
                 4,
                 {'9', '9', '9'},
                 " 999",
                 " 999",
                 0},
        EditCase{"NumberLoneZeroIsReplacedAfterIt", "0", FieldNumeric, 4, {KeyEnd, '5'}, "5", "5   ", 0},
        EditCase{"NumberZeroOverwritten", "0", FieldNumeric, 4, {'5', '0'}, "50", "50  ", 0},
        EditCase{"RightJustifiedCursorKeysStay",
                 "12",
                 FieldNumeric | FieldRightJustify,
                 4,
                 {KeyHome, KeyLeft, '3'},
                 " 123",
                 " 123",
                 0}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// A date field left with Enter: completed, or refused with its message.
struct DateCase {
  const char* typed;
  // The date result is checked both as the field's value and in its 10 screen cells.
  const char* result;  // nullptr: refused
};

class DateCompletion : public FormTest, public ::testing::WithParamInterface<DateCase> {};

TEST_P(DateCompletion, EnterCompletesOrRefusesTheDate) {
  const DateCase& c = GetParam();
  Make({{"", FieldDate, 10}, {"other"}});
  // The text and the Enter are queued first. The one step runs when Enter has been handled,
  // recording where the form stands and, for a refused date, the message and its colour.
  term->PushKeys(c.typed);
  term->PushKey(KeyEnter);
  int position = 0;
  steps = {[&] {
    position = form->Position();
    if (c.result == nullptr) {
      EXPECT_EQ(MessageText(1, 22), " Invalid Date Entered ");
      EXPECT_EQ(Attr(kFieldCol, FieldRow(1) + 1), kMessage);
    }
  }};
  form->RunForm();
  // Today is Monday, 15 January 2024.
  if (c.result != nullptr) {
    EXPECT_EQ(Value(1), c.result);
    EXPECT_EQ(Shown(1, 10), c.result);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(term->Bells(), 0);
  } else {
    // After a refusal, the hook's Alt-X is the next key, and it clears the message row.
    EXPECT_EQ(Value(1), c.typed) << "left as typed";
    EXPECT_EQ(position, 1) << "the cursor stays";
    EXPECT_EQ(term->Bells(), 1);
    EXPECT_EQ(MessageText(1, 22), std::string(22, ' ')) << "cleared by the next key";
  }
}

// A single number is a day of the current month, and a missing year is the current one. "-", "."
// and "/" all separate the parts. A two-digit year such as 92 becomes 2092, which is why "2/29/23"
// is refused. A weekday name gives the next such day after today: "fri" is four days on, and "MON"
// is a week on, never today. Three- and five-digit years, two-letter names, four parts and a
// letter month are refused.
INSTANTIATE_TEST_SUITE_P(
    Typed, DateCompletion,
    ::testing::Values(DateCase{"15", "01/15/2024"}, DateCase{"3/15", "03/15/2024"},
                      DateCase{"3-15", "03/15/2024"}, DateCase{"3.15.1999", "03/15/1999"},
                      DateCase{"3-15-92", "03/15/2092"}, DateCase{"fri", "01/19/2024"},
                      DateCase{"MON", "01/22/2024"}, DateCase{"sun", "01/21/2024"},
                      DateCase{"2/29", "02/29/2024"}, DateCase{"12/31/9999", "12/31/9999"},
                      DateCase{"2/30", nullptr}, DateCase{"2/29/23", nullptr}, DateCase{"13/1", nullptr},
                      DateCase{"0/5", nullptr}, DateCase{"3/15/999", nullptr}, DateCase{"1/1/10000", nullptr},
                      DateCase{"fr", nullptr}, DateCase{"1/2/3/4", nullptr}, DateCase{"x/1", nullptr}));

// "+", "-" and "*" on date, number and text fields.
struct StepCase {
  const char* name;
  std::string value;
  std::uint16_t flags;
  int width;
  std::string keys;
  std::string result;
  // The bells expected from term->Bells() for refused steps.
  int bells;
};

class FormSteps : public FormTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FormSteps, StepsCompleteOrTypeAsTheValueAllows) {
  const StepCase& c = GetParam();
  Make({{c.value, c.flags, c.width}, {"other"}});
  term->PushKeys(c.keys);
  term->PushKey(KeyAltX);
  form->RunForm();
  EXPECT_EQ(Value(1), c.result);
  EXPECT_EQ(term->Bells(), c.bells);
}

// On an empty date, "+", "*" and "-" give tomorrow, today and yesterday. Steps cross month and
// year ends and ring at years 1000 and 9999. In a partial date "-" is a separator, "+" rings, and
// "*" completes the date if it is valid. "+1" rings because the step leaves a full 10-character
// date. On numbers, "0" minus stays 0, "99" plus in width 2 rings, and "-5" on "1" gives 0, which
// the 5 then replaces.
INSTANTIATE_TEST_SUITE_P(
    Keys, FormSteps,
    ::testing::Values(StepCase{"PlusOnEmptyDateIsTomorrow", "", FieldDate, 10, "+", "01/16/2024", 0},
                      StepCase{"StarOnEmptyDateIsToday", "", FieldDate, 10, "*", "01/15/2024", 0},
                      StepCase{"MinusOnEmptyDateIsYesterday", "", FieldDate, 10, "-", "01/14/2024", 0},
                      StepCase{"PlusAcrossTheYearEnd", "12/31/2024", FieldDate, 10, "+", "01/01/2025", 0},
                      StepCase{"MinusIntoALeapDay", "03/01/2024", FieldDate, 10, "-", "02/29/2024", 0},
                      StepCase{"MinusAcrossTheYearStart", "01/01/2024", FieldDate, 10, "--", "12/30/2023", 0},
                      StepCase{"PlusPastAPlainFebruary", "02/28/2023", FieldDate, 10, "+", "03/01/2023", 0},
                      StepCase{"NoYearBefore1000", "01/01/1000", FieldDate, 10, "-", "01/01/1000", 1},
                      StepCase{"NoYearAfter9999", "12/31/9999", FieldDate, 10, "+", "12/31/9999", 1},
                      StepCase{"MinusIsASeparatorInAPartialDate", "", FieldDate, 10, "3-15", "3-15", 0},
                      StepCase{"FullPartialDate", "", FieldDate, 10, "3-15-92", "3-15-92", 0},
                      StepCase{"StarCompletesAPartialDate", "", FieldDate, 10, "3/15*", "03/15/2024", 0},
                      StepCase{"PlusInAPartialDateBeeps", "", FieldDate, 10, "3+", "3", 1},
                      StepCase{"StarOnANonDateBeeps", "", FieldDate, 10, "2/30*", "2/30", 1},
                      StepCase{"StepAfterTypingAtTheEnd", "", FieldDate, 10, "+1", "01/16/2024", 1},
                      StepCase{"PlusOnEmptyNumber", "", FieldNumeric, 2, "+", "1", 0},
                      StepCase{"MinusOnZeroStaysZero", "0", FieldNumeric, 2, "-", "0", 0},
                      StepCase{"PlusOn99InWidth2Beeps", "99", FieldNumeric, 2, "+", "99", 1},
                      StepCase{"StarKeepsTheNumber", "5", FieldNumeric, 2, "*", "5", 0},
                      StepCase{"MinusCountsDown", "10", FieldNumeric, 2, "-", "9", 0},
                      StepCase{"RightJustifiedStep", "12", FieldNumeric | FieldRightJustify, 4, "+", "  13",
                               0},
                      StepCase{"TextTypesTheSigns", "", 0, 5, "+-*", "+-*", 0},
                      StepCase{"DigitAfterAStepToZero", "1", FieldNumeric, 4, "-5", "5", 0},
                      StepCase{"LettersFieldBeepsAtSigns", "", FieldLetters, 5, "+-*", "", 3}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST_F(FormTest, AfterAStepTheCursorStandsPastTheValue) {
  Make({{"", FieldDate, 10}, {"", FieldNumeric, 3}});
  steps = {[&] {
             // After "+" the 10-character date leaves the cursor at 11, one past the end. The
             // number field reaches "2" after Tab and two pluses, with the cursor at 2.
             EXPECT_EQ(form->CursorPosition(), 11);
             EXPECT_EQ(form->Position(), 1) << "a step does not advance";
             term->PushKeys("\t++");
           },
           [&] { EXPECT_EQ(form->CursorPosition(), 2); }};
  Run("+");
  EXPECT_EQ(Value(2), "2");
}

// Movement: the position after the keys (1-3 fields, 4 OK, 5 HELP, 6 CANCEL).
struct MoveCase {
  std::vector<KeyCode> keys;
  int position;
};

class FormMovement : public FormTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(FormMovement, KeysMoveBetweenFieldsAndButtonsWithWrapping) {
  // A form help that does nothing lets Enter on HELP run without opening the built-in box, so the
  // position stays 5.
  Make({{"one"}, {"two"}, {"three"}}, [](int) {});
  for (KeyCode k : GetParam().keys) term->PushKey(k);
  int position = -1;
  steps = {[&] { position = form->Position(); }};
  form->RunForm();
  EXPECT_EQ(position, GetParam().position);
}

// Six Tabs wrap from field 1 back to 1, and Shift-Tab wraps from 1 to CANCEL. Up twice goes 6 then
// 5. On CANCEL, Left gives HELP and Right wraps to field 1. Esc on field 3 steps back to 2.
// Backspace at the start of field 2 returns to 1, but after Right it only deletes. Ctrl-C stays
// put.
INSTANTIATE_TEST_SUITE_P(
    Keys, FormMovement,
    ::testing::Values(MoveCase{{}, 1}, MoveCase{{KeyTab}, 2}, MoveCase{{KeyDown, KeyDown}, 3},
                      MoveCase{{KeyTab, KeyTab, KeyTab}, 4},
                      MoveCase{{KeyTab, KeyTab, KeyTab, KeyTab, KeyTab}, 6},
                      MoveCase{{KeyTab, KeyTab, KeyTab, KeyTab, KeyTab, KeyTab}, 1},
                      MoveCase{{KeyShiftTab}, 6}, MoveCase{{KeyUp, KeyUp}, 5}, MoveCase{{KeyEnter}, 2},
                      MoveCase{{KeyEnter, KeyEnter, KeyEnter}, 4},
                      MoveCase{{KeyEnter, KeyEnter, KeyEnter, KeyTab, KeyEnter}, 5},  // HELP stays
                      MoveCase{{KeyShiftTab, KeyLeft}, 5}, MoveCase{{KeyShiftTab, KeyRight}, 1},
                      MoveCase{{KeyTab, KeyTab, KeyEsc}, 2}, MoveCase{{KeyTab, KeyHome, KeyBackspace}, 1},
                      MoveCase{{KeyTab, KeyRight, KeyBackspace}, 2}, MoveCase{{KeyCtrlC}, 1}));

TEST_F(FormTest, EscEmptiesTheFieldAndStepsBackOrCancelsFromTheFirst) {
  Make({{"one"}, {"two"}, {"three"}});
  int position = 0;
  steps = {[&] { position = form->Position(); }};
  // Esc in field 3 empties it and moves back to field 2. The hook's Alt-X then cancels.
  Run("\t\t\x1b");
  EXPECT_EQ(position, 2);
  EXPECT_EQ(Value(3), "");
  EXPECT_EQ(Value(2), "two");
  EXPECT_EQ(FormResult, 2);

  Make({{"one"}, {"two"}});
  // The previous run set ranOut, so it is cleared to show that Esc in field 1 ends this form by
  // itself.
  ranOut = false;
  Run("\x1b");
  EXPECT_FALSE(ranOut);
  EXPECT_EQ(FormResult, 2);
  EXPECT_EQ(Value(1), "") << "Esc in field 1 empties it and cancels";
}

TEST_F(FormTest, BackspaceAtTheStartGoesToTheEndOfThePreviousField) {
  Make({{"abc"}, {"xyz"}});
  steps = {[&] {
    EXPECT_EQ(form->Position(), 1);
    // The cursor lands one past "abc", at position 4 and screen column kFieldCol + 3, so the 'd'
    // is appended.
    EXPECT_EQ(form->CursorPosition(), 4);
    EXPECT_EQ(term->LastCursor().col, kFieldCol + 3);
    term->PushKeys("d");
  }};
  Run("\t\b");
  EXPECT_EQ(Value(1), "abcd");
  EXPECT_EQ(Value(2), "xyz");
}

TEST_F(FormTest, StartFieldAndInsertCursor) {
  Make({{"one"}, {"two"}, {"three"}});
  form->SetStartField(3);
  // 9 is beyond the three fields, so the start stays at 3. The cursor is an underline in overwrite
  // mode, a block in insert mode and hidden on a button. Insert mode belongs to the form, so it
  // survives the move away and back.
  form->SetStartField(9);  // ignored
  steps = {[&] {
             EXPECT_EQ(form->Position(), 3);
             EXPECT_EQ(term->LastCursor().row, FieldRow(3));
             EXPECT_EQ(term->LastCursor().shape, platform::CursorShape::Underline);
             term->PushKey(KeyIns);
           },
           [&] {
             EXPECT_TRUE(form->InsertMode());
             EXPECT_EQ(term->LastCursor().shape, platform::CursorShape::Block);
             term->PushKeys("\t");
           },
           [&] {
             EXPECT_EQ(term->LastCursor().shape, platform::CursorShape::Hidden);
             term->PushKey(KeyShiftTab);
           },
           [&] {
             EXPECT_EQ(term->LastCursor().shape, platform::CursorShape::Block) << "insert mode is the form's";
           }};
  form->RunForm();
  EXPECT_TRUE(ranOut);
}

TEST_F(FormTest, CtrlEnterAcceptsFromAValidField) {
  Make({{"x"}, {"", FieldDate, 10}});
  // "\n" is Ctrl-J, which accepts like Ctrl-Enter. It does so only after the current field passes
  // its checks, so "2/30" keeps the form open until the hook's Alt-X.
  Run("\t2/30\n");  // refused: the form stays
  EXPECT_TRUE(ranOut);
  EXPECT_EQ(FormResult, 2);

  Make({{"x"}, {"", FieldDate, 10}});
  ranOut = false;
  Run("\t3/15\n");
  EXPECT_FALSE(ranOut);
  EXPECT_EQ(FormResult, 1);
  EXPECT_EQ(form->GetFieldText(2), "03/15/2024");
}

TEST_F(FormTest, RequiredFieldsAreCheckedWhenTheFormIsAccepted) {
  Make({{"x"}, {"", FieldRequired, 10}, {"z"}});
  steps = {[&] {
    EXPECT_EQ(form->Position(), 2) << "back to the empty required field";
    EXPECT_EQ(FormResult, 0);
    EXPECT_EQ(MessageText(2, 25), " Field requires an entry ");
    EXPECT_EQ(term->Bells(), 1);
    term->PushKeys("ok\x0a");
  }};
  // Leaving an empty required field by Tab is allowed. The check comes only at OK, which returns
  // to field 2 with the message and one bell while FormResult is still 0.
  Run("\t\t\t\r");  // Tab out of the empty field is allowed; Enter on OK
  EXPECT_EQ(FormResult, 1);
  EXPECT_EQ(form->GetFieldText(2), "ok");
  EXPECT_FALSE(ranOut);

  Make({{"  ", FieldRequired, 10}, {"y"}});
  int position = 0;
  // next is reset because the new single step replaces a list whose step was already used.
  next = 0;
  steps = {[&] { position = form->Position(); }};
  Run("\r");  // blanks only: Enter refuses to leave
  EXPECT_EQ(position, 1);
}

TEST_F(FormTest, AutoAdvanceLeavesAFilledField) {
  int checks = 0;
  // The check counts its calls and refuses any value containing 'X'.
  auto refuseX = [&](EntryForm&, std::string& value, std::string& message) {
    ++checks;
    message = "*** no X ***";
    return value.find('X') == std::string::npos;
  };
  Make({{"", FieldAutoAdvance, 3, refuseX},
        {"", FieldDate | FieldAutoAdvance, 10},
        {"N", FieldCheckBox | FieldAutoAdvance}});
  // The third character fills field 1 and runs its check once before moving on. The full date
  // fills field 2. The check box moves on as soon as it is toggled, to OK at 4. Three Tabs then
  // wrap to field 1, where "abX" overwrites "abc" and is refused.
  steps = {[&] {
             EXPECT_EQ(form->Position(), 2) << "the third character moved on";
             EXPECT_EQ(checks, 1);
             term->PushKeys("03/15/2024");
           },
           [&] {
             EXPECT_EQ(form->Position(), 3);
             term->PushKeys(" ");
           },
           [&] {
             EXPECT_EQ(form->Position(), 4) << "a check box moves on at once";
             term->PushKeys("\t\t\tabX");
           },
           [&] {
             EXPECT_EQ(form->Position(), 1) << "a refused value stays";
             EXPECT_EQ(MessageText(1, 12), "*** no X ***");
             term->PushKey(KeyEnd);
           },
           [&] { EXPECT_EQ(form->Position(), 1) << "End in a full field does not advance"; }};
  Run("abc");
  EXPECT_EQ(Value(3), "Y");
  EXPECT_EQ(Value(1), "abX");
}

TEST_F(FormTest, CheckRoutinesChangeAndRefuseValues) {
  std::vector<bool> validating;
  // The check upper-cases the value in place and records whether the form is in its final
  // validation. Values shorter than 2 are refused.
  auto upper = [&](EntryForm& f, std::string& value, std::string& message) {
    validating.push_back(f.FormValidating());
    for (char& ch : value) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (value.size() < 2) {
      message = "*** two at least ***";
      return false;
    }
    return true;
  };
  Make({{"", 0, 10, upper}, {"z"}});
  steps = {[&] {
             EXPECT_EQ(form->Position(), 1);
             EXPECT_EQ(Value(1), "A") << "changed even when refused";
             EXPECT_EQ(Shown(1, 3), "A  ");
             EXPECT_EQ(MessageText(1, 20), "*** two at least ***");
             EXPECT_EQ(Attr(kFieldCol, FieldRow(1) + 1), kMessage);
             EXPECT_EQ(form->Message(), "*** two at least ***");
             EXPECT_EQ(term->Bells(), 1);
             EXPECT_EQ(term->LastCursor().col, kFieldCol + 1) << "the cursor stays where it was";
             term->PushKeys("b\r");
           },
           [&] {
             EXPECT_EQ(MessageText(1, 20), std::string(20, ' ')) << "the next key cleared it";
             EXPECT_EQ(Attr(kFieldCol, FieldRow(1) + 1), kForm) << "in the dialog's colours";
             EXPECT_EQ(form->Message(), "");
             EXPECT_EQ(form->Position(), 2);
             EXPECT_EQ(Shown(1, 3), "AB ");
             term->PushKey(KeyCtrlEnter);
           }};
  // "a" is refused but left as "A". "b" then gives "Ab", upper-cased to "AB" and accepted.
  // Ctrl-Enter runs the check a third time, now as the final one, so three entries are recorded
  // and only the last is true.
  Run("a\r");
  EXPECT_FALSE(ranOut);
  EXPECT_EQ(FormResult, 1);
  EXPECT_EQ(validating, (std::vector<bool>{false, false, true})) << "the final check is told apart";
}

TEST_F(FormTest, AMessageOverTheFieldItselfIsClearedWithoutLosingTheField) {
  form = CreateForm(2, 0, {}, WHITE, BLUE);
  form->AddFormField({.Col = 14, .Row = 2, .Width = 20, .Flags = FieldRequired});
  form->AddFormField({.Col = 14, .Row = 4, .Width = 20, .Value = "two"});
  // A message position of 0 takes the field's own, so the required message is written over the
  // field itself.
  EXPECT_EQ(form->Field(1).messageCol, 14) << "positions of 0 take the field's own";
  EXPECT_EQ(form->Field(1).messageRow, 2);
  steps = {[&] {
             EXPECT_EQ(Shown(1, 25), " Field requires an entry ");
             term->PushKeys("x");
           },
           [&] {
             // The 25-cell message is wider than the 20-cell field. Only the field's cells are
             // checked to be drawn again, and the five cells past it (columns 44 to 48) are
             // compared with themselves.
             EXPECT_EQ(Shown(1, 25), "x                   " + Text(FieldRow(1), 44, 48));
             EXPECT_EQ(Attr(kFieldCol + 19, FieldRow(1)), kForm) << "the field is drawn again";
           }};
  Run("\r");
  EXPECT_TRUE(ranOut);
}

TEST_F(FormTest, SetFieldTextChecksTheFieldItNames) {
  // A check that writes a description beside its own field, as the category field does.
  auto describe = [](EntryForm& f, std::string& value, std::string&) {
    PutInWindow(f.FieldColumn() + 5, f.FieldRow(), "<" + value + ">");
    return true;
  };
  Make({{"abc"}, {"", 0, 3, describe}, {"", FieldDate, 10}});
  steps = {[&] {
    form->SetFieldText(2, "Q");
    EXPECT_EQ(Text(FieldRow(2), kFieldCol + 4, kFieldCol + 8), " <Q> ") << "beside field 2";
    EXPECT_EQ(Text(FieldRow(1), kFieldCol + 4, kFieldCol + 8), "     ");
    EXPECT_EQ(Shown(2, 3), "Q  ");
    EXPECT_EQ(form->Position(), 1) << "the position does not change";
    // Index 0 means the current field, here field 1. SetFieldText(0, ...) therefore sets field 1,
    // trimmed to "new".
    EXPECT_EQ(form->GetFieldText(0), "abc");
    form->SetFieldText(3, "3/7/1992");
    EXPECT_EQ(Value(3), "03/07/1992") << "the date rules complete it";
    form->SetFieldText(3, "2/30");
    EXPECT_EQ(MessageText(3, 22), " Invalid Date Entered ");
    EXPECT_EQ(term->Bells(), 1);
    form->SetFieldText(0, "  new  ");
    EXPECT_EQ(form->GetFieldText(1), "new");
    // A blank separates parts too, and the current year completes the date.
    form->SetFieldText(3, "3 15");
    EXPECT_EQ(Value(3), "03/15/2024");
  }};
  form->RunForm();
  EXPECT_TRUE(ranOut);
}

TEST_F(FormTest, ANestedFormKeepsTheOuterResult) {
  int innerRuns = 0;
  std::uint8_t innerResult = 0;
  // The check opens a whole form of its own, in its own colours and window, and restores both
  // before it returns.
  auto nested = [&](EntryForm&, std::string&, std::string&) {
    // The every-n form of the event entry runs like this from a check routine.
    PushColor();
    SetNormalColor(BLACK, CYAN);
    OpenWindow(20, 6, 60, 18, "Inner");
    auto inner = CreateForm(1, 0, {}, BLACK, CYAN);
    inner->AddFormField({.Col = 5, .Row = 2, .Width = 5, .Flags = FieldNumeric});
    // The first run is cancelled with Esc. The second types 3, moves to OK and accepts.
    term->PushKeys(innerRuns == 0 ? "\x1b" : "3\r\r");
    inner->RunForm();
    innerResult = FormResult;
    inner->DoneForm();
    CloseWindow();
    PopColor();
    ++innerRuns;
    return true;
  };
  Make({{"x", 0, 10, nested}, {"y"}});
  // Leaving field 1 runs the inner form, which is cancelled; OK runs it again in the final
  // check, where it is accepted.
  steps = {[&] { term->PushKeys("\t\r"); }};
  // Enter on field 1 runs the check, and the inner form is cancelled. The step's Tab and Enter
  // reach OK, whose final check runs the inner form again. The global FormResult written by the
  // inner form must not replace the outer result.
  Run("\r");
  EXPECT_FALSE(ranOut);
  EXPECT_EQ(innerRuns, 2);
  EXPECT_EQ(innerResult, 1);
  EXPECT_EQ(FormResult, 1) << "OK on the outer form is not swallowed";
  EXPECT_EQ(form->Result(), 1);
  form->DoneForm();
  EXPECT_EQ(FormResult, 0);
}

TEST_F(FormTest, AFormRunFromAKeyFilterLeavesTheOuterFormAlone) {
  Make({{"x"}, {"y"}});
  // Cancel the outer form first, then open an inner one from a filter on field 2.
  form = CreateForm(2, 0, {}, WHITE, BLUE);
  form->AddFormField({.Col = 14, .Row = 2, .Width = 10, .Value = "x"});
  form->AddFormField({.Col = 14, .Row = 4, .Width = 10, .Value = "y"});
  // The filter sees every key. It swallows '?' by setting the key to 0, runs an inner form, and
  // puts its text into the outer form's current field, which is field 2 after the Tab.
  form->SetFieldKeyFilter([&](EntryForm& outer, KeyCode& key) {
    if (key != '?') return;
    key = 0;
    OpenWindow(20, 6, 60, 18, "Inner");
    auto inner = CreateForm(1, 0, {}, WHITE, BLUE);
    inner->AddFormField({.Col = 5, .Row = 2, .Width = 5});
    term->PushKeys("ok\r\r");
    inner->RunForm();
    const std::string got = inner->GetFieldText(1);
    inner->DoneForm();
    CloseWindow();
    outer.SetFieldText(0, got);
  });
  // Ctrl-J then accepts the outer form, and field 1 keeps its value.
  Run("\t?\x0a");
  EXPECT_EQ(FormResult, 1);
  EXPECT_EQ(form->GetFieldText(2), "ok");
  EXPECT_EQ(form->GetFieldText(1), "x");
}

TEST_F(FormTest, ClicksOnFieldsAndButtons) {
  std::vector<int> helps;
  Make({{"abc", FieldRequired}, {"def"}, {"N", FieldCheckBox}}, [&](int n) { helps.push_back(n); });
  steps = {[&] {
             // The first click, queued before the run, hits field 2's label at column 14, inside
             // the label range 12-19.
             EXPECT_EQ(form->Position(), 2) << "a click on field 2's label";
             term->PushClick(kFieldCol + 1, FieldRow(1));
           },
           [&] {
             EXPECT_EQ(form->Position(), 1);
             EXPECT_EQ(Value(1), "abc");
             // A click on the current field only moves the cursor, here to position 2. "q" then
             // overwrites the 'b', and a click past the end puts the cursor right after the value,
             // so "!" is appended. Two clicks on the check box first select it, then toggle it
             // from N to Y.
             term->PushClick(kFieldCol + 1, FieldRow(1));  // on the current field: the cursor goes there
           },
           [&] {
             EXPECT_EQ(Value(1), "abc") << "a click empties nothing";
             EXPECT_EQ(form->CursorPosition(), 2);
             EXPECT_EQ(term->LastCursor().col, kFieldCol + 1);
             EXPECT_EQ(MessageText(1, 25), std::string(25, ' ')) << "nor checks the field";
             term->PushKeys("q");
             term->PushClick(kFieldCol + 8, FieldRow(1));  // past the value: just after it
             term->PushKeys("!");
             term->PushClick(kFieldCol + 1, FieldRow(3));
             term->PushClick(kFieldCol + 1, FieldRow(3));  // on the current check box: toggled
           },
           [&] {
             EXPECT_EQ(Value(3), "Y");
             EXPECT_EQ(Shown(3, 3), "[√]");
             term->PushClick(40, kButtonRow);  // HELP: the form's help
           },
           [&] {
             // HELP calls the form's help with 0 and leaves the position at 3. Clicks on empty
             // space, outside the window and with the right button change nothing, and the last
             // click, on OK, accepts.
             EXPECT_EQ(helps, (std::vector<int>{0}));
             EXPECT_EQ(form->Position(), 3);
             term->PushClick(30, 10);                         // on nothing
             term->PushClick(5, 23);                          // outside the window
             term->PushClick(40, 12, 2);                      // the right button
             term->PushClick(kButtonCol[0] + 2, kButtonRow);  // OK
           }};
  term->PushClick(14, FieldRow(2));
  form->RunForm();
  EXPECT_FALSE(ranOut);
  EXPECT_EQ(FormResult, 1);
  EXPECT_EQ(Value(1), "aqc!");
  EXPECT_EQ(Value(2), "def");
}

TEST_F(FormTest, CharactersBeyondAsciiAreTypedAsCodePage437) {
  Make({{"", 0, 20}, {"", FieldNumeric, 4}});
  SoundEnabled = false;
  // "Café Müller", then "¡" and "╗", whose bytes are the codes of Alt-X and F1: typed, not
  // commands. The euro sign, a CJK character and an emoji beep once each and change nothing.
  term->PushBytes("Caf\xC3\xA9 M\xC3\xBCller\xC2\xA1\xE2\x95\x97\xE2\x82\xAC\xE4\xB8\xAD\xF0\x9F\x98\x80\t");
  term->PushBytes(
      "\xC3\xA9"
      "7");  // a number field takes no letter
  term->PushKey(KeyAltX);
  form->RunForm();
  // Each typed character is stored as one code page 437 byte, so the 13 characters take 13 of the
  // field's 20 cells and are shown as typed.
  EXPECT_EQ(Value(1), "Caf\x82 M\x81ller\xAD\xBB");
  EXPECT_EQ(Shown(1, 13), "Café Müller¡╗");
  EXPECT_EQ(Value(2), "7");
  EXPECT_EQ(term->Bells(), 3) << "even with the sound off; the refused é is silent like any wrong key";
}

TEST_F(FormTest, TheChangeRoutineFollowsEveryChangeOfTheValue) {
  std::vector<std::string> seen;
  Make({{"", 0, 10}});
  // The routine runs after every change of the value, whether typed or set by SetFieldText.
  form->SetFieldChanged([&seen](EntryForm& f) { seen.push_back(f.GetFieldText(0)); });
  steps = {[&] { form->SetFieldText(1, "set"); }};
  // Typing 'a' and 'b' and the Backspace each change the value, and the later SetFieldText gives
  // the fourth entry.
  Run("ab\b\t\t");  // the Tabs change nothing
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "ab", "a", "set"}));
}

TEST_F(FormTest, TheBottomFrameSaysHowToAccept) {
  Make({{"x"}});
  // The message sits centred on the dialog's bottom frame, row 20.
  steps = {[&] { EXPECT_EQ(Text(20, 25, 54), " Ctrl-Enter or Ctrl-J accepts "); }};
  form->RunForm();
  EXPECT_TRUE(ranOut);
}

TEST_F(FormTest, HelpKeyGivesTheFieldHelpOrTheFormHelp) {
  std::vector<int> calls;
  auto help = [&](int n) { calls.push_back(n); };
  Make({{"a", 0, 10, {}, help}, {"b", 0, 10, {}, help}}, help);
  // \xBB is the F1 code. On a field with its own help, F1 calls that help with the field's number.
  // On a button, F1 and Enter on HELP call the form's help with 0.
  Run(std::string("\xBB\t\xBB\t\xBB\t\r", 8));
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 0, 0})) << "F1 on field 1, on field 2, on OK; Enter on HELP";
}

TEST_F(FormTest, TheBuiltInHelpBoxSaysThereIsNone) {
  Make({{"a"}});
  const auto cellsBefore = [&] { return platform::Page().Cells(); };
  std::vector<platform::Cell> shown;
  // The screen is captured before F1 so it can be compared after the box closes.
  steps = {[&] {
             shown = cellsBefore();
             term->PushKey(KeyF1);
           },
           [&] {
             EXPECT_EQ(Text(8, 25, 30), "╓────H");
             // With no help routine, F1 opens a WHITE on RED box and hides the cursor. Enter
             // closes it and every screen cell is as it was before.
             EXPECT_EQ(Text(10, 26, 54), "  Sorry, no help available   ");
             EXPECT_EQ(Attr(30, 10), 0x4F) << "WHITE on RED";
             EXPECT_FALSE(CursorVisible);
             term->PushKeys("\r");
           },
           [&] {
             EXPECT_TRUE(platform::Page().Cells() == shown) << "the box is gone";
             EXPECT_TRUE(CursorVisible);
           }};
  form->RunForm();
  EXPECT_TRUE(ranOut);
}

TEST_F(FormTest, NoBeepWhileTheSoundIsOff) {
  SoundEnabled = false;
  Make({{"", FieldNumeric, 2}});
  // 'x' is refused in the number field, and "+" on "99" would need a third digit. Neither rings
  // with the sound off, unlike the unmapped characters in the code page test.
  Run("x99+\r");
  EXPECT_EQ(term->Bells(), 0);
  EXPECT_EQ(Value(1), "99");
}

TEST_F(FormTest, CtrlCEmptiesTheFieldAndStays) {
  Make({{"abc"}, {"def"}});
  int position = 0;
  steps = {[&] { position = form->Position(); }};
  // Byte 3 is Ctrl-C. It empties field 2 and keeps the position.
  Run(std::string("\t\x03", 2));
  EXPECT_EQ(Value(2), "");
  EXPECT_EQ(position, 2);
}

TEST_F(FormTest, AFormWithoutFieldsIsCancelled) {
  form = CreateForm(0, 0, {}, WHITE, BLUE);
  // With no fields, RunForm returns at once with the cancel result, and the state is restored once
  // the form is done and the window closed.
  form->RunForm();
  EXPECT_EQ(FormResult, 2);
  form->DoneForm();
  CloseWindow();
  outside.ExpectSame(ToolkitState::Take());
}

TEST_F(FormTest, DateHelpers) {
  // A weekday name never gives today: on a Monday, "MON" gives the Monday a week on, and "TUE"
  // gives the next day.
  EXPECT_EQ(NextWeekdayDate("MON"), "01/22/2024") << "always after today";
  EXPECT_EQ(NextWeekdayDate("TUE"), "01/16/2024");
  // Surrounding blanks are trimmed and a blank separates the parts. Four parts are refused, and
  // the value is left exactly as it was.
  std::string v = "  7 4  ";
  EXPECT_TRUE(CompleteDateValue(v));
  EXPECT_EQ(v, "07/04/2024");
  v = "7 4 2024 1";
  EXPECT_FALSE(CompleteDateValue(v));
  EXPECT_EQ(v, "7 4 2024 1");
}

}  // namespace
}  // namespace lv::tui
