// lorvet --export-ics: the event file as an iCalendar calendar.
#pragma once

#include "app/agenda.hpp"

namespace lv::app {

// lorvet --export-ics [FILE]: returns the exit code.
int RunExport(const OutputRequest& request);

}  // namespace lv::app
