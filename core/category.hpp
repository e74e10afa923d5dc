// The category table: one-character category codes and their descriptions.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace lv::cat {

inline constexpr int MaxCategories = 38;
inline constexpr std::size_t MaxDescriptionLength = 15;
inline constexpr char UncategorizedCode = '@';
inline constexpr char AllCategoriesCode = '*';

// Character i - 1 is the code of category i. Positions 1 and 2 always hold "@"
// and "*"; they may be described anew but never removed.
extern std::string CategoryCodes;
// Entry i - 1 describes category i; entries beyond the last category are empty.
extern std::array<std::string, MaxCategories> CategoryDescriptions;
// The category file in use (found when the file is loaded).
extern std::string CategoryFileName;

// Only the two built-in categories, with their standard descriptions.
void ResetCategoryTable();

int CategoryCount();
// "*", "0"-"9", "@", "A"-"Z".
bool IsValidCategoryCode(char code);
// 1-based position of the code in the table; 0 when it is not there.
int CategoryPosition(char code);
// Empty for a position outside the table.
std::string CategoryDescription(int position);
// Describes an existing category; false when the position is outside the table.
bool SetCategoryDescription(int position, std::string_view description);
// Appends a category; false when the table is full, the code is invalid or the
// description is too long.
bool AppendCategory(char code, std::string_view description);

}  // namespace lv::cat
