// The event file's lines: a record line per event and an optional continuation
// line with its end date and category; the text with its memo lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/event.hpp"

namespace lv::rec {

using ev::EventRecord;

// Where a line is wrong: the column of the first caret and how many carets.
struct DataError {
  bool Failed = false;
  int Column = 0;
  int Carets = 0;
};

// Character 28 separates the text from its memo lines.
inline constexpr char MemoSeparator = '\x1C';

// The longest line the loader accepts; a longer one is a data error at the
// column after it, kept and written back unchanged.
inline constexpr std::size_t MaxLineLength = 255;

// Fills R (fresh from the list: Deleted set) from a record line. On success R's
// Deleted flag is cleared; on a data error R stays Deleted.
DataError ParseRecordLine(std::string_view line, EventRecord& r);

// Applies a continuation line to the record before it. Columns count in the line
// without its first character, as the error dialog shows it.
DataError ParseContinuationLine(std::string_view line, EventRecord& r);

// Reads a continuation line into a copy of the record and, when every word is
// right and apply is set, takes its end date and category; the line's error
// otherwise (a line over MaxLineLength is one), and the record is left as it was.
DataError ApplyContinuationLine(std::string_view raw, EventRecord& r, bool apply = true);

// The column layout: date, frequency (+ when sticky) in 8 columns, warning days
// in 4 digits, "W" or blank, blank, text and memos.
std::string FormatRecordLine(const EventRecord& r);
// ".To:MM/DD/YYYY Cat:X", or empty when the record has neither.
std::string FormatContinuationLine(const EventRecord& r);

void SplitTextAndMemos(std::string_view text, EventRecord& r);
std::string JoinTextAndMemos(const EventRecord& r);

// The texts above added to the end of out, without building strings of their own.
void AppendRecordLine(std::string& out, const EventRecord& r);
// False (and nothing added) when the record has no continuation line.
bool AppendContinuationLine(std::string& out, const EventRecord& r);
// The lines the record is saved as, each after a line end but the first: its record
// line, its continuation line when it has one, and the continuation lines the load
// could not read (rejected, may be null), kept as they were.
void AppendSavedLines(std::string& out, const EventRecord& r, const std::vector<std::string>* rejected);
void AppendTextAndMemos(std::string& out, const EventRecord& r);
// The same texts written at p, for a caller that puts a whole line together in a
// buffer of its own: the room they take, and the writers (each returns its end).
// PutContinuationLine writes nothing when the record has no continuation line.
inline constexpr std::size_t ContinuationLineRoom = 32;
std::size_t TextAndMemosSize(const EventRecord& r);
char* PutTextAndMemos(char* p, const EventRecord& r);
char* PutContinuationLine(char* p, const EventRecord& r);
// The frequency as a column of width characters (+ when sticky), blank-filled or
// cut, written at p (room for max(width, 13) characters); returns its end.
char* PutFrequencyColumn(char* p, const EventRecord& r, bool shortForm, std::size_t width);

// Digits with an optional trailing W (any case): warning days. Values up to 9999.
bool ParseWarningField(std::string_view word, int& days, bool& weekdays);

}  // namespace lv::rec
