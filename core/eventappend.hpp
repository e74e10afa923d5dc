// Adding lines to the event file while other programs may use it: under the
// file's exclusive lock, through a new file that replaces the old one whole.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.hpp"

namespace lv::evfile {

enum class AppendOutcome {
  Written,    // the file now holds its kept lines and the new ones
  Unchanged,  // nothing to add or remove: the file was left as it was
  Refused,    // the caller refused after reading the file: nothing written
  ReadError,
  WriteError,
};

// Opens the event file for a rewrite under its exclusive lock, waiting up to
// lockWaitMs for another writer. A file that does not exist is created empty and
// locked (created set). ReadError when it cannot be opened or stays locked,
// WriteError when a missing file cannot be created; Written when it is open.
AppendOutcome OpenForRewrite(const std::string& path, int lockWaitMs, platform::File& original,
                             bool& created);

struct AppendSteps {
  // Each line of the file as read; false drops it from the new file.
  std::function<bool(std::string_view line)> Keep;
  // After the last line: the lines to add at the end. False refuses the change.
  std::function<bool(std::vector<std::string>& added)> Finish;
  // Progress: called before the read and before the write, with the path.
  std::function<void(bool writing, const std::string& path)> Phase;
  std::function<void(long count)> Count;
};

// Opens the file exclusively (waiting up to lockWaitMs for another writer; a file
// that does not exist is created), reads it line by line, and writes it anew with
// the kept lines and the added ones. The lock is held until the new file is in
// place, so a lorvet that has the file loaded sees another file at its save and
// merges. A file this call created is removed again when nothing is written.
AppendOutcome RewriteWithAdded(const std::string& path, int lockWaitMs, const AppendSteps& steps);

}  // namespace lv::evfile
