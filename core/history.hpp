// The history file: the occurrences that pass in a run collect in a pending file
// beside it and join the history file only as part of the save that makes them
// true, so that after any ending it holds the records of the saves that took
// effect, each once.
#pragma once

#include <cstdint>
#include <string>

#include "core/event.hpp"
#include "core/listui.hpp"
#include "platform/file.hpp"

namespace lv::hist {

using ev::EventRecord;

struct HistoryFile {
  // Full name of the history file; set at start-up and on file switches.
  std::string HistoryFileName;
  // Records are being written in this run (since its first record).
  bool HistoryOpen = false;
  // History records of this run that reached the pending file.
  int HistoryCount = 0;

  // The history file as it was when this run first wrote history.
  bool ExistedAtOpen = false;
  std::int64_t SizeAtOpen = 0;

  platform::File File;     // the history file, locked for the rest of the run
  platform::File Pending;  // the pending file, locked likewise
  std::string PendingPath;
  std::int64_t PendingBytes = 0;  // bytes of whole records in the pending file
  std::string Buffer;             // records not yet handed to the system
  int BufferedCount = 0;
  bool Batching = false;
  bool Prepared = false;  // the commit marker is on disk
};

inline HistoryFile History;

// The name of the pending file of a history file: beside it, ".PENDING" added.
std::string PendingName(const std::string& historyFileName);

// The history record line: date, short frequency (+ when sticky) in 5 columns,
// warning days in 4 digits, "W" when they count weekdays, a blank, the text.
std::string FormatHistoryLine(const EventRecord& r);

// Writes R (and its continuation line when it has one) to this run's pending
// records, opening the files first in this run. Nothing happens when useHistory
// is off or the list's SuppressHistory is set. When the files cannot be opened or
// written the user is told and useHistory is turned off; what was written stays
// counted, nothing else.
void WriteHistoryRecord(const EventRecord& r, bool& useHistory, evlist::ListUI& ui);

// Between these, records collect in memory and reach the file at the end, so
// that bringing a large list up to date does not write record by record.
void BeginHistoryBatch();
void EndHistoryBatch(bool& useHistory, evlist::ListUI& ui);

// The first half of a save's commit, run when the new event file is on disk but
// not yet in place: the pending records and a marker naming the event file and
// what it holds before and after the save are made durable. False when they
// could not be written (the run's records are then withdrawn).
// inPlace: the event file is rewritten in place, so only its new contents show
// that the save took effect.
bool PrepareCommit(const std::string& eventFilePath, const platform::ContentId& before,
                   const platform::ContentId& after, bool inPlace);
// The event file could not be replaced after all: the marker is taken back and
// the records stay pending in the run.
void CancelCommit();

// The second half, once the new event file is in place: the pending records are
// appended to the history file, which is flushed, and the pending file removed.
// Returns how many records were added; when the history file cannot take them,
// Failed is set, the history file keeps its length and the pending file stays for
// the next start to finish. Does nothing (and returns 0) when nothing is open.
struct CommitResult {
  int Added = 0;
  bool Failed = false;
};
CommitResult CommitHistory();

// Withdraws this run's records: the pending file is removed and the history file
// left as it was (a history file this run created, still empty, is removed).
void RollBackHistory();

// What the start of a run found of an earlier run that ended without finishing.
enum class Recovery { Nothing, Finished, Discarded, Busy, Failed };
// Finishes the commit of a save that took effect (the event file holds what the
// marker says the save wrote, or was replaced since) or discards the records of
// a run that never saved. Busy: another running lorvet holds the pending file.
Recovery RecoverHistory(const std::string& historyFileName);

// Closes the files (withdrawing what is pending) and clears the count.
void ResetHistory();

// The lines of the history error windows.
std::string OpenErrorText(const std::string& fileName);
std::string WriteErrorText(const std::string& fileName);
inline constexpr const char* DisabledText = "History option disabled";

}  // namespace lv::hist
