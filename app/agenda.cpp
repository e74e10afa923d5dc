// lorvet --agenda: what is due, on standard output.
#include "app/agenda.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "app/agendarange.hpp"
#include "app/options.hpp"
#include "app/rundefaults.hpp"
#include "app/startup.hpp"
#include "core/category.hpp"
#include "core/eventfile.hpp"
#include "core/eventline.hpp"
#include "core/history.hpp"
#include "core/listfilter.hpp"
#include "core/paths.hpp"
#include "core/recurrence.hpp"
#include "platform/console.hpp"
#include "platform/fs.hpp"
#include "screens/listdialogs.hpp"
#include "text/cp437.hpp"
#include "text/text.hpp"
#include "tui/toolkit.hpp"

namespace lv::app {

namespace {

// True only for one to four decimal digits. This keeps --days within 0 to 9999, and it refuses a
// signed or longer word before TextToInt ever reads it.
bool AllDigits(const std::string& s) {
  if (s.empty() || s.size() > 4) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A start-up option word ("/A", "/DEFCAT:*"), as opposed to a path such as
// "/tmp/events.ics".
bool IsOptionWord(const std::string& w) {
  // A second slash anywhere after the first character marks a path. So "/DEFCAT:*" counts as an
  // option word, while "/tmp/events.ics" does not, and neither does a lone "/" (too short).
  return w.size() > 1 && w[0] == '/' && w.find('/', 1) == std::string::npos;
}

std::string Utf8(std::string_view cp437) { return text::Cp437ToUtf8(cp437); }
// The text agenda goes to terminals: every byte shows as the glyph the full
// screen shows for it, controls included.
std::string Shown(std::string_view cp437) { return text::VisibleCp437(cp437); }

std::string IsoDate(const cal::CalendarDate& d) {
  return cal::ZeroPad(d.Year, 4) + "-" + cal::ZeroPad(d.Month, 2) + "-" + cal::ZeroPad(d.Day, 2);
}

// Only trailing blanks are cut. For an all-blank string, find_last_not_of gives npos, so the
// string is resized to empty.
std::string RightTrimmed(std::string s) {
  const std::size_t end = s.find_last_not_of(' ');
  s.resize(end == std::string::npos ? 0 : end + 1);
  return s;
}

// Loading without a screen: data errors and a full list are warnings on standard
// error; everything else is silent.
class OutputListUI : public evlist::SilentListUI {
 public:
  explicit OutputListUI(std::string fileName) : fileName_(std::move(fileName)) {}
  // Every data error is accepted by returning true, so the loader skips that line and goes on. The
  // warning shows the line number, the column and the trimmed line as UTF-8.
  bool AskIgnoreDataError(int lineNumber, const std::string& shownLine, int column, int) override {
    platform::ErrorWriteLine("lorvet: " + fileName_ + ": line " + std::to_string(lineNumber) +
                             " skipped (data error at column " + std::to_string(column) +
                             "): " + Utf8(text::Trim(shownLine)));
    return true;
  }
  // Accepting the truncation keeps the events read so far rather than stopping the load.
  bool AskTruncate(int recordNumber) override {
    platform::ErrorWriteLine("lorvet: " + fileName_ + ": only the first " + std::to_string(recordNumber) +
                             " events are read (the list is full)");
    return true;
  }
  // The load itself reports nothing back, so this flag is what LoadForOutput checks after
  // LoadEventFile to decide whether to give up.
  void ReportEventFileError(const std::string& fileName, platform::FileStatus status) override {
    failed_ = true;
    platform::ErrorWriteLine("lorvet: cannot read " + fileName + ": " +
                             listdialogs::EventFileErrorReason(status));
  }
  bool Failed() const { return failed_; }

 private:
  std::string fileName_;
  bool failed_ = false;
};

}  // namespace

// Splits on blanks and tabs. A word opening with a double quote runs to the next quote that is
// followed by a blank, a tab or the end. `"a b" c` gives "a b" and "c". In `"x"y z"` the inner
// quote is followed by y and is passed over, giving `x"y z`. A quote that never closes this way
// falls back to a plain blank-delimited word, quote kept.
std::vector<std::string> CommandWords(const std::string& tail) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < tail.size()) {
    const std::size_t start = tail.find_first_not_of(" \t", at);
    if (start == std::string::npos) break;
    if (tail[start] == '"') {
      // An argument that held a blank: one word up to its closing quote.
      std::size_t close = tail.find('"', start + 1);
      while (close != std::string::npos && close + 1 < tail.size() && tail[close + 1] != ' ' &&
             tail[close + 1] != '\t')
        close = tail.find('"', close + 1);
      if (close != std::string::npos) {
        words.push_back(tail.substr(start + 1, close - start - 1));
        at = close + 1;
        continue;
      }
    }
    std::size_t end = tail.find_first_of(" \t", start);
    if (end == std::string::npos) end = tail.size();
    words.push_back(tail.substr(start, end - start));
    at = end;
  }
  return words;
}

