// Categories on the screen: the display list, the editor's add, change and delete
// with its refusals, the display following its category, the category field check
// with its list, and the file's error box.
#include "screens/categories.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/category.hpp"
#include "screens/search.hpp"
#include "screens/searchcriteria.hpp"
#include "tests/mainscreen_fixture.hpp"

namespace lv::categories {
namespace {

using namespace lv::mainscreen;
using Keys = std::vector<std::uint8_t>;

class CategoriesTest : public lv::testing::MainScreenTest {
 protected:
  void SetUp() override {
    MainScreenTest::SetUp();
    cat::AppendCategory('A', "Alpha");
    cat::AppendCategory('C', "Charlie");
    cat::CategoryFileName = dir / "LORVETER.CAT";
    Dialogs.SelectCategoryDisplay = SelectCategoryDisplay;
    Dialogs.SearchEvents = search::SearchEvents;
    search::SearchCriteria = search::SearchCriteriaRecord{};
    Show({"03/15/2024 M 0 Rent", ".Cat:C", "03/16/2024 M 0 Walk"});
  }
  void TearDown() override {
    cat::ResetCategoryTable();
    cat::CategoryFileName.clear();
    MainScreenTest::TearDown();
  }
  static Keys Typed(const std::string& s) { return Keys(s.begin(), s.end()); }
  static Keys Join(std::vector<Keys> parts) {
    Keys all;
    for (const Keys& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  }
  // The editor opened from the display list's last line, then these keys (Enter
  // checks the field it leaves and goes to the next).
  void Edit(const Keys& keys) {
    Answer(Join({{tui::KeyEnd, tui::KeyEnd, tui::KeyEnter}, keys}));
    RunCommand('C');
  }
  std::string File() const { return lv::testing::ReadFile(dir / "LORVETER.CAT"); }
  std::string Shown() const { return Text(4, 31, 47); }
  bool AnyShown(const std::string& part) const {
    for (std::size_t i = 0; i < asked.size(); ++i)
      if (MainScreenTest::Shown(i, part)) return true;
    return false;
  }
};

TEST_F(CategoriesTest, TheDisplayListChoosesTheCategory) {
  Answer({'c'});
  RunCommand(tui::KeyAltF2);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(MainScreenTest::Shown(0, "Select Category Display"));
  EXPECT_TRUE(MainScreenTest::Shown(0, "A - Alpha"));
  EXPECT_TRUE(MainScreenTest::Shown(0, "<<< Add/Edit Category >>>"));
  EXPECT_EQ(CategoryIndex, 4);
  EXPECT_EQ(Shown(), "     Charlie     ");
  EXPECT_EQ(ListText(1), "Rent");
  EXPECT_EQ(ListText(2), "");
  // Escape changes nothing.
  Answer({tui::KeyEsc});
  RunCommand('C');
  EXPECT_EQ(CategoryIndex, 4);
}

TEST_F(CategoriesTest, AddingSortsTheNewCodeInAndTheDisplayFollows) {
  CategoryIndex = 4;  // Charlie
  Edit(Join({Typed("b"), {tui::KeyEnter}, Typed("Bravo"), {tui::KeyCtrlEnter}}));
  EXPECT_TRUE(AnyShown("Edit Categories"));
  EXPECT_TRUE(AnyShown("New category"));
  EXPECT_EQ(cat::CategoryCodes, "@*ABC");
  EXPECT_EQ(cat::CategoryDescription(4), "Bravo");
  EXPECT_EQ(cat::CategoryDescription(5), "Charlie");
  EXPECT_EQ(CategoryIndex, 5);
  EXPECT_EQ(Shown(), "     Charlie     ");
  EXPECT_EQ(File(), "@ Uncategorized\r\n* All Categories\r\nA Alpha\r\nB Bravo\r\nC Charlie\r\n");
}

TEST_F(CategoriesTest, ChangingADescription) {
  // The code brings its description; Ctrl-U clears it for the new one.
  Edit(Join({Typed("A"), {tui::KeyEnter, 21}, Typed("Work"), {tui::KeyCtrlEnter}}));
  EXPECT_EQ(cat::CategoryCodes, "@*AC");
  EXPECT_EQ(cat::CategoryDescription(3), "Work");
  EXPECT_EQ(File(), "@ Uncategorized\r\n* All Categories\r\nA Work\r\nC Charlie\r\n");
}

TEST_F(CategoriesTest, DeletingTheDisplayedCategoryShowsUncategorized) {
  CategoryIndex = 4;
  Edit(Join({Typed("C"), {tui::KeyEnter, tui::KeyEnter, ' ', tui::KeyCtrlEnter}}));
  EXPECT_EQ(cat::CategoryCodes, "@*A");
  EXPECT_EQ(CategoryIndex, 1);
  EXPECT_EQ(File(), "@ Uncategorized\r\n* All Categories\r\nA Alpha\r\n");
  // Deleting one before the displayed category: the display stays on its category.
  cat::AppendCategory('C', "Charlie");
  CategoryIndex = 4;
  Edit(Join({Typed("A"), {tui::KeyEnter, tui::KeyEnter, ' ', tui::KeyCtrlEnter}}));
  EXPECT_EQ(cat::CategoryCodes, "@*C");
  EXPECT_EQ(CategoryIndex, 3);
}

TEST_F(CategoriesTest, TheEditorsRefusals) {
  const struct {
    const char* what;
    Keys keys;
    const char* message;
  } cases[] = {
      {"deleting @", Join({Typed("@"), {tui::KeyEnter, tui::KeyEnter, ' ', tui::KeyCtrlEnter}}),
       "Cannot delete categories \"*\" or \"@\""},
      {"deleting *", Join({Typed("*"), {tui::KeyEnter, tui::KeyEnter, ' ', tui::KeyCtrlEnter}}),
       "Cannot delete categories \"*\" or \"@\""},
      {"deleting a new code",
       Join({Typed("Q"), {tui::KeyEnter}, Typed("Q"), {tui::KeyEnter, ' ', tui::KeyCtrlEnter}}),
       "Category not defined yet"},
      {"a new code without description", Join({Typed("Q"), {tui::KeyEnter, tui::KeyCtrlEnter}}),
       "*** Please enter a description ***"},
  };
  for (const auto& c : cases) {
    Edit(Join({c.keys, {tui::KeyEsc, tui::KeyEsc, tui::KeyEsc, tui::KeyEsc}}));
    EXPECT_TRUE(AnyShown(c.message)) << c.what;
    EXPECT_EQ(cat::CategoryCodes, "@*AC") << c.what;
    EXPECT_FALSE(lv::testing::Exists(dir / "LORVETER.CAT")) << c.what;
  }
}

TEST_F(CategoriesTest, AFullTableTakesNoNewCode) {
  // Repeated codes from the file fill the table before every code is used.
  cat::ResetCategoryTable();
  for (char c : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXY")) cat::AppendCategory(c, "X");
  cat::AppendCategory('A', "Again");
  ASSERT_EQ(cat::CategoryCount(), cat::MaxCategories);
  Edit(Join({Typed("Z"), {tui::KeyEnter, tui::KeyEsc, tui::KeyEsc}}));
  EXPECT_TRUE(AnyShown("Category table is full"));
  EXPECT_EQ(cat::CategoryPosition('Z'), 0);
}

TEST_F(CategoriesTest, TheCategoryFieldOpensItsListAndShowsTheDescription) {
  // The search form's category field is the fourth; a typed "?" fills it, and the
  // check on leaving it opens "Select Category".
  const Keys toField = {tui::KeyTab, tui::KeyTab, tui::KeyTab};
  Answer(Join({toField, {'?', 'a', tui::KeyCtrlEnter, tui::KeyEnter}}));
  RunCommand(tui::KeyF8);
  ASSERT_EQ(asked.size(), 7u);
  EXPECT_TRUE(MainScreenTest::Shown(6, "No records matching search criteria")) << "no event of category A";
  EXPECT_TRUE(MainScreenTest::Shown(4, "Select Category"));
  EXPECT_TRUE(MainScreenTest::Shown(4, "<<< Add/Edit Category >>>"));
  // Field at window column 19 of the window from column 5: the description 19 further on.
  EXPECT_EQ(AskedCols(5, 9, 23, 23), "A");
  EXPECT_EQ(AskedCols(5, 9, 42, 56), "Alpha          ");
  EXPECT_EQ(search::SearchCriteria.CategoryCode, "A");

  // A code that is not in the table opens the list too; leaving it empties the field.
  Answer(
      Join({toField, {'q', tui::KeyEsc, tui::KeyEsc, tui::KeyEsc, tui::KeyEsc, tui::KeyEsc, tui::KeyEsc}}));
  RunCommand(tui::KeyF8);
  ASSERT_GE(asked.size(), 6u);
  EXPECT_TRUE(MainScreenTest::Shown(4, "Select Category"));
  EXPECT_TRUE(MainScreenTest::Shown(5, "*** Enter Category or ? for list ***"));
  EXPECT_EQ(search::SearchCriteria.CategoryCode, "A") << "the form was cancelled";
}

TEST_F(CategoriesTest, ARecordKeepsItsOwnCodeThatTheTableLacks) {
  tui::EntryForm form(1, 0, {}, tui::WHITE, tui::BLUE);
  std::string message;
  const tui::FieldCheck check = CategoryFieldCheckQuiet('K');
  std::string value = "k";
  EXPECT_TRUE(check(form, value, message));
  EXPECT_EQ(value, "K");
  value = "c";
  EXPECT_TRUE(check(form, value, message));
  EXPECT_EQ(value, "C");
  // Another unknown code still needs the list.
  Answer({tui::KeyEsc});
  value = "J";
  EXPECT_FALSE(check(form, value, message));
  EXPECT_EQ(value, "");
  EXPECT_EQ(message, "*** Enter Category or ? for list ***");
  form.DoneForm();
}

TEST_F(CategoriesTest, TheFileErrorBox) {
  Answer({tui::KeyEnter});
  ShowCategoryFileError("Loading", "AB " + std::string(60, 'x'), "Incorrect category format at record 3");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(MainScreenTest::Shown(0, "Loading Category File"));
  EXPECT_TRUE(MainScreenTest::Shown(0, "Incorrect category format at record 3"));
  EXPECT_TRUE(MainScreenTest::Shown(0, "\"AB " + std::string(37, 'x') + "\""));
}

}  // namespace
}  // namespace lv::categories
