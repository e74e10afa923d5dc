// The checks and the run file of lorvet's start-up: the running-shell marker,
// the date of the last run, the date-consistency and once-per-day checks.
#pragma once

#include <ctime>
#include <string>

#include "core/calendar.hpp"
#include "screens/settingsrecord.hpp"
#include "screens/shell.hpp"

namespace lv::app {

using settings::ProgramTitle;

// Exit codes of lorvet.
enum ExitCode : int {
  ExitNormal = 0,
  ExitRefused = 1,   // a start-up check or question said no
  ExitUsage = 2,     // an argument that is no option (the usage goes to standard error)
  ExitInShell = 99,  // started from the command shell of a running lorvet
};

using shell::ShellMarkerVariable;

// Full name of the run file, fixed at start-up and touched at the end of the run.
extern std::string RunFileName;
// The date of the last complete run (today when there is no run file).
extern cal::CalendarDate LastRunDate;
extern bool AlreadyRunToday;
// There is no resident bell companion here (the toolkit's BellViaConsole).
bool ProbeBellCompanion();

// True when the shell marker names a process that still exists; a stale value
// (that process has ended) counts as no marker.
bool InsideLorvetShell();

// Finds the run file (search path, then beside the event file, else the
// program's own directory) and takes the date of the last run from it.
void ReadRunFile();

// With a date-check period set: warns when the last run lies more than that many
// days away from today (either way) or the year is before 1984, and asks whether
// to go on. False when the answer is N.
bool CheckDateConsistency();

// False (after its console line) when once-per-day mode is on and the program
// has already run today.
bool CheckOncePerDay();

// Creates or empties the run file, so that its date becomes today's.
void TouchRunFile();

// The local date of a file time.
cal::CalendarDate LocalDateOf(std::time_t t);

// Completes the event file name once at start-up (a directory gets
// LORVETER.DAT; a name with wildcards, which only the file selection can
// resolve, is refused in the "Invalid filename" box and becomes LORVETER.DAT),
// locates it, fills in EventFileDir and names the history file.
void FinishEventFileName();

}  // namespace lv::app
