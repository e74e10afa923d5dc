// Settings and start-up options: defaults, the tokeniser, every option word, the
// three sources and the option file.
#include "app/options.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "app/rundefaults.hpp"
#include "core/category.hpp"
#include "core/paths.hpp"
#include "platform/env.hpp"
#include "screens/mainscreenstate.hpp"
#include "screens/searchcriteria.hpp"
#include "startup_fixture.hpp"
#include "text/text.hpp"
#include "tui/prompt.hpp"

namespace lv::app {
namespace {

using lv::testing::ReadFile;
using lv::testing::WriteFile;

using SettingsTest = lv::testing::StartupFixture;

// Returns only the option tokens: each slash starts one, it comes back upper-cased and without its
// slash, and the text up to the next slash or blank belongs to it. blanksInPaths defaults to
// false, which is how every source but the command line is read.
std::vector<std::string> Tokens(std::string_view text, bool blanksInPaths = false) {
  return TokeniseOptionText(text, blanksInPaths).OptionToken;
}
// Returns the plain words, the text that is not part of an option token, in the case they were
// typed.
std::vector<std::string> Words(std::string_view text, bool blanksInPaths = false) {
  return TokeniseOptionText(text, blanksInPaths).ParameterWord;
}
using Strings = std::vector<std::string>;

// With an empty command tail and nothing from the other sources, ReadStartupOptions must leave
// each default in place. The test also covers state held by other modules: categories, main-screen
// headings, search criteria and the colour table. Start-up is expected to set all of these.
TEST_F(SettingsTest, DefaultsWithNoSourceAtAll) {
  CaptureCommandTail("");
  ASSERT_TRUE(ReadStartupOptions());
  const SettingsRecord& s = Settings;
  EXPECT_FALSE(s.AutoSave);
  EXPECT_FALSE(s.Backup);
  EXPECT_FALSE(s.ConfirmExpire);
  EXPECT_TRUE(s.UseHistory);
  EXPECT_FALSE(s.OnceMode);
  EXPECT_FALSE(s.QuickMode);
  EXPECT_FALSE(s.Sound);
  EXPECT_FALSE(s.StickyDef);
  EXPECT_FALSE(s.SepHist);
  EXPECT_TRUE(s.SoftMouse);
  EXPECT_TRUE(s.SolidTitle);
  EXPECT_FALSE(s.VgaMode);  // the terminal has 25 rows
  EXPECT_FALSE(s.WarnWeekday);
  EXPECT_EQ(s.WarnDays, "0");
  EXPECT_EQ(s.DateCheckDays, 0);
  EXPECT_EQ(s.DefCat, '@');
  EXPECT_EQ(s.EventFileName, "LORVETER.DAT");
  EXPECT_EQ(s.EventFileDir, "");
  // Only the option file gets a full path in the fixture's directory. The event file keeps its
  // bare default name, and EventFileDir stays empty until a plain word names a file.
  EXPECT_EQ(s.OptionFileName, dir_ / "LORVETER.OPT");
  EXPECT_TRUE(tui::ExpandingBoxes);
  EXPECT_TRUE(tui::SoftMouseReset);
  EXPECT_FALSE(QuickModeActive);
  EXPECT_EQ(Console(), "");

  // The category table starts with two codes. Index 1 is '@' (Uncategorized) and index 2 is '*'
  // (All Categories). Index 3 lies past the end and yields an empty description, and CategoryIndex
  // 1 selects '@'.
  EXPECT_EQ(cat::CategoryCodes, "@*");
  EXPECT_EQ(cat::CategoryDescription(1), "Uncategorized");
  EXPECT_EQ(cat::CategoryDescription(2), "All Categories");
  EXPECT_EQ(cat::CategoryDescription(3), "");
  EXPECT_EQ(mainscreen::CategoryIndex, 1);
  EXPECT_EQ(mainscreen::ColumnHeadings[0], "");
  EXPECT_EQ(mainscreen::ColumnHeadings[1], "                Days");
  EXPECT_EQ(mainscreen::ColumnHeadings[2], "C  Event Date   Left Type Lorveter");
  // Heading row 3 is 78 columns wide. The fixed prefix "- ------------- ---- ---- " takes 2+14+5+5
  // = 26 of them, and the 52 dashes of the last column take the rest.
  EXPECT_EQ(mainscreen::ColumnHeadings[3].size(), 78u);
  EXPECT_EQ(mainscreen::ColumnHeadings[3], "- ------------- ---- ---- " + std::string(52, '-'));
  const search::SearchCriteriaRecord& c = search::SearchCriteria;
  // The seven one-character search fields are joined so that one comparison checks them all. The
  // expected values are: category '*', IgnoreCase Y, Phonetic N, FromFirst Y, Forward Y, ShowAll N
  // and WithMemos N.
  EXPECT_EQ(c.CategoryCode + c.IgnoreCase + c.Phonetic + c.FromFirst + c.Forward + c.ShowAll + c.WithMemos,
            "*YNYYNN");
  EXPECT_EQ(c.Keywords + c.FromDate + c.ToDate, "");
  EXPECT_EQ(mainscreen::LastTick, platform::TicksSinceMidnight());
  EXPECT_EQ(tui::ColorTable[tui::PAST], (tui::ColorPair{tui::YELLOW, tui::BLACK}));
  EXPECT_EQ(tui::ColorTable[tui::CURSORF], (tui::ColorPair{tui::BLACK, tui::CYAN}));
}

// Options and direct writes change state in several modules here: settings, a colour, a new
// category, the main screen's category index and the search keywords. SetDefaults must then put
// every one of them back, not just the SettingsRecord.
TEST_F(SettingsTest, SetDefaultsUndoesEarlierOptions) {
  ASSERT_TRUE(ApplyOptionText(OptionSource::CommandLine, "/A /NH /D:5 /DEFCAT:x /COLOR:PAST:RED,BLUE /NX"));
  cat::AppendCategory('X', "Extra");
  mainscreen::CategoryIndex = 3;
  search::SearchCriteria.Keywords = "dentist";
  SetDefaults();
  EXPECT_FALSE(Settings.AutoSave);
  EXPECT_TRUE(Settings.UseHistory);
  EXPECT_EQ(Settings.DateCheckDays, 0);
  EXPECT_EQ(Settings.DefCat, '@');
  EXPECT_EQ(tui::ColorTable[tui::PAST], (tui::ColorPair{tui::YELLOW, tui::BLACK}));
  EXPECT_EQ(cat::CategoryCodes, "@*");
  EXPECT_EQ(mainscreen::CategoryIndex, 1);
  EXPECT_EQ(search::SearchCriteria.Keywords, "");
  // /NX had turned boxes off. After SetDefaults, both the Settings copy and the toolkit's own
  // tui::ExpandingBoxes are true again, so resetting also reaches the toolkit.
  EXPECT_TRUE(Settings.ExpandingBoxes);
  EXPECT_TRUE(tui::ExpandingBoxes);
}

// Each case gives the input text, the expected option tokens and the expected plain words.
TEST_F(SettingsTest, TokeniserSplitsOptionsAndWords) {
  struct Case {
    const char* text;
    Strings tokens;
    Strings words;
  };
  // A slash ends a plain word even without a blank ("FILE/A"). A slash with nothing after it
  // yields an empty token. Trace "/A/ B": token A, then an empty token, because the second slash
  // is followed by a blank, then the word B. In "nodir/x.dat" no directory "nodir" exists, so its
  // slash starts the option X.DAT.
  const Case cases[] = {
      {"/a/nb", {"A", "NB"}, {}},
      {"/A /NB", {"A", "NB"}, {}},
      {"FILE/A", {"A"}, {"FILE"}},
      {"  x.dat\t/q  y.dat /d:30 ", {"Q", "D:30"}, {"x.dat", "y.dat"}},
      {"/", {""}, {}},
      {"//", {"", ""}, {}},
      {"/A/ B", {"A", ""}, {"B"}},
      {"/a//b", {"A", "", "B"}, {}},
      {"x/", {""}, {"x"}},
      {"/Color:cursor:yellow,blue", {"COLOR:CURSOR:YELLOW,BLUE"}, {}},
      {"\"a b\"", {}, {"\"a", "b\""}},  // quotes mean nothing
      {"", {}, {}},
      {"/XYZ", {"XYZ"}, {}},  // the root is no directory for new names
      {"nodir/x.dat", {"X.DAT"}, {"nodir"}},
  };
  // Each case is checked on both outputs, and the input text is streamed so a failure names its
  // case.
  for (const Case& c : cases) {
    EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
    EXPECT_EQ(Words(c.text), c.words) << c.text;
  }
}

// A word containing slashes stays one word in three cases: it names an existing file, it names an
// existing directory (with or without a trailing slash), or the part before its last slash is an
// existing directory.
TEST_F(SettingsTest, WordsWithSlashesThatArePathsStayWhole) {
  mkdir((dir_ / "cal").c_str(), 0755);
  WriteFile(dir_ / "cal/work.dat", "");
  const std::string work = dir_ / "cal/work.dat";
  EXPECT_EQ(Tokens("/a/nb " + work), (Strings{"A", "NB"}));
  EXPECT_EQ(Words("/a/nb " + work), (Strings{work}));
  // A new file in an existing directory, relative or absolute, any case.
  EXPECT_EQ(Words("cal/new.dat /A"), (Strings{"cal/new.dat"}));
  EXPECT_EQ(Words("CAL/new.dat"), (Strings{"CAL/new.dat"}));
  EXPECT_EQ(Words(dir_ / "cal"), (Strings{dir_ / "cal"}));
  EXPECT_EQ(Words(dir_.Path() + "/"), (Strings{dir_.Path() + "/"}));
  // Not a directory on the way: options after all.
  EXPECT_EQ(Tokens("cal/x/y.dat"), (Strings{"X", "Y.DAT"}));
}

// With blanksInPaths set (the command-line case), blank-separated words can be joined into one
// path such as "my cal/work.dat" when that path's directory exists. The option words around it
// still tokenise as usual.
TEST_F(SettingsTest, CommandLinePathsMayHaveBlanksInTheirDirectories) {
  mkdir((dir_ / "my cal").c_str(), 0755);
  WriteFile(dir_ / "my cal/work.dat", "");
  const std::string tail = "/a " + (dir_ / "my cal/work.dat") + " /nb";
  EXPECT_EQ(Words(tail, true), (Strings{dir_ / "my cal/work.dat"}));
  EXPECT_EQ(Tokens(tail, true), (Strings{"A", "NB"}));
  EXPECT_EQ(Words("my cal/new.dat", true), (Strings{"my cal/new.dat"}));
  // A new name never takes the next word in.
  mkdir((dir_ / "cal").c_str(), 0755);
  EXPECT_EQ(Words("cal/new.dat other", true), (Strings{"cal/new.dat", "other"}));
  // Other sources read words one at a time.
  EXPECT_EQ(Words("my cal/new.dat"), (Strings{"my", "cal/new.dat"}));
}

// Each row pairs the word that sets a flag with the word that clears it. The accessor returns a
// reference into Settings, so the loop can preset, apply and check the same field. COLOR/MONO and
// WARNDEF:WEEK/CAL act as on/off pairs too.
TEST_F(SettingsTest, EveryOnOffWordSetsItsFlag) {
  struct Flag {
    const char* on;
    const char* off;
    std::function<bool&()> flag;
  };
  const Flag flags[] = {
      {"A", "NA", []() -> bool& { return Settings.AutoSave; }},
      {"B", "NB", []() -> bool& { return Settings.Backup; }},
      {"CE", "NCE", []() -> bool& { return Settings.ConfirmExpire; }},
      {"H", "NH", []() -> bool& { return Settings.UseHistory; }},
      {"O", "NO", []() -> bool& { return Settings.OnceMode; }},
      {"Q", "NQ", []() -> bool& { return Settings.QuickMode; }},
      {"S", "NS", []() -> bool& { return Settings.Sound; }},
      {"SD", "NSD", []() -> bool& { return Settings.StickyDef; }},
      {"SH", "NSH", []() -> bool& { return Settings.SepHist; }},
      {"SMR", "NSMR", []() -> bool& { return Settings.SoftMouse; }},
      {"STL", "NSTL", []() -> bool& { return Settings.SolidTitle; }},
      {"X", "NX", []() -> bool& { return Settings.ExpandingBoxes; }},
      {"V", "NV", []() -> bool& { return Settings.VgaMode; }},
      {"COLOR", "MONO", []() -> bool& { return Settings.ColorDisplay; }},
      {"WARNDEF:WEEK", "WARNDEF:CAL", []() -> bool& { return Settings.WarnWeekday; }},
  };
  for (const Flag& f : flags) {
    // Presetting to false makes the on word's effect visible even for flags whose default is
    // already true: UseHistory, SoftMouse, SolidTitle and ExpandingBoxes.
    f.flag() = false;
    ASSERT_TRUE(ApplyOptionText(OptionSource::CommandLine, std::string("/") + f.on)) << f.on;
    EXPECT_TRUE(f.flag()) << f.on;
    // The off word is sent in lower case, so the same loop also checks that option words are
    // matched regardless of case.
    ASSERT_TRUE(ApplyOptionText(OptionSource::CommandLine, text::LowerCase(std::string("/") + f.off)))
        << f.off;
    EXPECT_FALSE(f.flag()) << f.off;
  }
  // No word in the table was reported as invalid, so nothing was written to the console.
  EXPECT_EQ(Console(), "");
  // Within one text the later word wins.
  ASSERT_TRUE(ApplyOptionText(OptionSource::CommandLine, "/a/nb/b/na"));
  EXPECT_FALSE(Settings.AutoSave);
  EXPECT_TRUE(Settings.Backup);
}

// /D:n accepts 0 to 999 (1000 is refused in the invalid-option table), and /ND gives 0 just like
// /D:0. /WARN keeps its digits as a string, leading zeros included. /DEFCAT upper-cases a letter
// and also takes '*' or a digit.
TEST_F(SettingsTest, ValueOptions) {
  ASSERT_TRUE(ApplyOptionText(OptionSource::CommandLine, "/D:30"));
  EXPECT_EQ(Settings.DateCheckDays, 30);
  ASSERT_TRUE(ApplyOptionText(OptionSource::CommandLine, "/d:999"));
  EXPECT_EQ(Settings.DateCheckDays, 999);
  ASSERT_TRUE(ApplyOptionText(OptionSource::CommandLine, "/D:0"));
  EXPECT_EQ(Settings.DateCheckDays, 0);
  Settings.DateCheckDays = 7;
  ASSERT_TRUE(ApplyOptionText(OptionSource::CommandLine, "/ND"));
  EXPECT_EQ(Settings.DateCheckDays, 0);

  ASSERT_TRUE(ApplyOptionText(OptionSource::CommandLine, "/WARN:0007"));
  EXPECT_EQ(Settings.WarnDays, "0007");
  ASSERT_TRUE(ApplyOptionText(OptionSource::CommandLine, "/warn:5"));
  EXPECT_EQ(Settings.WarnDays, "5");

  ASSERT_TRUE(ApplyOptionText(OptionSource::CommandLine, "/DEFCAT:a"));
  EXPECT_EQ(Settings.DefCat, 'A');
  ASSERT_TRUE(ApplyOptionText(OptionSource::CommandLine, "/DefCat:*"));
  EXPECT_EQ(Settings.DefCat, '*');
  ASSERT_TRUE(ApplyOptionText(OptionSource::CommandLine, "/DEFCAT:7"));
  EXPECT_EQ(Settings.DefCat, '7');
  EXPECT_EQ(Console(), "");
}

// Setting CURSOR writes the same pair into CURSORP, CURSORT and CURSORF. Colour words ignore case,
// and either ',' or ':' separates foreground from background, as in "EXITBOX:LIGHTGRAY:BROWN".
TEST_F(SettingsTest, ColorOptions) {
  ASSERT_TRUE(ApplyOptionText(OptionSource::CommandLine, "/COLOR:cursor:yellow,blue"));
  const tui::ColorPair yellowOnBlue{tui::YELLOW, tui::BLUE};
  for (auto e : {tui::CURSOR, tui::CURSORP, tui::CURSORT, tui::CURSORF})
    EXPECT_EQ(tui::ColorTable[e], yellowOnBlue);
  ASSERT_TRUE(
      ApplyOptionText(OptionSource::CommandLine, "/Color:CursorP:White,Red /COLOR:EXITBOX:LIGHTGRAY:BROWN"));
  EXPECT_EQ(tui::ColorTable[tui::CURSORP], (tui::ColorPair{tui::WHITE, tui::RED}));
  EXPECT_EQ(tui::ColorTable[tui::CURSOR], yellowOnBlue);  // only CURSOR carries the others along
  EXPECT_EQ(tui::ColorTable[tui::EXITBOX], (tui::ColorPair{tui::LIGHTGRAY, tui::BROWN}));
  // /COLOR:DEFAULT puts back the default pairs: CURSORP returns to Black on Cyan and EXITBOX to
  // Black on LightGray.
  ASSERT_TRUE(ApplyOptionText(OptionSource::CommandLine, "/COLOR:DEFAULT"));
  EXPECT_EQ(tui::ColorTable[tui::CURSORP], (tui::ColorPair{tui::BLACK, tui::CYAN}));
  EXPECT_EQ(tui::ColorTable[tui::EXITBOX], (tui::ColorPair{tui::BLACK, tui::LIGHTGRAY}));
  EXPECT_EQ(Console(), "");
}

// Each invalid option: its detail line (if any), the option line and the question.
TEST_F(SettingsTest, InvalidOptionsAreReportedAndChangeNothing) {
  struct Case {
    const char* text;
    const char* detail;  // "" for none
    const char* shown;   // between the quotes
  };
  // Several rules show in this table. The echoed option is upper-cased ("/d:1x" becomes "/D:1X").
  // A bad field name is cut to seven characters in its message ("BACKGROUND" becomes "BACKGRO"). A
  // missing background is reported under the empty name. Anything after ND counts as a bad
  // date-check value. Unknown words, a lone slash, a bare WARNDEF: and AUTO get no detail line.
  const Case cases[] = {
      {"/D:1000", "Date-check value is invalid", "/D:1000"},
      {"/D:", "Date-check value is invalid", "/D:"},
      {"/d:1x", "Date-check value is invalid", "/D:1X"},
      {"/NDX", "Date-check value is invalid", "/NDX"},
      {"/ND5", "Date-check value is invalid", "/ND5"},
      {"/WARN:12345", "Warning day default is invalid", "/WARN:12345"},
      {"/WARN:", "Warning day default is invalid", "/WARN:"},
      {"/WARN:1a", "Warning day default is invalid", "/WARN:1A"},
      {"/DEFCAT:AB", "Default category is invalid", "/DEFCAT:AB"},
      {"/DEFCAT:#", "Default category is invalid", "/DEFCAT:#"},
      {"/DEFCAT:", "Default category is invalid", "/DEFCAT:"},
      {"/COLOR:PAST:YELLOW,YELLOW", "\"YELLOW\" is not a valid background color",
       "/COLOR:PAST:YELLOW,YELLOW"},
      {"/COLOR:PAST:PINK,BLACK", "\"PINK\" is not a valid foreground color", "/COLOR:PAST:PINK,BLACK"},
      {"/COLOR:PAST:RED", "\"\" is not a valid background color", "/COLOR:PAST:RED"},
      {"/COLOR:PASTX:RED,BLUE", "\"PASTX\" is not a valid color field name", "/COLOR:PASTX:RED,BLUE"},
      {"/COLOR:BACKGROUND:RED", "\"BACKGRO\" is not a valid color field name", "/COLOR:BACKGROUND:RED"},
      {"/COLOR:", "\"\" is not a valid color field name", "/COLOR:"},
      {"/XYZ", "", "/XYZ"},
      {"/", "", "/"},
      {"/WARNDEF:", "", "/WARNDEF:"},
      {"/AUTO", "", "/AUTO"},
  };
  for (const Case& c : cases) {
    // Each case starts from defaults with an empty console, so the console holds only this
    // option's report and the checked values must still be their defaults.
    SetDefaults();
    term_->ClearConsoleText();
    term_->PushTypeAhead("y");  // dropped: the question discards type-ahead
    // Neither 'x' nor Ctrl-A answers the question and the arrow key is skipped, so only the final
    // Y answers. The console echoes just that Y.
    term_->PushKeys("x\x01");
    term_->PushKey(tui::KeyUp);  // extended keys are ignored
    term_->PushKeys("Y");
    ASSERT_TRUE(ApplyOptionText(OptionSource::CommandLine, c.text)) << c.text;
    // The expected output is the detail line (only if the case has one), then the option line
    // naming its source, a blank line, and the question echoed with its answer.
    std::string expected = *c.detail ? std::string(c.detail) + "\n" : "";
    expected += "Invalid start-up option: \"" + std::string(c.shown) + "\" on command-line\n";
    expected += "\nDo you wish to continue anyway? Y\n";
    EXPECT_EQ(Console(), expected) << c.text;
    EXPECT_EQ(Settings.DateCheckDays, 0) << c.text;
    EXPECT_EQ(Settings.WarnDays, "0") << c.text;
    EXPECT_EQ(Settings.DefCat, '@') << c.text;
    EXPECT_EQ(tui::ColorTable[tui::PAST], (tui::ColorPair{tui::YELLOW, tui::BLACK})) << c.text;
  }
}

// Yes goes on to the later words, so /A still applies. n, Esc and Ctrl-C each count as No:
// ApplyOptionText returns false, /A is never reached, and the echo shows "N" followed by "Program
// terminated".
TEST_F(SettingsTest, AnswerYesGoesOnWithTheNextOptionAnswerNoEndsTheRun) {
  term_->PushKeys("y");
  ASSERT_TRUE(ApplyOptionText(OptionSource::CommandLine, "/XYZ /A"));
  EXPECT_TRUE(Settings.AutoSave);

  for (const char* answer : {"n", "\x1b", "\x03"}) {
    SetDefaults();
    term_->ClearConsoleText();
    term_->PushKeys(answer);
    EXPECT_FALSE(ApplyOptionText(OptionSource::CommandLine, "/XYZ /A"));
    EXPECT_FALSE(Settings.AutoSave);
    EXPECT_EQ(Console(),
              "Invalid start-up option: \"/XYZ\" on command-line\n\nDo you wish to continue anyway? N\n"
              "Program terminated\n");
  }
}

// The two y keys answer the two questions. With sound off, the first question rings nothing. In
// the second text, /S turns sound on before /XYZ is reached, so its question rings exactly one
// bell.
TEST_F(SettingsTest, TheQuestionRingsOnlyWithSound) {
  term_->PushKeys("yy");
  ASSERT_TRUE(ApplyOptionText(OptionSource::CommandLine, "/XYZ"));
  EXPECT_EQ(term_->Bells(), 0);
  ASSERT_TRUE(ApplyOptionText(OptionSource::CommandLine, "/S /XYZ"));
  EXPECT_EQ(term_->Bells(), 1);
}

// One bad word comes from each source, and every question is answered yes. The messages come in
// the order environment variable LORVET, option file (shown with its full path in dir_), then
// command line. /A from the file still takes effect.
TEST_F(SettingsTest, InvalidOptionsNameTheirSource) {
  setenv("LORVET", "/BAD1", 1);
  WriteFile("LORVETER.OPT", "/A\r\n/BAD2\r\n");
  CaptureCommandTail("/BAD3");
  term_->PushKeys("yyy");
  ASSERT_TRUE(ReadStartupOptions());
  EXPECT_EQ(
      Console(),
      "Invalid start-up option: \"/BAD1\" in environment variable\n\nDo you wish to continue anyway? Y\n"
      "Invalid start-up option: \"/BAD2\" in option file " +
          (dir_ / "LORVETER.OPT") +
          "\n\nDo you wish to continue anyway? Y\n"
          "Invalid start-up option: \"/BAD3\" on command-line\n\nDo you wish to continue anyway? Y\n");
  EXPECT_TRUE(Settings.AutoSave);
}

// No to the option file's first line stops everything after it: the file's next line (/A) and the
// whole command line (/B) are never applied, and ReadStartupOptions returns false.
TEST_F(SettingsTest, NoToAnOptionFileErrorSkipsTheCommandLine) {
  WriteFile("LORVETER.OPT", "/BAD\r\n/A\r\n");
  CaptureCommandTail("/B");
  term_->PushKeys("n");
  EXPECT_FALSE(ReadStartupOptions());
  EXPECT_FALSE(Settings.AutoSave);
  EXPECT_FALSE(Settings.Backup);
}

// A later source overrides an earlier one, and an empty source leaves the value as it was. Trace
// {"/NH", "/H", "", true}: the environment clears history and the file sets it again. In the last
// case the file's /NH comes last, so history ends off.
TEST_F(SettingsTest, SourcesApplyInOrderEnvironmentOptionFileCommandLine) {
  struct Case {
    const char* env;
    const char* file;
    const char* command;
    bool history;
  };
  const Case cases[] = {
      {"", "/H", "/NH", false},   {"/NH", "/H", "", true},
      {"/H", "/NH", "", false},   {"/NH", "", "", false},
      {"/NH", "/NH", "/H", true}, {"", "/H\r\n/NH\r\n", "", false},  // the file line by line, top to bottom
  };
  for (const Case& c : cases) {
    SetDefaults();
    setenv("LORVET", c.env, 1);
    WriteFile("LORVETER.OPT", c.file);
    CaptureCommandTail(c.command);
    ASSERT_TRUE(ReadStartupOptions());
    EXPECT_EQ(Settings.UseHistory, c.history) << c.env << "|" << c.file << "|" << c.command;
  }
  EXPECT_EQ(Console(), "");
}

// Backup is preset on, and the command line /a/nb, written without a blank, turns AutoSave on and
// Backup off.
TEST_F(SettingsTest, CommandLineAutoSaveWithoutBackup) {
  Settings.Backup = true;
  CaptureCommandTail("/a/nb");
  ASSERT_TRUE(ReadStartupOptions());
  EXPECT_TRUE(Settings.AutoSave);
  EXPECT_FALSE(Settings.Backup);
}

// The toolkit and run-mode copies (QuickModeActive, tui::SoftMouseReset, tui::SoundEnabled) are
// set from the settings by ReadStartupOptions once the sources have been read.
TEST_F(SettingsTest, QuickModeAndSoftMouseTakeEffectAfterAllSources) {
  CaptureCommandTail("/Q /NSMR /S");
  ASSERT_TRUE(ReadStartupOptions());
  EXPECT_TRUE(QuickModeActive);
  EXPECT_FALSE(tui::SoftMouseReset);
  EXPECT_TRUE(tui::SoundEnabled);
}

// Only the first plain word names the event file. The name is made absolute against dir_, and
// EventFileDir holds its directory with a trailing slash. For an existing file the spelling on
// disk wins ("cal/work.dat" becomes "cal/Work.dat"). A directory name sets both fields to that
// directory, with no trailing slash.
TEST_F(SettingsTest, PlainWordNamesTheEventFile) {
  mkdir((dir_ / "cal").c_str(), 0755);
  WriteFile(dir_ / "cal/Work.dat", "");
  CaptureCommandTail("a.dat b.dat");
  ASSERT_TRUE(ReadStartupOptions());
  EXPECT_EQ(Settings.EventFileName, dir_ / "a.dat");  // only the first word counts, as typed
  EXPECT_EQ(Settings.EventFileDir, dir_.Path() + "/");

  SetDefaults();
  CaptureCommandTail("/a cal/work.dat");
  ASSERT_TRUE(ReadStartupOptions());
  EXPECT_EQ(Settings.EventFileName, dir_ / "cal/Work.dat");  // its spelling on disk
  EXPECT_EQ(Settings.EventFileDir, dir_ / "cal/");

  SetDefaults();
  CaptureCommandTail("cal");
  ASSERT_TRUE(ReadStartupOptions());
  EXPECT_EQ(Settings.EventFileName, dir_ / "cal");
  EXPECT_EQ(Settings.EventFileDir, dir_ / "cal");

  // A word in the option file is honoured too; the command line comes later.
  SetDefaults();
  // The option file line mixes an option with a word. The word sets the event file because the
  // empty command line names none.
  WriteFile("LORVETER.OPT", "/A other.dat\r\n");
  CaptureCommandTail("");
  ASSERT_TRUE(ReadStartupOptions());
  EXPECT_EQ(Settings.EventFileName, dir_ / "other.dat") << "the name keeps its case";
  EXPECT_EQ(Console(), "");
}

TEST_F(SettingsTest, AnArgumentIsOneNameBlanksAndAll) {
  std::string args[] = {"lorvet", "my file.dat", "/A"};
  char* argv[] = {args[0].data(), args[1].data(), args[2].data()};
  // With quoting on, CommandTail wraps an argument that contains blanks in double quotes. The
  // tokeniser then keeps "my file.dat" as one word, a new file in dir_.
  const std::string tail = platform::CommandTail(3, argv, true);
  EXPECT_EQ(tail, "\"my file.dat\" /A");
  EXPECT_EQ(platform::CommandTail(3, argv, false), "my file.dat /A") << "lorvupd's text runs on";
  CaptureCommandTail(tail);
  ASSERT_TRUE(ReadStartupOptions());
  EXPECT_EQ(Settings.EventFileName, dir_ / "my file.dat") << "a new file of that name";
  EXPECT_TRUE(Settings.AutoSave);

  // Option words given as one argument are still option words.
  SetDefaults();
  // A quoted argument made only of option words is still split into options. No word results, so
  // the event file keeps its default name.
  CaptureCommandTail("\"/a /nb\"");
  ASSERT_TRUE(ReadStartupOptions());
  EXPECT_TRUE(Settings.AutoSave);
  EXPECT_FALSE(Settings.Backup);
  EXPECT_EQ(Settings.EventFileName, "LORVETER.DAT");
}

// A 304-character name goes past the 255-character limit. No to the question ends start-up, and no
// file is created under the name cut to 255 characters.
TEST_F(SettingsTest, AStartUpNameTooLongIsRefusedNeverCut) {
  const std::string name = std::string(300, 'x') + ".dat";
  std::string args[] = {"lorvet", name};
  char* argv[] = {args[0].data(), args[1].data()};
  CaptureCommandTail(platform::CommandTail(2, argv, true));
  term_->PushKeys("n");
  EXPECT_FALSE(ReadStartupOptions());
  EXPECT_EQ(Console(),
            "Event file name is longer than 255 characters\n\nDo you wish to continue anyway? N\n"
            "Program terminated\n");
  EXPECT_FALSE(lv::testing::Exists(dir_ / name.substr(0, 255)));
}

// The option file is also looked for in the directories listed in DPATH. OptionFileName records
// the file found there, with its name spelled as on disk.
TEST_F(SettingsTest, OptionFileIsFoundAlongTheSearchPath) {
  mkdir((dir_ / "d").c_str(), 0755);
  WriteFile(dir_ / "d/lorveter.opt", "/CE\n");
  setenv("DPATH", (dir_ / "d").c_str(), 1);
  CaptureCommandTail("");
  ASSERT_TRUE(ReadStartupOptions());
  EXPECT_EQ(Settings.OptionFileName, dir_ / "d/lorveter.opt");
  EXPECT_TRUE(Settings.ConfirmExpire);
}

TEST_F(SettingsTest, LongOptionFileLinesAreCut) {
  // The part beyond 255 characters is dropped, so /B never arrives.
  WriteFile("LORVETER.OPT", "/A" + std::string(253, ' ') + "/B\r\n/CE\r\n");
  CaptureCommandTail("");
  ASSERT_TRUE(ReadStartupOptions());
  EXPECT_TRUE(Settings.AutoSave);
  EXPECT_FALSE(Settings.Backup);
  EXPECT_TRUE(Settings.ConfirmExpire);
}

TEST_F(SettingsTest, OptionFileLinesForDefaults) {
  const Strings lines = OptionFileLines();
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[0], "/NA /NB /NCE /H /NO /NQ /NS /NSD /NSH /SMR /STL /NV /X");
  EXPECT_EQ(lines[1], "/WarnDef:Cal /DefCat:@ /Warn:0 /ND");
  EXPECT_EQ(lines[2], "/Color:Past:Yellow,Black");
  EXPECT_EQ(lines[6], "/Color:Cursor:Black,Cyan");
  EXPECT_EQ(lines[7], "/Color:Cursorp:Black,Cyan");
  EXPECT_EQ(lines[17], "/Color:Exitbox:Black,Lightgray");

