// The button bar and the prompts built on it, the bell and the line-mode question.
#include "tui/buttonbar.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/testutil.hpp"
#include "tests/toolkit_fixture.hpp"
#include "tui/colors.hpp"
#include "tui/keyboard.hpp"
#include "tui/mouse.hpp"
#include "tui/prompt.hpp"
#include "tui/window.hpp"

namespace lv::tui {
namespace {

// Every test gets a CONFIRM-coloured "Question" window with a close box. Sound is switched off on
// both setup and teardown because PromptsAndTheBell turns it on.
class ButtonBarTest : public lv::testing::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    SoundEnabled = false;
    // The dialog: interior (11, 6)-(69, 17), 59 columns wide.
    SetNormalColor(ColorTable[CONFIRM]);
    OpenWindow(10, 5, 70, 18, "Question");
    DrawWindowControls(ControlCloseBox);
  }
  void TearDown() override {
    SoundEnabled = false;
    ToolkitTest::TearDown();
  }
};

// One case holds the button letters, the default letter, the scripted keys, the expected LastKey
// and the expected 1-based selected button.
struct KeysCase {
  const char* letters;
  char defaultLetter;
  std::vector<KeyCode> keys;
  KeyCode result;
  int selected;
};

class ButtonBarKeys : public ButtonBarTest, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(ButtonBarKeys, EndWithTheChosenCode) {
  const KeysCase& c = GetParam();
  // The keys are queued before the bar runs. The empty script at the end shows the bar stopped on
  // the deciding key.
  for (KeyCode k : c.keys) term->PushKey(k);
  ButtonBar bar(c.letters, c.defaultLetter);
  bar.RunButtonBar();
  EXPECT_EQ(LastKey, c.result);
  EXPECT_EQ(bar.Selected(), c.selected);
  EXPECT_TRUE(term->ScriptEmpty()) << "the bar ended on the last key";
}

// Letters match in either case. Right wraps from NO back to YES, and ShiftTab from the first
// button goes to the last. Keys no button takes are ignored, while Esc ends the bar with KeyEsc. A
// CANCEL button yields KeyEsc and is selected on Esc. Unknown letters like X and Z are dropped, a
// default letter that is absent starts on the first button, and with no buttons the selection is
// 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, ButtonBarKeys,
    ::testing::Values(
        KeysCase{"YN", 'Y', {'y'}, 'Y', 1}, KeysCase{"YN", 'Y', {'Y'}, 'Y', 1},
        KeysCase{"YN", 'Y', {'N'}, 'N', 2}, KeysCase{"YN", 'Y', {KeyEsc}, KeyEsc, 1},
        KeysCase{"YN", 'Y', {KeyEnter}, 'Y', 1}, KeysCase{"YN", 'Y', {KeyRight, KeyEnter}, 'N', 2},
        KeysCase{"YN", 'Y', {KeyRight, KeyRight, KeyEnter}, 'Y', 1},
        KeysCase{"YN", 'Y', {KeyShiftTab, KeyEnter}, 'N', 2},
        KeysCase{"YN", 'Y', {'H', KeyPgUp, 'x', 'n'}, 'N', 2},
        KeysCase{"YNC", 'Y', {KeyLeft, KeyEnter}, KeyEsc, 3}, KeysCase{"YNC", 'Y', {KeyEsc}, KeyEsc, 3},
        KeysCase{"O", 'O', {KeyEsc}, KeyEsc, 1}, KeysCase{"OC", 'O', {KeyTab, KeyEnter}, KeyEsc, 2},
        KeysCase{"UDC", 'C', {KeyPgUp}, KeyPgUp, 1}, KeysCase{"UDC", 'C', {KeyPgDn}, KeyPgDn, 2},
        KeysCase{"XYZ", 'Y', {'y'}, 'Y', 1}, KeysCase{"", 'O', {KeyEnter, KeyTab, KeyEsc}, KeyEsc, 0},
        KeysCase{"YN", 'C', {KeyEnter, KeyTab, KeyEnter}, 'Y', 1}),
    [](const ::testing::TestParamInfo<KeysCase>& info) {
      // The test name is built from the letters, the key names and the case index, so it stays
      // unique.
      return lv::testing::CaseName(
          std::string(info.param.letters) + "_" + lv::testing::KeysName(info.param.keys), info.index);
    });

