// Waiting a little for another program's lock on a data file to go away.
#pragma once

#include <string>

#include "platform/file.hpp"

namespace lv::platform {

// Tries to open the file for reading (deny-none sharing) until no other process
// holds a lock that refuses it, or maxMilliseconds have passed. Returns the last
// open's status (the file is closed again): Locked only when the wait ran out.
FileStatus WaitForReadLock(const std::string& name, int maxMilliseconds);

}  // namespace lv::platform
