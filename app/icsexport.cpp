// The iCalendar export.
#include "app/icsexport.hpp"

#include "platform/console.hpp"

namespace lv::app {

int RunExport(const OutputRequest&) {
  platform::ErrorWriteLine("lorvet: --export-ics is not available yet");
  return OutputError;
}

}  // namespace lv::app
