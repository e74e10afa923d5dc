// The history file: this run's records in the pending file, the two-step commit
// tied to the event file's replacement, rollback, and the recovery at start.
#include "core/history.hpp"

#include <cinttypes>
#include <cstdio>

#include "core/eventlist.hpp"
#include "core/paths.hpp"
#include "core/recordline.hpp"
#include "platform/fs.hpp"
#include "text/text.hpp"

namespace lv::hist {

namespace {

constexpr std::size_t FlushThreshold = 64 * 1024;

// The commit marker: the last line of a pending file whose save is under way.
// "#COMMIT" records-bytes history-size-before, then the event file's contents
// before and after the save (exists size hash), then the event file's path in hex.
constexpr const char* MarkerWord = "#COMMIT";

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

bool Unhex(const std::string& hex, std::string& out) {
  if (hex.size() % 2) return false;
  out.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int v = 0;
    for (int k = 0; k < 2; ++k) {
      const char c = hex[i + k];
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + d;
    }
    out += static_cast<char>(v);
  }
  return true;
}

struct Marker {
  int InPlace = 0;
  std::int64_t RecordBytes = 0;
  std::int64_t HistorySize = 0;
  platform::ContentId Before, After;
  std::string EventPath;
};

std::string FormatMarker(const Marker& m) {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "%s %d %" PRId64 " %" PRId64 " %d %" PRId64 " %" PRIu64 " %d %" PRId64 " %" PRIu64 " ",
                MarkerWord, m.InPlace, m.RecordBytes, m.HistorySize, m.Before.Exists ? 1 : 0, m.Before.Size,
                m.Before.Hash, m.After.Exists ? 1 : 0, m.After.Size, m.After.Hash);
  return buf + Hex(m.EventPath) + "\n";
}

// The marker at the end of contents, when there is a whole one.
bool ParseMarker(const std::string& contents, Marker& m) {
  if (contents.empty() || contents.back() != '\n') return false;
  const std::size_t start = contents.rfind('\n', contents.size() - 2);
  const std::size_t at = start == std::string::npos ? 0 : start + 1;
  const std::string line = contents.substr(at, contents.size() - 1 - at);
  char word[16] = {};
  int beforeExists = 0, afterExists = 0, used = 0;
  if (std::sscanf(line.c_str(),
                  "%15s %d %" SCNd64 " %" SCNd64 " %d %" SCNd64 " %" SCNu64 " %d %" SCNd64 " %" SCNu64 " %n",
                  word, &m.InPlace, &m.RecordBytes, &m.HistorySize, &beforeExists, &m.Before.Size,
                  &m.Before.Hash, &afterExists, &m.After.Size, &m.After.Hash, &used) != 10 ||
      std::string(word) != MarkerWord || used <= 0)
    return false;
  m.Before.Exists = beforeExists != 0;
  m.After.Exists = afterExists != 0;
  if (!m.Before.Exists) m.Before = {};
  if (!Unhex(line.substr(static_cast<std::size_t>(used)), m.EventPath)) return false;
  return m.RecordBytes == static_cast<std::int64_t>(at) && m.HistorySize >= 0;
}

bool ReadAll(platform::File& f, std::string& out) {
  out.clear();
  if (f.Seek(0) != platform::FileStatus::Ok) return false;
  char buf[65536];
  for (;;) {
    std::size_t got = 0;
    if (f.Read(buf, sizeof buf, got) != platform::FileStatus::Ok) return false;
    if (got == 0) return true;
    out.append(buf, got);
  }
}

// Puts records at the history file's end as it was (size), flushed to disk.
bool AppendAt(platform::File& history, std::int64_t size, std::string_view records) {
  const std::int64_t now = history.Size();
  if (now < 0) return false;
  if (now > size && history.Truncate(size) != platform::FileStatus::Ok) return false;
  const bool ok = history.SeekEnd() == platform::FileStatus::Ok &&
                  history.Write(records) == platform::FileStatus::Ok &&
                  history.Sync() == platform::FileStatus::Ok;
  if (!ok) (void)history.Truncate(now < size ? now : size);
  return ok;
}

