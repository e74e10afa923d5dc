// State of the main screen that outlives its drawing: view, category, column
// headings, the day-change tick and the run flags shared with the outer loop.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace lv::mainscreen {

// In the All Events view, show only the events the last search marked.
inline bool ShowMatches = false;
// 1-based position of the displayed category in the category table.
inline int CategoryIndex = 1;
// True while the selection bar is being drawn.
inline bool CursorColorOn = false;
// A full refresh is due at the next idle moment.
inline bool RedrawPending = false;
// Clock ticks since midnight when the run started or the day last changed.
inline std::int32_t LastTick = 0;
// One-shot: the next full draw does not switch to the dense line mode.
inline bool SkipDenseSwitch = false;

// The four column-heading texts above the event list (line 1 is empty).
inline std::array<std::string, 4> ColumnHeadings;

// Run flags between the command loop and the run sequence.
inline bool ExitRequested = false;
inline bool SwitchFile = false;
inline bool AutoUpdated = false;
inline bool SaveWithoutAsking = false;
// The event file to switch to; empty when none.
inline std::string RequestedFileName;

}  // namespace lv::mainscreen
