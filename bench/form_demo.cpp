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

  const tui::ColorPair c = tui::ColorTable[tui::ADDUPD];
  tui::SetNormalColor(c);
  tui::OpenWindow(8, 3, 72, 21, "Test Form");
  tui::DrawWindowControls(tui::ControlCloseBox | tui::ControlAcceptBox);
  auto form = tui::CreateForm(6, 0, {}, c.fg, c.bg);
  auto upper = [](tui::EntryForm&, std::string& value, std::string& message) {
    for (char& ch : value)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    message = "*** Code must be 2 letters ***";
    return value.size() == 2;
  };
  form->AddFormField(16, 2, 40, "", tui::FieldRequired, 2, 2, "Message:", 16, 3, "");
  form->AddFormField(16, 4, 10, "", tui::FieldDate | tui::FieldAutoAdvance, 2, 4, "Due date:", 30, 4, "");
  form->SetFieldKeyFilter(datepicker::DatePickerKeyHook);
  form->AddFormField(16, 6, 3, "", tui::FieldNumeric | tui::FieldRightJustify, 2, 6, "Warn days:", 22, 6, "");
  form->AddFormField(16, 8, 2, "", tui::FieldLetters, 2, 8, "Code:", 22, 8, "", upper);
  form->AddFormField(16, 10, 1, "N", tui::FieldCheckBox, 2, 10, "Sticky:", 0, 0, "");
  form->AddFormField(16, 12, 8, "", tui::FieldHidden, 2, 12, "Secret:", 26, 12, "");
  form->RunForm();
  const int result = tui::FormResult;
  std::string values[6];
  for (int i = 0; i < 6; ++i) values[i] = form->GetFieldText(i + 1);
  form->DoneForm();
  form.reset();
  tui::CloseWindow();
  tui::CloseWindow();
  tui::LeaveFullScreen();
  tui::RestoreStartupColors();
  std::printf("FormResult %d\n", result);
  for (int i = 0; i < 6; ++i) std::printf("field %d: [%s]\n", i + 1, values[i].c_str());
  return 0;
}
