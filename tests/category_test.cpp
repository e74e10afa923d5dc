// The category table: the two built-in categories, codes, positions and the limit.
#include "core/category.hpp"

#include <gtest/gtest.h>

namespace lv::cat {
namespace {

TEST(CategoryTable, StartsWithTheTwoBuiltInCategories) {
  AppendCategory('X', "Extra");
  ResetCategoryTable();
  EXPECT_EQ(CategoryCodes, "@*");
  EXPECT_EQ(CategoryCount(), 2);
  EXPECT_EQ(CategoryPosition('@'), 1);
  EXPECT_EQ(CategoryPosition('*'), 2);
  EXPECT_EQ(CategoryPosition('X'), 0);
  EXPECT_EQ(CategoryDescription(1), "Uncategorized");
  EXPECT_EQ(CategoryDescription(2), "All Categories");
  EXPECT_EQ(CategoryDescription(3), "");
  EXPECT_EQ(CategoryDescription(0), "");
}

TEST(CategoryTable, ValidCodes) {
  for (char c : std::string("*@0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
    EXPECT_TRUE(IsValidCategoryCode(c)) << c;
  for (char c : std::string("a#- ?z[")) EXPECT_FALSE(IsValidCategoryCode(c)) << c;
}

TEST(CategoryTable, AppendsUpToThirtyEightCategories) {
  ResetCategoryTable();
  const std::string codes = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (char c : codes) ASSERT_TRUE(AppendCategory(c, std::string("Code ") + c)) << c;
  EXPECT_EQ(CategoryCount(), MaxCategories);
  EXPECT_FALSE(AppendCategory('Z', "One too many"));
  EXPECT_EQ(CategoryPosition('Z'), 38);
  EXPECT_EQ(CategoryDescription(38), "Code Z");

  ResetCategoryTable();
  EXPECT_FALSE(AppendCategory('a', "lower case"));
  EXPECT_FALSE(AppendCategory('A', "sixteen chars..."));
  EXPECT_TRUE(AppendCategory('A', "fifteen chars.."));
  EXPECT_TRUE(SetCategoryDescription(1, "No category"));
  EXPECT_EQ(CategoryDescription(1), "No category");
  EXPECT_FALSE(SetCategoryDescription(4, "Nothing there"));
  ResetCategoryTable();
}

}  // namespace
}  // namespace lv::cat
