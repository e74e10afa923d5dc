// Loading the event file into the event list, and rewriting it from the list.
#include "core/eventfile.hpp"

#include "core/eventlist.hpp"
#include "core/filemerge.hpp"
#include "core/history.hpp"
#include "core/paths.hpp"
#include "core/recordline.hpp"
#include "text/text.hpp"

namespace lv::evfile {

using ev::EventRecord;
using platform::FileStatus;

namespace {

// Loading stopped with a list that does not hold the file: drop it, and make
// sure what is left can never be saved over the file.
void Abandon() {
  evlist::ReleaseList(false);
  evlist::List.Incomplete = true;
}

rec::DataError TooLong(std::size_t column) { return rec::DataError{true, static_cast<int>(column), 1}; }

class LoadingProgress final : public evlist::ProgressText {
 public:
  explicit LoadingProgress(const std::string& fileName) : head_(" Loading lorveter file: " + fileName + " - ") {}
  void Write(std::string& out) const override { out.append(head_).append(std::to_string(Line)); }
  int Line = 0;

 private:
  std::string head_;
};

}  // namespace

void LoadEventFile(const std::string& fileName, evlist::ListUI& ui) {
  evlist::EventList& l = evlist::List;
  platform::File file;
  FileStatus status;
  {
    // lorvupd or another lorvet's save holds the lock for a moment.
    platform::OpenModeGuard mode(platform::ReadShared);
    status = platform::OpenFileWaitingForLock(fileName, file, LockWaitMs);
  }
  // Under the file's lock: another run's commit falls wholly before or after.
  hist::NoteHistoryLength();
  if (status == FileStatus::NotFound) return;  // a new file
  if (status != FileStatus::Ok) {
    l.Incomplete = true;
    ui.ReportEventFileError(fileName, status);
    return;
  }

  l.LoadedIdentity = platform::IdentityOf(file);
  l.RecordCapacity = evlist::ComputeRecordCapacity();
  int lineNumber = 0, recordLines = 0;
  EventRecord* last = nullptr;  // the record the next continuation line belongs to
  bool lastRejected = false;
  bool aborted = false;
  platform::LineReader reader(file);
  std::string_view raw;
  // The progress text, " Loading lorveter file: NAME - n", built only where it is shown.
  const bool progress = ui.ShowsProgress();
  LoadingProgress loading(fileName);
  const evlist::ProgressShown loadingShown(ui);
  while (reader.Next(raw)) {
    if (raw.empty()) continue;
    ++lineNumber;
    if (progress) {
      loading.Line = lineNumber;
      ui.ShowProgress(loading);
    }
    const std::string_view line = raw.substr(0, MaxLineLength);
    const std::size_t firstWord = line.find_first_not_of(' ');

    if (firstWord != std::string_view::npos && line[firstWord] == '.') {
      if (!last) {
        // Before any record line it belongs to nothing; it is kept where it was.
        l.OrphanLines.emplace_back(raw);
        continue;
      }
      // It is read into a copy and applied only when every word is right, so a
      // rejected line changes nothing. After a rejected record line it changes
      // nothing either, and it goes back into the file with that line.
      const rec::DataError e = ApplyContinuationLine(raw, *last, !lastRejected);
      if (lastRejected) l.RejectedLines.emplace_back(raw);
      if (!lastRejected && last->LoadIndex >= 0 && !l.ReadOnly) {
        std::uint64_t& h = l.LoadedLines[static_cast<std::size_t>(last->LoadIndex)];
        h = ExtendFormHash(h, raw);
      }
      if (e.Failed) {
        if (!ui.AskIgnoreDataError(lineNumber, std::string(line.substr(1)), e.Column, e.Carets)) {
          Abandon();
          return;
        }
        if (!lastRejected) l.RejectedContinuations[last].emplace_back(raw);
      }
      continue;
    }

    ++recordLines;
    EventRecord* r = evlist::AppendRecord();
    if (!r) {
      if (!ui.AskTruncate(lineNumber - 1)) {
        Abandon();
        return;
      }
      --lineNumber;
      aborted = true;
      break;
    }
    last = r;
    // A longer line is not cut: it is refused where it grows too long, and kept.
    const rec::DataError e =
        raw.size() > MaxLineLength ? TooLong(MaxLineLength + 1) : rec::ParseRecordLine(line, *r);
    lastRejected = e.Failed;
    if (!e.Failed) {
      ++l.EventCount;
      if (l.ReadOnly) continue;
      r->LoadIndex = static_cast<std::int32_t>(l.LoadedLines.size());
      l.LoadedLines.push_back(ExtendFormHash(EmptyFormHash, raw));
      continue;
    }
    l.RejectedLines.emplace_back(raw);
    if (!ui.AskIgnoreDataError(lineNumber, std::string(line), e.Column, e.Carets)) {
      Abandon();
      return;
    }
  }
  if (reader.Failed()) {
    // What was read stays, but it is not the whole file.
    l.Incomplete = true;
    ui.ReportEventFileError(fileName, FileStatus::IoError);
    return;
  }
  l.LoadedLines.shrink_to_fit();  // a large list keeps no spare half
  if (!aborted)
    ui.ShowMessage(" Lorveter file " + fileName + " loaded: " + std::to_string(recordLines) + " events.");
}

std::string DataErrorHeading(int lineNumber) {
  return "  Data error on line " + std::to_string(lineNumber) + ".  Contents:";
}

std::string TruncateQuestion(int recordNumber) {
  return "Truncate file at record " + std::to_string(recordNumber) + "?";
}

bool SaveIsDiscarded(bool anyActive, bool quickModeActive, bool listChanged, bool autoUpdated) {
  return (!anyActive && quickModeActive) || (!listChanged && !autoUpdated);
}

std::string BackupName(const std::string& fileName) {
  return paths::DirOf(fileName) + paths::NameOf(fileName) + ".BAK";
}

namespace {

// Writes the new file beside the old one and puts it in place. With history, the
// run's records are made durable with a marker of the event file's contents
// before and after, right before the replacement, and committed right after it.
SaveOutcome WriteAndReplace(const std::string& fileName, bool backup, evlist::ListUI& ui, bool withHistory,
                            bool* useHistory, platform::FileIdentity* written = nullptr) {
  SaveOutcome outcome;
  SaveResult& result = outcome.File;
  const evlist::EventList& l = evlist::List;
  if (l.Incomplete) {
    result.Status = FileStatus::Denied;
    result.NotHeld = true;
    return outcome;
  }
  // The exclusive lock on the old file keeps lorvupd out until the new one is in place.
  platform::File original;
  {
    platform::OpenModeGuard mode(platform::ReadWriteExclusive);
    result.Status = platform::OpenFileWaitingForLock(fileName, original, LockWaitMs);
  }
  if (result.Status != FileStatus::Ok && result.Status != FileStatus::NotFound) return outcome;
  // Another program wrote the file since it was loaded: its changes join the list
  // first, under the lock, so that nothing it wrote is lost.
  if (original.IsOpen()) {
    outcome.Merge = MergeIfChanged(original, ui, useHistory);
    if (outcome.Merge.Failed) {
      result.Status = FileStatus::IoError;
      return outcome;
    }
  }

  platform::Rewrite out;
  result.Status = out.Begin(original.IsOpen() ? original.Path() : fileName);
  if (result.Status != FileStatus::Ok) return outcome;
  for (const std::string& line : l.OrphanLines) out.WriteLine(line);
  std::string lines;
  for (const EventRecord* r = l.First; r; r = r->Next) {
    if (r->Deleted) continue;
    ++result.Saved;
    lines.clear();
    AppendRecordForm(lines, *r);
    for (std::size_t start = 0;;) {
      const std::size_t nl = lines.find('\n', start);
      out.WriteLine(
          std::string_view(lines).substr(start, nl == std::string::npos ? std::string::npos : nl - start));
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
    ui.ShowSaveProgress(result.Saved);
  }
  for (const std::string& line : l.RejectedLines) out.WriteLine(line);
  result.Status = out.Prepare();
  if (result.Status != FileStatus::Ok) return outcome;

  bool prepared = false;
  if (withHistory && hist::History.HistoryOpen) {
    outcome.HistoryWasOpen = true;
    const platform::ContentId before =
        original.IsOpen() ? platform::IdentifyFile(original.Path()) : platform::ContentId{};
    prepared = hist::PrepareCommit(out.TargetPath(), before, out.NewContent(), out.InPlace(), l.OthersWrote);
    if (!prepared) {
      // The records cannot be made durable: they are withdrawn (the caller tells the user).
      outcome.HistoryFailed = true;
      hist::RollBackHistory();
    }
  }
  result.Status = out.Commit(backup ? BackupName(fileName) : std::string());
  if (!result.Ok()) {
    if (prepared) hist::CancelCommit();
    return outcome;
  }
  if (written) *written = out.CommittedIdentity();
  if (outcome.HistoryWasOpen && prepared) {
    const hist::CommitResult committed = hist::CommitHistory();
    outcome.HistoryAdded = committed.Added;
    outcome.HistoryFailed = committed.Failed;
  }
  return outcome;
}

}  // namespace

SaveResult WriteEventFile(const std::string& fileName, bool backup, evlist::ListUI& ui) {
  platform::FileIdentity written;
  const SaveResult result = WriteAndReplace(fileName, backup, ui, false, nullptr, &written).File;
  // The list stays open: its next write is measured against this one.
  if (result.Ok()) RememberSavedFile(written);
  return result;
}

SaveOutcome SaveEventFile(const std::string& fileName, bool backup, evlist::ListUI& ui, bool* useHistory) {
  SaveOutcome outcome = WriteAndReplace(fileName, backup, ui, true, useHistory);
  if (!outcome.File.Ok()) return outcome;
  evlist::ReleaseList(false);
  return outcome;
}

std::string UpdatingText(const std::string& fileName) {
  return " Updating lorveter file: " + paths::ShortenPath(fileName, 32) + " - ";
}

std::string RewriteErrorText(const std::string& fileName) {
  return " Error rewriting lorveter file " + paths::ShortenPath(fileName, 32);
}

std::string SavedCountText(int saved) {
  const std::string count = saved == 0   ? "No event records"
                            : saved == 1 ? "1 event record"
                                         : std::to_string(saved) + " event records";
  return " " + count + " saved to data file.";
}

std::string HistoryAddedText(int added) {
  const std::string count = added == 0   ? "No records"
                            : added == 1 ? "1 record"
                                         : std::to_string(added) + " records";
  return " " + count + " added to history file.";
}

}  // namespace lv::evfile
