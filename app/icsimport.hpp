// lorvet --import-ics: events of an iCalendar file added to the event file, each
// with a rule that gives exactly its dates, split into several events, or reported.
#pragma once

#include <libical/ical.h>

#include <string>
#include <vector>

#include "app/icsexport.hpp"
#include "core/event.hpp"

namespace lv::app {

// The longest physical line and the largest file the import reads.
inline constexpr std::size_t MaxIcsLineBytes = 1 << 20;
inline constexpr std::size_t MaxIcsFileBytes = 256u << 20;

// One LORVET rule of a mapping: the frequency and the event's first date.
struct RulePart {
  ev::Frequency Freq;
  cal::CalendarDate First;
};

enum class RuleFit : std::uint8_t {
  Exact,    // one rule gives the same dates
  Split,    // several rules together give the same dates
  Inexact,  // no rule does; Parts hold the nearest one, if any
};

struct RuleMapping {
  RuleFit Fit = RuleFit::Inexact;
  std::vector<RulePart> Parts;
  std::string Reason;  // why the rule is not exact
};

// Maps the RRULE (COUNT and UNTIL are not looked at) of an event that starts on
// `start` to LORVET rules whose first dates are on or after `from`. DTSTART counts
// as a date of the event even when the rule does not give it.
RuleMapping MapRecurrence(const icalrecurrencetype& rule, const cal::CalendarDate& start, cal::DayNumber from);

// The dates of a rule from `start` (DTSTART itself included) in [from, last].
std::vector<cal::DayNumber> RuleDates(const icalrecurrencetype& rule, const cal::CalendarDate& start,
                                      cal::DayNumber from, cal::DayNumber last);

// The frequency the event file writes for steps of so many weeks or months.
ev::Frequency WeeksFrequency(int weeks);
ev::Frequency MonthsFrequency(int months);

// What the import was asked for.
struct ImportRequest {
  std::string IcsFile;  // "-": standard input
  bool DryRun = false;
  bool Approximate = false;
  bool IncludePast = false;
  char Category = 0;       // --category C; 0: from CATEGORIES
  std::string OptionText;  // start-up options and the event file
  std::string Error;
};
// True when the command tail names --import-ics; the request is then filled.
bool ReadImportRequest(const std::string& commandTail, ImportRequest& request);

// The outcome of reading a calendar: the lines to add and the report.
struct ImportReport {
  std::string Error;  // the calendar cannot be imported at all
  std::vector<std::vector<std::string>> Records;  // each LORVET event: its lines
  int Exact = 0;        // calendar events imported with one rule
  int Split = 0;        // calendar events imported as several LORVET events
  int SplitInto = 0;    // how many LORVET events those became
  int Past = 0;         // past one-off events and ended rules, skipped
  int Cancelled = 0;
  int Ignored = 0;      // to-dos and journal entries
  int Present = 0;      // already in the event file
  int Unmapped = 0;     // characters code page 437 lacks
  int CutTexts = 0;     // summaries or descriptions cut to fit
  std::vector<std::string> NotImported;   // "SUMMARY (date): reason"
  std::vector<std::string> Approximated;  // the same, with the dates that differ
  std::vector<std::string> SplitNotes;
};

// Reads the calendar text and maps its events for the day `today`.
ImportReport ReadCalendar(const std::string& text, const ImportRequest& request, cal::DayNumber today);

// The report lines for standard error.
std::vector<std::string> ReportLines(const ImportReport& report, const std::string& source,
                                     const std::string& target, bool dryRun);

// The form by which a record line is recognised as present: its line as the
// event file would hold it once brought up to today (empty for a line that does
// not load).
std::string PresenceForm(std::string_view line, cal::DayNumber today);

// Exit codes.
inline constexpr int ImportExact = 0;
inline constexpr int ImportPartly = 1;
inline constexpr int ImportError = 2;

// lorvet --import-ics FILE ...: returns the exit code.
int RunImport(const ImportRequest& request);

}  // namespace lv::app
