// The search criteria, kept for the whole run so that a search can be repeated.
#pragma once

#include <string>

namespace lv::search {

// Every flag is the one-character text "Y" or "N".
struct SearchCriteriaRecord {
  std::string Keywords;
  std::string FromDate;  // MM/DD/YYYY; empty = no limit
  std::string ToDate;
  std::string CategoryCode = "*";
  std::string IgnoreCase = "Y";
  std::string Phonetic = "N";
  std::string ShowAll = "N";
  std::string WithMemos = "N";
  std::string FromFirst = "Y";
  std::string Forward = "Y";
};

inline SearchCriteriaRecord SearchCriteria;

}  // namespace lv::search
