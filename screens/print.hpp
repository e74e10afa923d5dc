// Printing (Alt-P): the print menu, the category list, and the status window that sends
// the events to the printer page by page while its CANCEL button stays live.
#pragma once

#include <string>

#include "core/event.hpp"

namespace lv::print {

// The selection of the last print run.
extern int PrintSelection;      // 1 today's, 2 all, 3 active, 4 matches from search
extern char PrintCategoryCode;  // "*": all categories
extern std::string PrintSelectionText;
extern std::string PrintCategoryText;

// Lines on a page before the next event starts a new one.
inline constexpr int PageLines = 60;

// The Alt-P command.
void PrintEvents();

// The status window's poll: sends pending print data for about 15 ms; true when the run
// is over (finished, or cancelled in the "Printer not ready" box).
bool PrintStep();

// Whether the event belongs to the selection and category.
bool IsEventPrinted(const ev::EventRecord* e);

// The closing message of a finished run: where the output went ("Printed to " and the
// file's path, or "Printed through the command " and the command).
std::string PrintedText(const std::string& destination);

// The text of the event list's summary line for an event: exactly 80 characters.
std::string EventLineOf(const ev::EventRecord& e);

}  // namespace lv::print