// The inverse of CommandWords for one word. OptionText is rebuilt with it, so a path holding a
// blank still reaches the start-up options as one word.
std::string QuotedWord(const std::string& word) {
  return word.find_first_of(" \t") == std::string::npos ? word : "\"" + word + "\"";
}

bool ReadOutputRequest(const std::string& commandTail, OutputRequest& r) {
  const std::vector<std::string> words = CommandWords(commandTail);
  bool any = false;
  // A first pass over all words. Without --agenda, --export-ics or --month, false is returned and
  // r is left exactly as it was.
  for (const std::string& w : words) any = any || w == "--agenda" || w == "--export-ics" || w == "--month";
  if (!any) return false;
  r = OutputRequest{};
  std::string rest;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    const bool hasNext = i + 1 < words.size();
    if (w == "--agenda") {
      r.Agenda = true;
    } else if (w == "--export-ics") {
      r.Export = true;
      // The next word is taken as the file unless it starts with '-' or is a start-up option word.
      // A lone "-" is consumed but leaves IcsFile empty; both mean standard output.
      if (hasNext && words[i + 1][0] != '-' && !IsOptionWord(words[i + 1]))
        r.IcsFile = words[++i];
      else if (hasNext && words[i + 1] == "-")
        ++i;
    } else if (w == "--json") {
      r.Json = true;
    } else if (w == "--memos") {
      r.Memos = true;
    } else if (w == "--days") {
      if (!hasNext || !AllDigits(words[i + 1])) {
        r.Error = "--days needs a number of days (0 to 9999)";
        break;
      }
      r.Days = text::TextToInt(words[++i]);
    } else if (w == "--category") {
      // Exactly one character, upper-cased before the check, so "--category a" is read as A.
      if (!hasNext || words[i + 1].size() != 1 || !ev::IsCategoryCode(text::UpCase(words[i + 1][0]))) {
        r.Error = "--category needs a category code (@, *, 0-9 or A-Z)";
        break;
      }
      r.Category = text::UpCase(words[++i][0]);
    } else if (ReadRangeWord(words, i, r.Range, r.Error)) {
      if (!r.Error.empty()) break;
    } else if (w.size() > 2 && w.compare(0, 2, "--") == 0) {
      r.Error = "unknown option " + w;
      break;
    } else {
      if (!rest.empty()) rest += ' ';
      rest += QuotedWord(w);
    }
  }
  // The cross-option rules run only when every word read cleanly, so the message reported is
  // always the first problem found.
  if (r.Error.empty()) r.Error = RangeRequestError(r);
  // --month always produces a listing, so it implies --agenda. The combination checks below then
  // see it as an agenda request.
  if (r.Range.Month) r.Agenda = true;
  if (r.Error.empty() && r.Agenda && r.Export) r.Error = "--agenda and --export-ics cannot be combined";
  if (r.Error.empty() && r.Export && (r.Json || r.Memos || r.Days >= 0 || r.Category))
    r.Error = "--json, --memos, --days and --category go with --agenda";
  r.OptionText = rest;
  return true;
}

