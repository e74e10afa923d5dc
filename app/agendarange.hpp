// lorvet --agenda over a range of days: every occurrence by day, as text, JSON or
// lines of a user's template; and the date words of the command line.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/agenda.hpp"
#include "core/occurrences.hpp"

namespace lv::app {

// A date as the command line gives it: the event form's forms (MM/DD/YYYY and the
// shorter "3/15", "15", "fri"), "*" for today, "+" or "-" a day on or back ("+7"
// a week on), or YYYY-MM-DD. False when the word is none of these.
bool ParseDateWord(const std::string& word, cal::DayNumber today, cal::CalendarDate& date);

// One occurrence of an event listed on a day.
struct RangeRow {
  const ev::EventRecord* Event = nullptr;
  cal::CalendarDate Date;
  cal::DayNumber Number = 0;
  bool Missed = false;           // a missed sticky event, listed on Date with its days overdue
  std::uint32_t EventIndex = 0;  // the event's place among the events of the rows
};

// Rows kept small, as a year of a large file lists hundreds of thousands: each
// event once, and the rows day by day, each row the place of its event.
struct RangeListing {
  std::vector<const ev::EventRecord*> Events;
  struct Day {
    cal::CalendarDate Date;
    cal::DayNumber Number = 0;
    std::uint32_t End = 0;  // its rows end here; they begin where the day before ends
  };
  std::vector<Day> Days;  // in the order listed: a new one where the date changes
  static constexpr std::uint32_t MissedRow = 0x80000000u;  // set on a missed sticky event's row
  std::vector<std::uint32_t> Rows;
};

// Every occurrence in [from, to] of the events of a list brought up to date, under
// the main list's category filter: by day, and within a day in the main list's order.
RangeListing ListRange(const evlist::EventList& list, cal::DayNumber today, char category,
                       cal::DayNumber from, cal::DayNumber to);
std::vector<RangeRow> RangeRows(const evlist::EventList& list, cal::DayNumber today, char category,
                                cal::DayNumber from, cal::DayNumber to);
// The same rows one way or the other.
std::vector<RangeRow> RowsOf(const RangeListing& listing);
RangeListing ListingOf(const std::vector<RangeRow>& rows);

// The rows of the agenda as they stand: each event on its shown date.
std::vector<RangeRow> AgendaRows(const std::vector<const ev::EventRecord*>& events, cal::DayNumber today);

// The row as the main list shows it (its memo mark in the last column when the
// event has memos and they are not listed), UTF-8, controls as their glyphs.
std::string RowLine(const RangeRow& row, cal::DayNumber today, bool memoMark);
// Its memo lines, indented under the text.
std::string RowMemoLines(const RangeRow& row);

// Output handed to a writer a piece at a time: a long range never stands whole in memory.
using PieceWriter = std::function<void(std::string_view)>;

// A header line per day ("Monday 12/14/2026"), then the day's rows: written a
// piece at a time, or returned whole.
void WriteRangeText(const RangeListing& listing, cal::DayNumber today, bool memos, const PieceWriter& write);
std::string RangeText(const std::vector<RangeRow>& rows, cal::DayNumber today, bool memos);
// A JSON array: the agenda's objects, each with the date of its occurrence.
void WriteRangeJson(const RangeListing& listing, cal::DayNumber today, const PieceWriter& write);
std::string RangeJson(const std::vector<RangeRow>& rows, cal::DayNumber today);

// --format: a template of text and fields in braces ("{{" and "}}" are braces,
// "\t" and "\n" a tab and a line end). Empty when the template is good, else why not.
std::string CheckTemplate(const std::string& tmpl);
// One line per row (the template must have passed the check).
void WriteTemplateText(const RangeListing& listing, cal::DayNumber today, const std::string& tmpl,
                       const PieceWriter& write);
std::string TemplateText(const std::vector<RangeRow>& rows, cal::DayNumber today, const std::string& tmpl);
// The field names a template may use.
extern const char* const TemplateFields[];

// The request asks for a range, a template or the month view (RunAgendaRange's work).
bool UsesRange(const OutputRequest& request);
// Why the range words of a request do not go together; empty when they do.
std::string RangeRequestError(const OutputRequest& request);

// The agenda over a range, with a template, or the month view: returns the exit code.
int RunAgendaRange(const OutputRequest& request);

}  // namespace lv::app