// Hands the collected records to the pending file. On a failure the pending
// file is cut back to its last whole record and the collected ones are dropped.
bool Flush() {
  HistoryFile& h = History;
  if (h.Buffer.empty()) return true;
  bool ok = h.Pending.IsOpen() && h.Pending.Write(h.Buffer) == platform::FileStatus::Ok;
  if (ok) {
    h.PendingBytes += static_cast<std::int64_t>(h.Buffer.size());
    h.HistoryCount += h.BufferedCount;
  } else if (h.Pending.IsOpen()) {
    (void)h.Pending.Truncate(h.PendingBytes);
    (void)h.Pending.Seek(h.PendingBytes);
  }
  h.Buffer.clear();
  h.BufferedCount = 0;
  return ok;
}

void CloseAll() {
  HistoryFile& h = History;
  h.Pending.Close();
  h.File.Close();
  h.Buffer.clear();
  h.BufferedCount = 0;
  h.PendingBytes = 0;
  h.Prepared = false;
  h.HistoryOpen = false;
}

// A history file this run created and never wrote is removed again.
void ForgetCreatedFile() {
  HistoryFile& h = History;
  if (!h.ExistedAtOpen && h.File.IsOpen() && h.File.Size() == 0) platform::DeleteFile(h.File.Path());
}

// Locks the history file and its pending file for the rest of the run; an
// interrupted commit of an earlier run is settled first.
bool OpenHistory() {
  HistoryFile& h = History;
  const Recovery earlier = RecoverHistory(h.HistoryFileName);
  if (earlier == Recovery::Busy || earlier == Recovery::Failed) return false;
  platform::OpenModeGuard mode(2, 1);
  platform::FileStatus s = platform::OpenFile(h.HistoryFileName, h.File);
  h.ExistedAtOpen = s == platform::FileStatus::Ok;
  if (s == platform::FileStatus::NotFound) s = platform::OpenOrCreate(h.HistoryFileName, h.File);
  if (s != platform::FileStatus::Ok) {
    h.File.Close();
    return false;
  }
  h.SizeAtOpen = h.File.Size();
  h.PendingPath = PendingName(h.File.Path());
  s = platform::CreateOrEmpty(h.PendingPath, h.Pending);
  if (s != platform::FileStatus::Ok || h.SizeAtOpen < 0) {
    ForgetCreatedFile();
    CloseAll();
    return false;
  }
  h.HistoryCount = 0;
  h.PendingBytes = 0;
  h.Buffer.clear();
  h.BufferedCount = 0;
  h.Prepared = false;
  h.HistoryOpen = true;
  return true;
}

// A failed write: the user is told and history stays off for the rest of the run;
// the records already in the pending file stay and are committed by the save.
void WriteFailed(bool& useHistory, evlist::ListUI& ui) {
  ui.ReportHistoryWriteError(History.HistoryFileName);
  useHistory = false;
}

}  // namespace

std::string PendingName(const std::string& historyFileName) { return historyFileName + ".PENDING"; }

namespace {

void AppendHistoryLine(std::string& out, const EventRecord& r) {
  // Everything before the text in one piece (at most 16 + 1 + 13 + 11 + 2).
  char buf[48];
  char* p = cal::PutDateText(buf, r.Sticky ? r.StickyDate : r.DueDate);
  *p++ = ' ';
  p = rec::PutFrequencyColumn(p, r, true, 5);
  p = cal::PutZeroPad(p, r.WarningDays, 4);
  if (r.WarnInWeekdays) *p++ = 'W';
  *p++ = ' ';
  out.append(buf, p);
  rec::AppendTextAndMemos(out, r);
}

}  // namespace

std::string FormatHistoryLine(const EventRecord& r) {
  std::string s;
  AppendHistoryLine(s, r);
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
  // Formatted straight into the buffer: no string of its own per record.
  AppendHistoryLine(h.Buffer, r);
  h.Buffer += "\r\n";
  if (rec::AppendContinuationLine(h.Buffer, r)) h.Buffer += "\r\n";
  ++h.BufferedCount;
  if ((!h.Batching || h.Buffer.size() >= FlushThreshold) && !Flush()) WriteFailed(useHistory, ui);
}

void BeginHistoryBatch() { History.Batching = true; }

void EndHistoryBatch(bool& useHistory, evlist::ListUI& ui) {
  History.Batching = false;
  if (!Flush()) WriteFailed(useHistory, ui);
}

