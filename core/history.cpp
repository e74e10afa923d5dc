// The history file: opening it at the first record of a run, appending, commit
// and rollback.
#include "core/history.hpp"

#include "core/eventlist.hpp"
#include "core/paths.hpp"
#include "core/recordline.hpp"
#include "platform/fs.hpp"
#include "text/text.hpp"

namespace lv::hist {

namespace {

constexpr std::size_t FlushThreshold = 64 * 1024;

void Flush() {
  HistoryFile& h = History;
  if (!h.Pending.empty() && h.File.IsOpen()) (void)h.File.Write(h.Pending);
  h.Pending.clear();
}

// Opens (or creates) the history file exclusively for the rest of the run and
// remembers what it was like, so that a discarded run can put it back.
bool OpenHistory() {
  HistoryFile& h = History;
  platform::OpenModeGuard mode(2, 1);
  platform::FileStatus s = platform::OpenFile(h.HistoryFileName, h.File);
  if (s == platform::FileStatus::Ok) {
    h.ExistedAtOpen = true;
    h.SizeAtOpen = h.File.Size();
    const auto when = platform::FileModifiedTime(h.File.Path());
    h.TimeAtOpen = when ? *when : std::time(nullptr);
    s = h.File.SeekEnd();
  } else if (s == platform::FileStatus::NotFound) {
    s = platform::CreateOrEmpty(h.HistoryFileName, h.File);
    h.ExistedAtOpen = false;
    h.SizeAtOpen = 0;
    h.TimeAtOpen = std::time(nullptr);
  }
  if (s != platform::FileStatus::Ok) {
    h.File.Close();
    return false;
  }
  h.HistoryCount = 0;
  h.Pending.clear();
  h.HistoryOpen = true;
  return true;
}

}  // namespace

std::string FormatHistoryLine(const EventRecord& r) {
  std::string s = cal::DateText(r.Sticky ? r.StickyDate : r.DueDate);
  s += ' ';
  s += text::PadRight(ev::FormatShortFrequencyText(r) + (r.Sticky ? "+" : ""), 5);
  s += cal::ZeroPad(r.WarningDays, 4);
  if (r.WarnInWeekdays) s += 'W';
  s += ' ';
  s += rec::JoinTextAndMemos(r);
  return s;
}

void WriteHistoryRecord(const EventRecord& r, bool& useHistory, evlist::ListUI& ui) {
  if (!useHistory || evlist::List.SuppressHistory) return;
  HistoryFile& h = History;
  if (!h.HistoryOpen && !OpenHistory()) {
    ui.ReportHistoryOpenError(h.HistoryFileName);
    useHistory = false;
    return;
  }
  h.Pending += FormatHistoryLine(r);
  h.Pending += "\r\n";
  const std::string more = rec::FormatContinuationLine(r);
  if (!more.empty()) {
    h.Pending += more;
    h.Pending += "\r\n";
  }
  ++h.HistoryCount;
  if (!h.Batching || h.Pending.size() >= FlushThreshold) Flush();
}

int CommitHistory() {
  HistoryFile& h = History;
  if (!h.HistoryOpen) return 0;
  Flush();
  h.File.Close();
  h.HistoryOpen = false;
  return h.HistoryCount;
}

void RollBackHistory() {
  HistoryFile& h = History;
  if (!h.HistoryOpen) return;
  h.Pending.clear();
  const std::string path = h.File.Path();
  if (!h.ExistedAtOpen) {
    // Removed while still locked, so nobody writes to it in between.
    platform::DeleteFile(path);
    h.File.Close();
  } else {
    (void)h.File.Truncate(h.SizeAtOpen);
    h.File.Close();
    platform::SetFileModifiedTime(path, h.TimeAtOpen);
  }
  h.HistoryOpen = false;
}

void BeginHistoryBatch() { History.Batching = true; }

void EndHistoryBatch() {
  History.Batching = false;
  Flush();
}

void ResetHistory() {
  HistoryFile& h = History;
  if (h.HistoryOpen) CommitHistory();
  h.File.Close();
  h.Pending.clear();
  h.Batching = false;
  h.HistoryOpen = false;
  h.HistoryCount = 0;
}

std::string OpenErrorText(const std::string& fileName) {
  return "Error opening history file " + paths::ShortenPath(fileName, 30);
}

}  // namespace lv::hist
