// The date picker on the headless terminal: the calendar frame and days, its keys across
// month and year ends, clicks, and the "=" key of date fields in a running form.
#include "screens/datepicker.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/toolkit_fixture.hpp"
#include "text/text.hpp"
#include "tui/colors.hpp"
#include "tui/form.hpp"
#include "tui/keyboard.hpp"
#include "tui/mouse.hpp"
#include "tui/prompt.hpp"
#include "tui/window.hpp"

namespace lv::datepicker {
namespace {

using lv::testing::ToolkitState;
using namespace lv::tui;  // NOLINT: key and colour names

// The calendar area is (32, 6)-(54, 19): its row r is screen row 5 + r, its column c screen
// column 31 + c. Day cells of week w are on area row 2w + 1.
constexpr int kAreaCol = 31;
// Worked: 15 January 2024 is the Monday of week 3, area row 7, so its cells are screen row 12,
// columns 36 and 37.
constexpr int kAreaRow = 5;

// The fixture opens a form in a window on the headless terminal, with the mouse shown. The idle
// hook runs one queued step each time the terminal waits for input. Once the steps are used up, it
// sets ranOut and pushes Esc, so a picker that would wait for more input always closes.
class DatePickerTest : public lv::testing::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    InitMouse();
    ShowMouse();
    FillPattern();
    SetNormalColor(WHITE, BLUE);
    OpenWindow(5, 3, 75, 22, "Dialog");
    form = CreateForm(1, 0, {}, WHITE, BLUE);
    term->SetIdleHook([this] {
      if (next < steps.size()) {
        steps[next++]();
      } else {
        ranOut = true;
        term->PushKey(KeyEsc);
      }
    });
  }

  // The 23 screen columns 32 to 54 of area row r: the 22 of the frame and the blank after it.
  static std::string AreaRow(int r) { return Text(kAreaRow + r, kAreaCol + 1, kAreaCol + 23); }
  // The two cells of a day in week w, weekday c (1 = Sunday).
  static std::string DayCell(int w, int c) {
    // Example: week 1, Sunday gives screen row 8, columns 33 and 34.
    return Text(kAreaRow + 2 * w + 1, kAreaCol + 3 * c - 1, kAreaCol + 3 * c);
  }

  std::unique_ptr<EntryForm> form;
  // The steps run in order, one per idle; next indexes the first one not yet run.
  std::vector<std::function<void()>> steps;
  std::size_t next = 0;
  bool ranOut = false;
};

TEST_F(DatePickerTest, DrawsTheMonthAndRestoresEverything) {
  // The state is taken before and compared after, so the picker must put back everything it
  // changes.
  const ToolkitState before = ToolkitState::Take();
  std::uint8_t m = 1, d = 15;
  std::int16_t y = 2024;
  // The step runs while the picker waits for a key, so the frame is checked as drawn. The Esc that
  // follows closes it with false and leaves m, d and y unchanged.
  steps = {[&] {
    EXPECT_EQ(Text(5, 28, 57), "╓[■]─Select Date─────────────╖");
    EXPECT_EQ(Ch(57, 6), 0x1E) << "the up arrow";
    EXPECT_EQ(Ch(56, 20), 0x10) << "the right arrow";
    EXPECT_EQ(AreaRow(1), "╓─────January 2024───╖ ");
    EXPECT_EQ(AreaRow(2), "╟Su┬Mo┬Tu┬We┬Th┬Fr┬Sa╢ ");
    EXPECT_EQ(AreaRow(3), "║  │ 1│ 2│ 3│ 4│ 5│ 6║ ");
    EXPECT_EQ(AreaRow(4), "╟──┼──┼──┼──┼──┼──┼──╢ ");
    EXPECT_EQ(AreaRow(5), "║ 7│ 8│ 9│10│11│12│13║ ");
    EXPECT_EQ(AreaRow(7), "║14│15│16│17│18│19│20║ ");
    EXPECT_EQ(AreaRow(11), "║28│29│30│31│  │  │  ║ ");
    EXPECT_EQ(AreaRow(12), "╟──┼──┼──┴──┴──┼──┼──╢ ");
    EXPECT_EQ(AreaRow(13), "║  │  │        │  │OK║ ");
    EXPECT_EQ(AreaRow(14), "╚══╧══╧════════╧══╧══╝ ");
    // The 15th is the Monday of week 3 (area row 7). This attribute byte has the background in its
    // high four bits and the bright bit 0x08 in the low four.
    EXPECT_EQ(Attr(kAreaCol + 5, kAreaRow + 7), 0x79) << "the selected day, today: BLUE on WHITE, bright";
    EXPECT_EQ(Attr(kAreaCol + 2, kAreaRow + 7), 0x1F) << "other days in the form's colours";
    EXPECT_FALSE(CursorVisible);
    // Day regions are stored by day at index day − 1, and the OK region takes the slot after the
    // month's last day.
    EXPECT_EQ(MouseRegionTable[0], (MouseRegion{36, 38, 8, 8, 31})) << "day 1, a Monday";
    EXPECT_EQ(MouseRegionTable[30], (MouseRegion{42, 44, 16, 16, 61})) << "day 31";
    EXPECT_EQ(MouseRegionTable[31], (MouseRegion{51, 52, 18, 18, 13})) << "OK";
    EXPECT_TRUE(MouseVisible());
  }};
  EXPECT_FALSE(SelectDate(*form, m, d, y));
  EXPECT_TRUE(ranOut);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(d, 15);
  EXPECT_EQ(y, 2024);
  before.ExpectSame(ToolkitState::Take());
}

