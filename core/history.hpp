// The history file: the occurrences that pass in a run collect in a pending file
// of that run beside it and join the history file only as part of the save that
// makes them true, so that after any ending it holds the records of the saves
// that took effect, each once. Several runs may share a history file: each keeps
// its own pending file, locked while it runs, and appends under the history
// file's lock.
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
  // The history file's length when the event file was read (-1: not known):
  // records another run appended after it may be ones this run wrote as well.
  std::int64_t LengthAtLoad = -1;

  platform::File Pending;  // this run's pending file, locked while the run lasts
  std::string PendingPath;
  std::int64_t PendingBytes = 0;  // bytes of whole records in the pending file
  std::string Buffer;             // records not yet handed to the system
  int BufferedCount = 0;
  bool Batching = false;

  // What follows the date in a record's history lines, as last put together, and
  // the record it was made for: a catch-up leaves many occurrences of one event in
  // a row, and only the date differs between their lines.
  std::string Tail;
  const EventRecord* TailOf = nullptr;

  // During a save, from the marker to the append: the history file, locked.
  platform::File File;
  std::int64_t SizeAtCommit = 0;
  bool CreatedAtCommit = false;
  bool Prepared = false;  // the commit marker is on disk
};

inline HistoryFile History;
// Set around the update that follows storing an event, so that an event entered
// with a past date writes no history.
inline bool SuppressHistory = false;

// How long a run waits for the history file's lock, which other runs hold for
// the moment of their commit.
inline int LockWaitMs = 3000;

// The history file of an event file: beside it, named after it when history is kept
// separately for each file (NAME.HST), else the shared LORVETER.HST of its directory.
std::string HistoryFileFor(const std::string& eventFileName, bool separate);

// The pending file of this run for a history file: beside it, ".PENDING." and
// the process id added.
std::string PendingName(const std::string& historyFileName);
// Whether a directory entry is a pending file of the history file named base
// (of any run, or the single one of earlier versions).
bool IsPendingNameOf(const std::string& entry, const std::string& base);

// The history record line: date, short frequency (+ when sticky) in 5 columns,
// warning days in 4 digits, "W" when they count weekdays, a blank, the text.
std::string FormatHistoryLine(const EventRecord& r);

// Notes the history file's length; called while the event file is read, under
// its lock, so that a commit by another run falls wholly before or after it.
void NoteHistoryLength();

// Writes R (and its continuation line when it has one) to this run's pending
// records, opening the pending file first in this run. Nothing happens when
// useHistory is off or SuppressHistory is set. When the files cannot
// be opened or written the user is told and useHistory is turned off; the run's
// records are then withdrawn, so that their room is free for the save.
// sameEventAsLast: R is the record of the previous call, changed since only in its
// dates (the walk over one event's passed occurrences), so the rest of its lines
// is taken as it was.
void WriteHistoryRecord(const EventRecord& r, bool& useHistory, evlist::ListUI& ui, bool sameEventAsLast = false);

// Between these, records collect in memory and reach the file at the end, so
// that bringing a large list up to date does not write record by record.
void BeginHistoryBatch();
void EndHistoryBatch(bool& useHistory, evlist::ListUI& ui);

// The first half of a save's commit, run when the new event file is on disk but
// not yet in place, under the event file's lock: the history file is locked
// until the commit, what runs that ended without finishing left is settled, and
// the pending records and a marker naming the event file and what it holds
// before and after the save are made durable. False when that could not be done
// (the run's records are then withdrawn).
// inPlace: the event file is rewritten in place, so only its new contents show
// that the save took effect.
// othersSaved: another program wrote the event file since it was read, so the
// records another run appended since then are not written a second time.
bool PrepareCommit(const std::string& eventFilePath, const platform::ContentId& before,
                   const platform::ContentId& after, bool inPlace, bool othersSaved = false);
// The event file could not be replaced after all: the marker is taken back, the
// history file freed, and the records stay pending in the run.
void CancelCommit();

// The second half, once the new event file is in place: the pending records are
// appended to the history file, which is flushed and freed, and the pending file
// removed. Returns how many records were added; when the history file cannot
// take them, Failed is set, the history file keeps its length and the marked
// pending file stays for the next run to finish. Does nothing (and returns 0)
// when nothing is open.
struct CommitResult {
  int Added = 0;
  bool Failed = false;
};
CommitResult CommitHistory();

// Withdraws this run's records: the pending file is removed and the history file
// left as it was.
void RollBackHistory();

// What was found of earlier runs that ended without finishing.
enum class Recovery { Nothing, Finished, Discarded, Busy, Failed };
// Settles the pending files of the history file whose runs have ended (their
// lock is free): finishes the commit of a save that took effect (the event file
// holds what the marker says the save wrote, or was replaced since) or discards
// the records of a run that never saved. The pending files of running runs stay
// (Busy when nothing else was found). Failed: one could not be settled.
Recovery RecoverHistory(const std::string& historyFileName);

// Closes the files (withdrawing what is pending) and clears the count.
void ResetHistory();

// The lines of the history error windows.
std::string OpenErrorText(const std::string& fileName);
std::string WriteErrorText(const std::string& fileName);
inline constexpr const char* DisabledText = "History option disabled";

}  // namespace lv::hist
