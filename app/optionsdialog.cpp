// The options dialog: the settings form, the colour editor and the cautions.
#include "app/optionsdialog.hpp"

#include <array>
#include <memory>
#include <vector>

#include "app/options.hpp"
#include "app/rundefaults.hpp"
#include "core/paths.hpp"
#include "screens/categories.hpp"
#include "screens/listdialogs.hpp"
#include "screens/mainscreen.hpp"
#include "text/text.hpp"
#include "tui/colors.hpp"
#include "tui/cursor.hpp"
#include "tui/dialog.hpp"
#include "tui/keyboard.hpp"
#include "tui/mouse.hpp"
#include "tui/picklist.hpp"
#include "tui/prompt.hpp"
#include "tui/screen.hpp"
#include "tui/window.hpp"

namespace lv::app {

using namespace lv::tui;

namespace {

// Field numbers count from 1 in the order fields are added below: AutoSave is 1, Once per day is
// 5, Quick startup mode is 6, and the save box is 20.
constexpr int FieldOnce = 5;
constexpr int FieldQuick = 6;
// Twenty fields; OptionsHelp's topic table has one more entry so that index 0 can hold the
// overview.
constexpr int FieldCount = 20;

const char* YesNo(bool on) { return on ? "Y" : "N"; }
// Only a value starting with y or Y counts as on, so "", "N" and any other text read as off.
bool IsOn(const std::string& value) { return !value.empty() && text::UpCase(value[0]) == 'Y'; }

// Upper-case names read as in a title, e.g. "CURSOR" gives "Cursor"; the list lines and the option
// file both show names this way.
std::string Capitalized(std::string_view name) {
  std::string s = text::LowerCase(name);
  if (!s.empty()) s[0] = text::UpCase(s[0]);
  return s;
}

// Shows whatever ListHelpTopic holds at the time, so each list sets ListHelpTopic just before it
// runs.
void ListHelp() { listdialogs::ShowHelpTopic(ListHelpTopic); }

// A list of the first count colour names, at the element's current colour.
std::unique_ptr<PickList> ColorList(int left, int top, const std::string& title, int count, int current) {
  // Colour c is item c + 1 in the list, so PickListGoTo(current + 1) puts the bar on the element's
  // current colour, e.g. colour 0 on item 1.
  auto list = CreatePickList(left, top, left + 40, top + 14, title, ListHelp);
  for (int c = 0; c < count; ++c) list->AddPickItem(Capitalized(ColorNames[static_cast<std::size_t>(c)]));
  list->SetPickControls(ControlCloseBox);
  list->SetPickLetters("123456789");
  list->PickListGoTo(current + 1);
  return list;
}

}  // namespace

// The element name is padded to 7 characters, then " - " and the two colours, e.g. "Title" in
// White on Blue gives "Title   - White,Blue".
std::string ColorElementLine(int e) {
  const ColorPair pair = ColorTable[static_cast<std::size_t>(e)];
  return text::PadRight(Capitalized(ColorElementNames[static_cast<std::size_t>(e)]), 7) + " - " +
         Capitalized(ColorNames[pair.fg]) + "," + Capitalized(ColorNames[pair.bg]);
}

// Check of the "Change colors" field; the key filter also calls it. The field normally holds the
// mark ".", which is accepted without opening anything, so the editor opens only for other text or
// on Enter. On leaving, it puts the mark back.
bool ColorEditor(EntryForm&, std::string& value, std::string&) {
  if (value == ".") return true;
  // List item 1 is the reset line and elements start at item 2; the bar returns to the last item
  // picked each time the list is rebuilt.
  int remembered = 1;
  bool done = false;
  while (!done) {
    ListHelpTopic = "ColorOptFieldList";
    auto fields = CreatePickList(22, 6, 62, 21, "Select Field", ListHelp);
    fields->AddPickItem("*** Reset default colors ***");
    for (int e = 0; e < ColorElementCount; ++e) fields->AddPickItem(ColorElementLine(e));
    fields->SetPickControls(ControlCloseBox);
    fields->SetPickLetters("123456789");
    fields->PickListGoTo(remembered);
    fields->SetPickButtonLabel(4, " Return ");
    fields->RunPickList();
    // 0 means the list was closed without a pick and ends the editor; 1 resets every colour; k >=
    // 2 edits element k - 2, e.g. k = 3 edits element 1.
    const int k = PickedIndex;
    if (k > 0) remembered = k;
    if (k == 0) {
      done = true;
    } else if (k == 1) {
      SetDefaultColors();
      // ColorsChanged makes OptionsDialog redraw the main screen once the dialog closes.
      ColorsChanged = true;
      done = true;
    } else {
      const auto e = static_cast<std::size_t>(k - 2);
      const std::string name = "\"" + Capitalized(ColorElementNames[e]) + "\"";
      ListHelpTopic = "ColorOptFgList";
      // 16 foreground and 8 background colours, the same counts a /Color: option word accepts.
      auto fgList = ColorList(23, 7, "New Foreground for " + name, 16, ColorTable[e].fg);
      fgList->RunPickList();
      // Picks are 1-based, so colour f - 1 is meant; closing the foreground list leaves the
      // element unchanged and skips the background list.
      if (const int f = PickedIndex; f > 0) {
        ListHelpTopic = "ColorOptBgList";
        auto bgList = ColorList(24, 8, "New Background for " + name, 8, ColorTable[e].bg);
        bgList->RunPickList();
        if (const int b = PickedIndex; b > 0) {
          // E.g. picks f = 16 and b = 1 store foreground 15 on background 0.
          const ColorPair pair{static_cast<std::uint8_t>(f - 1), static_cast<std::uint8_t>(b - 1)};
          ColorTable[e] = pair;
          // The selection bar's three variants follow the bar itself.
          if (e == CURSOR) ColorTable[CURSORP] = ColorTable[CURSORT] = ColorTable[CURSORF] = pair;
          ColorsChanged = true;
        }
        // Inner lists are released before the list that opened them, and the field list last of
        // all.
        bgList->DonePickList();
      }
      fgList->DonePickList();
    }
    fields->DonePickList();
  }
  value = ".";
  return false;
}

// Argument 1 shows the once-per-day text and any other value the quick-startup text. The cursor is
// saved and hidden for the box and restored afterwards; the mouse stays hidden except while the
// question waits.
bool CautionBox(int which) {
  PushCursor();
  HideCursor();
  HideMouse();
  OpenDialog({.X1 = 10,
              .Y1 = 5,
              .X2 = 70,
              .Y2 = 21,
              .Title = "Caution",
              .Colors = {YELLOW, RED},
              .Coloring = DialogColoring::Alert,
              .Clear = false});
  SetAlertColor(WHITE, RED);
  // The dialog is opened without clearing, so the body is cleared here in the white-on-red alert
  // colour before the text is written.
  ClearWindow();
  static const std::array<std::vector<const char*>, 2> lines = {{
      {"  Caution: Saving the \"Once per day\" option in the ON",
       "  state will set LORVET to run only once per day.  You",
       "  will only be able to run LORVET once each day unless",
       "  you run it from the DOS prompt with this command:", "", "                        LORVET /NO"},
      {"  Caution: Saving the \"Quick startup mode\" option in the",
       "  ON state will set LORVET to run only when there are",
       "  active events.  You will only be able to run LORVET on",
       "  days that events are active, unless you run it from the", "  DOS prompt with this command:", "",
       "                        LORVET /NQ"},
  }};
  WriteLine();
  for (const char* line : lines[which == 1 ? 0 : 1]) WriteLine(line);
  WriteLine();
  WriteLine(text::CenterText("Do you wish to save this option permanently?", WindowWidth - 1));
  ShowMouse();
  PromptYesNo(2);
  // Only Y keeps the option; N or any other key that ends the prompt returns false.
  const bool yes = LastKey == 'Y';
  HideMouse();
  CloseDialog();
  ShowMouse();
  PopCursor();
  return yes;
}

// Check of the save box. Both keep flags are reset on every call, so a refusal from an earlier try
// does not carry over. The cautions appear only while the form is validated, with saving on, for
// each mode that is on. Refusing turns the mode off in OptionsDialog and leaves its word out of
// the option file. The form is accepted either way.
bool SaveRequestCheck(EntryForm& form, std::string& value, std::string&) {
  KeepOnceMode = true;
  KeepQuickMode = true;
  if (form.FormValidating() && IsOn(value)) {
    if (IsOn(form.GetFieldText(FieldOnce))) KeepOnceMode = CautionBox(1);
    if (IsOn(form.GetFieldText(FieldQuick))) KeepQuickMode = CautionBox(2);
  }
  return true;
}

// Fields 0 to 20 use the table; any other number falls back to a numbered topic, e.g. 21 gives
// "OptFld21".
void OptionsHelp(int field) {
  static const char* const topics[FieldCount + 1] = {
      "OptionOverview", "OptAutoSave",    "OptConfirmExpire", "OptUseHistory",    "OptDefCat",
      "OptOnceMode",    "OptQuickMode",   "OptColorMonitor",  "OptSound",         "OptBackup",
      "OptSoftMouse",   "OptStickyDef",   "OptExpandBox",     "OptSepHist",       "OptVgaMode",
      "OptSolidTitle",  "OptWarnWeekday", "OptWarnDays",      "OptDateCheckDays", "OptChangeColors",
      "OptSaveSettings"};
  if (field >= 0 && field <= FieldCount)
    listdialogs::ShowHelpTopic(topics[field]);
  else
    listdialogs::ShowHelpTopic("OptFld" + text::IntToText(field));
}

void OptionsDialog() {
  SettingsRecord& s = Settings;
  // Kept to decide after the dialog what part of the screen to redraw.
  const bool oldSolid = s.SolidTitle, oldHistory = s.UseHistory;

  const ColorPair colors = ColorTable[ADDUPD];
  OpenDialog({.X1 = 4, .Y1 = 4, .X2 = 76, .Y2 = 23, .Title = "Option Settings", .Colors = colors});

  auto form = CreateForm(FieldCount, 0, OptionsHelp, colors.fg, colors.bg);
  const auto help = [](int n) { OptionsHelp(n); };
  // Every field shows its messages on this shared row, four lines above the window's bottom.
  const int msgCol = 2, msgRow = WindowHeight - 4;
  // Adds a one-character check box holding Y or N, with its label on the same row.
  const auto box = [&](int col, int row, bool on, int labelCol, const char* label, FieldCheck check = {}) {
    form->AddFormField({.Col = col,
                        .Row = row,
                        .Width = 1,
                        .Value = YesNo(on),
                        .Flags = FieldCheckBox,
                        .LabelCol = labelCol,
                        .LabelRow = row,
                        .Label = label,
                        .MessageCol = msgCol,
                        .MessageRow = msgRow,
                        .Check = std::move(check),
                        .Help = help});
  };
  box(5, 2, s.AutoSave, 9, "Autosave updates");
  box(5, 3, s.ConfirmExpire, 9, "Confirm on expire");
  box(5, 4, s.UseHistory, 9, "Maintain history");
  form->AddFormField({.Col = 6,
                      .Row = 5,
                      .Width = 1,
                      .Value = std::string(1, s.DefCat),
                      .LabelCol = 9,
                      .LabelRow = 5,
                      .Label = "Default category",
                      .MessageCol = msgCol,
                      .MessageRow = msgRow,
                      .DefaultMessage = "*** Invalid Category Code ***",
                      .Check = categories::CategoryFieldCheckQuiet(),
                      .Help = help});
  box(5, 6, s.OnceMode, 9, "Once per day");
  box(5, 7, s.QuickMode, 9, "Quick startup mode");
  box(5, 8, s.ColorDisplay, 9, "Color monitor");
  box(5, 9, s.Sound, 9, "Use sound");
  box(5, 10, s.Backup, 9, "Create .BAK files");
  box(5, 11, s.SoftMouse, 9, "Soft mouse reset");
  box(45, 2, s.StickyDef, 49, "Sticky is default");
  box(45, 3, s.ExpandingBoxes, 49, "Expanding boxes");
  box(45, 4, s.SepHist, 49, "Separate history");
  box(45, 5, s.VgaMode, 49, "43/50 line mode");
  box(45, 6, s.SolidTitle, 49, "Solid title line");
  box(45, 7, s.WarnWeekday, 49, "Warn in weekdays");
  // Wide enough for every value the option file can hold.
  form->AddFormField({.Col = 44,
                      .Row = 8,
                      .Width = 4,
                      .Value = s.WarnDays,
                      .Flags = FieldNumeric | FieldRightJustify,
                      .LabelCol = 49,
                      .LabelRow = 8,
                      .Label = "Default warn days",
                      .MessageCol = msgCol,
                      .MessageRow = msgRow,
                      .Help = help});
  form->AddFormField({.Col = 45,
                      .Row = 9,
                      .Width = 3,
                      .Value = text::IntToText(s.DateCheckDays),
                      .Flags = FieldNumeric | FieldRightJustify,
                      .LabelCol = 49,
                      .LabelRow = 9,
                      .Label = "Date-check days",
                      .MessageCol = msgCol,
                      .MessageRow = msgRow,
                      .Help = help});
  // The label's "[ ] " starts at column 45, so the field at column 46 sits between the brackets;
  // its value is the mark ".".
  form->AddFormField({.Col = 46,
                      .Row = 10,
                      .Width = 1,
                      .Value = ".",
                      .LabelCol = 45,
                      .LabelRow = 10,
                      .Label = "[ ] Change colors",
                      .MessageCol = msgCol,
                      .MessageRow = msgRow,
                      .Check = ColorEditor,
                      .Help = help});
  // Enter there opens the editor, whether a character was typed over the mark or not.
  form->SetFieldKeyFilter([](EntryForm& f, KeyCode& key) {
    // Enter is swallowed so the form does not move on; the editor then runs with an empty value,
    // so it skips the "." shortcut and always opens.
    if (key != KeyEnter) return;
    key = 0;
    std::string value, message;
    ColorEditor(f, value, message);
    f.SetFieldText(0, value);
  });
  // The save box starts off; its label names the file OptionFileTarget returns, so the per-user
  // path shows whenever the option file itself cannot be written.
  box(5, 13, false, 9, ("Save settings to " + paths::ShortenPath(OptionFileTarget(), 40)).c_str(),
      SaveRequestCheck);
  form->RunForm();

  // Only result 1 copies the form into the settings; any other result leaves them as they were.
  const std::uint8_t result = form->Result();
  // Colour display and line mode are held apart because changing them needs extra steps after the
  // dialog closes.
  bool newColor = s.ColorDisplay, newVga = s.VgaMode, save = false;
  if (result == 1) {
    const auto on = [&form](int n) { return IsOn(form->GetFieldText(n)); };
    s.AutoSave = on(1);
    s.ConfirmExpire = on(2);
    s.UseHistory = on(3);
    // An empty category leaves the old one in place.
    if (const std::string code = form->GetFieldText(4); !code.empty()) s.DefCat = code[0];
    s.OnceMode = on(5);
    s.QuickMode = on(6);
    newColor = on(7);
    s.Sound = on(8);
    s.Backup = on(9);
    s.SoftMouse = on(10);
    s.StickyDef = on(11);
    s.ExpandingBoxes = on(12);
    s.SepHist = on(13);
    newVga = on(14);
    s.SolidTitle = on(15);
    s.WarnWeekday = on(16);
    s.WarnDays = form->GetFieldText(17).substr(0, 10);
    // An empty field becomes "0", so the file gets "/Warn:0", which the option reader accepts as
    // digits.
    if (s.WarnDays.empty()) s.WarnDays = "0";
    s.DateCheckDays = static_cast<std::int16_t>(text::TextToInt(form->GetFieldText(18)));
    // Field 19 is not read: the colour editor has already changed the table.
    save = on(20);
    // A refused caution turns the mode off for this run as well, not only in the file.
    if (!KeepOnceMode) s.OnceMode = false;
    if (!KeepQuickMode) s.QuickMode = false;
  }
  form->DoneForm();
  CloseDialog();
  if (result != 1) return;

  const bool colorChanged = newColor != s.ColorDisplay;
  if (colorChanged) {
    // ColorDisplayChanged makes the option file carry /Color or /Mono.
    ColorDisplayChanged = true;
    s.ColorDisplay = newColor;
  }
  // Sound, expanding boxes, the colour display and the soft mouse reset.
  ApplyToolkitSettings();
  // Another line mode needs a terminal that had the rows for it at start-up.
  const bool vgaChanged = newVga != s.VgaMode && (EgaPresent || VgaPresent);
  // A new title style, new colours or another colour display redraws the whole main screen; a
  // history change alone redraws only the status lines.
  const bool redraw = s.SolidTitle != oldSolid || ColorsChanged || colorChanged;
  if (redraw && !vgaChanged) {
    mainscreen::DrawMainScreen();
    mainscreen::DrawEventList();
  } else if (s.UseHistory != oldHistory && !vgaChanged) {
    mainscreen::DrawStatusLines();
  }
  // When the line mode changes, the redraws above are skipped and ToggleDenseLines runs instead.
  if (vgaChanged) mainscreen::ToggleDenseLines();
  // Saving comes last, after every setting is applied; WriteOptionFile shows its own error window,
  // and its result is not used here.
  if (save) WriteOptionFile();
}

}  // namespace lv::app
