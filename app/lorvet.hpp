// lorvet: the run from start-up to "End of run.".
#pragma once

#include <string>

namespace lv::app {

// Runs the program on its command tail; returns the exit code (0, 1 or 99).
// "--help" or "--version" anywhere in the tail prints the usage text or the version
// line and ends with 0 before anything else is read.
// A terminal smaller than 80 x 25, or standard input or output that is not a
// terminal, ends it at once with one line and exit code 1.
int RunLorvet(const std::string& commandTail);

// The run itself, on the terminal backend in use (RunLorvet after its terminal
// check): banner, start-up checks, options, the run file, the full screen and
// the end of the run.
int RunSequence(const std::string& commandTail);

// Restores the console screen, touches the run file and writes "End of run.";
// returns the exit code 0.
int EndOfRun();

}  // namespace lv::app
