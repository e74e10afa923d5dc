// lorvet-ics: the iCalendar modes of lorvet's command line.
#include "app/calendarmodes.hpp"

#include "app/agenda.hpp"
#include "app/icsexport.hpp"
#include "app/icsimport.hpp"
#include "app/lorvet.hpp"

namespace lv::app {

int RunCalendarModes(const std::string& commandTail) {
  // Only a tail that ReadImportRequest does not take as an import is read again below as an output
  // request.
  if (ImportRequest request; ReadImportRequest(commandTail, request)) {
    // An import with an error is refused with ImportError and never run.
    if (!request.Error.empty()) return RefuseRequest(request.Error, ImportError);
    return RunImport(request);
  }
  OutputRequest request;
  ReadOutputRequest(commandTail, request);
  if (!request.Error.empty()) return RefuseRequest(request.Error, OutputError);
  // The Agenda flag chooses the agenda over the iCalendar export.
  return request.Agenda ? RunAgenda(request) : RunExport(request);
}

}  // namespace lv::app