  Settings.DateCheckDays = 14;
  Settings.WarnDays = "3";
  Settings.WarnWeekday = true;
  EXPECT_EQ(OptionFileLines()[1], "/WarnDef:Week /DefCat:@ /Warn:3 /D:14");
  ColorDisplayChanged = true;
  Settings.ColorDisplay = false;
  // /Mono is appended only because ColorDisplayChanged is set while the display is monochrome.
  EXPECT_EQ(OptionFileLines()[1], "/WarnDef:Week /DefCat:@ /Warn:3 /D:14 /Mono");
  KeepOnceMode = false;
  KeepQuickMode = false;
  Settings.AutoSave = true;
  EXPECT_EQ(OptionFileLines()[0], "/A /NB /NCE /H /NS /NSD /NSH /SMR /STL /NV /X");
  tui::ColorTable[tui::CURSORP] = {tui::LIGHTMAGENTA, tui::BLACK};
  EXPECT_EQ(OptionFileLines()[7], "/Color:Cursorp:Lightmagenta,Black");
}

// Every flag is set opposite its default and every colour changed. The file is then written, the
// settings reset and the file read back. Each field, the colour table and the toolkit's copies
// must come back equal.
TEST_F(SettingsTest, WrittenOptionFileReadsBackToTheSameSettings) {
  Settings.OptionFileName = dir_ / "LORVETER.OPT";
  SettingsRecord& s = Settings;
  s.AutoSave = s.Backup = s.ConfirmExpire = s.OnceMode = s.QuickMode = s.Sound = s.StickyDef = s.SepHist =
      true;
  s.UseHistory = s.SoftMouse = s.SolidTitle = false;
  s.VgaMode = true;
  s.WarnWeekday = true;
  s.WarnDays = "0012";
  s.DateCheckDays = 45;
  s.DefCat = 'Q';
  s.ExpandingBoxes = false;
  s.ColorDisplay = false;
  ColorDisplayChanged = true;
  for (std::size_t i = 0; i < tui::ColorElementCount; ++i)
    tui::ColorTable[i] = {static_cast<std::uint8_t>(15 - i), static_cast<std::uint8_t>(i % 8)};
  const SettingsRecord written = Settings;
  const auto colors = tui::ColorTable;
  ASSERT_TRUE(WriteOptionFile());
  const std::string file = ReadFile(dir_ / "LORVETER.OPT");
  // Lines are written with CR LF endings, and OnceMode and QuickMode appear as /O and /Q because
  // both Keep flags keep their fixture values.
  EXPECT_EQ(file.substr(0, file.find('\n') + 1), "/A /B /CE /NH /O /Q /S /SD /SH /NSMR /NSTL /V /NX\r\n");

  SetDefaults();
  CaptureCommandTail("");
  ASSERT_TRUE(ReadStartupOptions());
  EXPECT_EQ(Console(), "");
  const SettingsRecord& r = Settings;
  EXPECT_EQ(r.AutoSave, written.AutoSave);
  EXPECT_EQ(r.Backup, written.Backup);
  EXPECT_EQ(r.ConfirmExpire, written.ConfirmExpire);
  EXPECT_EQ(r.UseHistory, written.UseHistory);
  EXPECT_EQ(r.OnceMode, written.OnceMode);
  EXPECT_EQ(r.QuickMode, written.QuickMode);
  EXPECT_EQ(r.Sound, written.Sound);
  EXPECT_EQ(r.StickyDef, written.StickyDef);
  EXPECT_EQ(r.SepHist, written.SepHist);
  EXPECT_EQ(r.SoftMouse, written.SoftMouse);
  EXPECT_EQ(r.SolidTitle, written.SolidTitle);
  EXPECT_EQ(r.VgaMode, written.VgaMode);
  EXPECT_EQ(r.WarnWeekday, written.WarnWeekday);
  EXPECT_EQ(r.WarnDays, written.WarnDays);
  EXPECT_EQ(r.DateCheckDays, written.DateCheckDays);
  EXPECT_EQ(r.DefCat, written.DefCat);
  EXPECT_FALSE(r.ExpandingBoxes);
  EXPECT_FALSE(r.ColorDisplay);
  // The toolkit draws with what was read.
  EXPECT_FALSE(tui::ExpandingBoxes);
  EXPECT_FALSE(tui::ColorDisplay);
  EXPECT_EQ(tui::ColorTable, colors);
}

// Once and quick mode are declined, so their words are not written and both read back off.
// ColorDisplay false without ColorDisplayChanged is not written either, so colour display reads
// back on.
TEST_F(SettingsTest, UnchangedMonitorAndDeclinedModesAreNotWritten) {
  Settings.OptionFileName = dir_ / "LORVETER.OPT";
  Settings.OnceMode = Settings.QuickMode = true;
  Settings.ColorDisplay = false;  // not changed through the dialog this run
  KeepOnceMode = KeepQuickMode = false;
  ASSERT_TRUE(WriteOptionFile());
  SetDefaults();
  CaptureCommandTail("");
  ASSERT_TRUE(ReadStartupOptions());
  EXPECT_FALSE(Settings.OnceMode);
  EXPECT_FALSE(Settings.QuickMode);
  EXPECT_TRUE(tui::ColorDisplay);
}

// Writing truncates the old 5000-byte content, leaving no "xx", and writes exactly 18 CR LF lines.
// The file keeps its 0640 permission bits.
TEST_F(SettingsTest, RewritingTheOptionFileReplacesItWhole) {
  Settings.OptionFileName = dir_ / "LORVETER.OPT";
  WriteFile(Settings.OptionFileName, std::string(5000, 'x'));
  chmod(Settings.OptionFileName.c_str(), 0640);
  ASSERT_TRUE(WriteOptionFile());
  const std::string file = ReadFile(Settings.OptionFileName);
  EXPECT_EQ(file.find("xx"), std::string::npos);
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 18);
  struct stat st {};
  stat(Settings.OptionFileName.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(SettingsTest, AnOptionFileThatCannotBeWrittenShowsTheErrorWindow) {
  Settings.OptionFileName = dir_ / "missing/LORVETER.OPT";
  // Nor can the per-user directory be made, where such a file goes instead.
  WriteFile(dir_ / "config", "");
  tui::EnterFullScreen();
  tui::ExpandingBoxes = false;
  std::vector<std::string> shown;
  // The idle hook runs while the error window waits for a key. It copies rows 10 to 20 once and
  // then presses Enter to close the window.
  term_->SetIdleHook([&] {
    if (shown.empty()) {
      for (int row = 10; row <= 20; ++row) shown.push_back(platform::Page().RowText(row));
      term_->PushKey(tui::KeyEnter);
    }
  });
  // The cells are saved first so the test can show that closing the window restores the screen
  // exactly.
  const std::vector<platform::Cell> before = platform::Page().Cells();
  EXPECT_FALSE(WriteOptionFile());
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(shown[0].find("Error"), std::string::npos);
  // The message shortens the path to 30 characters with paths::ShortenPath.
  const std::string message = "Error opening option file " + paths::ShortenPath(Settings.OptionFileName, 30);
  EXPECT_NE(shown[2].find(message), std::string::npos) << shown[2];
  EXPECT_EQ(platform::Page().Cells(), before);  // the window is gone again
  EXPECT_FALSE(lv::testing::Exists(Settings.OptionFileName));
}

}  // namespace
}  // namespace lv::app
