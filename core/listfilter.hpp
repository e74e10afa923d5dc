// Which events the lists show: the Active Events view's day rule and the
// category filter, shared by the main screen and lorvet --agenda.
#pragma once

#include "core/event.hpp"

namespace lv::evlist {

// Whether the Active Events view lists the event on the day: only while
// something is active at all (anyActive, from BringUpToDate), and then an event
// that is not Deleted, due that day or inside its warning period (a missed sticky
// event is due today until it is expired).
bool ShownInActiveView(const ev::EventRecord& r, cal::DayNumber today, bool anyActive);

// The category filter: an event of category eventCode is shown under shownCode
// when they are equal or either of them is "*" (all categories).
bool InCategory(char shownCode, char eventCode);

}  // namespace lv::evlist