std::vector<const ev::EventRecord*> AgendaEvents(const evlist::EventList& list, cal::DayNumber today,
                                                 char category, int days) {
  std::vector<evlist::OrderKey> keys;
  for (const ev::EventRecord* e = list.First; e; e = e->Next) {
    if (e->Deleted || !evlist::InCategory(category, e->Category)) continue;
    // days < 0 defers to the Active Events view. Otherwise an event is listed only when due from
    // today up to today + days. For example, days 0 keeps what is due today and days 7 the coming
    // week, with warning periods not counted.
    const bool listed = days < 0 ? evlist::ShownInActiveView(*e, today, list.AnyActive)
                                 : e->DueNumber >= today && cal::DaysBetween(today, e->DueNumber) <= days;
    if (listed) keys.push_back(evlist::OrderKeyOf(*e));
  }
  // The main list's order: its sort is stable, so sorting only the events listed
  // puts them as the sorted list would.
  std::stable_sort(keys.begin(), keys.end(), evlist::Before);
  std::vector<const ev::EventRecord*> out;
  out.reserve(keys.size());
  for (const evlist::OrderKey& k : keys) out.push_back(k.Record);
  return out;
}

std::string AgendaText(const std::vector<const ev::EventRecord*>& events, cal::DayNumber today, bool memos) {
  // The memo lines stand under the text column of the line.
  const std::string indent(26, ' ');
  std::string out;
  for (const ev::EventRecord* e : events) {
    out += Shown(RightTrimmed(ev::FormatEventLine(*e, today)));
    out += '\n';
    if (!memos) continue;
    // Blank memo lines are skipped, and each printed line is right-trimmed and shown as CP437
    // glyphs.
    for (int i = 1; i <= text::MemoLines::Count; ++i) {
      const std::string_view m = e->Memos.line(i);
      if (!text::Trim(m).empty()) out += indent + Shown(RightTrimmed(std::string(m))) + '\n';
    }
  }
  return out;
}

nlohmann::json AgendaJsonObject(const ev::EventRecord& event, cal::DayNumber today) {
  const ev::EventRecord* e = &event;
  {
    const bool missed = ev::IsOverdueSticky(*e, today);
    // The shown date is the sticky date while a sticky event is unacknowledged, otherwise the due
    // date. For a missed event, days_left is the negated count from StickyNumber to today, so one
    // missed three days ago gives -3.
    const cal::CalendarDate& shown = e->Sticky && !e->StickyAcknowledged ? e->StickyDate : e->DueDate;
    nlohmann::json memos = nlohmann::json::array();
    for (int i = 1; i <= text::MemoLines::Count; ++i) {
      const std::string_view m = e->Memos.line(i);
      if (!text::Trim(m).empty()) memos.push_back(Utf8(RightTrimmed(std::string(m))));
    }
    // A position of 0 yields an empty description string rather than a lookup.
    const int position = cat::CategoryPosition(e->Category);
    nlohmann::json o = {
        {"date", IsoDate(shown)},
        {"due", IsoDate(e->DueDate)},
        {"weekday", cal::WeekdayName(shown.Month, shown.Day, shown.Year)},
        {"days_left",
         missed ? -cal::DaysBetween(e->StickyNumber, today) : cal::DaysBetween(today, e->DueNumber)},
        {"frequency", ev::FormatFrequencyText(*e)},
        {"text", Utf8(RightTrimmed(e->Text))},
        {"memos", memos},
        {"category", std::string(1, e->Category)},
        {"category_description", position ? Utf8(cat::CategoryDescription(position)) : std::string()},
        {"warning_days", e->WarningDays},
        {"warning_in_weekdays", e->WarnInWeekdays},
        {"sticky", e->Sticky},
        {"missed", missed},
        {"end",
         e->EndNumber == cal::NoEndDate ? nlohmann::json(nullptr) : nlohmann::json(IsoDate(e->EndDate))},
    };
    return o;
  }
}

std::string AgendaJson(const std::vector<const ev::EventRecord*>& events, cal::DayNumber today) {
  nlohmann::json array = nlohmann::json::array();
  for (const ev::EventRecord* e : events) array.push_back(AgendaJsonObject(*e, today));
  // Indent of 2 plus a final newline; with no events the output is "[]".
  return array.dump(2) + "\n";
}

