// The date picker: a month calendar opened from date fields of entry forms.
#pragma once

#include <cstdint>

#include "tui/form.hpp"
#include "tui/keyboard.hpp"

namespace lv::datepicker {

// Shows the calendar at the date given (in the form's colours) and lets the user choose a
// day. Enter or OK stores the chosen date and returns true; Esc or the close box returns
// false and leaves the date alone. Years stay within 1000-9999.
bool SelectDate(tui::EntryForm& form, std::uint8_t& month, std::uint8_t& day, std::int16_t& year);

// Inside the current text window (the calendar area, 23 x 14): the frame, title, weekday
// heading and the "OK" cell with its mouse region.
void DrawCalendarFrame(int month, int year);
// The day numbers with their mouse regions (day n gives key n + 30); the selected day in
// reverse, today bright.
void DrawCalendarDays(int month, int selected, int year, std::uint8_t fg, std::uint8_t bg);

// Key filter for date fields: "=" opens the picker at the field's date, completed as the
// field completes it ("7/4" opens on July 4; today when the field holds no date), and
// writes the chosen date into the field. Esc leaves the field as it was.
void DatePickerKeyHook(tui::EntryForm& form, tui::KeyCode& key);

}  // namespace lv::datepicker
