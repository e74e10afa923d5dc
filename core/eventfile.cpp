// Loading the event file into the event list, and rewriting it from the list.
#include "core/eventfile.hpp"

#include "core/eventlist.hpp"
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

}  // namespace

void LoadEventFile(const std::string& fileName, evlist::ListUI& ui) {
  evlist::EventList& l = evlist::List;
  platform::File file;
  FileStatus status;
  {
    platform::OpenModeGuard mode(0, 4);
    status = platform::OpenFile(fileName, file);
  }
  if (status == FileStatus::NotFound) return;  // a new file
  if (status != FileStatus::Ok) {
    l.Incomplete = true;
    ui.ReportEventFileError(fileName, status);
    return;
  }

  l.RecordCapacity = evlist::ComputeRecordCapacity();
  int lineNumber = 0, recordLines = 0;
  EventRecord* last = nullptr;  // the record the next continuation line belongs to
  bool lastRejected = false;
  bool aborted = false;
  platform::LineReader reader(file);
  std::string raw;
  const std::string loading = " Loading lorveter file: " + fileName + " - ";
  while (reader.Next(raw)) {
    if (raw.empty()) continue;
    ++lineNumber;
    ui.ShowMessage(loading + std::to_string(lineNumber));
    const std::string_view line = std::string_view(raw).substr(0, MaxLineLength);
    const std::string first = text::GetWord(line, 1);

    if (!first.empty() && first[0] == '.') {
      if (!last) {
        // Before any record line it belongs to nothing; it is kept where it was.
        l.OrphanLines.push_back(raw);
        continue;
      }
      // After a rejected record line it is checked but changes nothing, and it
      // goes back into the file with that line.
      EventRecord scratch;
      EventRecord& target = lastRejected ? scratch : *last;
      const rec::DataError e = rec::ParseContinuationLine(line, target);
      if (lastRejected) l.RejectedLines.push_back(raw);
      if (e.Failed) {
        if (!ui.AskIgnoreDataError(lineNumber, std::string(line.substr(1)), e.Column, e.Carets)) {
          Abandon();
          return;
        }
        if (!lastRejected) l.RejectedContinuations[last].push_back(raw);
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
    const rec::DataError e = rec::ParseRecordLine(line, *r);
    lastRejected = e.Failed;
    if (!e.Failed) {
      ++l.EventCount;
      continue;
    }
    l.RejectedLines.push_back(raw);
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

SaveResult WriteEventFile(const std::string& fileName, bool backup, evlist::ListUI& ui) {
  SaveResult result;
  const evlist::EventList& l = evlist::List;
  if (l.Incomplete) {
    result.Status = FileStatus::Denied;
    result.NotHeld = true;
    return result;
  }
  // The exclusive lock on the old file keeps lorvupd out until the new one is in place.
  platform::File original;
  {
    platform::OpenModeGuard mode(2, 1);
    result.Status = platform::OpenFile(fileName, original);
  }
  if (result.Status != FileStatus::Ok && result.Status != FileStatus::NotFound) return result;

  platform::Rewrite out;
  result.Status = out.Begin(original.IsOpen() ? original.Path() : fileName);
  if (result.Status != FileStatus::Ok) return result;
  for (const std::string& line : l.OrphanLines) out.WriteLine(line);
  for (const EventRecord* r = l.First; r; r = r->Next) {
    if (r->Deleted) continue;
    ++result.Saved;
    out.WriteLine(rec::FormatRecordLine(*r));
    const std::string more = rec::FormatContinuationLine(*r);
    if (!more.empty()) out.WriteLine(more);
    if (const auto it = l.RejectedContinuations.find(r); it != l.RejectedContinuations.end())
      for (const std::string& line : it->second) out.WriteLine(line);
    ui.ShowSaveProgress(result.Saved);
  }
  for (const std::string& line : l.RejectedLines) out.WriteLine(line);
  result.Status = out.Commit(backup ? BackupName(fileName) : std::string());
  return result;
}

SaveOutcome SaveEventFile(const std::string& fileName, bool backup, evlist::ListUI& ui) {
  SaveOutcome outcome;
  outcome.File = WriteEventFile(fileName, backup, ui);
  if (!outcome.File.Ok()) return outcome;
  outcome.HistoryWasOpen = hist::History.HistoryOpen;
  outcome.HistoryAdded = hist::CommitHistory();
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
