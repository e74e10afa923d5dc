// lorvupd: validate the record, stream the event file through a temporary copy
// without the replaced events, append the record, rename it into place.
#include "batch/lorvupd.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>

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
#include "text/cp437.hpp"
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

// Whether a line is removed by the key: at least key length + 14 bytes long, with
// a text (word 4, after three words and their blanks) that begins with the key,
// case-sensitively. Decided on the bytes as they come, so that a long line can be
// looked at in parts.
class KeyMatch {
 public:
  enum Answer { Undecided, Removed, Kept };
  explicit KeyMatch(std::string_view key) : key_(key) {}

  Answer Feed(std::string_view bytes) {
    std::size_t i = 0;
    while (answer_ == Undecided && stage_ < Matched && i < bytes.size()) {
      const char c = bytes[i];
      if (stage_ == Comparing) {
        if (c != key_[matched_]) return answer_ = Kept;
        if (++matched_ == key_.size()) stage_ = Matched;
        ++i;
      } else if ((stage_ % 2 == 0) == (c == ' ')) {
        ++i;  // still in the blanks or in the word of this stage
      } else {
        ++stage_;  // the byte begins the next stage
      }
    }
    length_ += bytes.size();
    if (stage_ == Matched && length_ >= key_.size() + 14) answer_ = Removed;
    return answer_;
  }
  // At the end of the line.
  Answer End() {
    if (answer_ == Undecided) answer_ = Kept;
    return answer_;
  }

 private:
  // Stages 0 to 5 pass three words with the blanks before them, 6 the blanks before word 4.
  static constexpr int Comparing = 7, Matched = 8;
  std::string_view key_;
  int stage_ = 0;
  std::size_t matched_ = 0, length_ = 0;
  Answer answer_ = Undecided;
};

// Lines come in parts of at most this many bytes: a line of any length is copied
// through without being held whole.
constexpr std::size_t LinePartBytes = 65536;

}  // namespace

UpdateOutcome UpdateEventFile(const std::string& path, const std::string& key, const std::string& record,
                              Progress& progress, int lockWaitMs) {
  platform::File original;
  bool created = false;
  // Another lorvupd or a lorvet saving holds the lock for a moment: wait our turn.
  switch (evfile::OpenForRewrite(path, lockWaitMs, original, created)) {
    case evfile::AppendOutcome::Written:
      break;
    case evfile::AppendOutcome::WriteError:
      return UpdateOutcome::WriteError;
    default:
      return UpdateOutcome::ReadError;
  }

  // The exclusive lock on the original is held until the new file is in place.
  platform::Rewrite out;
  out.HashContent(false);  // nobody compares the new contents afterwards
  if (out.Begin(original.Path()) != platform::FileStatus::Ok) {
    // An empty file this run created is not left behind.
    if (created && original.Size() == 0) platform::DeleteFile(original.Path());
    return UpdateOutcome::WriteError;
  }

  progress.Start("Loading lorveter file: ", original.Path());
  platform::LineReader reader(original);
  std::string_view part;
  bool ends = true;
  long read = 0, stored = 0;
  bool lastRecordRemoved = false, removedAny = false, failed = false;
  for (;;) {
    const std::int64_t lineStart = reader.Offset();
    if (!reader.NextPart(part, ends, LinePartBytes)) break;
    progress.Count(++read);
    bool remove = false;
    if (!key.empty() && !part.empty() && part[0] == '.') {
      remove = lastRecordRemoved;
    } else if (!key.empty() && !part.empty()) {
      KeyMatch match(key);
      KeyMatch::Answer answer = match.Feed(part);
      // A long line is looked at as far as the answer needs, then read again
      // from its start if it stays.
      bool lookedAhead = false;
      while (answer == KeyMatch::Undecided && !ends && !failed) {
        failed = !reader.NextPart(part, ends, LinePartBytes);
        answer = match.Feed(part);
        lookedAhead = true;
      }
      remove = match.End() == KeyMatch::Removed;
      if (!remove && lookedAhead && !failed)
        failed = !reader.Rewind(lineStart) || !reader.NextPart(part, ends, LinePartBytes);
      if (remove) lastRecordRemoved = removedAny = true;
    }
    // An empty line belongs to no record: the loader skips it, so a continuation
    // line after it still belongs to the record before it.
    if (!remove && !part.empty()) lastRecordRemoved = false;
    while (!ends && !failed) {
      if (!remove) out.Write(part);
      failed = !reader.NextPart(part, ends, LinePartBytes);
    }
    if (failed) break;
    if (!remove) {
      out.WriteLine(part);
      ++stored;
    }
  }
  progress.Finish(read);
  if (failed || reader.Failed()) return UpdateOutcome::ReadError;

  progress.Start("Updating lorveter file: ", original.Path());
  out.WriteLine(record);
  ++stored;
  const bool written = out.Commit() == platform::FileStatus::Ok;
  progress.Finish(stored);
  if (!written && created && original.Size() == 0) platform::DeleteFile(original.Path());
  original.Close();
  if (!written) return UpdateOutcome::WriteError;
  return removedAny ? UpdateOutcome::Replaced : UpdateOutcome::Added;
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

// Bytes from outside (the record, a path) on the console: a control byte is shown
// as the glyph the full screen gives it, so that nothing in them acts on the terminal.
void WriteData(std::string_view cp437) { platform::ConsoleWriteRaw(text::Cp437ToUtf8(cp437, true)); }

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
    WriteData(text::Utf8ToCp437(path_));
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
  // A file in a directory that takes no new file is rewritten in place after its
  // previous contents are copied here, as lorvet does.
  platform::SetInPlaceCopyDirectory(paths::UserDirectory());
  platform::ConsoleWriteLine(Banner);
  const Command cmd = SplitCommand(commandTail);
  const Validation v = ValidateRecord(cmd.Record);
  if (!v.Ok) {
    platform::ConsoleWriteLine(v.Message);
    WriteData(v.Record);
    platform::ConsoleWriteLine();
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
