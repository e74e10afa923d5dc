// The event form: adding a new event or changing an existing one.
#pragma once

#include <string>

#include "core/event.hpp"
#include "screens/eventtype.hpp"
#include "tui/form.hpp"

namespace lv::eventform {

// Adds an event (none given) or updates the one given; sets mainscreen::EventSaved when
// an event was stored.
void EventForm(ev::EventRecord* e);

// The event list has room for one more record.
bool HasRoomForEvent();

// "*** Error ***" / "Insufficient memory to add another lorveter" with OK, inside the
// current window.
void ShowNoMemoryBox();

// The values of the form's fields, as texts.
struct EventFormValues {
  std::string DueDate, Type, Sticky, WarnDays, WarnWeekdays, Text, Memo1, Memo2, Memo3, Category, EndDate;
};

// Writes accepted values into a record (the rule as the type check read it) and brings
// the list up to date; a sticky event keeps the date typed as its sticky date.
void StoreEvent(ev::EventRecord& r, const EventFormValues& v, const ev::Frequency& rule);

// Checks of the two date fields.
bool ValidateDueDate(tui::EntryForm& form, std::string& value, std::string& message);
bool ValidateEndDate(tui::EntryForm& form, std::string& value, std::string& message);

void EventFormHelp(int field);

}  // namespace lv::eventform
