// The event file's locked rewrite with lines added, shared by lorvupd and the
// calendar import.
#include "core/eventappend.hpp"

#include "platform/fs.hpp"

namespace lv::evfile {

AppendOutcome OpenForRewrite(const std::string& path, int lockWaitMs, platform::File& original,
                             bool& created) {
  // Another writer holds the lock for a moment: wait our turn.
  platform::OpenModeGuard mode(platform::ReadWriteExclusive);
  platform::FileStatus status = platform::OpenFileWaitingForLock(path, original, lockWaitMs);
  created = false;
  if (status == platform::FileStatus::NotFound) {
    // A new event file: created empty and locked, then written like any other.
    status = platform::OpenFileWaitingForLock(path, original, lockWaitMs, true);
    // Failing to create it is failing to write it; a lock is still a lock.
    if (status != platform::FileStatus::Ok && status != platform::FileStatus::Locked)
      return AppendOutcome::WriteError;
    created = status == platform::FileStatus::Ok && original.Size() == 0;
  }
  return status == platform::FileStatus::Ok ? AppendOutcome::Written : AppendOutcome::ReadError;
}

AppendOutcome RewriteWithAdded(const std::string& path, int lockWaitMs, const AppendSteps& steps) {
  platform::File original;
  bool created = false;
  if (const AppendOutcome opened = OpenForRewrite(path, lockWaitMs, original, created);
      opened != AppendOutcome::Written)
    return opened;
  // An empty file this run created is not left behind when nothing is written.
  const auto dropCreated = [&] {
    if (created && original.Size() == 0) platform::DeleteFile(original.Path());
  };

  platform::Rewrite out;
  if (out.Begin(original.Path()) != platform::FileStatus::Ok) {
    dropCreated();
    return AppendOutcome::WriteError;
  }
  if (steps.Phase) steps.Phase(false, original.Path());
  platform::LineReader reader(original);
  std::string_view line;
  long read = 0;
  bool dropped = false;
  while (reader.Next(line)) {
    if (steps.Count) steps.Count(++read);
    if (steps.Keep && !steps.Keep(line)) {
      dropped = true;
      continue;
    }
    out.WriteLine(line);
  }
  if (reader.Failed()) {
    dropCreated();
    return AppendOutcome::ReadError;
  }
  std::vector<std::string> added;
  if (steps.Finish && !steps.Finish(added)) {
    dropCreated();
    return AppendOutcome::Refused;
  }
  if (added.empty() && !dropped) {
    dropCreated();
    return AppendOutcome::Unchanged;
  }
  if (steps.Phase) steps.Phase(true, original.Path());
  for (const std::string& a : added) out.WriteLine(a);
  const bool written = out.Commit() == platform::FileStatus::Ok;
  if (!written) dropCreated();
  original.Close();
  return written ? AppendOutcome::Written : AppendOutcome::WriteError;
}

}  // namespace lv::evfile
