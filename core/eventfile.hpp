// The event file: loading it into the event list, and the file work of the save
// step (backup, rewrite, history commit, the closing counts).
#pragma once

#include <string>
#include <string_view>

#include "core/filemerge.hpp"
#include "core/listui.hpp"
#include "core/recordline.hpp"
#include "platform/file.hpp"

namespace lv::evfile {

using rec::ApplyContinuationLine;
using rec::MaxLineLength;

// Reads the file into the event list, which the caller has reset. A missing file
// leaves a new, empty list. A file that exists but cannot be read is reported
// and leaves the list marked Incomplete, as do a cancelled load and a refused
// truncation, so that it can never be saved over the file.
void LoadEventFile(const std::string& fileName, evlist::ListUI& ui);

// The texts of the data-error and the memory windows.
std::string DataErrorHeading(int lineNumber);  // "  Data error on line n.  Contents:"
inline constexpr const char* IgnoreQuestion = "Ignore this record and continue loading? ";
inline constexpr const char* NoMemoryText = "Insufficient memory to process all lorveters.";
std::string TruncateQuestion(int recordNumber);  // "Truncate file at record n?"

// Save step 1: nothing to save, the list is released as a discarded run.
bool SaveIsDiscarded(bool anyActive, bool quickModeActive, bool listChanged, bool autoUpdated);

// DirOf + NameOf of the event file + ".BAK".
std::string BackupName(const std::string& fileName);

struct SaveResult {
  platform::FileStatus Status = platform::FileStatus::Ok;
  bool NotHeld = false;  // refused: the list does not hold the whole file
  int Saved = 0;         // records written
  bool Ok() const { return Status == platform::FileStatus::Ok; }
};

// Rewrites the file from the list: every record that is not Deleted with its
// continuation line, then the lines that failed to load. The new file replaces
// the old one only when it is complete; with backup on, the old one is kept as
// BackupName first. The list and the history file are left as they are.
SaveResult WriteEventFile(const std::string& fileName, bool backup, evlist::ListUI& ui);

// What the save step does after asking: write the file and, tied to its
// replacement, commit the history; when that worked, release the list. On failure
// nothing changes (the list and the open history stay, the old file is whole).
struct SaveOutcome {
  SaveResult File;
  // What was merged of another program's changes before the file was written.
  MergeResult Merge;
  bool HistoryWasOpen = false;
  int HistoryAdded = 0;
  // The history could not be written: the caller reports it, and history is off
  // for the rest of the run.
  bool HistoryFailed = false;
};
// When another program changed the file since it was loaded, its changes are
// merged into the list first (MergeIfChanged); useHistory is the history setting
// for the events that brings in (none without it).
SaveOutcome SaveEventFile(const std::string& fileName, bool backup, evlist::ListUI& ui,
                          bool* useHistory = nullptr);

// The save window's texts.
std::string UpdatingText(const std::string& fileName);  // " Updating lorveter file: ... - "
std::string RewriteErrorText(const std::string& fileName);
std::string SavedCountText(int saved);    // " 3 event records saved to data file."
std::string HistoryAddedText(int added);  // " 1 record added to history file."

}  // namespace lv::evfile
