// The history file: every occurrence that passes is appended as it happens; the
// save commits the run's records, a discarded run cuts them off again.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "core/event.hpp"
#include "core/listui.hpp"
#include "platform/file.hpp"

namespace lv::hist {

using ev::EventRecord;

struct HistoryFile {
  // Full name of the history file; set at start-up and on file switches.
  std::string HistoryFileName;
  // Open for appending in this run (since its first record).
  bool HistoryOpen = false;
  // History records written since the file was opened.
  int HistoryCount = 0;

  // The file as it was before this run wrote to it.
  bool ExistedAtOpen = false;
  std::int64_t SizeAtOpen = 0;
  std::time_t TimeAtOpen = 0;

  platform::File File;  // holds the exclusive lock while open
  std::string Pending;  // written records not yet handed to the system
  bool Batching = false;
};

inline HistoryFile History;

// The history record line: date, short frequency (+ when sticky) in 5 columns,
// warning days in 4 digits, "W" when they count weekdays, a blank, the text.
std::string FormatHistoryLine(const EventRecord& r);

// Appends R (and its continuation line when it has one) to the history file,
// opening it first in this run. Nothing happens when useHistory is off or the
// list's SuppressHistory is set. When the file cannot be opened the user is told
// and useHistory is turned off.
void WriteHistoryRecord(const EventRecord& r, bool& useHistory, evlist::ListUI& ui);

// Closes the file and keeps this run's records; returns how many were written.
// Does nothing (and returns 0) when the file is not open.
int CommitHistory();

// Cuts the file back to its length before this run and restores its time stamp;
// a file this run created is removed.
void RollBackHistory();

// Between these, records collect in memory and reach the file at the end, so
// that bringing a large list up to date does not write record by record.
void BeginHistoryBatch();
void EndHistoryBatch();

// Closes the file (keeping what was written) and clears the count.
void ResetHistory();

// The lines of the history-open error window.
std::string OpenErrorText(const std::string& fileName);
inline constexpr const char* DisabledText = "History option disabled";

}  // namespace lv::hist
