// lorvupd: validate the record, stream the event file through a temporary copy
// without the replaced events, append the record, rename it into place.
#include "batch/lorvupd.hpp"

#include <algorithm>

#include "core/event.hpp"
#include "core/eventappend.hpp"
#include "core/paths.hpp"
#include "core/recordline.hpp"
#include "core/recurrence.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/env.hpp"
#include "platform/file.hpp"
#include "platform/fs.hpp"
#include "text/text.hpp"

namespace lv::batch {

Command SplitCommand(const std::string& tail) {
  std::string t = tail;
  std::replace(t.begin(), t.end(), '\t', ' ');
  t = text::Trim(t);
  Command c;
  c.Key = text::GetWord(t, 1);
  std::replace(c.Key.begin(), c.Key.end(), '_', ' ');
  if (c.Key == "*") c.Key.clear();
  c.Record = text::Trim(text::DeleteWord(t, 1));
  return c;
}

namespace {

Validation Invalid(const std::string& message, const std::string& record, int column, int carets) {
  return Validation{false, message, column, carets, record};
}

}  // namespace

Validation ValidateRecord(const std::string& record) {
  std::string rec = record;
  if (text::WordCount(rec) < 4)
    return Invalid("Required fields missing", rec, static_cast<int>(rec.size()) + 1, 15);
  const std::string w1 = text::GetWord(rec, 1);
  cal::CalendarDate date;
  if (!cal::ParseDateText(w1, date))
    return Invalid("Due Date missing or invalid", rec, text::WordPosition(rec, 1),
                   static_cast<int>(w1.size()));
  ev::Frequency f;
  const ev::FrequencyReading reading = ev::ParseFrequencyText(text::GetWord(rec, 2), f);
  if (reading == ev::FrequencyReading::Invalid)
    return Invalid("Invalid frequency code", rec, text::WordPosition(rec, 2), 1);
  if (reading == ev::FrequencyReading::Floating) {
    // The stored record carries the date the floating rule gives.
    const cal::CalendarDate first = rec::FirstFloatingDate(f, date);
    rec = cal::ZeroPad(first.Month, 2) + "/" + cal::ZeroPad(first.Day, 2) + "/" + std::to_string(first.Year) +
          " " + text::GetWords(rec, 2, 0);
  }
  int days = 0;
  bool weekdays = false;
  if (!rec::ParseWarningField(text::GetWord(rec, 3), days, weekdays))
    return Invalid("Invalid warning-day value", rec, text::WordPosition(rec, 3), 2);
  Validation ok;
  ok.Record = rec;
  return ok;
}

namespace {

std::string FindIn(const std::vector<std::string>& dirs) {
  for (const auto& d : dirs) {
    const std::string candidate = paths::JoinPath(d, EventFileBaseName);
    if (paths::IsPlainFile(candidate)) return platform::ExpandPath(candidate);
  }
  return {};
}

}  // namespace

std::string LocateEventFile() {
  std::vector<std::string> first{"."};
  for (auto& d : paths::SearchPathDirs(platform::GetEnv("DPATH"))) first.push_back(d);
  std::string found = FindIn(first);
  if (found.empty()) {
    std::vector<std::string> second{"."};
    for (auto& d : paths::SearchPathDirs(platform::GetEnv("PATH"))) second.push_back(d);
    found = FindIn(second);
  }
  return found.empty() ? platform::ExpandPath(EventFileBaseName) : found;
}

namespace {

// A line removed by the key: a record line whose text (word 4) begins with it.
bool MatchesKey(std::string_view line, const std::string& key) {
  if (line.size() < key.size() + 14) return false;
  // Skip three words and the blanks after them: word 4 starts there.
  std::size_t i = 0;
  for (int word = 0; word < 3; ++word) {
    while (i < line.size() && line[i] == ' ') ++i;
    while (i < line.size() && line[i] != ' ') ++i;
  }
  while (i < line.size() && line[i] == ' ') ++i;
  return i < line.size() && line.compare(i, key.size(), key) == 0;
}

}  // namespace

UpdateOutcome UpdateEventFile(const std::string& path, const std::string& key, const std::string& record,
                              Progress& progress, int lockWaitMs) {
  long read = 0, stored = 0;
  bool lastRecordRemoved = false, removedAny = false;
  evfile::AppendSteps steps;
  steps.Keep = [&](std::string_view line) {
    if (!key.empty() && !line.empty() && line[0] != '.' && MatchesKey(line, key)) {
      lastRecordRemoved = removedAny = true;
      return false;
    }
    if (!key.empty() && !line.empty() && line[0] == '.' && lastRecordRemoved) return false;
    // An empty line belongs to no record: the loader skips it, so a continuation
    // line after it still belongs to the record before it.
    if (!line.empty()) lastRecordRemoved = false;
    ++stored;
    return true;
  };
  steps.Finish = [&](std::vector<std::string>& added) {
    added.push_back(record);
    ++stored;
    return true;
  };
  int phase = 0;  // 1 loading, 2 updating
  steps.Phase = [&](bool writing, const std::string& file) {
    if (writing) progress.Finish(read);
    progress.Start(writing ? "Updating lorveter file: " : "Loading lorveter file: ", file);
    phase = writing ? 2 : 1;
  };
  steps.Count = [&](long count) { progress.Count(read = count); };
  const evfile::AppendOutcome outcome = evfile::RewriteWithAdded(path, lockWaitMs, steps);
  if (phase) progress.Finish(phase == 2 ? stored : read);
  switch (outcome) {
    case evfile::AppendOutcome::Written:
      return removedAny ? UpdateOutcome::Replaced : UpdateOutcome::Added;
    case evfile::AppendOutcome::ReadError:
      return UpdateOutcome::ReadError;
    default:
      return UpdateOutcome::WriteError;
  }
}

std::string OutcomeText(UpdateOutcome outcome) {
  switch (outcome) {
    case UpdateOutcome::Added:
      return std::string("Record added to ") + EventFileBaseName;
    case UpdateOutcome::Replaced:
      return std::string("Record replaced in ") + EventFileBaseName;
    case UpdateOutcome::NoMemory:
      return "Insufficient memory to process all lorveters";
    case UpdateOutcome::ReadError:
      return std::string("Error reading ") + EventFileBaseName;
    case UpdateOutcome::WriteError:
      return std::string("Error writing ") + EventFileBaseName;
  }
  return {};
}

int ExitStatusOf(UpdateOutcome outcome) {
  return outcome == UpdateOutcome::Added || outcome == UpdateOutcome::Replaced ? ExitDone : ExitFileError;
}

const char* const UsageLines[] = {
    "Usage: lorvupd key date frequency warning text...",
    "",
    "Adds an event line to LORVETER.DAT, or replaces every event whose text begins",
    "with the key (case-sensitive; \"_\" in the key stands for a blank, \"*\" adds",
    "without replacing). For example:",
    "  lorvupd Dentist 03/15/2027 O 3 Dentist at 4pm",
    "  lorvupd * 03/15/2027 M+ 5W Pay rent",
    "",
    "The event file is looked for in the current directory and the DPATH",
    "directories, then the current directory and the PATH directories; when it is",
    "found nowhere, it is created in the current directory. While another program",
    "writes it, lorvupd waits up to 10 seconds for its turn.",
    "",
    "Exit status: 0 record added or replaced, 1 command-line or validation error,",
    "2 the event file could not be read or written.",
    nullptr,
};

namespace {

// On a terminal the count is redrawn at most every 50 ms and at the end, and the
// row is cleared afterwards; elsewhere each line is written once, with its final count.
class ConsoleProgress : public Progress {
 public:
  ConsoleProgress() : terminal_(platform::ConsoleIsTerminal()) {}