struct KeyCase {
  int month, day, year;
  std::vector<KeyCode> keys;
  int toMonth, toDay, toYear;
};

class PickerKeys : public DatePickerTest, public ::testing::WithParamInterface<KeyCase> {};

// The keys are queued ahead of Enter and read by the picker in order; Enter closes it with true
// and writes back the date reached.
TEST_P(PickerKeys, EnterReturnsTheDateTheKeysReached) {
  const KeyCase& c = GetParam();
  std::uint8_t m = static_cast<std::uint8_t>(c.month), d = static_cast<std::uint8_t>(c.day);
  std::int16_t y = static_cast<std::int16_t>(c.year);
  for (KeyCode k : c.keys) term->PushKey(k);
  term->PushKey(KeyEnter);
  EXPECT_TRUE(SelectDate(*form, m, d, y));
  EXPECT_EQ(std::vector<int>({m, d, y}), std::vector<int>({c.toMonth, c.toDay, c.toYear}));
}

// The day is clipped to the month reached. 29 February 2000 moved back a year becomes 28 February
// 1999 and keeps the 28th, so four moves give 28 February 1996 though 1996 has a 29th. Moves stop
// at 1 January 1000 and 31 December 9999, and a month out of range opens on today, 15 January
// 2024.
INSTANTIATE_TEST_SUITE_P(
    Keys, PickerKeys,
    ::testing::Values(
        KeyCase{1, 31, 2024, {KeyPgDn}, 2, 29, 2024}, KeyCase{1, 31, 2023, {KeyPgDn}, 2, 28, 2023},
        KeyCase{2, 29, 2024, {KeyCtrlPgDn}, 2, 28, 2025}, KeyCase{2, 29, 2024, {KeyCtrlPgUp}, 2, 28, 2023},
        KeyCase{2, 29, 2000, {KeyCtrlPgUp, KeyCtrlPgUp, KeyCtrlPgUp, KeyCtrlPgUp}, 2, 28, 1996},
        KeyCase{3, 1, 2024, {KeyLeft}, 2, 29, 2024}, KeyCase{3, 3, 2024, {KeyUp}, 2, 25, 2024},
        KeyCase{1, 1, 2024, {KeyLeft}, 12, 31, 2023}, KeyCase{12, 31, 2023, {KeyRight}, 1, 1, 2024},
        KeyCase{12, 28, 2023, {KeyDown}, 1, 4, 2024}, KeyCase{1, 4, 2024, {KeyUp}, 12, 28, 2023},
        KeyCase{1, 15, 2024, {KeyHome}, 1, 1, 2024}, KeyCase{2, 15, 2024, {KeyEnd}, 2, 29, 2024},
        KeyCase{12, 15, 2023, {KeyPgDn}, 1, 15, 2024}, KeyCase{1, 15, 2024, {KeyPgUp}, 12, 15, 2023},
        KeyCase{3, 31, 2024, {KeyPgUp}, 2, 29, 2024},
        KeyCase{1, 10, 2024, {KeyDown, KeyRight, KeyUp}, 1, 11, 2024},
        KeyCase{1, 15, 2024, {'x', '5', KeyF1, KeyTab}, 1, 15, 2024},  // other keys are ignored
        KeyCase{1, 1, 1000, {KeyLeft, KeyUp, KeyPgUp, KeyCtrlPgUp}, 1, 1, 1000},
        KeyCase{12, 31, 9999, {KeyRight, KeyDown, KeyPgDn, KeyCtrlPgDn}, 12, 31, 9999},
        KeyCase{2, 31, 2023, {}, 2, 28, 2023},  // a day past the month's end is cut
        KeyCase{13, 40, 2024, {}, 1, 15, 2024}  // no month: today
        ));

