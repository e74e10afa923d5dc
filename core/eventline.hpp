// The summary line of an event as the main list shows it and printing prints it.
#pragma once

#include <string>

#include "core/event.hpp"

namespace lv::ev {

inline constexpr std::size_t EventLineWidth = 80;

// A sticky event whose date has passed without being expired.
bool IsOverdueSticky(const EventRecord& e, DayNumber today);

// Category, weekday and date (the missed date of an overdue sticky event), days
// left (or overdue, with "-"), the type, and the text: exactly 80 characters.
std::string FormatEventLine(const EventRecord& e, DayNumber today);

}  // namespace lv::ev
