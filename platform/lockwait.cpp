// Waiting for another program's lock on a data file.
#include "platform/lockwait.hpp"

#include <time.h>

namespace lv::platform {

// Retries the open every 50 ms, with the open mode held only around each attempt, until the status
// is not Locked or the wait reaches maxMilliseconds. For 120, opens happen at 0, 50, 100 and 150
// ms.
FileStatus WaitForReadLock(const std::string& name, int maxMilliseconds) {
  constexpr int StepMilliseconds = 50;
  for (int waited = 0;; waited += StepMilliseconds) {
    File file;
    FileStatus status;
    {
      OpenModeGuard mode(0, 4);
      status = OpenFile(name, file);
    }
    if (status != FileStatus::Locked || waited >= maxMilliseconds) return status;
    const timespec pause{0, StepMilliseconds * 1000000L};
    nanosleep(&pause, nullptr);
  }
}

}  // namespace lv::platform
