// Merging another program's changes to the event file into the open list.
#include "core/filemerge.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

// Inline: the hash of a 50-byte line is a few dozen instructions, less than a call
// into the shared library would cost.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include "core/eventlist.hpp"
#include "core/recordline.hpp"
#include "text/text.hpp"

namespace lv::evfile {

namespace {

bool IsContinuation(std::string_view raw) {
  const std::string first = text::GetWord(raw.substr(0, rec::MaxLineLength), 1);
  return !first.empty() && first[0] == '.';
}

// The file as line groups: continuation lines before the first record line, and
// each record line with the continuation lines after it.
struct FileGroups {
  std::vector<std::string> Orphans;
  std::vector<std::string> Records;
  bool Failed = false;
};

FileGroups ReadGroups(platform::File& file) {
  FileGroups g;
  if (file.Seek(0) != platform::FileStatus::Ok) {
    g.Failed = true;
    return g;
  }
  platform::LineReader reader(file);
  std::string raw;
  while (reader.Next(raw)) {
    if (raw.empty()) continue;
    if (!IsContinuation(raw))
      g.Records.push_back(raw);
    else if (g.Records.empty())
      g.Orphans.push_back(raw);
    else
      g.Records.back().append("\n").append(raw);
  }
  g.Failed = reader.Failed();
  return g;
}

std::vector<std::string_view> SplitLines(std::string_view group) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0;;) {
    const std::size_t nl = group.find('\n', start);
    lines.push_back(group.substr(start, nl == std::string_view::npos ? group.npos : nl - start));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

// Loads a line group into a new record at the end of the list, as the loader
// would but without asking: false when the record line does not load or the list
// is full (the caller keeps the lines).
bool LoadGroup(const std::string& group, evlist::EventList& l) {
  const std::vector<std::string_view> lines = SplitLines(group);
  if (lines.front().size() > rec::MaxLineLength) return false;
  EventRecord* r = evlist::AppendRecord();
  if (!r) return false;
  if (rec::ParseRecordLine(lines.front(), *r).Failed) {
    evlist::RemoveRecord(r);
    return false;
  }
  ++l.EventCount;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    // As at load: applied only when every word is right, else kept as it stands.
    if (rec::ApplyContinuationLine(lines[i], *r).Failed) l.RejectedContinuations[r].emplace_back(lines[i]);
  }
  r->LoadIndex = static_cast<std::int32_t>(l.LoadedLines.size());
  l.LoadedLines.push_back(FormHash(group));
  return true;
}

void RememberUpdatedFormsFrom(std::size_t firstIndex) {
  evlist::EventList& l = evlist::List;
  auto& updated = l.UpdatedForms;
  updated.erase(std::remove_if(updated.begin(), updated.end(),
                               [&](const auto& u) { return static_cast<std::size_t>(u.first) >= firstIndex; }),
                updated.end());
  std::string form;  // one buffer for every record
  for (EventRecord* r = l.First; r; r = r->Next) {
    if (r->Deleted || r->LoadIndex < 0 || static_cast<std::size_t>(r->LoadIndex) < firstIndex) continue;
    form.clear();
    AppendRecordForm(form, *r);
    const std::uint64_t h = FormHash(form);
    if (h != l.LoadedLines[static_cast<std::size_t>(r->LoadIndex)]) updated.emplace_back(r->LoadIndex, h);
  }
  // The list's order is the sort's, not the file's.
  std::sort(updated.begin(), updated.end());
  updated.shrink_to_fit();
}

}  // namespace

std::uint64_t ExtendFormHash(std::uint64_t h, std::string_view line) {
  return XXH3_64bits_withSeed(line.data(), line.size(), h);
}

std::uint64_t FormHash(std::string_view group) {
  std::uint64_t h = EmptyFormHash;
  for (;;) {
    const void* nl = std::memchr(group.data(), '\n', group.size());
    if (!nl) return ExtendFormHash(h, group);
    const std::size_t n = static_cast<std::size_t>(static_cast<const char*>(nl) - group.data());
    h = ExtendFormHash(h, group.substr(0, n));
    group.remove_prefix(n + 1);
  }
}

void AppendRecordForm(std::string& form, const EventRecord& r) {
  const evlist::EventList& l = evlist::List;
  const std::vector<std::string>* rejected = nullptr;
  if (!l.RejectedContinuations.empty())
    if (const auto it = l.RejectedContinuations.find(&r); it != l.RejectedContinuations.end())
      rejected = &it->second;
  rec::AppendSavedLines(form, r, rejected);
}

std::string RecordForm(const EventRecord& r) {
  std::string form;
  AppendRecordForm(form, r);
  return form;
}

void RememberUpdatedForms() { RememberUpdatedFormsFrom(0); }

