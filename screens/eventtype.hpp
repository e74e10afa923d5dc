// The "Event Type:" field of the event form: its check, which reads and describes the
// frequency and places a floating event's due date, and the picker behind "?": the
// chain of lists for fixed codes and floating days, and the "every n" form.
#pragma once

#include <string>
#include <string_view>

#include "core/event.hpp"
#include "tui/form.hpp"

namespace lv::eventform {

// Work texts of the event form that the type check reads and changes.
inline std::string DueDateText;          // the due date as last accepted
inline std::string TypeCountText = "1";  // the "every" count the every-n form offers
inline std::string TypePeriodText;       // its period letter (D, W, M, Q or Y)

// What the picker chose: "Last", "1st" ... "5th" or empty, and the rest of the type
// ("M", "3D", "Tu", "TuJan", "FrQ").
inline std::string PickedOccurrence;
inline std::string PickedType;
// Help topic of the list being run.
inline std::string PickerHelpTopic;

// Reads a type text the way the event file does: first exactly as typed with the
// fixed codes (case-sensitive, so "2SA" is every second half-year), then as a floating
// day in any case ("2sa" is the 2nd Saturday), then upper-cased with the fixed codes
// ("m" is M). A sticky mark is no part of a type. On success f holds the rule and
// shown the text as the field shows it ("2Sa", "LFrQ", "3D").
ev::FrequencyReading ReadTypeText(std::string_view typed, ev::Frequency& f, std::string& shown);

// The description beside the field: "Monthly", "3-Daily", "2nd Tuesday in January",
// "Last Friday, every 3 months", "1st Bus. Day of every month".
std::string DescribeType(const ev::Frequency& f);

// Redraws the description beside the type field (the current field) from its value:
// empty while the value is no type.
void DescribeTypeField(tui::EntryForm& form);

// Where a floating rule first falls on or after the due date the form holds (completed,
// when it is a date), else DueDateText, else today.
cal::CalendarDate FloatingDueDate(const ev::Frequency& f, const std::string& formDueDate);

// The due date field's own message.
inline constexpr const char* InvalidDueDateMessage = "*** Invalid Event Due Date ***";

// A one-time event that is not sticky and is due before today would be dropped as soon
// as it is stored: true when the form's due date (field 1) and Sticky box (field 3)
// describe one with this rule.
bool IsPassedOnce(const tui::EntryForm& form, const ev::Frequency& f);

// Check of the type field (field 2 of the event form); an empty field or "?" opens the
// picker. A floating type writes its due date into field 1. The rule accepted goes to
// checked: the event form stores exactly this reading.
bool ValidateEventType(tui::EntryForm& form, std::string& value, std::string& message,
                       ev::Frequency& checked);

// The picker from its first list; done tells whether a complete type was chosen.
void EventTypePicker(int level, bool& done);

// Checks of the every-n form.
bool ValidateEveryCount(tui::EntryForm& form, std::string& value, std::string& message);
bool ValidatePeriod(tui::EntryForm& form, std::string& value, std::string& message);

void PickerHelp();
void NthPeriodHelp(int field);
void PeriodListHelp();

}  // namespace lv::eventform