TEST_F(ButtonBarTest, StandardButtonsAndLabels) {
  // Q is dropped, so six buttons remain in the given order. Labels are centred in eight columns
  // with the odd blank on the left, as in "   YES  ".
  ButtonBar bar("CDNOUYQ", 'O');
  ASSERT_EQ(bar.Count(), 6);
  EXPECT_EQ(bar.Letters(), "CDNOUY");
  EXPECT_EQ(bar.Label(1), " CANCEL ");
  EXPECT_EQ(bar.Label(2), "  PgDn  ");
  EXPECT_EQ(bar.Label(3), "   NO   ");
  EXPECT_EQ(bar.Label(4), "   OK   ");
  EXPECT_EQ(bar.Label(6), "   YES  ");
  const std::vector<KeyCode> codes = {27, 209, 78, 79, 201, 89};
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(bar.Code(i), codes[static_cast<std::size_t>(i - 1)]);
  // AddButton takes a label, a letter and a code. The letter is stored uppercase, as "R" in
  // Letters shows.
  bar.AddButton("Retry", 'r', 'R');
  bar.AddButton("AddNew", 'A', 'A');
  EXPECT_EQ(bar.Label(7), "  Retry ");
  EXPECT_EQ(bar.Label(8), " AddNew ");
  EXPECT_EQ(bar.Letters(), "CDNOUYRA");
  // Only ten buttons fit, so the third of these three adds is ignored.
  bar.AddButton("9", '9', '9');
  bar.AddButton("10", '0', '0');
  bar.AddButton("11", '1', '1');
  EXPECT_EQ(bar.Count(), 10) << "at most ten";
  EXPECT_EQ(bar.ButtonBackground(), CYAN);
}

TEST_F(ButtonBarTest, ButtonsAreDrawnAtTheBottomAndTheAreaRestored) {
  const auto before = platform::Page().Cells();
  const MouseRegionBlock regionsBefore = MouseRegionTable;
  const std::uint8_t attrBefore = TextAttr;
  ButtonBar bar("YN", 'Y');
  int polls = 0;
  // The poll runs while the bar is shown and is checked at that moment. Two ten-column buttons in
  // a 59-column interior leave (59-20)/3 = 13 columns per gap.
  bar.SetButtonPoll([&] {
    ++polls;
    // gap = (59 - 20) / 3 = 13: the buttons' interiors start at columns 25 and 49.
    EXPECT_EQ(Text(14, 24, 35), "╔══════════╗");
    EXPECT_EQ(Text(15, 24, 35), "║    YES   ║") << "the label from the second column";
    EXPECT_EQ(Text(16, 24, 35), "╚══════════╝");
    EXPECT_EQ(Text(15, 48, 59), "║    NO    ║");
    EXPECT_EQ(Attr(24, 14), 0x3F) << "WHITE on CYAN";
    EXPECT_EQ(Attr(25, 15), 0x30) << "label colour: BLACK on CYAN";
    EXPECT_EQ(Attr(26, 15), 0x0F) << "the selected label: WHITE on BLACK";
    EXPECT_EQ(Attr(50, 15), 0x30);
    EXPECT_EQ(Attr(23, 15), 0x07) << "shadow column";
    EXPECT_EQ(Attr(30, 17), 0x07) << "shadow row";
    EXPECT_EQ(MouseRegionTable[0], (MouseRegion{25, 34, 15, 15, 'Y'}));
    EXPECT_EQ(MouseRegionTable[1], (MouseRegion{49, 58, 15, 15, 'N'}));
    EXPECT_EQ(CurrentTextWindow(), (TextWindow{11, 6, 69, 17}));
    // The first poll keeps the bar running and the second ends it.
    return polls == 2;
  });
  bar.RunButtonBar();
  EXPECT_EQ(polls, 2);
  EXPECT_EQ(LastKey, 'Y') << "a poll ends the bar with the selected button";
  // Afterwards the screen cells, the mouse regions, the text attribute and the window are all as
  // they were before the bar.
  EXPECT_EQ(platform::Page().Cells(), before);
  EXPECT_EQ(MouseRegionTable, regionsBefore);
  EXPECT_EQ(TextAttr, attrBefore);
  EXPECT_EQ(CurrentTextWindow(), (TextWindow{11, 6, 69, 17}));
}

