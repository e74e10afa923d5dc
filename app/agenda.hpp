// lorvet without its full screen: the agenda of what is due on standard output,
// and the loading both it and the calendar export share.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "app/rangerequest.hpp"
#include "core/event.hpp"
#include "core/eventlist.hpp"

namespace lv::app {

// Exit codes of the output modes.
enum OutputExit : int {
  OutputListed = 0,  // at least one event listed (the export: written)
  OutputNone = 1,    // nothing listed
  OutputError = 2,   // bad arguments, or a file that cannot be read or written
};

// What the long options of an output mode asked for.
struct OutputRequest {
  bool Agenda = false;
  bool Export = false;
  bool Json = false;
  bool Memos = false;
  int Days = -1;           // --days N; -1: the Active Events view's rule
  char Category = 0;       // --category C; 0: the category the main list starts with
  std::string IcsFile;     // --export-ics FILE; empty or "-": standard output
  RangeRequest Range;      // --from, --to, --format, --month, --months
  std::string OptionText;  // everything else: start-up options and the event file
  std::string Error;       // why the words were refused; empty when they were not
};

// True when the command tail names --agenda or --export-ics; the request is then
// filled (Error set when the words are wrong).
// The words of the command tail; an argument that held a blank came in double quotes
// and is one word again, without them.
std::vector<std::string> CommandWords(const std::string& tail);
// A word as the command tail carries it: in double quotes when it holds a blank.
std::string QuotedWord(const std::string& word);
bool ReadOutputRequest(const std::string& commandTail, OutputRequest& request);

// The events of the agenda from a list brought up to date, in the main list's
// sort order: days < 0 takes those the Active Events view shows today, days >= 0 those
// due from today to today + days (warning periods ignored); both under the
// category filter of the main list.
std::vector<const ev::EventRecord*> AgendaEvents(const evlist::EventList& list, cal::DayNumber today,
                                                 char category, int days);

// One UTF-8 line per event, as the main list's columns show it (trailing blanks
// cut), each followed by its memo lines, indented under the text, with memos.
std::string AgendaText(const std::vector<const ev::EventRecord*>& events, cal::DayNumber today, bool memos);
// The JSON object of one event (ISO dates, UTF-8 texts).
nlohmann::json AgendaJsonObject(const ev::EventRecord& e, cal::DayNumber today);
// A JSON array with one object per event.
std::string AgendaJson(const std::vector<const ev::EventRecord*>& events, cal::DayNumber today);

// The settings of a run without a screen: the options (LORVET, the option file,
// the command line; errors on standard error), the event file name and the
// category file. False (after one line on standard error) for a wrong file name.
bool ReadOutputSettings(const std::string& optionText);

// Start-up as lorvet makes it without a screen or questions: the options (LORVET,
// the option file, the command line; errors on standard error), the event file
// name, the category file, the event file (waiting briefly while another program
// holds it; bad lines skipped with a warning each) and bringing events up to date
// in memory; the list stays in file order. Nothing is written. False (after one line on standard error)
// when the file cannot be read.
bool LoadForOutput(const std::string& optionText);

// The end of data written to standard output: `code` when all of it went out or
// the reader has gone (a closed pipe, as with "| head -1"), else OutputError
// after one line on standard error.
int EndDataOutput(int code);

// The category the agenda lists: the one asked for, else the one the main list
// starts with (after LoadForOutput).
char AgendaCategory(char asked);

// lorvet --agenda ...: returns the exit code.
int RunAgenda(const OutputRequest& request);

}  // namespace lv::app
