// The date picker: the calendar window, its keys and clicks, and the "=" key of date fields.
#include "screens/datepicker.hpp"

#include <string>

#include "core/calendar.hpp"
#include "text/text.hpp"
#include "tui/colors.hpp"
#include "tui/cursor.hpp"
#include "tui/mouse.hpp"
#include "tui/screen.hpp"
#include "tui/window.hpp"

namespace lv::datepicker {

namespace {

constexpr int MinYear = 1000;
constexpr int MaxYear = 9999;
// Day mouse regions report key day + 30, so a click on day 5 arrives as key 35; SelectDate
// subtracts this base to get the day back.
constexpr int DayKeyBase = 30;

const std::string kTop = "\xD6" + std::string(20, '\xC4') + "\xB7";
constexpr const char* kHeading =
    "\xC7Su\xC2Mo\xC2Tu\xC2We\xC2Th\xC2"
    "Fr\xC2Sa\xB6";
constexpr const char* kCells = "\xBA  \xB3  \xB3  \xB3  \xB3  \xB3  \xB3  \xBA";
constexpr const char* kSeparator =
    "\xC7\xC4\xC4\xC5\xC4\xC4\xC5\xC4\xC4\xC5\xC4\xC4\xC5\xC4\xC4\xC5\xC4\xC4\xC5\xC4\xC4\xB6";
// Under the fifth week: the sixth has no Tuesday to Thursday cells.
constexpr const char* kLastSeparator =
    "\xC7\xC4\xC4\xC5\xC4\xC4\xC5\xC4\xC4\xC1\xC4\xC4\xC1\xC4\xC4\xC5\xC4\xC4\xC5\xC4\xC4\xB6";
constexpr const char* kSixthWeek = "\xBA  \xB3  \xB3        \xB3  \xB3OK\xBA";
constexpr const char* kBottom =
    "\xC8\xCD\xCD\xCF\xCD\xCD\xCF\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCF\xCD\xCD\xCF\xCD\xCD\xBC";

// The picker's date while it runs.
struct Shown {
  // Plain ints, so a move can fall below 1 or past the month's end before it is corrected; the
  // caller's narrower types are written only on Enter.
  int month, day, year;
};

// Moves to another month of the calendar (the day cut to its length); false when that
// would leave the years the calendar knows.
bool ShowMonth(Shown& s, int month, int year) {
  // Only one step of wrap is handled, which is all callers pass: month 0 becomes December of the
  // year before, month 13 January of the next.
  if (month < 1) {
    month = 12;
    --year;
  } else if (month > 12) {
    month = 1;
    ++year;
  }
  // The year is checked after the wrap, so stepping back from January 1000 fails and leaves s
  // untouched.
  if (year < MinYear || year > MaxYear) return false;
  s.month = month;
  s.year = year;
  // A day past the new month's end is cut, e.g. 31 becomes 30 when moving into April.
  s.day = std::min(s.day, cal::DaysInMonth(month, year));
  return true;
}

}  // namespace

void DrawCalendarFrame(int month, int year) {
  tui::HideMouse();
  tui::ClearWindow();
  const std::string centred =
      text::CenterText(std::string(cal::MonthNames[month]) + " " + std::to_string(year), tui::WindowWidth);
  // CenterText pads the title to the window width; the index of its first non-blank, plus one, is
  // its start column, so the trimmed title can be written over the top border there, e.g. 7
  // leading blanks put it at column 8.
  const int titleCol = static_cast<int>(centred.find_first_not_of(' ')) + 1;
  tui::PutInWindow(1, 1, kTop);
  tui::PutInWindow(titleCol, 1, text::Trim(centred));
  tui::PutInWindow(1, 2, kHeading);
  // Weeks 1 to 5 take rows 3, 5, 7, 9 and 11, with separators on the rows between; the sixth week
  // is row 13.
  for (int week = 1; week <= 5; ++week) {
    tui::PutInWindow(1, 2 * week + 1, kCells);
    tui::PutInWindow(1, 2 * week + 2, week == 5 ? kLastSeparator : kSeparator);
  }
  tui::PutInWindow(1, 13, kSixthWeek);
  tui::PutInWindow(1, 14, kBottom);
  tui::ClearMouseRegions();
  // Days take region numbers 1 to the month's length in DrawCalendarDays, so the OK cell takes the
  // next number; it covers columns 20-21 of row 13 and answers with Enter.
  tui::SetMouseRegion(cal::DaysInMonth(month, year) + 1, 20, 21, 13, 13, tui::KeyEnter);
  tui::ShowMouse();
}

void DrawCalendarDays(int month, int selected, int year, std::uint8_t fg, std::uint8_t bg) {
  // c is the weekday column (1 to 7, in heading order) and w the week; day d covers columns 3c-1
  // to 3c+1 on row 2w+1, e.g. column 4 of week 2 gives columns 11-13 on row 5.
  int c = cal::WeekdayOf(month, 1, year);
  int w = 1;
  const cal::CalendarDate now = cal::TodayDate();
  tui::PushColor();
  tui::HideMouse();
  const int days = cal::DaysInMonth(month, year);
  for (int d = 1; d <= days; ++d) {
    tui::SetMouseRegion(d, 3 * c - 1, 3 * c + 1, 2 * w + 1, 2 * w + 1,
                        static_cast<tui::KeyCode>(d + DayKeyBase));
    // Today stands out (bright, which a monochrome screen shows too), selected or not.
    const bool today = d == now.Day && month == now.Month && year == now.Year;
    if (d == selected)
      tui::SetReverseColor(bg, fg);
    else if (today)
      tui::SetAccentColor(tui::YELLOW, bg);
    else
      tui::SetNormalColor(fg, bg);
    // The bright bit is added to the reverse colours so today keeps its mark when it is also the
    // selected day.
    if (today && d == selected) tui::TextAttr |= 0x08;
    tui::PutInWindow(3 * c - 1, 2 * w + 1, text::PadLeft(std::to_string(d), 2));
    tui::SetNormalColor(fg, bg);
    // After column 7 the next day starts a new week; a 31-day month starting in column 7 puts days
    // 30 and 31 in week 6, columns 1 and 2, which the sixth row has cells for.
    if (++c > 7) {
      c = 1;
      ++w;
    }
  }
  tui::ShowMouse();
  tui::PopColor();
}

bool SelectDate(tui::EntryForm& form, std::uint8_t& month, std::uint8_t& day, std::int16_t& year) {
  const std::uint8_t fg = form.FormForeground();
  const std::uint8_t bg = form.FormBackground();
  const bool wasVisible = tui::MouseVisible();
  tui::MouseRegionBlock savedRegions;
  tui::SaveMouseRegions(savedRegions);
  while (tui::MouseVisible()) tui::HideMouse();
  tui::PushCursor();
  tui::HideCursor();
  const int cursorX = tui::CursorRawX(), cursorY = tui::WhereY();
  const tui::TextWindow outer = tui::CurrentTextWindow();

  // The text area set next is 23 columns by 14 rows (32-54, 6-19), the size DrawCalendarFrame
  // draws into.
  tui::OpenWindow(28, 5, 57, 20, "Select Date");
  tui::DrawWindowControls(tui::ControlCloseBox | tui::ControlVerticalArrows | tui::ControlHorizontalArrows);
  tui::SetTextWindow(32, 6, 54, 19);

  // A date the calendar cannot show starts it on today.
  Shown s{month, day, year};
  if (s.month < 1 || s.month > 12 || s.year < MinYear || s.year > MaxYear) {
    const cal::CalendarDate today = cal::TodayDate();
    s = Shown{today.Month, today.Day, today.Year};
  }
  // A stored day of 0 becomes 1, and a day past the month's end becomes its last day.
  s.day = std::clamp(s.day, 1, cal::DaysInMonth(s.month, s.year));

  DrawCalendarFrame(s.month, s.year);
  DrawCalendarDays(s.month, s.day, s.year, fg, bg);
  tui::ShowMouse();

  bool chosen = false;
  for (bool done = false; !done;) {
    tui::GetKey();
    if (tui::InputEvent == tui::InputNone) continue;
    const tui::KeyCode key = tui::LastKey;
    const int length = cal::DaysInMonth(s.month, s.year);
    // Clicks that arrive as Enter or Esc (the OK cell, the close box), and clicks outside the
    // month's days, go on to the switch like keys.
    if (tui::InputEvent == tui::InputClick && key != tui::KeyEnter && key != tui::KeyEsc) {
      const int clicked = key - DayKeyBase;
      if (key != DayKeyBase && clicked >= 1 && clicked <= length) {
        s.day = clicked;
        DrawCalendarDays(s.month, s.day, s.year, fg, bg);
        continue;
      }
    }
    // Kept so the frame is redrawn only when month or year changed; moves within a month redraw
    // only the numbers.
    const Shown before = s;
    bool handled = true;
    switch (key) {
      case tui::KeyEnter:
        chosen = done = true;
        break;
      case tui::KeyEsc:
        done = true;
        break;
      case tui::KeyHome:
        s.day = 1;
        break;
      case tui::KeyEnd:
        s.day = length;
        break;
      case tui::KeyLeft:
        if (s.day > 1) {
          --s.day;
        } else if (ShowMonth(s, s.month - 1, s.year)) {
          s.day = cal::DaysInMonth(s.month, s.year);
        }
        break;
      case tui::KeyRight:
        if (s.day < length) {
          ++s.day;
        } else if (ShowMonth(s, s.month + 1, s.year)) {
          s.day = 1;
        }
        break;
      case tui::KeyUp:
        if (s.day > 7) {
          s.day -= 7;
        } else {
          const int back = s.day - 7;  // zero or negative
          // back is how far before day 1 the move lands: Up from March 3 gives -4, so with a
          // 28-day February the result is February 24.
          if (ShowMonth(s, s.month - 1, s.year)) s.day = cal::DaysInMonth(s.month, s.year) + back;
        }
        break;
      case tui::KeyDown:
        if (s.day + 7 <= length) {
          s.day += 7;
        } else {
          // Down from day 28 of a 30-day month gives ahead 5, the 5th of the next month.
          const int ahead = s.day + 7 - length;
          if (ShowMonth(s, s.month + 1, s.year)) s.day = ahead;
        }
        break;
      case tui::KeyPgUp:
        // The day is kept and cut by ShowMonth, so Page Up from March 31 lands on February's last
        // day.
        ShowMonth(s, s.month - 1, s.year);
        break;
      case tui::KeyPgDn:
        ShowMonth(s, s.month + 1, s.year);
        break;
      case tui::KeyCtrlPgUp:
        // Same month of the adjacent year; February 29 becomes 28 when that year has no leap day.
        ShowMonth(s, s.month, s.year - 1);
        break;
      case tui::KeyCtrlPgDn:
        ShowMonth(s, s.month, s.year + 1);
        break;
      default:
        handled = false;
        break;
    }
    if (done || !handled) continue;
    if (s.month != before.month || s.year != before.year) DrawCalendarFrame(s.month, s.year);
    DrawCalendarDays(s.month, s.day, s.year, fg, bg);
  }

  // Only Enter or OK writes back; years held to 1000-9999 fit the 16-bit year.
  if (chosen) {
    month = static_cast<std::uint8_t>(s.month);
    day = static_cast<std::uint8_t>(s.day);
    year = static_cast<std::int16_t>(s.year);
  }
  // Restored in reverse order: regions, cursor, window, then the caller's text window before the
  // cursor position that belongs to it.
  tui::HideMouse();
  tui::RestoreMouseRegions(savedRegions);
  tui::PopCursor();
  tui::CloseWindow();
  tui::SetTextWindow(outer);
  tui::SetCursorRaw(cursorX, cursorY);
  if (wasVisible) tui::ShowMouse();
  return chosen;
}

void DatePickerKeyHook(tui::EntryForm& form, tui::KeyCode& key) {
  if (key != '=') return;
  // Clearing the key keeps "=" from being typed into the field.
  key = 0;
  // A partly typed date is completed by the field's own rules, so the calendar opens on it.
  std::string value = form.GetFieldText(0);
  cal::CalendarDate date;
  // CompleteDateValue changes value in place before it is parsed; an empty field or a failure of
  // either step opens the calendar on today.
  const bool held = !value.empty() && tui::CompleteDateValue(value) && cal::ParseDateText(value, date);
  if (!held) date = cal::TodayDate();
  // Esc leaves the field as it was.
  if (!SelectDate(form, date.Month, date.Day, date.Year)) return;
  // The form's date rules complete the text to MM/DD/YYYY.
  form.SetFieldText(
      0, std::to_string(date.Month) + "/" + std::to_string(date.Day) + "/" + std::to_string(date.Year));
}

}  // namespace lv::datepicker
