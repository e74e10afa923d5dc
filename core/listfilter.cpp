// The filters of the event lists.
#include "core/listfilter.hpp"

#include "core/category.hpp"

namespace lv::evlist {

bool ShownInActiveView(const ev::EventRecord& r, cal::DayNumber today, bool anyActive) {
  // Both ends are inclusive: with WarnStart on day 10 and DueNumber on day 12, the event shows on
  // days 10 to 12.
  return anyActive && !r.Deleted && r.WarnStart <= today && today <= r.DueNumber;
}

bool InCategory(char shownCode, char eventCode) {
  // Codes 'A' and 'B' fail all three tests, while 'A' with an all-categories event passes the
  // last.
  return shownCode == eventCode || shownCode == cat::AllCategoriesCode || eventCode == cat::AllCategoriesCode;
}

}  // namespace lv::evlist
