// The history file: this run's records in its pending file, the two-step commit
// tied to the event file's replacement, rollback, and the settling of the
// pending files that ended runs left.
#include "core/history.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/paths.hpp"
#include "core/recordline.hpp"
#include "platform/fs.hpp"
#include "platform/process.hpp"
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

// Bytes from..to of a file (fewer when it is shorter).
bool ReadRange(platform::File& f, std::int64_t from, std::int64_t to, std::string& out) {
  out.clear();
  if (f.Seek(from) != platform::FileStatus::Ok) return false;
  char buf[65536];
  while (static_cast<std::int64_t>(out.size()) < to - from) {
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::int64_t>(sizeof buf, to - from - static_cast<std::int64_t>(out.size())));
    std::size_t got = 0;
    if (f.Read(buf, want, got) != platform::FileStatus::Ok) return false;
    if (got == 0) break;
    out.append(buf, got);
  }
  return true;
}

// A history text as its records: each record line with the continuation lines
// (they begin with ".") after it, line ends included.
std::vector<std::string_view> SplitRecords(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t p = 0; p < text.size();) {
    std::size_t end = text.find('\n', p);
    end = end == std::string_view::npos ? text.size() : end + 1;
    if (p > start && text[p] != '.') {
      out.push_back(text.substr(start, p - start));
      start = p;
    }
    p = end;
  }
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

