// Ready-made prompts, the message line, the bell, line output and the line-mode question.
#pragma once

#include <string_view>

namespace lv::tui {

// The setting "Use sound": the settings code keeps this equal to it. Off at start-up.
extern bool SoundEnabled;
// The bell is sounded through the console (a bell companion answered); false on Linux,
// where the speaker is the terminal's bell anyway.
extern bool BellViaConsole;

// Each runs a button bar in the current text window and leaves the answer in LastKey.
void PromptOk();          // OK
void PromptYesNo(int n);  // YES NO (n = 2) or YES NO CANCEL (n = 3), with a beep
void PromptOkCancel();    // OK CANCEL, with a beep

// Row ScreenRows - 3 in the BLANK colours; an empty text clears it.
// The built-in "Sorry, no help available" box between columns x1 and x2, with OK.
void NoHelpBox(int x1, int x2);

void ShowMessageLine(std::string_view text);
// Nothing when the sound is off; else the terminal bell.
void Beep();
// The text and a line end at the cursor in the current colours.
void WriteLine(std::string_view text = {});

// Line mode: reads keys until Y or N (Esc and Ctrl-C count as N, extended keys are
// ignored); true for Y. Echoes nothing.
bool ReadLineModeYesNo();
// Line mode, after a start-up error: "Do you wish to continue anyway? ", then Y or N.
// On N writes "Program terminated" and ends the program with exit code 1.
void AskContinueAnyway();
// The same question without ending the program: true for Y; on N "Program terminated"
// has been written and the caller ends the run with exit code 1.
bool AnswerContinueAnyway();

}  // namespace lv::tui
