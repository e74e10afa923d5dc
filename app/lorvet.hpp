// lorvet: the run from start-up to "End of run.".
#pragma once

#include <functional>
#include <string>

namespace lv::app {

// The iCalendar modes (--import-ics, --export-ics) are in a program of their own,
// the only one that loads the iCalendar library, so that the full screen and the
// agenda start without it. It stands beside lorvet.
inline constexpr const char* CalendarProgramName = "lorvet-ics";
// Runs a command tail that names one of those modes; returns the exit code.
using CalendarModes = std::function<int(const std::string& commandTail)>;

// Whether the command tail names --import-ics or --export-ics.
bool NamesCalendarMode(const std::string& commandTail);

// A request that cannot be run: its error on standard error, with the pointer to
// the usage; returns code.
int RefuseRequest(const std::string& error, int code);

// Runs the program on its command tail; returns the exit code (0, 1 or 99).
// A tail that names an iCalendar mode goes to calendarModes (after "--help" and
// "--version"), with exit code 2 when there are none.
// "--help" or "--version" anywhere in the tail prints the usage text or the version
// line and ends with 0 before anything else is read.
// A terminal smaller than 80 x 25, or standard input or output that is not a
// terminal, ends it at once with one line and exit code 1.
int RunLorvet(const std::string& commandTail, const CalendarModes& calendarModes = {});

// The run itself, on the terminal backend in use (RunLorvet after its terminal
// check): banner, start-up checks, options, the run file, the full screen and
// the end of the run.
int RunSequence(const std::string& commandTail);

// Restores the console screen, touches the run file and writes "End of run.";
// returns the exit code 0.
int EndOfRun();

}  // namespace lv::app
