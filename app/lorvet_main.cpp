// lorvet's entry point.
#include <cstring>
#include <string>

#include "app/agenda.hpp"
#include "app/lorvet.hpp"
#include "platform/console.hpp"
#include "platform/env.hpp"
#include "platform/process.hpp"

int main(int argc, char** argv) {
  using namespace lv;
  // The iCalendar modes: the same command line, run by the program beside this one
  // (a copy of this program in another directory finds the one of its build).
  const auto calendarModes = [argv](const std::string&) {
    const int err = platform::ExecBeside(app::CalendarProgramName, LORVET_CALENDAR_PROGRAM_DIR, argv);
    platform::ErrorWriteLine(std::string("lorvet: cannot start ") + app::CalendarProgramName + ": " +
                             std::strerror(err));
    return app::OutputError;
  };
  return app::RunLorvet(platform::CommandTail(argc, argv, true), calendarModes);
}