void RememberSavedFile(const platform::FileIdentity& written) {
  evlist::EventList& l = evlist::List;
  std::vector<std::uint64_t> lines;
  std::string form;
  for (EventRecord* r = l.First; r; r = r->Next) {
    if (r->Deleted) {
      r->LoadIndex = -1;
      continue;
    }
    r->LoadIndex = static_cast<std::int32_t>(lines.size());
    form.clear();
    AppendRecordForm(form, *r);
    lines.push_back(FormHash(form));
  }
  l.LoadedLines = std::move(lines);
  l.UpdatedForms.clear();
  l.LoadedIdentity = written;
}

MergeResult MergeIfChanged(platform::File& file, evlist::ListUI& ui, bool* useHistory) {
  MergeResult m;
  evlist::EventList& l = evlist::List;
  const platform::FileIdentity now = platform::IdentityOf(file);
  if (l.Incomplete || !now.Exists || now == l.LoadedIdentity) return m;
  FileGroups groups = ReadGroups(file);
  if (groups.Failed) {
    m.Failed = true;
    return m;
  }
  m.Changed = true;
  l.OthersWrote = true;

  // The file's line groups, counted: each form of a record of this run claims one.
  std::vector<std::uint64_t> hashes;
  hashes.reserve(groups.Records.size());
  for (const std::string& g : groups.Records) hashes.push_back(FormHash(g));
  std::unordered_map<std::uint64_t, int> unclaimed;
  unclaimed.reserve(groups.Records.size());
  for (const std::uint64_t h : hashes) ++unclaimed[h];
  const std::size_t loadedCount = l.LoadedLines.size();
  std::vector<bool> present(loadedCount, false);
  const auto claim = [&](std::uint64_t form) {
    const auto it = unclaimed.find(form);
    if (it == unclaimed.end() || it->second == 0) return false;
    --it->second;
    return true;
  };
  // The lines as read first, then the lines as updated, so that a record whose
  // updated form is another record's form as read does not take its place.
  for (std::size_t i = 0; i < loadedCount; ++i) present[i] = claim(l.LoadedLines[i]);
  for (const auto& [index, form] : l.UpdatedForms) {
    const auto i = static_cast<std::size_t>(index);
    if (!present[i]) present[i] = claim(form);
  }

  // Records of this run whose event the other program removed or changed.
  for (EventRecord* r = l.First; r;) {
    EventRecord* next = r->Next;
    if (!r->Deleted && r->LoadIndex >= 0 && !present[static_cast<std::size_t>(r->LoadIndex)]) {
      if (r->EditedInRun) {
        ++m.Kept;
      } else {
        evlist::RemoveRecord(r);
        ++m.Removed;
      }
    }
    r = next;
  }

  // Records of the file that no record of this run accounts for, in file order.
  const bool changedBefore = l.ListChanged;
  l.ListChanged = false;
  EventRecord* const lastBefore = l.Last;
  std::vector<std::string> rejected;
  for (std::size_t i = 0; i < groups.Records.size(); ++i) {
    const std::string& g = groups.Records[i];
    auto it = unclaimed.find(hashes[i]);
    if (it->second == 0) continue;
    --it->second;
    if (LoadGroup(g, l))
      ++m.Added;
    else
      for (const std::string_view line : SplitLines(g)) rejected.emplace_back(line);
  }
  l.OrphanLines = std::move(groups.Orphans);
  l.RejectedLines = std::move(rejected);

  EventRecord* const firstNew = lastBefore ? lastBefore->Next : l.First;
  if (firstNew) {
    bool noHistory = false;
    evlist::BringUpToDate(ui, useHistory ? *useHistory : noHistory, firstNew);
    RememberUpdatedFormsFrom(loadedCount);
  }
  evlist::SortEvents(ui);
  m.Automatic = l.ListChanged;
  l.ListChanged = changedBefore;
  l.LoadedIdentity = now;
  if (m.Merged() > 0) ui.ShowMessage(MergedText(m));
  return m;
}

MergeResult MergeChangedFile(const std::string& fileName, evlist::ListUI& ui, bool* useHistory) {
  if (evlist::List.Incomplete) return {};
  platform::File file;
  platform::FileStatus status;
  {
    platform::OpenModeGuard mode(platform::ReadShared);
    status = platform::OpenFileWaitingForLock(fileName, file, LockWaitMs);
  }
  if (status != platform::FileStatus::Ok) return {};
  return MergeIfChanged(file, ui, useHistory);
}

std::string MergedText(const MergeResult& m) {
  const int n = m.Merged();
  return " " + std::to_string(n) + (n == 1 ? " event" : " events") +
         " merged from changes made by another program.";
}

}  // namespace lv::evfile
