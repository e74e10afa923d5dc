// The event file's locked rewrite with lines added, shared by lorvupd and the
// calendar import.
#include "core/eventappend.hpp"

#include "platform/fs.hpp"

namespace lv::evfile {

AppendOutcome RewriteWithAdded(const std::string& path, int lockWaitMs, const AppendSteps& steps) {
  platform::File original;
  platform::FileStatus status;
  bool created = false;
  {
    // Another writer holds the lock for a moment: wait our turn.
    platform::OpenModeGuard mode(2, 1);
    status = platform::OpenFileWaitingForLock(path, original, lockWaitMs);
    if (status == platform::FileStatus::NotFound) {
      // A new event file: created empty and locked, then written like any other.
      status = platform::OpenFileWaitingForLock(path, original, lockWaitMs, true);
      created = status == platform::FileStatus::Ok && original.Size() == 0;
    }
  }
  if (status != platform::FileStatus::Ok) return AppendOutcome::ReadError;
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