TEST_F(ButtonBarTest, ButtonsTurnGreenOnACyanDialog) {
  // On a cyan dialog the buttons switch to green.
  SetNormalColor(BLACK, CYAN);
  ButtonBar bar("O", 'O');
  EXPECT_EQ(bar.ButtonBackground(), GREEN);
}

TEST_F(ButtonBarTest, MonochromeButtons) {
  ColorDisplay = false;
  // With no colour display and every role kept, buttons are plain and the selected label is
  // reverse.
  SetColorRoles(KeepColor, KeepColor, KeepColor, KeepColor, KeepColor, KeepColor, KeepColor, KeepColor);
  ButtonBar bar("YN", 'Y');
  bar.SetButtonPoll([&] {
    EXPECT_EQ(Attr(24, 14), 0x07);
    EXPECT_EQ(Attr(26, 15), 0x70) << "selected: reverse";
    EXPECT_EQ(Attr(50, 15), 0x07);
    return true;
  });
  bar.RunButtonBar();
}

TEST_F(ButtonBarTest, HelpKeyCallsTheHelpAndTheBarStays) {
  std::vector<int> calls;
  ButtonBar bar("YN", 'Y');
  // The Help button takes the third slot and calls the callback with 7. It is also reached by F1,
  // and the bar keeps running after each call.
  bar.SetButtonHelp([&](std::uint8_t arg) { calls.push_back(arg); }, 7, KeyF1);
  EXPECT_EQ(bar.Label(3), "  Help  ");
  term->PushKey(KeyF1);
  term->PushKey('H');        // the help button's code is F1, not "H"
  term->PushKeys("\t\t\r");  // Enter on the Help button: help again
  term->PushClick(58, 15);   // gap 7: the Help button's interior is columns 55-64
  term->PushKeys("y");
  bar.RunButtonBar();
  EXPECT_EQ(calls, (std::vector<int>{7, 7, 7}));
  EXPECT_EQ(LastKey, 'Y');
  EXPECT_EQ(bar.Selected(), 1);
}

// With three buttons the gap is 7.
TEST_F(ButtonBarTest, ClicksOnButtonsTheCloseBoxAndTheRightButton) {
  {
    term->PushClick(58, 15);  // CANCEL of YES NO CANCEL (gap 7: interiors at 19, 37, 55)
    ButtonBar bar("YNC", 'Y');
    bar.RunButtonBar();
    EXPECT_EQ(LastKey, KeyEsc);
    EXPECT_EQ(bar.Selected(), 3) << "CANCEL selected";
  }
  {
    // The third argument asks for the right button, which ends the bar with KeyEsc and leaves the
    // selection on YES.
    term->PushClick(60, 9, 2);
    ButtonBar bar("YN", 'Y');
    bar.RunButtonBar();
    EXPECT_EQ(LastKey, KeyEsc);
    EXPECT_EQ(bar.Selected(), 1);
  }
  {
    // A click on the close box cancels and selects the CANCEL button.
    term->PushClick(12, 5);  // the dialog's close box
    ButtonBar bar("OC", 'O');
    bar.RunButtonBar();
    EXPECT_EQ(LastKey, KeyEsc);
    EXPECT_EQ(bar.Selected(), 2);
  }
  {
    term->PushClick(30, 9);   // on nothing: ignored
    term->PushClick(40, 15);  // between the buttons (interiors 25-34 and 49-58)
    term->PushClick(50, 15);
    ButtonBar bar("YN", 'Y');
    bar.RunButtonBar();
    EXPECT_EQ(LastKey, 'N');
    EXPECT_EQ(bar.Selected(), 2);
  }
}

