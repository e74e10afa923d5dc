// The event engine's run state back to what a new run starts with.
#include "core/enginereset.hpp"

#include "core/calendar.hpp"
#include "core/category.hpp"
#include "core/eventlist.hpp"
#include "core/history.hpp"

namespace lv::core {

void ResetRunState() {
  evlist::ReleaseList(false);
  hist::SuppressHistory = false;
  hist::History.LengthAtLoad = -1;
  hist::LockWaitMs = 3000;
  cat::ResetCategoryTable();
  cat::CategoryFileName.clear();
  cal::InitToday();
}

}  // namespace lv::core