bool PrepareCommit(const std::string& eventFilePath, const platform::ContentId& before,
                   const platform::ContentId& after, bool inPlace) {
  HistoryFile& h = History;
  if (!h.HistoryOpen) return true;
  if (!Flush()) return false;
  Marker m;
  m.InPlace = inPlace ? 1 : 0;
  m.RecordBytes = h.PendingBytes;
  m.HistorySize = h.SizeAtOpen;
  m.Before = before;
  m.After = after;
  m.EventPath = eventFilePath;
  const bool ok = h.Pending.Write(FormatMarker(m)) == platform::FileStatus::Ok &&
                  h.Pending.Sync() == platform::FileStatus::Ok;
  if (!ok) {
    (void)h.Pending.Truncate(h.PendingBytes);
    return false;
  }
  h.Prepared = true;
  return true;
}

void CancelCommit() {
  HistoryFile& h = History;
  if (!h.HistoryOpen || !h.Prepared) return;
  (void)h.Pending.Truncate(h.PendingBytes);
  (void)h.Pending.Seek(h.PendingBytes);
  (void)h.Pending.Sync();
  h.Prepared = false;
}

CommitResult CommitHistory() {
  HistoryFile& h = History;
  CommitResult result;
  if (!h.HistoryOpen) return result;
  const bool flushed = Flush();
  bool appended = true;
  std::string records;
  if (h.PendingBytes > 0) {
    appended = ReadAll(h.Pending, records) && static_cast<std::int64_t>(records.size()) >= h.PendingBytes;
    if (appended) {
      records.resize(static_cast<std::size_t>(h.PendingBytes));
      appended = AppendAt(h.File, h.SizeAtOpen, records);
    }
  }
  result.Failed = !flushed || !appended;
  if (!appended && h.Prepared) {
    // The save took effect: the marked pending file stays for the next start.
    CloseAll();
    return result;
  }
  if (appended) result.Added = h.HistoryCount;
  ForgetCreatedFile();
  platform::DeleteFile(h.PendingPath);
  CloseAll();
  return result;
}

void RollBackHistory() {
  HistoryFile& h = History;
  if (!h.HistoryOpen) return;
  // Removed while still locked, so nobody takes it for an interrupted commit.
  platform::DeleteFile(h.PendingPath);
  ForgetCreatedFile();
  CloseAll();
  h.HistoryCount = 0;
}

Recovery RecoverHistory(const std::string& historyFileName) {
  if (historyFileName.empty()) return Recovery::Nothing;
  const std::string pendingPath = PendingName(platform::ExpandPath(historyFileName));
  if (!platform::StatPath(pendingPath)) return Recovery::Nothing;
  platform::OpenModeGuard mode(2, 1);
  platform::File pending;
  const platform::FileStatus s = platform::OpenFile(pendingPath, pending);
  if (s == platform::FileStatus::Locked) return Recovery::Busy;
  if (s != platform::FileStatus::Ok)
    return s == platform::FileStatus::NotFound ? Recovery::Nothing : Recovery::Failed;
  std::string contents;
  if (!ReadAll(pending, contents)) return Recovery::Failed;
  Marker m;
  bool finish = false;
  if (ParseMarker(contents, m)) {
    // The save took effect when the event file holds what it wrote, or when it
    // has been replaced since (it no longer holds what it held before the save).
    // A file rewritten in place that holds neither was torn by the ending: the
    // save did not take effect.
    const platform::ContentId now = platform::IdentifyFile(m.EventPath);
    finish = now == m.After || (!m.InPlace && !(now == m.Before));
  }
  if (finish) {
    platform::File history;
    platform::FileStatus hs = platform::OpenFile(historyFileName, history);
    if (hs == platform::FileStatus::NotFound) hs = platform::OpenOrCreate(historyFileName, history);
    if (hs == platform::FileStatus::Locked) return Recovery::Busy;
    if (hs != platform::FileStatus::Ok ||
        !AppendAt(history, m.HistorySize,
                  std::string_view(contents).substr(0, static_cast<std::size_t>(m.RecordBytes))))
      return Recovery::Failed;
  }
  platform::DeleteFile(pending.Path());
  return finish ? Recovery::Finished : Recovery::Discarded;
}

void ResetHistory() {
  HistoryFile& h = History;
  if (h.HistoryOpen) RollBackHistory();
  CloseAll();
  h.Batching = false;
  h.HistoryCount = 0;
}

std::string OpenErrorText(const std::string& fileName) {
  return "Error opening history file " + paths::ShortenPath(fileName, 30);
}

std::string WriteErrorText(const std::string& fileName) {
  return "Error writing history file " + paths::ShortenPath(fileName, 30);
}

}  // namespace lv::hist
