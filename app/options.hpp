// Start-up options: the option-text tokeniser, the meaning of every option word,
// the three sources (environment, option file, command line) and the option file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lv::app {

struct OptionTokens {
  // Each word introduced by a slash, without the slash, upper-cased.
  std::vector<std::string> OptionToken;
  // Each remaining blank-delimited word (or path), unchanged.
  std::vector<std::string> ParameterWord;
};

// Splits an option text. Options may stand anywhere and follow each other
// without blanks ("/A/NB"); a slash inside a word splits it ("FILE/A"). A word
// with a slash that names an existing file or directory, or whose part before
// its last slash is an existing directory other than the root, is a path and
// stays one plain word. With blanksInPaths (the command line), a run of words that
// forms such a path (a path whose directories contain blanks) also stays one plain
// word, and so does an argument in double quotes (the command tail quotes arguments
// that hold a blank) unless it holds a slash and is no path.
OptionTokens TokeniseOptionText(std::string_view text, bool blanksInPaths = false);

enum class OptionSource { Environment = 1, OptionFile = 2, CommandLine = 3 };

// Keeps the command tail for ReadStartupOptions.
void CaptureCommandTail(std::string_view tail);
const std::string& StartupOptionText();

// Applies one option text to the settings, the colour table and the event file
// name. Errors are reported on the console with the continue question; false
// when the user answered N (the run ends with exit code 1).
bool ApplyOptionText(OptionSource source, std::string_view text);

// Set by programs that cannot ask (lorvet --agenda): an option error is reported
// and the run goes on without the bad option, as if the answer had been Y.
inline bool OptionErrorsContinue = false;

// Environment variable LORVET, option file LORVETER.OPT, command line, in that
// order. False when the run is to end with exit code 1.
bool ReadStartupOptions();

// The 18 lines the option file holds for the current settings, and the event
// file name it held on a line of its own.
std::vector<std::string> OptionFileLines();

// The file WriteOptionFile writes: OptionFileName, or LORVETER.OPT in the
// per-user directory when that one cannot be written there.
std::string OptionFileTarget();

// The event file name the option file held (its plain word, as written there);
// empty when none. Saving the options writes it back.
extern std::string OptionFileEventWord;

// Writes the option file (whole, replacing the old one only when everything was
// written). Errors are shown in a window; false when it was not written.
bool WriteOptionFile();

// The error window for an option file that could not be saved; action is
// "opening" or "writing".
void ShowOptionFileError(std::string_view action);

}  // namespace lv::app
