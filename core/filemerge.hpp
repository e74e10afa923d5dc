// Other writers of the event file: what another program (lorvupd, a second
// lorvet, an editor) wrote to the file while the list was open is merged into
// the list before the list is written back, so that neither side's changes are
// lost.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/event.hpp"
#include "core/listui.hpp"
#include "platform/file.hpp"

namespace lv::evfile {

using ev::EventRecord;

struct MergeResult {
  bool Changed = false;    // the file was not as loaded: it was read again and merged
  bool Failed = false;     // it could not be read again: nothing was merged
  int Added = 0;           // events of the file taken into the list
  int Removed = 0;         // events of the list that the other program removed or changed
  int Kept = 0;            // of those, events the user edited in this run: kept as well
  bool Automatic = false;  // bringing the added events up to date or the sort changed the list
  int Merged() const { return Added + Removed; }
};

// The hash by which line groups are compared, kept in memory only (64-bit XXH3,
// a line at a time): each line continues the hash of the lines before it, so that
// a group read line by line hashes as its lines joined by line feeds:
// FormHash("a\nb") == ExtendFormHash(FormHash("a"), "b"). Lines hold no line feed.
inline constexpr std::uint64_t EmptyFormHash = 0;
std::uint64_t ExtendFormHash(std::uint64_t h, std::string_view line);
std::uint64_t FormHash(std::string_view group);

// The lines of a record as the save writes them (record line, continuation line,
// continuation lines that did not load), joined by line feeds.
std::string RecordForm(const EventRecord& r);
void AppendRecordForm(std::string& form, const EventRecord& r);

// After the load and the update to today: remembers, for each record read from
// the file, its lines as this run will write them when they differ from the lines
// read. Another lorvet run on the same day makes the same automatic changes, so
// either form in the file means the event is unchanged there.
void RememberUpdatedForms();

// The list was written to the file and stays open: the file as written is what
// the list now holds (each record's lines as written, the file's identity).
void RememberSavedFile(const platform::FileIdentity& written);

// When the open file is not the one the list was read from (device, inode, size
// or modification time differ), reads it again and merges, then remembers it as
// the file the list holds:
// - a record of the file that matches neither form of any record read by this run
//   (each line group counted once) was added or changed by the other program: it
//   joins the list and is brought up to date (history written as usual; with
//   useHistory null, none);
// - a record read by this run whose two forms are both gone from the file was
//   removed or changed there: it leaves the list, unless the user edited it with
//   the event form in this run (then both versions stay);
// - lines of the file that do not load are kept as rejected lines.
// The list is sorted afterwards; ListChanged keeps its value (Automatic tells
// whether the update or the sort changed the list). The list must hold the whole
// file (not Incomplete).
MergeResult MergeIfChanged(platform::File& file, evlist::ListUI& ui, bool* useHistory);

// The same check for the file by name, opened for reading (waiting a moment for
// a writer's lock): run when the user comes back from the command shell. Nothing
// happens when the file cannot be opened or the list does not hold the whole file.
MergeResult MergeChangedFile(const std::string& fileName, evlist::ListUI& ui, bool* useHistory);

// The message line after a merge: " 3 events merged from changes made by another program."
std::string MergedText(const MergeResult& m);

// How long lorvet waits for another writer's lock on the event file when it
// loads, saves or checks it (lorvupd and saves hold it for milliseconds).
inline int LockWaitMs = 3000;

}  // namespace lv::evfile
