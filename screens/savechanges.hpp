// The save step run when the main screen is left or another event file is
// opened: the "Save Changes" window, its question, the rewrite and the counts.
#pragma once

namespace lv::savechanges {

// Saves, discards or cancels. Nothing to save (or quick mode with nothing
// active): the list is released as a discarded run, withdrawing this run's
// history. Otherwise, unless SaveWithoutAsking, the user is asked Yes, No or
// Cancel. A save writes the whole file (with a backup when that setting is on),
// commits the history file and releases the list. Cancel, and a file that cannot
// be rewritten, clear ExitRequested and leave the list and history as they are.
void SaveChanges();

}  // namespace lv::savechanges
