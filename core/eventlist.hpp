// The event list of the open event file: its records and counters, bringing
// events up to date, the activity test and the sort.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/event.hpp"
#include "core/listui.hpp"
#include "platform/file.hpp"

namespace lv::evlist {

using ev::EventRecord;

// Records the list may hold unless LORVET_CAPACITY asks for fewer; it keeps the
// 16-bit counters of the file format's tools from overflowing.
inline constexpr int DefaultRecordCapacity = 32000;

struct EventList {
  EventRecord* First = nullptr;
  EventRecord* Last = nullptr;

  int EventCount = 0;      // records that are not Deleted
  int AllocatedCount = 0;  // all records, Deleted ones included
  int RecordCapacity = DefaultRecordCapacity;

  bool AnyActive = false;    // set only by BringUpToDate
  bool ListChanged = false;  // the list differs from the file
  bool FirstUpdate = true;   // the next BringUpToDate reports that events were updated
  // The list is loaded only to be read (the agenda, the export) and is never saved:
  // the load notes nothing for a later merge with other writers.
  bool ReadOnly = false;

  // The list does not hold the whole event file (it could not be read, loading
  // was cancelled, or the user refused to truncate): it must not replace it.
  bool Incomplete = false;

  // Lines of the file that did not load, kept so that a save writes them back
  // unchanged and the next load reports them again:
  // continuation lines before the first record line (they belong to no record),
  std::vector<std::string> OrphanLines;
  // rejected record lines, each with the continuation lines that followed it,
  std::vector<std::string> RejectedLines;
  // and rejected continuation lines of records that did load.
  std::unordered_map<const EventRecord*, std::vector<std::string>> RejectedContinuations;

  // What the event file was when the list was read from it, so that a save can
  // tell whether another program changed it since (and merge its changes).
  platform::FileIdentity LoadedIdentity;
  // Another program wrote the file since the list was read from it.
  bool OthersWrote = false;
  // For each record read from the file (by its LoadIndex), two forms of its lines
  // (the record line and its continuation lines, joined by line feeds), each kept
  // as a 64-bit hash (FormHash) so that a large list stays small: as read
  // (LoadedLines), and as this run's update to today left them (UpdatedForms, only
  // where that differs from the lines as read, in rising LoadIndex order: a file
  // that was brought up to date today has almost none). Kept after the record is
  // removed from the list, so that a record the user deleted is not taken for one
  // another program added.
  std::vector<std::uint64_t> LoadedLines;
  std::vector<std::pair<std::int32_t, std::uint64_t>> UpdatedForms;
};

// The one list of the program.
inline EventList List;

// RecordCapacity: DefaultRecordCapacity, or LORVET_CAPACITY when that is a
// smaller whole number above 0.
int ComputeRecordCapacity();

// Forgets the records without freeing them, clears the counters and flags, sets
// FirstUpdate, closes the history state and computes RecordCapacity.
void ResetList();

// Frees every record. History written in this run and not committed is withdrawn
// (whatever useHistory says now: a run that is not saved leaves no history).
// Then ResetList. The save step commits the history before it releases, so that
// nothing is withdrawn after a save.
void ReleaseList(bool useHistory);

// A new, empty record linked after the last one, or nullptr when the list is
// full. The caller fills it and raises EventCount once it is complete.
EventRecord* AppendRecord();

// Unlinks and frees R; returns the record after R, or R's predecessor when R was
// the last (nullptr for an empty reference or a list left empty).
EventRecord* RemoveRecord(EventRecord* r);

// Not Deleted and WarnStart <= Today <= DueNumber.
bool IsActive(const EventRecord& r);

// Drops events past their end date, keeps missed sticky events due today and
// moves every other passed event to its first occurrence on or after today,
// writing history for each occurrence left; sets AnyActive. useHistory is the
// "Maintain history" setting, switched off when the history file cannot be opened.
// With from, only the records from it to the end of the list are brought up to
// date (records just appended), and AnyActive is only raised.
void BringUpToDate(ListUI& ui, bool& useHistory, EventRecord* from = nullptr);

// An event as the event form gives it: each value read once from its field.
struct EventValues {
  cal::CalendarDate DueDate;
  ev::Frequency Rule;
  int WarningDays = 0;
  bool WarnInWeekdays = false;
  cal::CalendarDate EndDate;  // Year 0: no end date
  std::string Text, Memo1, Memo2, Memo3;
  bool Sticky = false;
  char Category = ev::UncategorizedCode;
};

// Makes r the event the values describe and brings the list up to date without
// history (an event entered with a past date has no history yet). A sticky event
// keeps the date entered as its sticky date.
void StoreEventValues(EventRecord& r, const EventValues& v, ListUI& ui, bool& useHistory);

// The sort order: by date (a missed sticky occurrence at its missed date), then
// the first 10 characters of the text, then the frequency code. True when A may
// stand before B.
bool InOrder(const EventRecord& a, const EventRecord& b);

// A record's place in that order, gathered once so that a sort compares keys
// side by side instead of reaching into each record and its text.
struct OrderKey {
  cal::DayNumber Date = 0;
  std::uint8_t Frequency = 0;
  std::uint8_t TextLength = 0;  // of the text's first 10 characters
  char Text[10] = {};
  const EventRecord* Record = nullptr;
};
OrderKey OrderKeyOf(const EventRecord& r);
// Strictly before in the sort order: InOrder(b, a) does not hold.
bool Before(const OrderKey& a, const OrderKey& b);
// The order of Before on one date (the text's first characters, then the
// frequency) as two numbers compared in turn, for sorting many keys at once.
std::pair<std::uint64_t, std::uint64_t> TextOrder(const OrderKey& k);

// Stable sort by InOrder in O(n log n). The records are relinked, not their
// contents moved: a reference to a record still refers to the same event after
// the sort (at its new place). Deleted records go behind the others. ListChanged
// is set only when the order of the events changed.
void SortEvents(ListUI& ui);

// The texts of the confirmation asked before an event is expired or deleted
// (word is "expire" or "delete").
struct RemovalQuestion {
  std::string Title;      // "Confirm expire request"
  std::string Question;   // "Do you really want to expire this event?"
  std::string Quoted;     // the event's text in double quotes
  std::string HelpTopic;  // "Expire" or "Delete"
};
RemovalQuestion RemovalQuestionFor(const std::string& word, const EventRecord& r);

}  // namespace lv::evlist