TEST_F(DatePickerTest, MonthsThatNeedTheSixthWeek) {
  // March 2025 starts on a Saturday and has 31 days: the 30th and 31st are in the sixth week.
  std::uint8_t m = 3, d = 1;
  std::int16_t y = 2025;
  // Each step runs at an idle, after the picker has handled the keys the step before pushed.
  steps = {[&] {
             EXPECT_EQ(AreaRow(3), "║  │  │  │  │  │  │ 1║ ");
             EXPECT_EQ(AreaRow(13), "║30│31│        │  │OK║ ");
             EXPECT_EQ(MouseRegionTable[30], (MouseRegion{36, 38, 18, 18, 61}));
             term->PushKey(KeyPgDn);
           },
           [&] {
             EXPECT_EQ(AreaRow(1), "╓──────April 2025────╖ ");
             EXPECT_EQ(AreaRow(13), "║  │  │        │  │OK║ ") << "a frame drawn afresh";
             // April's 30 days take slots 0 to 29, so OK is in slot 30 and slot 31 is emptied.
             EXPECT_EQ(MouseRegionTable[30], (MouseRegion{51, 52, 18, 18, 13})) << "OK follows the 30 days";
             EXPECT_EQ(MouseRegionTable[31], MouseRegion{});
             term->PushKey(KeyCtrlPgUp);
             term->PushKey(KeyPgUp);  // March 2024 starts on a Friday: only the 31st
           },
           [&] { EXPECT_EQ(AreaRow(13), "║31│  │        │  │OK║ "); }};
  // The steps run out and the pushed Esc closes the picker, so it returns false.
  EXPECT_FALSE(SelectDate(*form, m, d, y));
  EXPECT_TRUE(ranOut);
}

// Worked: the first click is at screen column 31 + 15 − 1 = 45, row 5 + 9 = 14, the Thursday of
// week 4, which is 25 January; a click selects without closing. Clicks with no day under them
// change nothing, and the up arrow moves the selection a week back to the 18th, which OK returns.
TEST_F(DatePickerTest, ClicksSelectADayAndOkCloses) {
  std::uint8_t m = 1, d = 15;
  std::int16_t y = 2024;
  steps = {[&] {
             term->PushClick(kAreaCol + 3 * 5 - 1, kAreaRow + 2 * 4 + 1);  // Thursday of week 4: the 25th
           },
           [&] {
             EXPECT_EQ(Attr(kAreaCol + 14, kAreaRow + 9), 0x71) << "selected without closing";
             EXPECT_EQ(Attr(kAreaCol + 5, kAreaRow + 7), 0x1E) << "today: YELLOW on BLUE";
             term->PushClick(kAreaCol + 10, kAreaRow + 13);     // the blank cell of the sixth week
             term->PushClick(kAreaCol + 3 * 6, kAreaRow + 11);  // no day there (1 February)
             term->PushClick(57, 6);                            // the up arrow: a week back
           },
           [&] { term->PushClick(kAreaCol + 21, kAreaRow + 13); }};  // OK
  EXPECT_TRUE(SelectDate(*form, m, d, y));
  // OK closed the picker before the steps ran out.
  EXPECT_FALSE(ranOut);
  EXPECT_EQ(std::vector<int>({m, d, y}), std::vector<int>({1, 18, 2024}));

  // The close box leaves the date alone.
  term->PushClick(kAreaCol + 5, kAreaRow + 3);
  term->PushClick(30, 5);
  EXPECT_FALSE(SelectDate(*form, m, d, y));
  EXPECT_EQ(d, 18);
}

// "=" in a date field of a running form.
struct HookCase {
  const char* name;
  std::string value;
  std::vector<KeyCode> keys;  // in the picker
  std::string result;
};

class PickerHook : public DatePickerTest, public ::testing::WithParamInterface<HookCase> {};

// Both fields take DatePickerKeyHook; "=" is typed in the first, the date field, and the picker
// keys follow. By the first idle all of them are handled, so the picker is checked gone there, and
// Alt-X then ends the form.
TEST_P(PickerHook, EqualsOpensThePickerAndFillsTheField) {
  const HookCase& c = GetParam();
  // The fixture's form is replaced by one with two fields.
  form = CreateForm(2, 0, {}, WHITE, BLUE);
  form->AddFormField({.Col = 14,
                      .Row = 2,
                      .Width = 10,
                      .Value = c.value,
                      .Flags = FieldDate,
                      .LabelCol = 2,
                      .LabelRow = 2,
                      .Label = "Date:",
                      .MessageCol = 14,
                      .MessageRow = 3});
  form->SetFieldKeyFilter(DatePickerKeyHook);
  form->AddFormField({.Col = 14,
                      .Row = 4,
                      .Width = 10,
                      .LabelCol = 2,
                      .LabelRow = 4,
                      .Label = "Text:",
                      .MessageCol = 14,
                      .MessageRow = 5});
  form->SetFieldKeyFilter(DatePickerKeyHook);  // "=" in a text field of that kind: a picker too
  const ToolkitState inForm = ToolkitState::Take();
  term->PushKeys("=");
  for (KeyCode k : c.keys) term->PushKey(k);
  bool pickerShown = false;
  steps = {[&] { pickerShown = Text(5, 33, 43) == "Select Date"; }, [&] { term->PushKey(KeyAltX); }};
  form->RunForm();
  EXPECT_FALSE(pickerShown) << "the picker is gone once its key is handled";
  EXPECT_EQ(form->Field(1).value, c.result);
  // The window starts at column 5 and row 3, so field column 14 and row 2 are screen column 19 and
  // row 5.
  EXPECT_EQ(Text(5, 19, 28), text::PadRight(c.result, 10)) << "the field shows it";
  EXPECT_EQ(term->Bells(), 0);
  form->DoneForm();
  // The mouse regions after the form match those taken before it ran, so the picker removed its
  // own.
  EXPECT_EQ(inForm.regions, MouseRegionTable);
}