// Puts records at the end of the history file, which held size bytes when the
// commit began (under its lock). What lies beyond that size was left by the
// commit itself when it was cut off: records already there whole are not written
// again, a part of them is completed; anything else there stays and the records
// follow it.
bool AppendAfter(platform::File& history, std::int64_t size, std::string_view records) {
  const std::int64_t now = history.Size();
  if (now < 0) return false;
  std::int64_t at = now;
  if (now > size) {
    std::string tail;
    if (!ReadRange(history, size, now, tail)) return false;
    if (tail.size() >= records.size() && std::string_view(tail).substr(0, records.size()) == records)
      return history.Sync() == platform::FileStatus::Ok;
    if (records.substr(0, tail.size()) == tail) at = size;
  }
  if (at < now && history.Truncate(at) != platform::FileStatus::Ok) return false;
  const bool ok = history.SeekEnd() == platform::FileStatus::Ok &&
                  history.Write(records) == platform::FileStatus::Ok &&
                  history.Sync() == platform::FileStatus::Ok;
  if (!ok) (void)history.Truncate(at);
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

// Frees the history file after a commit; one the commit created and left empty
// is removed again.
void ReleaseHistoryFile() {
  HistoryFile& h = History;
  if (h.File.IsOpen() && h.CreatedAtCommit && h.File.Size() == 0) platform::DeleteFile(h.File.Path());
  h.File.Close();
  h.CreatedAtCommit = false;
  h.Prepared = false;
}

void CloseAll() {
  HistoryFile& h = History;
  ReleaseHistoryFile();
  h.Pending.Close();
  h.Buffer.clear();
  h.BufferedCount = 0;
  h.PendingBytes = 0;
  h.HistoryOpen = false;
}

// The history file and the directory that holds it, expanded.
struct HistoryPlace {
  std::string Path, Dir, Base;
};
HistoryPlace PlaceOf(const std::string& historyFileName) {
  HistoryPlace p;
  p.Path = platform::ExpandPath(historyFileName);
  const std::size_t slash = p.Path.rfind('/');
  p.Dir = slash == std::string::npos ? "." : slash == 0 ? "/" : p.Path.substr(0, slash);
  p.Base = slash == std::string::npos ? p.Path : p.Path.substr(slash + 1);
  return p;
}

// Opens the history file for writing, waiting a moment for its lock, which
// other runs hold while they commit.
platform::FileStatus LockHistoryFile(const std::string& path, platform::File& file, bool& created) {
  created = !platform::StatPath(path);
  platform::OpenModeGuard mode(platform::ReadWriteExclusive);
  return platform::OpenFileWaitingForLock(path, file, LockWaitMs, true);
}

// One pending file of an ended run, with the history file locked.
Recovery SettlePending(const std::string& pendingPath, platform::File& history) {
  platform::File pending;
  platform::FileStatus s;
  {
    platform::OpenModeGuard mode(platform::ReadWriteExclusive);
    s = platform::OpenFile(pendingPath, pending);
  }
  if (s == platform::FileStatus::Locked) return Recovery::Busy;  // its run is still going
  if (s == platform::FileStatus::NotFound) return Recovery::Nothing;
  if (s != platform::FileStatus::Ok) return Recovery::Failed;
  std::string contents;
  if (!ReadAll(pending, contents)) return Recovery::Failed;
  Marker m;
  bool finish = false;
  if (ParseMarker(contents, m)) {
    // The save took effect when the event file holds what it wrote, or when it
    // has been replaced since (it no longer holds what it held before the save).
    // A file rewritten in place that holds neither was torn by the ending: the
    // save did not take effect. A lorvet that saves settles this first, under
    // the event file's lock, so no save of its own stands in between.
    const platform::ContentId now = platform::IdentifyFile(m.EventPath);
    finish = now == m.After || (!m.InPlace && !(now == m.Before));
  }
  if (finish && !AppendAfter(history, m.HistorySize,
                             std::string_view(contents).substr(0, static_cast<std::size_t>(m.RecordBytes))))
    return Recovery::Failed;
  platform::DeleteFile(pending.Path());
  return finish ? Recovery::Finished : Recovery::Discarded;
}

// The pending files of the history file that are not this run's.
std::vector<std::string> OthersPendingFiles(const HistoryPlace& place) {
  std::vector<std::string> out;
  for (const platform::DirEntry& e : platform::ListDirectory(place.Dir)) {
    if (!e.isFile || !IsPendingNameOf(e.name, place.Base)) continue;
    const std::string full = place.Dir + (place.Dir == "/" ? "" : "/") + e.name;
    if (History.HistoryOpen && full == History.PendingPath) continue;
    out.push_back(full);
  }
  return out;
}

// Settles the pending files of ended runs, the history file being locked.
Recovery SettleEnded(const HistoryPlace& place, platform::File& history) {
  bool busy = false, finished = false, discarded = false;
  for (const std::string& path : OthersPendingFiles(place)) {
    switch (SettlePending(path, history)) {
      case Recovery::Failed:
        return Recovery::Failed;
      case Recovery::Busy:
        busy = true;
        break;
      case Recovery::Finished:
        finished = true;
        break;
      case Recovery::Discarded:
        discarded = true;
        break;
      case Recovery::Nothing:
        break;
    }
  }
  return finished    ? Recovery::Finished
         : discarded ? Recovery::Discarded
         : busy      ? Recovery::Busy
                     : Recovery::Nothing;
}

// Takes the history file for this run's commit: locked, ended runs settled
// first (so that what an interrupted commit left is at its end), its size noted.
bool TakeHistoryFile() {
  HistoryFile& h = History;
  if (h.File.IsOpen()) return true;
  const HistoryPlace place = PlaceOf(h.HistoryFileName);
  bool created = false;
  if (LockHistoryFile(place.Path, h.File, created) != platform::FileStatus::Ok) {
    h.File.Close();
    return false;
  }
  h.CreatedAtCommit = created;
  h.SizeAtCommit = h.File.Size();
  if (h.SizeAtCommit < 0 || SettleEnded(place, h.File) == Recovery::Failed) {
    ReleaseHistoryFile();
    return false;
  }
  h.SizeAtCommit = h.File.Size();
  return h.SizeAtCommit >= 0;
}

// Records that another run appended since this run read the event file are not
// written again: both runs brought the same events up to date, or expired the
// same occurrence. Each appended record stands for one of this run's.
bool DropRecordsOthersWrote() {
  HistoryFile& h = History;
  if (h.LengthAtLoad < 0 || h.PendingBytes == 0) return true;
  const std::int64_t from = std::min(h.LengthAtLoad, h.SizeAtCommit);
  if (from >= h.SizeAtCommit) return true;
  std::string appended, mine;
  if (!ReadRange(h.File, from, h.SizeAtCommit, appended) || !ReadRange(h.Pending, 0, h.PendingBytes, mine))
    return false;
  std::unordered_map<std::string_view, int> theirs;
  for (const std::string_view r : SplitRecords(appended)) ++theirs[r];
  std::string kept;
  int dropped = 0;
  for (const std::string_view r : SplitRecords(mine)) {
    const auto it = theirs.find(r);
    if (it != theirs.end() && it->second > 0) {
      --it->second;
      ++dropped;
    } else {
      kept += r;
    }
  }
  if (dropped == 0) return true;
  if (h.Pending.Truncate(0) != platform::FileStatus::Ok || h.Pending.Seek(0) != platform::FileStatus::Ok ||
      h.Pending.Write(kept) != platform::FileStatus::Ok)
    return false;
  h.PendingBytes = static_cast<std::int64_t>(kept.size());
  h.HistoryCount -= dropped;
  return true;
}

// Creates and locks this run's pending file; runs that ended without finishing
// are settled first, and a history file that cannot be written is refused now
// rather than at the save.
bool OpenHistory() {
  HistoryFile& h = History;
  if (RecoverHistory(h.HistoryFileName) == Recovery::Failed) return false;
  const HistoryPlace place = PlaceOf(h.HistoryFileName);
  {
    platform::File probe;
    platform::OpenModeGuard mode(platform::ReadWriteExclusive);
    const platform::FileStatus s = platform::OpenFileWaitingForLock(place.Path, probe, LockWaitMs);
    if (s != platform::FileStatus::Ok && s != platform::FileStatus::NotFound) return false;
  }
  h.PendingPath = PendingName(place.Path);
  platform::FileStatus s;
  {
    // Another run settling ended ones may hold it for a moment.
    platform::OpenModeGuard mode(platform::ReadWriteExclusive);
    s = platform::OpenFileWaitingForLock(h.PendingPath, h.Pending, LockWaitMs, true);
  }
  if (s == platform::FileStatus::Ok) s = h.Pending.Truncate(0);
  if (s != platform::FileStatus::Ok) {
    h.Pending.Close();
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

// A failed write: the user is told, history stays off for the rest of the run,
// and the run's records are withdrawn, so that the room they took on a full disk
// is free again for the save of the event file.
void WriteFailed(bool& useHistory, evlist::ListUI& ui) {
  RollBackHistory();
  ui.ReportHistoryWriteError(History.HistoryFileName);
  useHistory = false;
}

}  // namespace

std::string HistoryFileFor(const std::string& eventFileName, bool separate) {
  return paths::DirOf(eventFileName) + (separate ? paths::NameOf(eventFileName) + ".HST" : "LORVETER.HST");
}

std::string PendingName(const std::string& historyFileName) {
  return historyFileName + ".PENDING." + std::to_string(platform::ProcessId());
}

bool IsPendingNameOf(const std::string& entry, const std::string& base) {
  const std::string stem = base + ".PENDING";
  if (entry.compare(0, stem.size(), stem) != 0) return false;
  if (entry.size() == stem.size()) return true;
  if (entry.size() < stem.size() + 2 || entry[stem.size()] != '.') return false;
  for (std::size_t i = stem.size() + 1; i < entry.size(); ++i)
    if (entry[i] < '0' || entry[i] > '9') return false;
  return true;
}

namespace {

// The history line's columns between the date and the text, written at p: a
// blank, the frequency, the warning days, a blank (at most 1 + 13 + 5 + 1).
char* PutHistoryColumns(char* p, const EventRecord& r) {
  *p++ = ' ';
  p = rec::PutFrequencyColumn(p, r, true, 5);
  p = cal::PutZeroPad(p, r.WarningDays, 4);
  if (r.WarnInWeekdays) *p++ = 'W';
  *p++ = ' ';
  return p;
}
constexpr std::size_t HistoryHeadRoom = 48;

cal::CalendarDate HistoryDate(const EventRecord& r) { return r.Sticky ? r.StickyDate : r.DueDate; }

void AppendHistoryLine(std::string& out, const EventRecord& r) {
  char buf[HistoryHeadRoom];
  out.append(buf, PutHistoryColumns(cal::PutDateText(buf, HistoryDate(r)), r));
  rec::AppendTextAndMemos(out, r);
}

void MakeTail(std::string& tail, const EventRecord& r) {
  char buf[HistoryHeadRoom];
  tail.assign(buf, PutHistoryColumns(buf, r));
  rec::AppendTextAndMemos(tail, r);
  tail += "\r\n";
  if (rec::AppendContinuationLine(tail, r)) tail += "\r\n";
}

// The record's history lines, each ended with CR LF: its line, and its continuation
// line when it has one. The date is written; the rest is made again unless the
// caller says the record is the last one's with new dates only.
void AppendHistoryRecord(std::string& out, const EventRecord& r, bool sameEventAsLast) {
  HistoryFile& h = History;
  if (!sameEventAsLast || h.TailOf != &r) {
    MakeTail(h.Tail, r);
    h.TailOf = &r;
  }
  char date[HistoryHeadRoom];
  out.append(date, cal::PutDateText(date, HistoryDate(r)));
  out.append(h.Tail);
}

}  // namespace

std::string FormatHistoryLine(const EventRecord& r) {
  std::string s;
  AppendHistoryLine(s, r);
  return s;
}

void NoteHistoryLength() {
  HistoryFile& h = History;
  if (h.HistoryFileName.empty()) {
    h.LengthAtLoad = -1;
    return;
  }
  const platform::FileIdentity now = platform::IdentityOfPath(h.HistoryFileName);
  h.LengthAtLoad = now.Exists ? now.Size : 0;
}

void WriteHistoryRecord(const EventRecord& r, bool& useHistory, evlist::ListUI& ui, bool sameEventAsLast) {
  if (!useHistory || SuppressHistory) return;
  HistoryFile& h = History;
  if (!h.HistoryOpen && !OpenHistory()) {
    ui.ReportHistoryOpenError(h.HistoryFileName);
    useHistory = false;
    return;
  }
  // Formatted straight into the buffer: no string of its own per record.
  AppendHistoryRecord(h.Buffer, r, sameEventAsLast);
  ++h.BufferedCount;
  if ((!h.Batching || h.Buffer.size() >= FlushThreshold) && !Flush()) WriteFailed(useHistory, ui);
}

void BeginHistoryBatch() { History.Batching = true; }

void EndHistoryBatch(bool& useHistory, evlist::ListUI& ui) {
  History.Batching = false;
  if (!Flush()) WriteFailed(useHistory, ui);
}

bool PrepareCommit(const std::string& eventFilePath, const platform::ContentId& before,
                   const platform::ContentId& after, bool inPlace, bool othersSaved) {
  HistoryFile& h = History;
  if (!h.HistoryOpen) return true;
  if (!Flush() || !TakeHistoryFile()) return false;
  Marker m;
  m.InPlace = inPlace ? 1 : 0;
  m.HistorySize = h.SizeAtCommit;
  m.Before = before;
  m.After = after;
  m.EventPath = eventFilePath;
  bool ok = !othersSaved || DropRecordsOthersWrote();
  if (ok) {
    m.RecordBytes = h.PendingBytes;
    ok = h.Pending.Seek(h.PendingBytes) == platform::FileStatus::Ok &&
         h.Pending.Write(FormatMarker(m)) == platform::FileStatus::Ok &&
         h.Pending.Sync() == platform::FileStatus::Ok;
  }
  if (!ok) {
    (void)h.Pending.Truncate(h.PendingBytes);
    ReleaseHistoryFile();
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
  ReleaseHistoryFile();
}

CommitResult CommitHistory() {
  HistoryFile& h = History;
  CommitResult result;
  if (!h.HistoryOpen) return result;
  const bool prepared = h.Prepared;
  bool ok = Flush() && TakeHistoryFile();
  if (ok && h.PendingBytes > 0) {
    std::string records;
    ok = ReadRange(h.Pending, 0, h.PendingBytes, records) &&
         static_cast<std::int64_t>(records.size()) == h.PendingBytes &&
         AppendAfter(h.File, h.SizeAtCommit, records);
  }
  result.Failed = !ok;
  if (!ok && prepared) {
    // The save took effect: the marked pending file stays for the next run to
    // finish once this one has let it go.
    CloseAll();
    return result;
  }
  if (ok) result.Added = h.HistoryCount;
  // Removed before the history file is freed, so that no other run meets it.
  platform::DeleteFile(h.PendingPath);
  CloseAll();
  return result;
}

void RollBackHistory() {
  HistoryFile& h = History;
  if (!h.HistoryOpen) return;
  // Removed while still locked, so nobody takes it for an interrupted commit.
  platform::DeleteFile(h.PendingPath);
  CloseAll();
  h.HistoryCount = 0;
}

Recovery RecoverHistory(const std::string& historyFileName) {
  if (historyFileName.empty()) return Recovery::Nothing;
  const HistoryPlace place = PlaceOf(historyFileName);
  if (OthersPendingFiles(place).empty()) return Recovery::Nothing;
  // The history file's lock first: a run that commits holds it from before its
  // event file is replaced until its records are in, so what is settled here is
  // never a commit under way, and nothing is appended meanwhile.
  platform::File history;
  bool created = false;
  if (LockHistoryFile(place.Path, history, created) != platform::FileStatus::Ok) return Recovery::Failed;
  const Recovery result = SettleEnded(place, history);
  if (created && history.Size() == 0) platform::DeleteFile(history.Path());
  return result;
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
