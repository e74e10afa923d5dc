// lorvet-ics: the iCalendar modes of lorvet's command line, in the program that
// links the iCalendar library.
#pragma once

#include <string>

namespace lv::app {

// A command tail that names --import-ics or --export-ics, read and run as lorvet
// reads it: the import first, else the output request (an agenda request that
// also names them is refused, or run, exactly as lorvet would). Returns the exit code.
int RunCalendarModes(const std::string& commandTail);

}  // namespace lv::app