bool ReadOutputSettings(const std::string& optionText) {
  // The order of these steps matters: the toolkit and open mode come first, then the command tail
  // the option reader consumes, then the defaults that reading overrides.
  tui::InitToolkit();
  platform::RememberOpenMode();
  CaptureCommandTail(optionText);
  SetDefaults();
  // Option errors are reported on standard error and skipped; standard output is data.
  OptionErrorsContinue = true;
  // Console output is diverted to standard error only while the options are read.
  // OptionErrorsContinue lets a bad option be reported and skipped instead of ending the run.
  const int saved = platform::DivertConsoleToErrors();
  ReadStartupOptions();
  platform::RestoreConsoleOutput(saved);
  OptionErrorsContinue = false;

  // Nothing of the run is written: no history (the list is updated in memory only).
  Settings.UseHistory = false;
  hist::SuppressHistory = true;
  evlist::List.ReadOnly = true;

  std::string& name = Settings.EventFileName;
  // Wildcards are refused here, before FinishEventFileName completes the name.
  if (name.find_first_of("*?") != std::string::npos) {
    platform::ErrorWriteLine("lorvet: invalid event file name " + name);
    return false;
  }
  FinishEventFileName();

  // Category file problems are only warnings: each goes to standard error, with its line when it
  // has one, and the run goes on.
  for (const cat::CategoryFileProblem& p : cat::LoadCategoryFile(name))
    platform::ErrorWriteLine("lorvet: " + cat::CategoryFileName + ": " + Utf8(p.message) +
                             (p.line.empty() ? "" : ": " + Utf8(p.line)));
  return true;
}

bool LoadForOutput(const std::string& optionText) {
  if (!ReadOutputSettings(optionText)) return false;
  const std::string& name = Settings.EventFileName;
  // The load waits a moment for a writer's lock on the file, as lorvupd does.
  if (!platform::EntryExists(name)) {
    platform::ErrorWriteLine("lorvet: cannot read " + name + ": there is no such file.");
    return false;
  }
  OutputListUI ui(name);
  evlist::ResetList();
  evfile::LoadEventFile(name, ui);
  if (ui.Failed()) return false;
  // Nothing here saves the file: the dates are those the full screen, run on each
  // day since the file was written, would have saved.
  if (const auto written = platform::FileModifiedTime(name)) {
    const cal::DayNumber saved = cal::DayNumberOf(LocalDateOf(*written));
    for (ev::EventRecord* e = evlist::List.First; e; e = e->Next)
      rec::CatchUpAsDailyRuns(*e, saved, cal::Today());
  }
  // BringUpToDate takes the flag by reference; passing false keeps history out of the update.
  bool useHistory = false;
  evlist::BringUpToDate(ui, useHistory);
  // The list stays in file order: the agenda sorts only what it lists.
  return true;
}

int EndDataOutput(int code) {
  const int error = platform::CloseConsoleOutput();
  // EPIPE counts as success, because a reader that closes early (as "| head -1" does) has taken
  // all it wanted.
  if (error == 0 || error == EPIPE) return code;
  platform::ErrorWriteLine(std::string("lorvet: cannot write the output: ") + std::strerror(error));
  return OutputError;
}

char AgendaCategory(char asked) {
  if (asked) return asked;
  // The category the full screen starts on: the default one, else the table's first.
  const std::string& codes = cat::CategoryCodes;
  // std::max raises a position below 1 to 1, so a default category missing from the table falls
  // back to the first code. An empty table gives AllCategoriesCode.
  const int index = std::max(cat::CategoryPosition(Settings.DefCat), 1);
  return index >= 1 && index <= static_cast<int>(codes.size()) ? codes[static_cast<std::size_t>(index - 1)]
                                                               : cat::AllCategoriesCode;
}

int RunAgenda(const OutputRequest& request) {
  // Data mode is set before either path writes anything.
  platform::UseConsoleForData();
  // Range, month and --format requests take the other path, which checks its date words before
  // loading the file itself.
  if (UsesRange(request)) return EndDataOutput(RunAgendaRange(request));
  if (!LoadForOutput(request.OptionText)) return OutputError;
  const char category = AgendaCategory(request.Category);
  const cal::DayNumber today = cal::Today();
  const auto events = AgendaEvents(evlist::List, today, category, request.Days);
  const std::string out = request.Json ? AgendaJson(events, today) : AgendaText(events, today, request.Memos);
  platform::ConsoleWriteRaw(out);
  // The exit code is OutputNone when nothing was listed and OutputListed otherwise, unless closing
  // the output reports a write error.
  return EndDataOutput(events.empty() ? OutputNone : OutputListed);
}

}  // namespace lv::app
