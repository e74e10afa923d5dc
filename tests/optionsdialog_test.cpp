// The "Option Settings" dialog: every field with what it changes at once, the
// colour editor's lists and reset, both caution answers and what is saved, and
// the option file written and read back.
#include "app/optionsdialog.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.hpp"
#include "app/rundefaults.hpp"
#include "core/category.hpp"
#include "tests/mainscreen_fixture.hpp"
#include "tui/prompt.hpp"
#include "tui/screen.hpp"
#include "tui/window.hpp"

namespace lv::app {
namespace {

using namespace lv::mainscreen;
using Keys = std::vector<std::uint8_t>;
using lv::testing::ReadFile;
using tui::ColorTable;

// Each test starts on the main screen with two events, an added category A, and the option file in
// dir. The LORVET variable is unset and the per-user config directory lies under dir/config.
// TearDown restores the global settings, colours, flags and categories, because these outlive a
// single test.
class OptionsDialogTest : public lv::testing::MainScreenTest {
 protected:
  void SetUp() override {
    MainScreenTest::SetUp();
    unsetenv("LORVET");
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    tui::SetDefaultColors();
    ColorsChanged = ColorDisplayChanged = false;
    KeepOnceMode = KeepQuickMode = true;
    OptionFileEventWord.clear();
    Settings.OptionFileName = dir / "LORVETER.OPT";
    cat::AppendCategory('A', "Alpha");
    // Installing the hook lets the Alt-O command reach this dialog.
    Dialogs.OptionsDialog = OptionsDialog;
    ApplyToolkitSettings();
    Show({"03/15/2024 M 0 Rent", "03/20/2024 M 0 Dentist"});
  }
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    tui::SetDefaultColors();
    Settings = SettingsRecord{};
    ApplyToolkitSettings();
    ColorsChanged = ColorDisplayChanged = OptionFileColorWord = false;
    KeepOnceMode = KeepQuickMode = true;
    OptionFileEventWord.clear();
    cat::ResetCategoryTable();
    MainScreenTest::TearDown();
  }
  static Keys Join(std::vector<Keys> parts) {
    Keys all;
    for (const Keys& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  }
  // Tab to field n (from field 1).
  static Keys To(int n) { return Keys(static_cast<std::size_t>(n - 1), tui::KeyTab); }
  // Alt-O with the keys, ended by Ctrl-Enter (accept) unless they end it themselves.
  void Dialog(const Keys& keys, bool accept = true) {
    // The keys are queued before RunCommand, so the dialog reads them as typed input.
    Answer(accept ? Join({keys, {tui::KeyCtrlEnter}}) : keys);
    RunCommand(tui::KeyAltO);
  }
  bool AnyShown(const std::string& part) const {
    for (std::size_t i = 0; i < asked.size(); ++i)
      if (Shown(i, part)) return true;
    return false;
  }
  // Splits the saved file into lines at each CR LF.
  std::vector<std::string> OptionFile() const {
    std::vector<std::string> lines;
    const std::string all = ReadFile(dir / "LORVETER.OPT");
    for (std::size_t p = 0; p < all.size();) {
      const std::size_t e = all.find("\r\n", p);
      lines.push_back(all.substr(p, e - p));
      p = e + 2;
    }
    return lines;
  }
};

TEST_F(OptionsDialogTest, TheFormShowsEveryFieldAtItsPlace) {
  Settings.WarnDays = "1234";
  Settings.DateCheckDays = 999;
  // Alt-X then Enter leaves the form without accepting it. The one recorded wait is enough to read
  // the layout.
  Dialog({tui::KeyAltX, tui::KeyEnter}, false);
  ASSERT_FALSE(asked.empty());
  EXPECT_TRUE(Shown(0, "Option Settings"));
  // The window's inside starts at screen column 5, row 5.
  const auto at = [&](int col, int row, const std::string& text) {
    // Window-inside coordinates plus 4 give screen coordinates. Trace: "Autosave updates" at col
    // 9, row 2 is read from screen row 6, columns 13 to 28.
    return AskedCols(0, row + 4, col + 4, col + 3 + static_cast<int>(text.size()));
  };
  const struct {
    int col, row;
    const char* text;
  } labels[] = {{9, 2, "Autosave updates"},    {9, 3, "Confirm on expire"},  {9, 4, "Maintain history"},
                {9, 5, "Default category"},    {9, 6, "Once per day"},       {9, 7, "Quick startup mode"},
                {9, 8, "Color monitor"},       {9, 9, "Use sound"},          {9, 10, "Create .BAK files"},
                {9, 11, "Soft mouse reset"},   {49, 2, "Sticky is default"}, {49, 3, "Expanding boxes"},
                {49, 4, "Separate history"},   {49, 5, "43/50 line mode"},   {49, 6, "Solid title line"},
                {49, 7, "Warn in weekdays"},   {49, 8, "Default warn days"}, {49, 9, "Date-check days"},
                {45, 10, "[.] Change colors"}, {9, 13, "Save settings to "}};
  for (const auto& l : labels) EXPECT_EQ(at(l.col, l.row, l.text), l.text);
  // The numbers are right-justified: "1234" starts at inside column 44 and "999" at column 45, so
  // both end at column 47.
  EXPECT_EQ(at(44, 8, "1234"), "1234");
  EXPECT_EQ(at(45, 9, "999"), "999");
  EXPECT_EQ(at(6, 5, "@"), "@");
  EXPECT_EQ(at(5, 2, "[ ]"), "[ ]");
}

TEST_F(OptionsDialogTest, OkStoresEveryFieldAndEscapeNone) {
  const SettingsRecord before = Settings;
  // Every check box but 20 flipped, category A, 12 warn days, 30 date-check days.
  Keys keys;
  // Fields 1 to 18 are visited in turn: a space toggles each check box, field 4 takes 'A', and
  // fields 17 and 18 take key 21 followed by their digits. Fields 19 and 20 are left alone.
  for (int n = 1; n <= 18; ++n) {
    if (n == 4)
      keys.push_back('A');
    else if (n == 17)
      keys.insert(keys.end(), {21, '1', '2'});
    else if (n == 18)
      keys.insert(keys.end(), {21, '3', '0'});
    else
      keys.push_back(' ');
    keys.push_back(tui::KeyTab);
  }
  // The first pass is cancelled with Alt-X and Enter, so no field may change. The same keys are
  // then sent again and accepted.
  Dialog(Join({keys, {tui::KeyAltX, tui::KeyEnter}}), false);
  EXPECT_EQ(Settings.AutoSave, before.AutoSave) << "cancelled";
  EXPECT_EQ(Settings.DefCat, '@');

  Dialog(keys);
  const SettingsRecord& s = Settings;
  EXPECT_NE(s.AutoSave, before.AutoSave);
  EXPECT_NE(s.ConfirmExpire, before.ConfirmExpire);
  EXPECT_NE(s.UseHistory, before.UseHistory);
  EXPECT_EQ(s.DefCat, 'A');
  EXPECT_NE(s.OnceMode, before.OnceMode);
  EXPECT_NE(s.QuickMode, before.QuickMode);
  EXPECT_NE(s.ColorDisplay, before.ColorDisplay);
  EXPECT_NE(s.Sound, before.Sound);
  EXPECT_NE(s.Backup, before.Backup);
  EXPECT_NE(s.SoftMouse, before.SoftMouse);
  EXPECT_NE(s.StickyDef, before.StickyDef);
  EXPECT_NE(s.ExpandingBoxes, before.ExpandingBoxes);
  EXPECT_NE(s.SepHist, before.SepHist);
  EXPECT_EQ(s.VgaMode, before.VgaMode) << "a terminal without 43 rows keeps 25";
  EXPECT_NE(s.SolidTitle, before.SolidTitle);
  EXPECT_NE(s.WarnWeekday, before.WarnWeekday);
  EXPECT_EQ(s.WarnDays, "12");
  EXPECT_EQ(s.DateCheckDays, 30);
  // Save was left unchecked, so accepting changes settings only for this run.
  EXPECT_FALSE(lv::testing::Exists(dir / "LORVETER.OPT")) << "nothing saved unless asked";
  // The toolkit's copies follow at once.
  EXPECT_EQ(tui::SoundEnabled, s.Sound);
  EXPECT_EQ(tui::ExpandingBoxes, s.ExpandingBoxes);
  EXPECT_EQ(tui::ColorDisplay, s.ColorDisplay);
  EXPECT_EQ(tui::SoftMouseReset, s.SoftMouse);
  EXPECT_TRUE(ColorDisplayChanged);
  // The screen follows: monochrome roles, dashed headings, history off.
  EXPECT_EQ(Attr(1, 1), 0x70) << "the banner in reverse light gray";
  EXPECT_EQ(Row(6).substr(0, 10), " - -------");
  EXPECT_NE(Row(StatusRow + 1).find("History:  Not Active"), std::string::npos);
}

// A 50-row terminal with VgaMode on starts in 50 rows. Field 14 switches line mode, and the key
// legend must move to the new bottom row. Field 15, solid title, redraws without changing the row
// count.
TEST_F(OptionsDialogTest, TheLineModeSwitchesOnATallTerminalAndTheTitleAloneRedraws) {
  Start(80, 50);
  SetDate(2024, 3, 15);
  Settings.VgaMode = true;
  Show({"03/15/2024 M 0 Rent"});
  ASSERT_EQ(tui::ScreenRows, 50);
  Dialog(Join({To(14), {' '}}));
  EXPECT_FALSE(Settings.VgaMode);
  EXPECT_EQ(tui::ScreenRows, 25);
  EXPECT_NE(Row(25).find("F7:DOS"), std::string::npos) << "the legend at the new bottom";
  // The solid title alone: redrawn in the same mode.
  Dialog(Join({To(15), {' '}}));
  EXPECT_EQ(tui::ScreenRows, 25);
  EXPECT_EQ(Row(6).substr(0, 10), " - -------");
  Dialog(Join({To(14), {' '}}));
  EXPECT_EQ(tui::ScreenRows, 50);
  EXPECT_NE(Row(50).find("F7:DOS"), std::string::npos);
}

// Field 7 switches the colour monitor. Off gives the monochrome roles (normal LightGray on Black).
// On restores the colour roles (normal Cyan on Black) and the banner attribute 0x30.
TEST_F(OptionsDialogTest, ColorMonitorBackOnRestoresTheColourRoles) {
  Dialog(Join({To(7), {' '}}));
  EXPECT_FALSE(tui::ColorDisplay);
  EXPECT_EQ(tui::ColorRoles[tui::RoleNormal], (tui::ColorPair{tui::LIGHTGRAY, tui::BLACK}));
  Dialog(Join({To(7), {' '}}));
  EXPECT_TRUE(tui::ColorDisplay);
  EXPECT_EQ(tui::ColorRoles[tui::RoleNormal], (tui::ColorPair{tui::CYAN, tui::BLACK}));
  EXPECT_EQ(Attr(1, 1), 0x30) << "the banner in the legend colours again";
}

TEST_F(OptionsDialogTest, TheColourEditorSetsTheCursorElementsAndResets) {
  // Field list line 6 is Cursor; foreground 5 is Red, background 2 is Blue; Esc ends.
  Dialog(Join({To(19), {' ', tui::KeyEnter, '6', '5', '2', tui::KeyEsc}}));
  ASSERT_GE(asked.size(), 22u);
  // Waits 0 to 18 came from walking the form, and wait 19 is the space on field 19. The field list
  // is wait 20, followed by the foreground list, the background list and the field list again.
  const std::size_t list = 20;  // the wait after Enter on the field
  EXPECT_TRUE(Shown(list, "Select Field"));
  EXPECT_TRUE(Shown(list, "*** Reset default colors ***"));
  EXPECT_TRUE(Shown(list, "Past    - Yellow,Black"));
  EXPECT_TRUE(Shown(list, "Cursor  - Black,Cyan"));
  EXPECT_TRUE(Shown(list + 1, "New Foreground for \"Cursor\""));
  EXPECT_TRUE(Shown(list + 1, "Magenta"));
  EXPECT_TRUE(Shown(list + 2, "New Background for \"Cursor\""));
  EXPECT_TRUE(Shown(list + 3, "Cursor  - Red,Blue")) << "the field list again, with the new colours";
  for (const auto e : {tui::CURSOR, tui::CURSORP, tui::CURSORT, tui::CURSORF})
    EXPECT_EQ(ColorTable[e], (tui::ColorPair{tui::RED, tui::BLUE}));
  EXPECT_TRUE(ColorsChanged);
  // In the attribute byte the high nibble is the background and the low nibble the foreground, so
  // 0x14 is Red (4) on Blue (1).
  EXPECT_EQ(ListAttr(CursorRow), 0x14) << "the selection bar is redrawn in the new colours";

  // Esc in the background list changes nothing; Reset ends the editor at once.
  Dialog(Join({To(19), {' ', tui::KeyEnter, '2', '1', tui::KeyEsc, '1'}}));
  EXPECT_EQ(ColorTable[tui::PAST], (tui::ColorPair{tui::YELLOW, tui::BLACK}));
  EXPECT_EQ(ColorTable[tui::CURSOR], (tui::ColorPair{tui::BLACK, tui::CYAN}));
}

// Enter on field 19 opens the editor even with the mark unset, and after Esc the mark is drawn
// empty again. Ctrl-Enter while on that field only accepts the form.
TEST_F(OptionsDialogTest, EnterOnChangeColorsOpensTheEditor) {
  Dialog(Join({To(19), {tui::KeyEnter, tui::KeyEsc}}));
  ASSERT_GE(asked.size(), 20u);
  EXPECT_TRUE(Shown(19, "Select Field")) << "Enter alone, on the untouched mark";
  EXPECT_TRUE(Shown(asked.size() - 1, "[.] Change colors")) << "the mark is back";
  // Accepting the form from that field opens nothing.
  Dialog(To(19));
  EXPECT_FALSE(AnyShown("Select Field"));
}

TEST_F(OptionsDialogTest, RightJustifiedNumbersReplaceALoneZero) {
  Settings.WarnDays = "0";
  Settings.DateCheckDays = 0;
  // Typing into a field that holds just "0" replaces the zero rather than appending to it. Four
  // digits then fill the warn field and three the date-check field.
  Dialog(Join({To(17), {'9', '9', '9', '9', tui::KeyTab, '9', '9', '9'}}));
  EXPECT_EQ(Settings.WarnDays, "9999");
  EXPECT_EQ(Settings.DateCheckDays, 999);
}

// Saving with no changes writes /Mono again only when the option file that was read contained it.
// Loop pass held=true starts with "/NA /Mono" and pass false with "/NA" alone.
TEST_F(OptionsDialogTest, AMonoWordReadFromTheOptionFileIsSavedAgain) {
  for (const bool held : {true, false}) {
    lv::testing::WriteFile(dir / "LORVETER.OPT", held ? "/NA /Mono\r\n" : "/NA\r\n");
    SetDefaults();
    CaptureCommandTail("");
    ASSERT_TRUE(ReadStartupOptions());
    // Save checked, nothing else changed.
    Dialog(Join({To(20), {' '}}));
    const std::vector<std::string> file = OptionFile();
    ASSERT_GE(file.size(), 2u);
    EXPECT_EQ(file[1].find(" /Mono") != std::string::npos, held) << file[1];
    EXPECT_EQ(file[1].find("/Color") == std::string::npos, true) << file[1];
  }
}

TEST_F(OptionsDialogTest, CautionsDecideWhatIsSaved) {
  // Once per day and quick mode on, save checked: No to the first caution, Yes to the second.
  Dialog(Join({To(5), {' ', tui::KeyTab, ' '}, Keys(14, tui::KeyTab), {' ', tui::KeyCtrlEnter, 'N', 'Y'}}),
         false);
  ASSERT_GE(asked.size(), 2u);
  const std::size_t first = asked.size() - 2;
  EXPECT_TRUE(Shown(first, "Caution"));
  EXPECT_TRUE(Shown(first, "  Caution: Saving the \"Once per day\" option in the ON"));
  EXPECT_TRUE(Shown(first, "                        LORVET /NO"));
  EXPECT_TRUE(Shown(first, "Do you wish to save this option permanently?"));
  EXPECT_TRUE(Shown(first + 1, "  Caution: Saving the \"Quick startup mode\" option in the"));
  EXPECT_TRUE(Shown(first + 1, "                        LORVET /NQ"));
  EXPECT_FALSE(Settings.OnceMode);
  EXPECT_TRUE(Settings.QuickMode);
  const std::vector<std::string> file = OptionFile();
  ASSERT_EQ(file.size(), 18u);
  EXPECT_EQ(file[0], "/NA /NB /NCE /H /Q /NS /NSD /NSH /SMR /STL /NV /X");
  EXPECT_EQ(file[1], "/WarnDef:Cal /DefCat:@ /Warn:0 /ND");
  EXPECT_EQ(file[2], "/Color:Past:Yellow,Black");
}

TEST_F(OptionsDialogTest, TheOptionFileReadsBackIdenticallyAndKeepsItsEventFileName) {
  // Every option word in its other state, a changed colour and the monitor setting.
  SettingsRecord& s = Settings;
  s.AutoSave = s.Backup = s.ConfirmExpire = s.OnceMode = s.QuickMode = s.Sound = s.StickyDef = s.SepHist =
      true;
  s.UseHistory = s.SoftMouse = s.SolidTitle = s.ExpandingBoxes = false;
  s.WarnWeekday = true;
  s.WarnDays = "0007";
  s.DateCheckDays = 14;
  s.DefCat = 'A';
  s.ColorDisplay = false;
  ColorDisplayChanged = true;
  ColorTable[tui::TODAY] = {tui::LIGHTMAGENTA, tui::BROWN};
  lv::testing::WriteFile(dir / "LORVETER.OPT", "Work.dat\r\n");
  ASSERT_TRUE(WriteOptionFile());
  const std::vector<std::string> written = OptionFileLines();
  // "Work.dat" was in the file before this write but was never read by ReadStartupOptions, so the
  // written lines still number 18.
  EXPECT_EQ(written.size(), 18u) << "no event file name was read";

  // The name is appended and the file read back: OptionFileLines now ends with it as a 19th line.
  // Apart from that name, the lines must match the ones written before.
  lv::testing::WriteFile(dir / "LORVETER.OPT", ReadFile(dir / "LORVETER.OPT") + "Work.dat\r\n");
  SetDefaults();
  CaptureCommandTail("");
  ASSERT_TRUE(ReadStartupOptions());
  ColorDisplayChanged = true;
  std::vector<std::string> read = OptionFileLines();
  ASSERT_EQ(read.size(), 19u);
  EXPECT_EQ(read.back(), "Work.dat") << "the name keeps its case";
  EXPECT_EQ(Settings.EventFileName, dir / "Work.dat");
  read.pop_back();
  EXPECT_EQ(read, written);
  EXPECT_FALSE(tui::ColorDisplay);
  ASSERT_TRUE(WriteOptionFile());
  EXPECT_EQ(OptionFile().back(), "Work.dat") << "saving writes the name back";
}

TEST_F(OptionsDialogTest, AnOptionFileThatCannotBeWrittenThereGoesToThePerUserDirectory) {
  Settings.OptionFileName = dir / "missing/LORVETER.OPT";
  // The directory of OptionFileName does not exist, so OptionFileTarget falls back to
  // XDG_CONFIG_HOME/lorvet. Writing creates the file there and points OptionFileName at it.
  EXPECT_EQ(OptionFileTarget(), dir / "config/lorvet/LORVETER.OPT");
  ASSERT_TRUE(WriteOptionFile());
  EXPECT_TRUE(lv::testing::Exists(dir / "config/lorvet/LORVETER.OPT"));
  EXPECT_EQ(Settings.OptionFileName, dir / "config/lorvet/LORVETER.OPT");
}

TEST_F(OptionsDialogTest, HelpTopicsOfTheFields) {
  const struct {
    int field;
    const char* title;
  } topics[] = {
      {0, "Option Settings"}, {7, "Color monitor"}, {19, "Change colors"}, {20, "Save settings to"}};
  // Each help topic is closed with Esc and must open as the only wait. Field 0 gives the dialog's
  // own topic.
  for (const auto& t : topics) {
    Answer({tui::KeyEsc});
    OptionsHelp(t.field);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(Shown(0, t.title)) << t.field;
  }
  // ColorElementLine pads the element name to eight characters, then adds " - " and the foreground
  // and background names.
  EXPECT_EQ(ColorElementLine(tui::PAST), "Past    - Yellow,Black");
}

}  // namespace
}  // namespace lv::app
