// The event type field: reading and describing a frequency, the type picker and the
// every-n form.
#include "screens/eventtype.hpp"

#include <memory>

#include "core/calendar.hpp"
#include "core/recurrence.hpp"
#include "screens/listdialogs.hpp"
#include "text/text.hpp"
#include "tui/colors.hpp"
#include "tui/dialog.hpp"
#include "tui/picklist.hpp"
#include "tui/screen.hpp"
#include "tui/window.hpp"

namespace lv::eventform {

using namespace lv::tui;

namespace {

// Shown when the type picker is left without a choice.
constexpr const char* EnterTypeMessage = "*** Enter event type or ? for list ***";
// In the order of the Period list, so pick n maps to Periods[n - 1].
constexpr const char* Periods = "DWMQY";

// Floating texts are shown with capitals at characters 1, 2 and 4: 2TuJan, LFrQ, LBuSa.
std::string DisplayCase(std::string_view t) {
  std::string s = text::LowerCase(t);
  // Only positions that exist are raised, so a two-character text like "lf" becomes "LF".
  for (std::size_t i : {0u, 1u, 3u})
    if (i < s.size()) s[i] = text::UpCase(s[i]);
  return s;
}

// Writes the description 19 columns right of the current field, in the form's colours,
// and clears the rest of the row.
void Describe(EntryForm& form, std::string_view text) {
  PushColor();
  SetNormalColor(form.FormForeground(), form.FormBackground());
  GotoXY(form.FieldColumn() + 19, form.FieldRow());
  WriteFieldText(text);
  ClearToEndOfLine();
  PopColor();
}

// The pick lists of the picker share their set-up.
std::unique_ptr<PickList> PickerList(int left, int top, int right, int bottom, std::string_view title) {
  // Every picker list shows help through PickerHelp, which reads the topic RunPickerList set last;
  // each loop pass sets it again, so an outer list gets its own topic back after a nested one.
  return CreatePickList(left, top, right, bottom, title, PickerHelp);
}

void RunPickerList(PickList& list, std::string_view letters, const char* topic) {
  list.SetPickLetters(letters);
  list.SetPickControls(ControlCloseBox);
  list.SetPickButtonLabel(4, " Return ");
  PickerHelpTopic = topic;
  list.RunPickList();
}

// Level 4: the month or period of a floating day.
void PickFloatingMonth(bool& done) {
  auto list = PickerList(36, 9, 71, 23, "Floating Event Month (" + PickedOccurrence + PickedType + ")");
  static const char* const lines[4][2] = {
      {"Every month", ""}, {"Every other month", "BM"}, {"Every quarter", "Q"}, {"Every 6-months", "SA"}};
  for (const auto& line : lines) {
    list->AddPickItem(line[0]);
    list->SetPickItemData(line[1]);
  }
  for (int m = 1; m <= 12; ++m) {
    list->AddPickItem(cal::MonthNames[m]);
    list->SetPickItemData(std::string(cal::MonthNames[m]).substr(0, 3));
  }
  RunPickerList(*list, "123456789", "EVENTTYPELIST4");
  // A choice completes the whole pick; cancelling leaves done false, so the day list runs again.
  if (PickedIndex != 0) {
    PickedType += PickedData;
    done = true;
  }
  list->DonePickList();
}

// Level 3: the weekday (or business day, or the last day) of a floating day.
void PickFloatingDay(bool& done) {
  auto list = PickerList(35, 8, 70, 22, "Floating Event Day (" + PickedOccurrence + ")");
  // The day list has a ninth entry only when the occurrence starts with L.
  const bool last = !PickedOccurrence.empty() && PickedOccurrence[0] == 'L';
  for (int w = 1; w <= (last ? 9 : 8); ++w) list->AddPickItem(ev::FloatWeekdayNames[w]);
  while (!done) {
    RunPickerList(*list, "123456789", "EVENTTYPELIST3");
    const int picked = PickedIndex;
    // Cancel (0) or anything outside 1-9 ends the loop; otherwise PickedType restarts from the
    // weekday code, so an earlier pass leaves nothing behind.
    if (picked < 1 || picked > 9) break;
    PickedType = ev::FloatWeekdayCodes[picked];
    PickFloatingMonth(done);
  }
  list->DonePickList();
}

// Level 2: which occurrence of the day.
void PickFloatingOccurrence(bool& done) {
  auto list = PickerList(34, 7, 69, 20, "Floating Event Occurrence");
  for (const char* name : ev::FloatOccurrenceNames) list->AddPickItem(name);
  while (!done) {
    RunPickerList(*list, "L123456789", "EVENTTYPELIST2");
    if (PickedIndex == 0) break;
    // The picked line's text is kept whole; ValidateEventType uses only its first character.
    PickedOccurrence = PickedText;
    PickedType.clear();
    PickFloatingDay(done);
  }
  list->DonePickList();
}

// Level 20: every n days, weeks, months, quarters or years.
void PickEveryNth(bool& done) {
  const ColorPair colors = ColorTable[ADDUPD];
  OpenDialog({.X1 = 30, .Y1 = 7, .X2 = 75, .Y2 = 17, .Title = "Every nth period", .Colors = colors});
  auto form = CreateForm(2, 0, NthPeriodHelp, colors.fg, colors.bg);
  const auto help = [](int n) { NthPeriodHelp(n); };
  form->AddFormField({.Col = 16,
                      .Row = 2,
                      .Width = 3,
                      .Value = TypeCountText,
                      .Flags = FieldNumeric | FieldRequired | FieldAutoAdvance,
                      .LabelCol = 7,
                      .LabelRow = 2,
                      .Label = "Every...",
                      .MessageCol = 2,
                      .MessageRow = 5,
                      .DefaultMessage = "*** \"Every\" must be 1-999 ***",
                      .Check = ValidateEveryCount,
                      .Help = help});
  form->AddFormField({.Col = 16,
                      .Row = 3,
                      .Width = 1,
                      .Value = TypePeriodText,
                      .Flags = FieldAutoAdvance,
                      .LabelCol = 8,
                      .LabelRow = 3,
                      .Label = "Period:",
                      .MessageCol = 2,
                      .MessageRow = 5,
                      .DefaultMessage = "*** Period must be D,W,M,Q or Y ***",
                      .Check = ValidatePeriod,
                      .Help = help});
  form->RunForm();
  // The values stay for the next time the form opens, accepted or not.
  TypeCountText = form->GetFieldText(1);
  TypePeriodText = form->GetFieldText(2);
  const bool accepted = form->Result() == 1;
  form->DoneForm();
  if (accepted) {
    const int count = text::TextToInt(TypeCountText);
    PickedOccurrence.clear();
    // A count of 1 is left out, so 1 and W give "W" while 3 and M give "3M"; PickedOccurrence is
    // cleared so no occurrence letter is added.
    PickedType = (count > 1 ? text::IntToText(count) : std::string()) + TypePeriodText;
    done = true;
  }
  CloseDialog();
}

}  // namespace

ev::FrequencyReading ReadTypeText(std::string_view typed, ev::Frequency& f, std::string& shown) {
  using ev::FrequencyReading;
  const std::string t = text::Trim(typed);
  // "+" and "S" are the file's sticky marks; the form has its own box for that.
  if (t.empty() || t.find('+') != std::string::npos) return FrequencyReading::Invalid;
  ev::Frequency r;
  FrequencyReading reading = ev::ParseFrequencyText(t, r);
  // Read as typed first; a floating type is accepted only on this reading and shown in display
  // case.
  if (reading == FrequencyReading::Fixed && !r.Sticky) {
    f = r;
    shown = t;
    return reading;
  }
  if (reading == FrequencyReading::Floating && !r.Sticky) {
    f = r;
    shown = DisplayCase(t);
    return reading;
  }
  // A second reading in upper case accepts lower-case fixed types, shown upper-cased; sticky
  // readings are refused on both tries.
  const std::string upper = text::UpperCase(t);
  reading = ev::ParseFrequencyText(upper, r);
  if (reading == FrequencyReading::Fixed && !r.Sticky) {
    f = r;
    shown = upper;
    return reading;
  }
  return FrequencyReading::Invalid;
}

std::string DescribeType(const ev::Frequency& f) {
  if (f.Code != ev::FloatingFrequency) {
    const std::string name = f.Code < 11 ? ev::FrequencyNames[f.Code] : "";
    // A count of 2 or more goes before the name with a dash, e.g. count 3 gives "3-" and the name;
    // codes 11 and above have no name.
    return f.EveryN >= 2 ? text::IntToText(f.EveryN) + "-" + name : name;
  }
  // Out-of-range occurrence and weekday numbers fall back to entry 0 and an empty name; a month is
  // preferred over a period, and with neither the event is of every month.
  std::string s = std::string(ev::FloatOccurrenceNames[f.FloatOccurrence <= 5 ? f.FloatOccurrence : 0]) +
                  " " +
                  (f.FloatWeekday >= 1 && f.FloatWeekday <= 9 ? ev::FloatWeekdayNames[f.FloatWeekday] : "");
  if (f.FloatMonth >= 1 && f.FloatMonth <= 12)
    s += std::string(" in ") + cal::MonthNames[f.FloatMonth];
  else if (f.FloatPeriod != 0)
    s += ", every " + text::IntToText(f.FloatPeriod) + " months";
  else
    s += " of every month";
  return s;
}

void DescribeTypeField(EntryForm& form) {
  ev::Frequency f;
  std::string shown;
  // The description is cleared while the text reads as no type.
  Describe(form, ReadTypeText(form.GetFieldText(0), f, shown) == ev::FrequencyReading::Invalid
                     ? std::string()
                     : DescribeType(f));
}

cal::CalendarDate FloatingDueDate(const ev::Frequency& f, const std::string& formDueDate) {
  cal::CalendarDate from;
  std::string typed = formDueDate;
  // The start is the due date field completed as the field completes it, else the last accepted
  // DueDateText, else today; the floating rule then gives its first day on or after it.
  if (!(tui::CompleteDateValue(typed) && cal::ParseDateText(typed, from)) &&
      !cal::ParseDateText(text::Trim(DueDateText), from))
    from = cal::TodayDate();
  return rec::FloatingDateOnOrAfter(f, from);
}

bool IsPassedOnce(const EntryForm& form, const ev::Frequency& f) {
  // Mirrors the due date's final check, reading field 1 (due date) and field 3 (Sticky), so a type
  // chosen after the date is still held to it.
  if (f.Code != ev::Once || ev::IsYesText(form.GetFieldText(3))) return false;
  std::string due = form.GetFieldText(1);
  cal::CalendarDate d;
  return tui::CompleteDateValue(due) && cal::ParseDateText(due, d) && cal::DayNumberOf(d) < cal::Today();
}

bool ValidateEventType(EntryForm& form, std::string& value, std::string& message, ev::Frequency& checked) {
  std::string t = text::Trim(value);
  // An empty field or "?" opens the picker at its top list and puts the text built from the choice
  // into the field; cancelling leaves it empty with the enter-type message.
  if (t.empty() || t == "?") {
    bool done = false;
    EventTypePicker(1, done);
    t = (PickedOccurrence.empty() ? std::string() : PickedOccurrence.substr(0, 1)) + PickedType;
    value = t;
    if (t.empty()) {
      Describe(form, "");
      message = EnterTypeMessage;
      return false;
    }
  }
  ev::Frequency f;
  std::string shown;
  const ev::FrequencyReading reading = ReadTypeText(t, f, shown);
  if (reading == ev::FrequencyReading::Invalid) {
    Describe(form, "");
    return false;  // the field's own message
  }
  // The field is rewritten in display form, e.g. a floating type typed in lower case gets its
  // capitals.
  value = shown;
  Describe(form, DescribeType(f));
  // The due date was checked before a type chosen only now in the final check.
  if (form.FormValidating() && IsPassedOnce(form, f)) {
    message = InvalidDueDateMessage;
    return false;
  }
  // rule is written only when the type is accepted.
  checked = f;
  // A floating type moves the due date to its next occurrence, in DueDateText and in field 1.
  if (reading == ev::FrequencyReading::Floating) {
    DueDateText = cal::DateText(FloatingDueDate(f, form.GetFieldText(1)));
    form.SetFieldText(1, DueDateText);
  }
  return true;
}

void EventTypePicker(int level, bool& done) {
  // Levels 2, 3, 4 and 20 enter below the top list, at the occurrence, day, month or every-nth
  // step.
  done = false;
  if (level == 2) return PickFloatingOccurrence(done);
  if (level == 3) return PickFloatingDay(done);
  if (level == 4) return PickFloatingMonth(done);
  if (level == 20) return PickEveryNth(done);
  auto list = PickerList(33, 6, 68, 19, "Select Event Type");
  for (const char* name : ev::FrequencyNames) list->AddPickItem(name);
  list->AddPickItem("Floating");
  list->AddPickItem("Every nth period");
  while (!done) {
    RunPickerList(*list, "123456789", "EVENTTYPELIST1");
    const int picked = PickedIndex;
    // Cancel clears both parts, so the caller builds an empty type.
    if (picked == 0) {
      PickedOccurrence.clear();
      PickedType.clear();
      break;
    }
    // Picks 1 to 11 are fixed frequencies whose code is the whole type; 12 starts the floating
    // chain, anything higher the every-nth form; a cancelled sub-step returns to this list.
    if (picked <= 11) {
      PickedOccurrence.clear();
      PickedType = ev::FrequencyCodes[picked - 1];
      done = true;
    } else if (picked == 12) {
      PickFloatingOccurrence(done);
    } else {
      PickEveryNth(done);
    }
  }
  list->DonePickList();
}

bool ValidateEveryCount(EntryForm&, std::string& value, std::string&) {
  const std::string t = text::Trim(value);
  // Only 1 to 3 digits from 1 to 999 pass: "0", "12a" and an empty field are refused with the
  // field's default message.
  if (t.empty() || t.size() > 3 || t.find_first_not_of("0123456789") != std::string::npos) return false;
  const int n = text::TextToInt(t);
  return n >= 1 && n <= 999;
}

bool ValidatePeriod(EntryForm&, std::string& value, std::string&) {
  // The first character is upper-cased in place, so "w" is accepted as "W".
  if (!value.empty()) value[0] = text::UpCase(value[0]);
  const std::string t = text::Trim(value);
  if (t.size() == 1 && std::string_view(Periods).find(t[0]) != std::string_view::npos) return true;
  auto list = CreatePickList(34, 8, 69, 19, "Period", PeriodListHelp);
  for (const char* line : {"Day", "Week", "Month", "Quarter", "Year"}) list->AddPickItem(line);
  list->SetPickLetters(Periods);
  list->SetPickControls(ControlCloseBox);
  list->SetPickButtonLabel(4, " Return ");
  list->RunPickList();
  const int picked = PickedIndex;
  list->DonePickList();
  // Cancelling the list refuses the field; pick 3 writes "M".
  if (picked < 1 || picked > 5) return false;
  value = std::string(1, Periods[picked - 1]);
  return true;
}

void PickerHelp() { listdialogs::ShowHelpTopic(PickerHelpTopic); }

void NthPeriodHelp(int field) {
  // Field 0 is the form itself; numbers other than 0-2 get a built topic name.
  if (field == 0)
    listdialogs::ShowHelpTopic("NthPeriodMain");
  else if (field == 1)
    listdialogs::ShowHelpTopic("NthPeriodCount");
  else if (field == 2)
    listdialogs::ShowHelpTopic("NthPeriodType");
  else
    listdialogs::ShowHelpTopic("InpFld" + text::IntToText(field));
}

void PeriodListHelp() { listdialogs::ShowHelpTopic("NthPeriodType"); }

}  // namespace lv::eventform
