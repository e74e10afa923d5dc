// What the words of an agenda over a range of days and of the month view asked for.
#pragma once

#include <string>
#include <vector>

namespace lv::app {

struct RangeRequest {
  bool Month = false;      // --month [MM/YYYY]
  std::string MonthText;   // the month asked for; empty: this month
  int Months = 1;          // --months N
  std::string From, To;    // --from DATE, --to DATE (as typed)
  std::string Format;      // --format TEMPLATE
  bool HasFormat = false;
  // The agenda lists every occurrence over a range (rather than the events due).
  bool Range() const { return !From.empty() || !To.empty(); }
};

// Reads the word at words[i] (and its value, moving i on) when it is one of the
// words above: true when it was; error is set when its value is wrong.
bool ReadRangeWord(const std::vector<std::string>& words, std::size_t& i, RangeRequest& r, std::string& error);

}  // namespace lv::app