// PromptYesNo(2) offers YES NO and PromptYesNo(3) adds CANCEL, so two Tabs and Enter reach CANCEL
// and give KeyEsc.
TEST_F(ButtonBarTest, PromptsAndTheBell) {
  term->PushKeys("\r");
  PromptOk();
  EXPECT_EQ(LastKey, 'O');
  term->PushKeys("n");
  PromptYesNo(2);
  EXPECT_EQ(LastKey, 'N');
  EXPECT_EQ(term->Bells(), 0) << "silent while the sound is off";

  // With sound on, PromptYesNo and PromptOkCancel each ring once, PromptOk rings none and Beep
  // rings once.
  SoundEnabled = true;
  term->PushKeys("\t\t\r");
  PromptYesNo(3);
  EXPECT_EQ(LastKey, KeyEsc) << "YES NO CANCEL";
  EXPECT_EQ(term->Bells(), 1);
  term->PushKeys("\r");
  PromptOkCancel();
  EXPECT_EQ(LastKey, 'O');
  EXPECT_EQ(term->Bells(), 2);
  term->PushKeys("\r");
  PromptOk();
  EXPECT_EQ(term->Bells(), 2) << "PromptOk does not beep";
  Beep();
  EXPECT_EQ(term->Bells(), 3);
}

// One case holds the scripted keys, the expected answer and the letter echoed on the console.
struct AnswerCase {
  std::vector<KeyCode> keys;
  bool result;
  const char* letter;
};

class ContinueAnyway : public lv::testing::ToolkitTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ContinueAnyway, ReadsOneKeyAtATimeUntilYOrN) {
  // Leaving full screen puts the question in line mode. The type-ahead queued first is discarded,
  // and keys are read until a Y or N. Esc, Alt-X, Ctrl-C and end of input all count as N, and "N"
  // adds "Program terminated".
  platform::LeaveFullScreen();
  const AnswerCase& c = GetParam();
  term->PushTypeAhead("yy");  // typed before the question: discarded
  for (KeyCode k : c.keys) term->PushKey(k);
  EXPECT_EQ(AnswerContinueAnyway(), c.result);
  std::string expected = std::string("\nDo you wish to continue anyway? ") + c.letter + "\n";
  if (!c.result) expected += "Program terminated\n";
  EXPECT_EQ(term->ConsoleText(), expected);
}

INSTANTIATE_TEST_SUITE_P(Answers, ContinueAnyway,
                         ::testing::Values(AnswerCase{{'y'}, true, "Y"}, AnswerCase{{'N'}, false, "N"},
                                           AnswerCase{{KeyUp, 'x', '\r', 'Y'}, true, "Y"},
                                           AnswerCase{{KeyAltX, KeyEsc}, false, "N"},
                                           AnswerCase{{KeyCtrlC}, false, "N"},
                                           AnswerCase{{}, false, "N"}),  // end of input
                         [](const ::testing::TestParamInfo<AnswerCase>& info) {
                           return lv::testing::CaseName("Answer" + lv::testing::KeysName(info.param.keys),
                                                        info.index);
                         });

TEST_F(ButtonBarTest, AnsweringNoEndsTheProgramWithExitCodeOne) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  // Answering N ends the process with code 1. Answering Y returns and echoes Y.
  EXPECT_EXIT(
      {
        platform::LeaveFullScreen();
        term->PushKeys("n");
        AskContinueAnyway();
      },
      ::testing::ExitedWithCode(1), "");
  platform::LeaveFullScreen();
  term->PushKeys("y");
  AskContinueAnyway();
  EXPECT_NE(term->ConsoleText().find("anyway? Y\n"), std::string::npos);
}

}  // namespace
}  // namespace lv::tui
