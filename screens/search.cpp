// Search: the criteria form, the walk over the event list and its results.
#include "screens/search.hpp"

#include <string_view>

#include "core/calendar.hpp"
#include "core/category.hpp"
#include "core/eventlist.hpp"
#include "core/search.hpp"
#include "screens/categories.hpp"
#include "screens/datepicker.hpp"
#include "screens/listdialogs.hpp"
#include "screens/mainscreen.hpp"
#include "screens/mainscreenstate.hpp"
#include "screens/searchcriteria.hpp"
#include "text/text.hpp"
#include "tui/colors.hpp"
#include "tui/dialog.hpp"
#include "tui/mouse.hpp"
#include "tui/prompt.hpp"
#include "tui/screen.hpp"
#include "tui/window.hpp"

namespace lv::search {

using namespace lv::tui;
using ev::EventRecord;

namespace {

// Only the exact text "Y" counts as yes, so "y" or "Yes" read as no.
bool Yes(const std::string& flag) { return flag == "Y"; }

// The day number of a date text; 0 (no limit) for an empty or unreadable one.
cal::DayNumber LimitOf(const std::string& date) {
  cal::CalendarDate d;
  // A blank or unreadable date gives 0 rather than a parse failure, so a search with no dates has
  // no limits.
  if (text::Trim(date).empty() || !cal::ParseDateText(date, d)) return 0;
  return cal::DayNumberOf(d);
}

// Runs the criteria form; true when it was accepted (the criteria then hold its values).
bool RunCriteriaForm() {
  SearchCriteriaRecord& c = SearchCriteria;
  const ColorPair colors = ColorTable[SEARCH];
  OpenDialog({.X1 = 4, .Y1 = 4, .X2 = 76, .Y2 = 21, .Title = "Search Criteria", .Colors = colors});

  auto form = CreateForm(10, 0, SearchHelp, colors.fg, colors.bg);
  const auto help = [](int n) { SearchHelp(n); };
  const auto categoryHelp = [](int) { categories::CategoryFieldHelp(); };
  const std::uint16_t dateFlags = FieldDate | FieldAutoAdvance;
  const char* const invalidDate = "*** Invalid Search Date ***";
  // Fields are numbered 1 to 10 in the order added here; the copy-back after RunForm, SearchHelp's
  // topic table and ValidateShowAll's writes to fields 9 and 10 all rely on that order.
  form->AddFormField({.Col = 19,
                      .Row = 2,
                      .Width = 50,
                      .Value = c.Keywords,
                      .LabelCol = 2,
                      .LabelRow = 2,
                      .Label = "Search Keywords:",
                      .MessageCol = 2,
                      .MessageRow = 12,
                      .Help = help});
  form->AddFormField({.Col = 19,
                      .Row = 3,
                      .Width = 10,
                      .Value = c.FromDate,
                      .Flags = dateFlags,
                      .LabelCol = 1,
                      .LabelRow = 3,
                      .Label = "Search From Date:",
                      .MessageCol = 2,
                      .MessageRow = 12,
                      .DefaultMessage = invalidDate,
                      .Check = TrimDateText,
                      .Help = help});
  // The date picker's key hook is set right after each date field is added, and after no other
  // field.
  form->SetFieldKeyFilter(datepicker::DatePickerKeyHook);
  form->AddFormField({.Col = 19,
                      .Row = 4,
                      .Width = 10,
                      .Value = c.ToDate,
                      .Flags = dateFlags,
                      .LabelCol = 3,
                      .LabelRow = 4,
                      .Label = "Search To Date:",
                      .MessageCol = 2,
                      .MessageRow = 12,
                      .DefaultMessage = invalidDate,
                      .Check = TrimDateText,
                      .Help = help});
  form->SetFieldKeyFilter(datepicker::DatePickerKeyHook);
  form->AddFormField({.Col = 19,
                      .Row = 5,
                      .Width = 1,
                      .Value = c.CategoryCode,
                      .Flags = FieldAutoAdvance,
                      .LabelCol = 9,
                      .LabelRow = 5,
                      .Label = "Category:",
                      .MessageCol = 2,
                      .MessageRow = 12,
                      .DefaultMessage = "*** Invalid Category Code ***",
                      .Check = categories::CategoryFieldCheck(),
                      .Help = categoryHelp});
  form->AddFormField({.Col = 19,
                      .Row = 6,
                      .Width = 1,
                      .Value = c.IgnoreCase,
                      .Flags = FieldCheckBox,
                      .LabelCol = 6,
                      .LabelRow = 6,
                      .Label = "Ignore case:",
                      .MessageCol = 2,
                      .MessageRow = 12,
                      .Help = help});
  form->AddFormField({.Col = 19,
                      .Row = 7,
                      .Width = 1,
                      .Value = c.Phonetic,
                      .Flags = FieldCheckBox,
                      .LabelCol = 2,
                      .LabelRow = 7,
                      .Label = "Phonetic Search:",
                      .MessageCol = 2,
                      .MessageRow = 12,
                      .Help = help});
  // ValidateShowAll sets "Start from first" and "Search forward" to Y when this is Y, matching
  // what RunSearch forces.
  form->AddFormField({.Col = 19,
                      .Row = 8,
                      .Width = 1,
                      .Value = c.ShowAll,
                      .Flags = FieldCheckBox,
                      .LabelCol = 1,
                      .LabelRow = 8,
                      .Label = "Show all matches:",
                      .MessageCol = 2,
                      .MessageRow = 12,
                      .Check = ValidateShowAll,
                      .Help = help});
  form->AddFormField({.Col = 19,
                      .Row = 9,
                      .Width = 1,
                      .Value = c.WithMemos,
                      .Flags = FieldCheckBox,
                      .LabelCol = 5,
                      .LabelRow = 9,
                      .Label = "Search memos:",
                      .MessageCol = 2,
                      .MessageRow = 12,
                      .Help = help});
  form->AddFormField({.Col = 19,
                      .Row = 10,
                      .Width = 1,
                      .Value = c.FromFirst,
                      .Flags = FieldCheckBox,
                      .LabelCol = 1,
                      .LabelRow = 10,
                      .Label = "Start from first:",
                      .MessageCol = 2,
                      .MessageRow = 12,
                      .Help = help});
  form->AddFormField({.Col = 19,
                      .Row = 11,
                      .Width = 1,
                      .Value = c.Forward,
                      .Flags = FieldCheckBox,
                      .LabelCol = 3,
                      .LabelRow = 11,
                      .Label = "Search forward:",
                      .MessageCol = 2,
                      .MessageRow = 12,
                      .Help = help});
  form->RunForm();
  // Only result 1 counts as accepted; on any other result the criteria keep their earlier values.
  const bool accepted = form->Result() == 1;
  if (accepted) {
    std::string* const values[] = {&c.Keywords, &c.FromDate, &c.ToDate,    &c.CategoryCode, &c.IgnoreCase,
                                   &c.Phonetic, &c.ShowAll,  &c.WithMemos, &c.FromFirst,    &c.Forward};
    // values[i] is field i + 1, so the pointer list must follow the order of the AddFormField
    // calls.
    for (int i = 0; i < 10; ++i) *values[i] = form->GetFieldText(i + 1);
  }
  form->DoneForm();
  CloseDialog();
  return accepted;
}

void NoMatchBox() {
  OpenDialog(
      {.X1 = 10, .Y1 = 9, .X2 = 65, .Y2 = 17, .Title = "Search results", .Colors = ColorTable[SEARCH]});
  SetAlertColor(RED, CurrentColor.bg);
  WriteLine("");
  WriteLine(text::CenterText("No records matching search criteria", WindowWidth));
  PromptOk();
  CloseDialog();
}

// The event on the cursor row, when the row shows one.
EventRecord* CursorEvent() {
  using namespace lv::mainscreen;
  // In the Active view with no event active, no row counts as holding an event.
  if (ViewActive && !evlist::List.AnyActive) return nullptr;
  // The row must be on the page (1 to MaxListRows) and among the rows filled, so ListRows is never
  // read past the page.
  if (CursorRow < 1 || CursorRow > RowsFilled || CursorRow > MaxListRows) return nullptr;
  return ListRows[static_cast<std::size_t>(CursorRow)];
}

}  // namespace

void RunSearch() {
  namespace ms = lv::mainscreen;
  SearchCriteriaRecord& c = SearchCriteria;
  // Show all overrides the form: the search covers the whole list from the first event forward,
  // and the criteria keep those Y values for a repeat.
  const bool showAll = Yes(c.ShowAll);
  if (showAll) {
    c.FromFirst = "Y";
    c.Forward = "Y";
  }
  const bool forward = Yes(c.Forward);
  // Without "Start from first" the search starts next to the event on the cursor
  // row; with no event there it finds nothing.
  EventRecord* e = nullptr;
  // Without "Start from first" the walk begins one event past the cursor row's event, in the
  // search direction, so a repeat search does not find the same event again.
  if (Yes(c.FromFirst)) {
    e = evlist::List.First;
  } else if (EventRecord* at = CursorEvent()) {
    e = forward ? at->Next : at->Prev;
  }
  ms::ViewActive = false;
  ms::ShowMatches = showAll;

  MatchMode mode = MatchExact;
  if (Yes(c.IgnoreCase)) mode = MatchIgnoreCase;
  // Phonetic is tested last, so it wins over Ignore case when both are Y.
  if (Yes(c.Phonetic)) mode = MatchPhonetic;
  // An empty category code means every category.
  const char category = c.CategoryCode.empty() ? cat::AllCategoriesCode : c.CategoryCode[0];
  const MatchRules rules = MakeMatchRules(c.Keywords, mode, category, LimitOf(c.FromDate), LimitOf(c.ToDate));
  const bool withMemos = Yes(c.WithMemos);

  int matches = 0, searched = 0;
  EventRecord* found = nullptr;
  // Without show all the walk stops at the first match; with it, the walk visits every event to
  // the end of the list.
  while (e && (matches == 0 || showAll)) {
    // Each visited event loses its old mark, deleted ones included, before it is tested.
    e->SearchMatch = false;
    if (!e->Deleted) {
      // Only events that are not deleted are counted; the progress line appears at 10, 20, 30 and
      // so on.
      if (++searched % 10 == 0) {
        ShowMessageLine(" Searching in progress " + text::IntToText(searched) + " events searched...");
        FlushProgress();
      }
      // With memos the match runs on the text that SearchText builds with true, otherwise on the
      // event text alone.
      const bool match =
          withMemos ? EventMatches(*e, SearchText(*e, true), rules) : EventMatches(*e, e->Text, rules);
      if (match) {
        if (++matches == 1) found = e;
        // Marks are set only in show-all mode; a single match is reached through ListRows[1]
        // instead.
        e->SearchMatch = showAll;
      }
    }
    // On a single match e stays on the found event and the loop ends.
    if (matches == 0 || showAll) e = forward ? e->Next : e->Prev;
  }
  ShowMessageLine("");

  if (matches == 0) {
    ms::ShowMatches = false;
    // After a failed search a repeat starts again from the first event.
    c.FromFirst = "Y";
    // The All Events view needs a page start even when the Active view had none.
    if (!ms::ListRows[1]) ms::ListRows[1] = evlist::List.First;
    NoMatchBox();
  } else {
    const int position = cat::CategoryPosition(category);
    // A category no longer in the table: every category is shown.
    ms::CategoryIndex = position > 0 ? position : 2;
    // The whole page is cleared and only row 1 is set; the main screen fills the other rows from
    // there.
    ms::ListRows.fill(nullptr);
    if (showAll) {
      ms::ListRows[1] = evlist::List.First;
    } else {
      ms::ListRows[1] = found;
      // With FromFirst "N" and the cursor on row 1, which holds the found event, a repeat search
      // continues past that event.
      c.FromFirst = "N";
    }
    ms::CursorRow = 1;
  }
  ms::DrawListTitle();
}

void SearchEvents() {
  // A repeat search skips the form and runs on the stored criteria; a cancelled form only redraws
  // the title.
  if (!mainscreen::RepeatSearch && !RunCriteriaForm()) {
    mainscreen::DrawListTitle();
    return;
  }
  RunSearch();
}

void SearchHelp(int field) {
  static const char* const topics[] = {"SearchMain",   "SearchKeywords",   "SearchFromDate", "SearchToDate",
                                       "InputCatList", "SearchIgnoreCase", "SearchPhonetic", "SearchShowAll",
                                       "SearchMemos",  "SearchFromFirst",  "SearchForward"};
  // Numbers outside 0 to 10 fall back to a generic topic, e.g. 12 gives "InpFld12".
  if (field >= 0 && field <= 10)
    listdialogs::ShowHelpTopic(topics[field]);
  else
    listdialogs::ShowHelpTopic("InpFld" + text::IntToText(field));
}

bool TrimDateText(tui::EntryForm&, std::string& value, std::string&) {
  // Blank padding is removed, so a date field left as spaces becomes empty and LimitOf reads it as
  // no limit; this check never rejects.
  value = text::Trim(value);
  return true;
}

bool ValidateShowAll(tui::EntryForm& form, std::string& value, std::string&) {
  // An empty field counts as Y.
  if (value.empty()) value = "Y";
  // Only the first character is upper-cased, so "y" becomes "Y" but "yes" becomes "Yes" and is
  // rejected.
  value[0] = text::UpCase(value[0]);
  if (value != "Y" && value != "N") return false;
  if (value == "Y") {
    // Fields 9 and 10 are "Start from first" and "Search forward"; an N leaves them as the user
    // set them.
    form.SetFieldText(9, "Y");
    form.SetFieldText(10, "Y");
  }
  return true;
}

}  // namespace lv::search