// An empty or invalid field opens on today, 15 January 2024, so End there gives 01/31/2024. A
// two-digit year is taken in that century (92 gives 2092), a partial "7/4" opens on 4 July 2024,
// and Esc leaves any value as typed.
INSTANTIATE_TEST_SUITE_P(
    Values, PickerHook,
    ::testing::Values(HookCase{"EmptyAndEscStaysEmpty", "", {KeyEsc}, ""},
                      HookCase{"EmptyAndRight", "", {KeyRight, KeyEnter}, "01/16/2024"},
                      HookCase{"DateAndEscKeepsIt", "03/15/2024", {KeyPgDn, KeyEsc}, "03/15/2024"},
                      HookCase{"DateAndPgDn", "03/15/2024", {KeyPgDn, KeyEnter}, "04/15/2024"},
                      HookCase{"ShortYearIsADate", "03/15/92", {KeyEnter}, "03/15/2092"},
                      HookCase{"PartialDateAndEscKeepsIt", "3/15", {KeyEsc}, "3/15"},
                      HookCase{"PartialDateOpensOnItsCompletion", "7/4", {KeyRight, KeyEnter}, "07/05/2024"},
                      HookCase{"InvalidDateAndEnd", "02/30/2024", {KeyEnd, KeyEnter}, "01/31/2024"}),
    [](const ::testing::TestParamInfo<HookCase>& info) { return std::string(info.param.name); });

// Worked: day 15 is weekday 2 of week 3, so attrOf(15) reads screen column 31 + 6 − 1 = 36 on row
// 12; day 20 is weekday 7, column 51.
TEST_F(DatePickerTest, TodayStandsOutAlsoOnAMonochromeScreen) {
  // Today is Monday 15 January 2024 (week 3, weekday 2); Tuesday the 16th is any day.
  const auto attrOf = [](int day) { return Attr(kAreaCol + 3 * (day - 13) - 1, kAreaRow + 7); };
  // The frame and days are drawn straight into the calendar area, without running SelectDate.
  SetTextWindow(32, 6, 54, 19);  // the calendar area
  for (const bool colour : {true, false}) {
    // The same drawing is made once in colour and once in monochrome.
    ColorDisplay = colour;
    SetColorRoles(CYAN, BLACK, GREEN, BLACK, YELLOW, BLACK, LIGHTRED, BLACK);
    DrawCalendarFrame(1, 2024);
    DrawCalendarDays(1, 20, 2024, WHITE, BLUE);
    const std::uint8_t today = attrOf(15), other = attrOf(16), selected = attrOf(20);
    EXPECT_NE(today, other) << colour;
    EXPECT_NE(today, selected) << colour;
    EXPECT_TRUE(today & 0x08) << "bright, which a monochrome screen shows as bold";
    if (!colour) {
      EXPECT_EQ(other & 0x08, 0);
    }
    // February 2024 does not hold today, so no day there is marked as today.
    DrawCalendarFrame(2, 2024);
    DrawCalendarDays(2, 1, 2024, WHITE, BLUE);
    // February 2024: the 15th (a Thursday) looks like the 16th beside it.
    EXPECT_EQ(Attr(kAreaCol + 3 * 5 - 1, kAreaRow + 7), Attr(kAreaCol + 3 * 6 - 1, kAreaRow + 7)) << colour;
  }
  // ColorDisplay is global, so it is set back to colour for later tests.
  ColorDisplay = true;
}

// A key other than "=" passes the hook unchanged.
TEST_F(DatePickerTest, OtherKeysPassTheHook) {
  KeyCode key = 'a';
  DatePickerKeyHook(*form, key);
  EXPECT_EQ(key, 'a');
}

}  // namespace
}  // namespace lv::datepicker
