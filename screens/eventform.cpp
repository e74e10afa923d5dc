// The event form: its eleven fields, the checks of the dates, the confirmation and the
// storing of the event.
#include "screens/eventform.hpp"

#include <memory>

#include "core/calendar.hpp"
#include "core/category.hpp"
#include "core/eventlist.hpp"
#include "core/history.hpp"
#include "screens/categories.hpp"
#include "screens/datepicker.hpp"
#include "screens/listdialogs.hpp"
#include "screens/mainscreen.hpp"
#include "screens/mainscreenstate.hpp"
#include "screens/settingsrecord.hpp"
#include "text/text.hpp"
#include "tui/buttonbar.hpp"
#include "tui/colors.hpp"
#include "tui/dialog.hpp"
#include "tui/keyboard.hpp"
#include "tui/prompt.hpp"
#include "tui/screen.hpp"
#include "tui/window.hpp"

namespace lv::eventform {

using namespace lv::tui;
using ev::EventRecord;

namespace {

// Every field of the event form shows its error at column 5, row 13 of the dialog.
constexpr int MessageCol = 5;
constexpr int MessageRow = 13;

// Writes a date's weekday 19 columns right of the current field and clears the rest of
// the row (an empty text just clears it).
void DescribeDate(EntryForm& form, std::string_view text) {
  PushColor();
  SetNormalColor(form.FormForeground(), form.FormBackground());
  GotoXY(form.FieldColumn() + 19, form.FieldRow());
  // Padding to 9 characters, the length of the longest weekday name, overwrites a longer name
  // shown before.
  if (!text.empty()) WriteFieldText(text::PadRight(text, 9));
  ClearToEndOfLine();
  PopColor();
}

std::string WeekdayOf(const cal::CalendarDate& d) { return cal::WeekdayName(d.Month, d.Day, d.Year); }

// The weekday beside a date field follows its value: what the text would complete to, or
// nothing while it is no date.
void DescribeDateField(EntryForm& form) {
  std::string t = form.GetFieldText(0);
  cal::CalendarDate d;
  if (!t.empty() && CompleteDateValue(t) && cal::ParseDateText(t, d))
    DescribeDate(form, WeekdayOf(d));
  else
    DescribeDate(form, "");
}

// Cut to the record's maximum length first and then trimmed, so blanks left at the cut are dropped
// too.
std::string Cut(const std::string& s) { return text::Trim(s.substr(0, ev::MaxTextLength)); }

// The category shown on the main screen, "@" when its position is out of range.
char DisplayedCategory() {
  // CategoryIndex counts from 1; 0 or a position past the table falls back to the uncategorized
  // code.
  const int i = mainscreen::CategoryIndex;
  if (i >= 1 && i <= static_cast<int>(cat::CategoryCodes.size()))
    return cat::CategoryCodes[static_cast<std::size_t>(i - 1)];
  return ev::UncategorizedCode;
}

// A new event takes the Sticky and warning defaults from the settings and the category shown on
// the main screen; due date and type start empty, so their checks open the calendar and the type
// picker.
EventFormValues StartingValues() {
  const settings::SettingsRecord& s = settings::Settings;
  EventFormValues v;
  v.Sticky = ev::YesNoText(s.StickyDef);
  v.WarnDays = s.WarnDays;
  v.WarnWeekdays = ev::YesNoText(s.WarnWeekday);
  v.Category = std::string(1, DisplayedCategory());
  return v;
}

EventFormValues ValuesOf(const EventRecord& e) {
  EventFormValues v;
  // An unacknowledged sticky event shows the date it stuck at instead of its due date.
  const bool missed = e.Sticky && !e.StickyAcknowledged;
  v.DueDate = cal::DateText(missed ? e.StickyDate : e.DueDate);
  v.Type = ev::FormatFrequencyText(e);
  if (e.Frequency != ev::FloatingFrequency) {
    // The every-nth form is seeded from the event: at most 3 digits of the count, and the period
    // only when the frequency code is a single one of D, W, M, Q, Y; other codes leave the period
    // empty.
    TypeCountText = text::IntToText(e.EveryN).substr(0, 3);
    const std::string code = e.Frequency < 11 ? ev::FrequencyCodes[e.Frequency] : "";
    TypePeriodText = code.size() == 1 && std::string_view("DWMQY").find(code[0]) != std::string_view::npos
                         ? code
                         : std::string();
  }
  v.WarnDays = text::IntToText(e.WarningDays);
  // An event with no end leaves the End Date field empty.
  if (e.EndNumber != cal::NoEndDate) v.EndDate = cal::DateText(e.EndDate);
  v.Text = Cut(e.Text);
  v.Memo1 = Cut(std::string(e.Memos.line(1)));
  v.Memo2 = Cut(std::string(e.Memos.line(2)));
  v.Memo3 = Cut(std::string(e.Memos.line(3)));
  v.Sticky = ev::YesNoText(e.Sticky);
  v.WarnWeekdays = ev::YesNoText(e.WarnInWeekdays);
  v.Category = std::string(1, e.Category);
  return v;
}

// Runs the fields; true when the form was accepted (v then holds its values, rule the
// type as its check read it). ownCategory is the code the record being edited has.
bool RunFields(EventFormValues& v, ev::Frequency& rule, char ownCategory) {
  const ColorPair colors = ColorTable[ADDUPD];
  ClearWindow();
  // Eleven fields, numbered from 1 in the order added; the help gets 0 for the form itself.
  auto form = CreateForm(11, 0, EventFormHelp, colors.fg, colors.bg);
  const auto help = [](int n) { EventFormHelp(n); };
  const auto categoryHelp = [](int) { categories::CategoryFieldHelp(); };
  const int c = MessageCol, r = MessageRow;
  form->AddFormField({.Col = 17,
                      .Row = 2,
                      .Width = 10,
                      .Value = v.DueDate,
                      .Flags = FieldDate | FieldAutoAdvance,
                      .LabelCol = 5,
                      .LabelRow = 2,
                      .Label = "Due Date:",
                      .MessageCol = c,
                      .MessageRow = r,
                      .DefaultMessage = InvalidDueDateMessage,
                      .Check = ValidateDueDate,
                      .Help = help});
  // Key filter and change handler take no field number and follow the AddFormField of their field
  // (due date here, type and end date below); moving them away from it breaks that pairing.
  form->SetFieldKeyFilter(datepicker::DatePickerKeyHook);
  form->SetFieldChanged(DescribeDateField);
  // The type check writes the frequency it accepted into rule through the captured reference, so
  // when RunForm returns rule holds the type as last checked.
  form->AddFormField(
      {.Col = 17,
       .Row = 3,
       .Width = 6,
       .Value = v.Type,
       .Flags = FieldAutoAdvance,
       .LabelCol = 5,
       .LabelRow = 3,
       .Label = "Event Type:",
       .MessageCol = c,
       .MessageRow = r,
       .DefaultMessage = "*** Invalid Event frequency type ***",
       .Check = [&rule](EntryForm& form, std::string& value,
                        std::string& message) { return ValidateEventType(form, value, message, rule); },
       .Help = help});
  form->SetFieldChanged(DescribeTypeField);
  form->AddFormField({.Col = 16,
                      .Row = 4,
                      .Width = 1,
                      .Value = v.Sticky,
                      .Flags = FieldCheckBox,
                      .LabelCol = 5,
                      .LabelRow = 4,
                      .Label = "Sticky:",
                      .MessageCol = c,
                      .MessageRow = r,
                      .Help = help});
  form->AddFormField({.Col = 17,
                      .Row = 5,
                      .Width = 4,
                      .Value = v.WarnDays,
                      .Flags = FieldNumeric | FieldAutoAdvance,
                      .LabelCol = 5,
                      .LabelRow = 5,
                      .Label = "Warn days:",
                      .MessageCol = c,
                      .MessageRow = r,
                      .Help = help});
  form->AddFormField({.Col = 36,
                      .Row = 5,
                      .Width = 1,
                      .Value = v.WarnWeekdays,
                      .Flags = FieldCheckBox,
                      .LabelCol = 40,
                      .LabelRow = 5,
                      .Label = "Warn in Week Days",
                      .MessageCol = c,
                      .MessageRow = r,
                      .Help = help});
  form->AddFormField({.Col = 17,
                      .Row = 6,
                      .Width = 54,
                      .Value = v.Text,
                      .Flags = FieldRequired | FieldAutoAdvance,
                      .LabelCol = 5,
                      .LabelRow = 6,
                      .Label = "Lorveter:",
                      .MessageCol = c,
                      .MessageRow = r,
                      .Help = help});
  form->AddFormField({.Col = 17,
                      .Row = 7,
                      .Width = 54,
                      .Value = v.Memo1,
                      .Flags = FieldAutoAdvance,
                      .LabelCol = 5,
                      .LabelRow = 7,
                      .Label = "  Memo 1:",
                      .MessageCol = c,
                      .MessageRow = r,
                      .Help = help});
  form->AddFormField({.Col = 17,
                      .Row = 8,
                      .Width = 54,
                      .Value = v.Memo2,
                      .Flags = FieldAutoAdvance,
                      .LabelCol = 5,
                      .LabelRow = 8,
                      .Label = "  Memo 2:",
                      .MessageCol = c,
                      .MessageRow = r,
                      .Help = help});
  form->AddFormField({.Col = 17,
                      .Row = 9,
                      .Width = 54,
                      .Value = v.Memo3,
                      .LabelCol = 5,
                      .LabelRow = 9,
                      .Label = "  Memo 3:",
                      .MessageCol = c,
                      .MessageRow = r,
                      .Help = help});
  // The category check also accepts ownCategory, so an edited event keeps a code the table no
  // longer holds.
  form->AddFormField({.Col = 17,
                      .Row = 10,
                      .Width = 1,
                      .Value = v.Category,
                      .Flags = FieldAutoAdvance,
                      .LabelCol = 5,
                      .LabelRow = 10,
                      .Label = "Category:",
                      .MessageCol = c,
                      .MessageRow = r,
                      .DefaultMessage = "*** Invalid Category Code ***",
                      .Check = categories::CategoryFieldCheck(ownCategory),
                      .Help = categoryHelp});
  form->AddFormField({.Col = 17,
                      .Row = 11,
                      .Width = 10,
                      .Value = v.EndDate,
                      .Flags = FieldDate | FieldAutoAdvance,
                      .LabelCol = 5,
                      .LabelRow = 11,
                      .Label = "End Date:",
                      .MessageCol = c,
                      .MessageRow = r,
                      .DefaultMessage = "*** Invalid End Date ***",
                      .Check = ValidateEndDate,
                      .Help = help});
  form->SetFieldKeyFilter(datepicker::DatePickerKeyHook);
  form->SetFieldChanged(DescribeDateField);
  form->RunForm();
  std::string* const fields[] = {&v.DueDate, &v.Type,  &v.Sticky, &v.WarnDays, &v.WarnWeekdays, &v.Text,
                                 &v.Memo1,   &v.Memo2, &v.Memo3,  &v.Category, &v.EndDate};
  // Field i + 1 goes to the i-th member listed, matching the order of AddFormField; the four texts
  // are then cut again to the stored length.
  for (int i = 0; i < 11; ++i) *fields[i] = form->GetFieldText(i + 1);
  for (std::string* t : {&v.Text, &v.Memo1, &v.Memo2, &v.Memo3}) *t = Cut(*t);
  DueDateText = v.DueDate;
  // Result 1 means the form was accepted; any other result counts as cancelled.
  const bool accepted = form->Result() == 1;
  form->DoneForm();
  return accepted;
}

enum class Answer { Cancel, Store, AddNew };

// "  Add Event?  " with YES and NO, or "  Replace Event?  " with OK, CANCEL and AddNew
// (YES and NO when the list is full).
Answer Confirm(bool update) {
  // Rows WindowHeight-3 to WindowHeight are cleared for the buttons; the question goes on row
  // WindowHeight-5.
  for (int row = WindowHeight - 3; row <= WindowHeight; ++row) {
    GotoXY(1, row);
    ClearToEndOfLine();
  }
  // "  Replace Event?  " is 4 characters longer than "  Add Event?  ", so it starts 2 columns
  // earlier to sit at the same centre.
  GotoXY(update ? 25 : 27, WindowHeight - 5);
  PushColor();
  SetReverseColor(RED, WHITE);
  WriteLine(update ? "  Replace Event?  " : "  Add Event?  ");
  PopColor();
  WriteLine("");
  // AddNew appends a new record, so it is offered only on an update with room for one more.
  if (update && HasRoomForEvent()) {
    auto bar = CreateButtonBar("OC", 'O');
    bar->AddButton("AddNew", 'A', 'A');
    Beep();
    bar->RunButtonBar();
  } else {
    PromptYesNo(2);
  }
  // Only a button that stores stores: Esc, NO, CANCEL and the close box do not.
  switch (LastKey) {
    // 'Y' and 'O' both store, covering the YES/NO prompt and the OK bar.
    case 'Y':
    case 'O':
      return Answer::Store;
    case 'A':
      // 'A' counts only on an update, where the AddNew button is shown.
      return update ? Answer::AddNew : Answer::Cancel;
    default:
      return Answer::Cancel;
  }
}

void Leave(bool drawTitle) {
  CloseDialog();
  // Every exit after the form ran redraws the list title; only the no-room exit before the form
  // skips it.
  if (drawTitle) mainscreen::DrawListTitle();
}

}  // namespace

// Room means fewer records allocated than the list can hold, e.g. 499 of 500 leaves room for one.
bool HasRoomForEvent() { return evlist::List.AllocatedCount < evlist::List.RecordCapacity; }

void ShowNoMemoryBox() {
  PushColor();
  ClearWindow();
  WriteLine("");
  // The alert text is red, or white when the background is already red, so it stays readable.
  SetAlertColor(CurrentColor.bg == RED ? WHITE : RED, CurrentColor.bg);
  WriteLine(text::CenterText("*** Error ***", WindowWidth));
  WriteLine(text::CenterText("Insufficient memory to add another lorveter", WindowWidth));
  PopColor();
  PromptOk();
}

void StoreEvent(EventRecord& r, const EventFormValues& v, const ev::Frequency& rule) {
  evlist::EventValues values;
  // The frequency comes from rule as the type check read it, not from the Type text.
  values.DueDate = cal::SplitDateText(v.DueDate);
  values.Rule = rule;
  values.WarningDays = text::TextToInt(v.WarnDays);
  values.WarnInWeekdays = ev::IsYesText(v.WarnWeekdays);
  // An empty End Date leaves values.EndDate as constructed.
  if (!v.EndDate.empty()) values.EndDate = cal::SplitDateText(v.EndDate);
  values.Text = Cut(v.Text);
  values.Memo1 = Cut(v.Memo1);
  values.Memo2 = Cut(v.Memo2);
  values.Memo3 = Cut(v.Memo3);
  values.Sticky = ev::IsYesText(v.Sticky);
  // An empty category field stores the uncategorized code.
  values.Category = v.Category.empty() ? ev::UncategorizedCode : v.Category[0];
  evlist::StoreEventValues(r, values, listdialogs::ScreenUI(), settings::Settings.UseHistory);
}

void EventForm(EventRecord* e) {
  // EventSaved stays false unless a record is stored below.
  mainscreen::EventSaved = false;
  // The every-nth form starts at count 1 with no period unless ValuesOf seeds it; DueDateText is
  // empty for an add and the event's due date on an update, for FloatingDueDate to fall back on.
  TypeCountText = "1";
  TypePeriodText.clear();
  DueDateText.clear();
  const bool update = e != nullptr;
  EventFormValues v = update ? ValuesOf(*e) : StartingValues();
  if (update) DueDateText = v.DueDate;
  OpenDialog({.X1 = 4,
              .Y1 = 4,
              .X2 = 76,
              .Y2 = 22,
              .Title = update ? "Update Event" : "Add New Event",
              .Colors = ColorTable[ADDUPD],
              .Clear = false});
  // Checked after the dialog opens so the error box shows inside it; the form never runs and the
  // title is not redrawn.
  if (!update && !HasRoomForEvent()) {
    ShowNoMemoryBox();
    Leave(false);
    return;
  }
  ev::Frequency rule;
  // An event keeps its own category even when the table no longer has it.
  const bool accepted = RunFields(v, rule, update ? e->Category : 0);
  if (!accepted) return Leave(true);
  const Answer answer = Confirm(update);
  if (answer == Answer::Cancel) return Leave(true);

  // Store writes into the event given; AddNew and an add append a new record, leaving any edited
  // event unchanged.
  EventRecord* target = answer == Answer::Store ? e : nullptr;
  if (target) {
    // The form now defines the event: a continuation line of it that did not load
    // must not bring back an old category or end date at the next load.
    evlist::List.RejectedContinuations.erase(target);
    // A save that finds the event changed by another program keeps this version too.
    target->EditedInRun = true;
  } else {
    target = evlist::AppendRecord();
    // AppendRecord can still give nullptr here; the same box is shown and nothing is stored.
    if (!target) {
      ShowNoMemoryBox();
      return Leave(true);
    }
    // The count grows only for an appended record, which starts outside any search match.
    ++evlist::List.EventCount;
    target->SearchMatch = false;
  }
  mainscreen::EventSaved = true;
  StoreEvent(*target, v, rule);
  Leave(true);
}

bool ValidateDueDate(EntryForm& form, std::string& value, std::string& message) {
  cal::CalendarDate d;
  // An empty due date opens the calendar on today; Esc there keeps today, so the field always ends
  // holding a date.
  if (text::Trim(value).empty()) {
    d = cal::SplitDateText(cal::TodayText());
    datepicker::SelectDate(form, d.Month, d.Day, d.Year);
    value = cal::DateText(d);
  } else {
    d = cal::SplitDateText(text::Trim(value));
  }
  // The weekday is shown even when the final check below refuses the date.
  DescribeDate(form, WeekdayOf(d));
  // Checked when the form is accepted: type and Sticky may change after the date.
  if (form.FormValidating()) {
    ev::Frequency f;
    std::string shown;
    // Fields 2 and 3 are type and Sticky: a past date is refused at acceptance only for a Once
    // type with Sticky unchecked; a repeating or sticky event passes.
    if (ReadTypeText(form.GetFieldText(2), f, shown) == ev::FrequencyReading::Fixed && f.Code == ev::Once &&
        !ev::IsYesText(form.GetFieldText(3)) && cal::DayNumberOf(d) < cal::Today()) {
      message.clear();  // the field's own message
      return false;
    }
  }
  // The accepted date is kept in DueDateText, which FloatingDueDate falls back to when the field
  // holds no readable date.
  DueDateText = text::Trim(value);
  return true;
}

bool ValidateEndDate(EntryForm& form, std::string& value, std::string& message) {
  const std::string t = text::Trim(value);
  if (t.empty()) {
    DescribeDate(form, "");
    return true;
  }
  const cal::CalendarDate end = cal::SplitDateText(t);
  const cal::DayNumber e = cal::DayNumberOf(end);
  // The test is strictly less, so an end date of today is accepted.
  if (e < cal::Today()) {
    message = "End Date preceeds today";
    return false;
  }
  // Field 1 is the due date; the comparison runs only when that text completes and parses, so an
  // unreadable due date does not block the end date.
  std::string due = form.GetFieldText(1);
  cal::CalendarDate d;
  if (!due.empty() && CompleteDateValue(due) && cal::ParseDateText(due, d) && e < cal::DayNumberOf(d)) {
    message = "End Date preceeds Due Date";
    return false;
  }
  DescribeDate(form, WeekdayOf(end));
  return true;
}

void EventFormHelp(int field) {
  static const char* const topics[] = {"InputMain",     "InputDueDate",  "InputType",    "InputSticky",
                                       "InputWarnDays", "InputWarnWeek", "InputText",    "InputMemo1",
                                       "InputMemo2",    "InputMemo3",    "InputCatList", "InputTo"};
  // 0 to 11 map to the form topic and the eleven fields in order; any other number builds a topic,
  // e.g. 12 gives "InpFld12".
  if (field >= 0 && field <= 11)
    listdialogs::ShowHelpTopic(topics[field]);
  else
    listdialogs::ShowHelpTopic("InpFld" + text::IntToText(field));
}

}  // namespace lv::eventform