  void Start(const std::string& label, const std::string& path) override {
    label_ = label;
    path_ = path;
    last_ = -1000;
    if (terminal_) Draw(0);
  }
  void Count(long count) override {
    if (!terminal_ || (count & 255) != 0) return;
    const auto now = platform::SteadyMilliseconds();
    if (now - last_ >= 50) {
      Draw(count);
      last_ = now;
    }
  }
  void Finish(long count) override {
    if (terminal_) {
      Draw(count);
      platform::ConsoleClearRow();
      platform::ConsoleFlush();
    } else {
      Line(count);
      platform::ConsoleWriteLine();
    }
  }

 private:
  void Line(long count) {
    platform::ConsoleWrite(label_);
    platform::ConsoleWriteRaw(path_);
    platform::ConsoleWrite(" - " + std::to_string(count));
  }
  void Draw(long count) {
    platform::ConsoleClearRow();
    Line(count);
    platform::ConsoleFlush();
  }
  bool terminal_;
  std::string label_, path_;
  std::int64_t last_ = 0;
};

}  // namespace

int RunLorvupd(const std::string& commandTail) {
  platform::RememberOpenMode();
  platform::IgnoreFileSizeSignal();
  cal::InitToday();
  platform::ConsoleWriteLine(Banner);
  const Command cmd = SplitCommand(commandTail);
  const Validation v = ValidateRecord(cmd.Record);
  if (!v.Ok) {
    platform::ConsoleWriteLine(v.Message);
    platform::ConsoleWriteLine(v.Record);
    platform::ConsoleWriteLine(std::string(std::max(0, v.Column - 1), ' ') + std::string(v.Carets, '^'));
    if (text::Trim(commandTail).empty()) {
      // Called without arguments: how it is called.
      for (const char* const* line = UsageLines; *line; ++line) platform::ConsoleWriteLine(*line);
    }
    return ExitInvalid;
  }
  ConsoleProgress progress;
  const UpdateOutcome outcome = UpdateEventFile(LocateEventFile(), cmd.Key, v.Record, progress);
  platform::ConsoleWriteLine(OutcomeText(outcome));
  return ExitStatusOf(outcome);
}

}  // namespace lv::batch
