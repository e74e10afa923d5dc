// Event search rules: keyword matching (exact, ignoring case, by sound code), the
// date range and the category of one event.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/calendar.hpp"
#include "core/event.hpp"

namespace lv::search {

enum MatchMode : std::uint8_t { MatchExact = 0, MatchIgnoreCase = 1, MatchPhonetic = 2 };

inline constexpr int PhoneticLength = 10;

// The sound code of a word: its first letter, then one digit per following letter
// group (a run of the same digit counts once), filled up with "0" to n characters.
// Only the letters of the word count; a word without letters gives "".
std::string PhoneticCode(std::string_view word, int n = PhoneticLength);
// The word's code begins with the keyword's code (the keyword's trailing "0"s
// match anything); false when either is empty.
bool PhoneticMatch(std::string_view keywordCode, std::string_view wordCode);

// One keyword as it is compared: the word itself (exact), upper-cased (ignoring
// case, and in phonetic mode for a keyword without letters) or its sound code.
struct SearchKey {
  std::string word;
  MatchMode mode = MatchExact;
};

// The criteria of one search, prepared once for every event it visits.
struct MatchRules {
  char Category = '*';          // "*": any category
  cal::DayNumber From = 0;      // 0: no earliest date
  cal::DayNumber To = 0;        // 0: no latest date
  std::vector<SearchKey> Keys;  // every one must match a word of the text
};

MatchRules MakeMatchRules(std::string_view keywords, MatchMode mode, char category, cal::DayNumber from,
                          cal::DayNumber to);

// The text a search looks through: the event's text, and its memo lines when asked.
std::string SearchText(const ev::EventRecord& e, bool withMemos);

// Category (an event of category "*" matches only a search of all categories),
// date range on the sticky date, then every keyword.
bool EventMatches(const ev::EventRecord& e, std::string_view text, const MatchRules& rules);

}  // namespace lv::search
