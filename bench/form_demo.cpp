// A test form to try entry forms and the date picker by hand in a terminal.
#include <cstdio>
#include <string>

#include "core/calendar.hpp"
#include "screens/datepicker.hpp"
#include "tui/colors.hpp"
#include "tui/cursor.hpp"
#include "tui/form.hpp"
#include "tui/prompt.hpp"
#include "tui/screen.hpp"
#include "tui/toolkit.hpp"
#include "tui/window.hpp"

using namespace lv;

int main() {
  tui::InitToolkit();
  tui::SetDefaultColors();
  tui::SoundEnabled = true;
  tui::EnterFullScreen();
  tui::SaveScreenArea(1, 1, tui::ScreenCols, tui::ScreenRows);
  tui::SetNormalColor(tui::ColorTable[tui::TITLES]);
  tui::ClearWindow();
  tui::PutText(2, 1, "Form demo: F1 help, = in a date field opens the calendar", tui::TextAttr);

  // One color pair from the table serves the window and, through its fg and bg, the form inside
  // it.
  const tui::ColorPair c = tui::ColorTable[tui::ADDUPD];
  tui::SetNormalColor(c);
  tui::OpenWindow(8, 3, 72, 21, "Test Form");
  tui::DrawWindowControls(tui::ControlCloseBox | tui::ControlAcceptBox);
  auto form = tui::CreateForm(6, 0, {}, c.fg, c.bg);
  // Upper-cases the value in place and sets the message on every call; returns true only for
  // exactly two characters, so "ab" becomes "AB" and passes, while "a" fails.
  auto upper = [](tui::EntryForm&, std::string& value, std::string& message) {
    for (char& ch : value)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    message = "*** Code must be 2 letters ***";
    return value.size() == 2;
  };
  // Fields are numbered from 1 in the order they are added; the read-back loop below relies on
  // this order for its six numbers.
  form->AddFormField({.Col = 16,
                      .Row = 2,
                      .Width = 40,
                      .Flags = tui::FieldRequired,
                      .LabelCol = 2,
                      .LabelRow = 2,
                      .Label = "Message:",
                      .MessageCol = 16,
                      .MessageRow = 3});
  form->AddFormField({.Col = 16,
                      .Row = 4,
                      .Width = 10,
                      .Flags = tui::FieldDate | tui::FieldAutoAdvance,
                      .LabelCol = 2,
                      .LabelRow = 4,
                      .Label = "Due date:",
                      .MessageCol = 30,
                      .MessageRow = 4});
  // Set right after the date field is added, to go with it; the title line tells the user that =
  // there opens the calendar.
  form->SetFieldKeyFilter(datepicker::DatePickerKeyHook);
  form->AddFormField({.Col = 16,
                      .Row = 6,
                      .Width = 3,
                      .Flags = tui::FieldNumeric | tui::FieldRightJustify,
                      .LabelCol = 2,
                      .LabelRow = 6,
                      .Label = "Warn days:",
                      .MessageCol = 22,
                      .MessageRow = 6});
  form->AddFormField({.Col = 16,
                      .Row = 8,
                      .Width = 2,
                      .Flags = tui::FieldLetters,
                      .LabelCol = 2,
                      .LabelRow = 8,
                      .Label = "Code:",
                      .MessageCol = 22,
                      .MessageRow = 8,
                      .Check = upper});
  // The check box starts at "N".
  form->AddFormField({.Col = 16,
                      .Row = 10,
                      .Width = 1,
                      .Value = "N",
                      .Flags = tui::FieldCheckBox,
                      .LabelCol = 2,
                      .LabelRow = 10,
                      .Label = "Sticky:"});
  form->AddFormField({.Col = 16,
                      .Row = 12,
                      .Width = 8,
                      .Flags = tui::FieldHidden,
                      .LabelCol = 2,
                      .LabelRow = 12,
                      .Label = "Secret:",
                      .MessageCol = 26,
                      .MessageRow = 12});
  // Returns when the form is closed; the outcome is read from the toolkit's FormResult, not from
  // this call.
  form->RunForm();
  const int result = tui::FormResult;
  // The texts are copied out before DoneForm and the reset, which end the form.
  std::string values[6];
  for (int i = 0; i < 6; ++i) values[i] = form->GetFieldText(i + 1);
  form->DoneForm();
  form.reset();
  tui::CloseWindow();
  tui::CloseWindow();
  // Full screen is left and the start-up colors are restored before printf, so the results print
  // on the ordinary terminal.
  tui::LeaveFullScreen();
  tui::RestoreStartupColors();
  std::printf("FormResult %d\n", result);
  // The brackets make empty values and trailing spaces visible.
  for (int i = 0; i < 6; ++i) std::printf("field %d: [%s]\n", i + 1, values[i].c_str());
  return 0;
}
