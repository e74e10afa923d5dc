// The category table: one-character category codes and their descriptions.
#include "core/category.hpp"

namespace lv::cat {

std::string CategoryCodes = "@*";
std::array<std::string, MaxCategories> CategoryDescriptions = {"Uncategorized", "All Categories"};
std::string CategoryFileName;

void ResetCategoryTable() {
  CategoryCodes = std::string{UncategorizedCode, AllCategoriesCode};
  for (auto& d : CategoryDescriptions) d.clear();
  CategoryDescriptions[0] = "Uncategorized";
  CategoryDescriptions[1] = "All Categories";
}

int CategoryCount() { return static_cast<int>(CategoryCodes.size()); }

bool IsValidCategoryCode(char code) {
  return code == AllCategoriesCode || code == UncategorizedCode || (code >= '0' && code <= '9') ||
         (code >= 'A' && code <= 'Z');
}

int CategoryPosition(char code) {
  const std::size_t i = CategoryCodes.find(code);
  return i == std::string::npos ? 0 : static_cast<int>(i) + 1;
}

std::string CategoryDescription(int position) {
  if (position < 1 || position > CategoryCount()) return {};
  return CategoryDescriptions[static_cast<std::size_t>(position - 1)];
}

bool SetCategoryDescription(int position, std::string_view description) {
  if (position < 1 || position > CategoryCount() || description.size() > MaxDescriptionLength) return false;
  CategoryDescriptions[static_cast<std::size_t>(position - 1)] = std::string(description);
  return true;
}

bool AppendCategory(char code, std::string_view description) {
  if (CategoryCount() >= MaxCategories || !IsValidCategoryCode(code) ||
      description.size() > MaxDescriptionLength)
    return false;
  CategoryCodes += code;
  CategoryDescriptions[CategoryCodes.size() - 1] = std::string(description);
  return true;
}

}  // namespace lv::cat
