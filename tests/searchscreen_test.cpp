// The search on the main screen: the criteria form, single matches stepped with
// Ctrl-L and their wrap to the start, "Show all matches", and nothing found.
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "screens/search.hpp"
#include "screens/searchcriteria.hpp"
#include "tests/mainscreen_fixture.hpp"

namespace lv::search {
namespace {

using namespace lv::mainscreen;
using tui::KeyCode;

class SearchScreenTest : public lv::testing::MainScreenTest {
 protected:
  void SetUp() override {
    MainScreenTest::SetUp();
    SearchCriteria = SearchCriteriaRecord{};
    Dialogs.SearchEvents = SearchEvents;
    Show({"03/15/2024 M 0 Call Smith about rent", "03/20/2024 M 0 Dentist", "04/01/2024 Y 0 Smith birthday",
          ".Cat:A", "05/01/2024 O 0 Lunch with Jones", "06/01/2024 O 0 Smith, John retires"});
  }
  void TearDown() override {
    SearchCriteria = SearchCriteriaRecord{};
    MainScreenTest::TearDown();
  }
  std::string Title() const { return Text(3, 31, 47); }
};

TEST_F(SearchScreenTest, CtrlLStepsThroughSingleMatchesAndWrapsToTheStart) {
  SearchCriteria.Keywords = "smith";
  RunCommand(12);
  EXPECT_EQ(ListText(1), "Call Smith about rent");
  EXPECT_EQ(CursorRow, 1);
  EXPECT_FALSE(ViewActive);
  EXPECT_EQ(Title(), "    All Events   ");
  EXPECT_EQ(SearchCriteria.FromFirst, "N");
  RunCommand(tui::KeyAltS);
  EXPECT_EQ(ListText(1), "Smith birthday");
  EXPECT_EQ(Text(4, 31, 47), "  All Categories ") << "the search's category is displayed";
  // "Smith," is another word when case is ignored: nothing more.
  Answer({tui::KeyEnter});
  RunCommand(12);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(Shown(0, "Search results"));
  EXPECT_TRUE(Shown(0, "No records matching search criteria"));
  EXPECT_EQ(SearchCriteria.FromFirst, "Y");
  RunCommand(12);
  EXPECT_EQ(ListText(1), "Call Smith about rent") << "the next search starts again from the first event";
}

TEST_F(SearchScreenTest, BackwardFromTheCursorRow) {
  SearchCriteria.Keywords = "Smith";
  SearchCriteria.Phonetic = "Y";
  SearchCriteria.FromFirst = "N";
  SearchCriteria.Forward = "N";
  RunCommand(tui::KeyF2);  // All Events
  RunCommand(tui::KeyEnd);
  ASSERT_EQ(ListText(CursorRow), "Smith, John retires");
  RunCommand(12);
  EXPECT_EQ(ListText(1), "Smith birthday");
}

TEST_F(SearchScreenTest, ShowAllMatchesListsOnlyTheMarkedEvents) {
  SearchCriteria.Keywords = "SMITH";
  SearchCriteria.Phonetic = "Y";
  SearchCriteria.ShowAll = "Y";
  SearchCriteria.FromFirst = "N";
  SearchCriteria.Forward = "N";
  RunCommand(12);
  EXPECT_TRUE(ShowMatches);
  EXPECT_EQ(SearchCriteria.FromFirst, "Y");
  EXPECT_EQ(SearchCriteria.Forward, "Y");
  EXPECT_EQ(Title(), "   Show Matches  ");
  EXPECT_EQ(ListText(1), "Call Smith about rent");
  EXPECT_EQ(ListText(2), "Smith birthday");
  EXPECT_EQ(ListText(3), "Smith, John retires");
  EXPECT_EQ(ListText(4), "");
  // Only category A.
  SearchCriteria.CategoryCode = "A";
  RunCommand(12);
  EXPECT_EQ(ListText(1), "Smith birthday");
  EXPECT_EQ(ListText(2), "");
  EXPECT_EQ(CategoryIndex, 2) << "A is not in the table: every category is shown";
}

TEST_F(SearchScreenTest, NoEventOnTheCursorRowFindsNothing) {
  SearchCriteria.FromFirst = "N";
  ShowMatches = false;
  ViewActive = false;
  SearchCriteria.Keywords = "nothing-like-this";
  SearchCriteria.ShowAll = "Y";
  Answer({tui::KeyEnter});
  RunCommand(12);  // nothing matches: the All Events view with no marks
  SearchCriteria = SearchCriteriaRecord{};
  SearchCriteria.FromFirst = "N";
  // The Active Events view of a day with nothing active has no event on any row.
  SetDate(2024, 2, 1);
  cal::InitToday();
  Show({"06/01/2024 O 0 Far"});
  Answer({tui::KeyEnter});
  RunCommand(12);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(Shown(0, "No records matching search criteria"));
  EXPECT_FALSE(ViewActive);
  EXPECT_EQ(ListText(1), "Far");
}

TEST_F(SearchScreenTest, TheFormSetsTheCriteriaAndCancellingChangesNothing) {
  // Show all matches first, then a cancelled form keeps that view and its criteria.
  SearchCriteria.Keywords = "smith";
  SearchCriteria.ShowAll = "Y";
  RunCommand(12);
  ASSERT_TRUE(ShowMatches);
  const SearchCriteriaRecord before = SearchCriteria;
  Answer({'x', tui::KeyEsc});
  RunCommand(tui::KeyF8);
  ASSERT_GE(asked.size(), 1u);
  EXPECT_TRUE(Shown(0, "Search Criteria"));
  EXPECT_TRUE(Shown(0, "Search Keywords:"));
  EXPECT_TRUE(Shown(0, "Start from first:"));
  EXPECT_TRUE(ShowMatches);
  EXPECT_EQ(SearchCriteria.Keywords, before.Keywords);
  EXPECT_EQ(Title(), "   Show Matches  ");

  // Typed keywords; Show all matches unchecked with the space bar; Ctrl-Enter accepts.
  std::vector<std::uint8_t> keys = {tui::KeyCtrlEnd};
  for (char ch : std::string("dentist")) keys.push_back(static_cast<std::uint8_t>(ch));
  for (int i = 0; i < 6; ++i) keys.push_back(tui::KeyTab);
  keys.push_back(' ');
  keys.push_back(tui::KeyCtrlEnter);
  Answer(keys);
  RunCommand(tui::KeyF8);
  EXPECT_EQ(SearchCriteria.Keywords, "dentist");
  EXPECT_EQ(SearchCriteria.ShowAll, "N");
  EXPECT_FALSE(ShowMatches);
  EXPECT_EQ(ListText(1), "Dentist");
}

TEST_F(SearchScreenTest, CheckingShowAllChecksStartFromFirstAndForward) {
  SearchCriteria.FromFirst = "N";
  SearchCriteria.Forward = "N";
  std::vector<std::uint8_t> keys;
  for (int i = 0; i < 6; ++i) keys.push_back(tui::KeyTab);
  keys.push_back(' ');
  keys.push_back(tui::KeyTab);
  keys.push_back(tui::KeyEsc);  // back to Show all matches
  keys.push_back(tui::KeyCtrlEnter);
  Answer(keys);
  RunCommand(tui::KeyF8);
  EXPECT_EQ(SearchCriteria.ShowAll, "Y");
  EXPECT_EQ(SearchCriteria.FromFirst, "Y");
  EXPECT_EQ(SearchCriteria.Forward, "Y");
}

// Every combination of the options over a full list: no search follows a missing
// event, and the rows and the cursor always designate events of the list.
TEST_F(SearchScreenTest, EveryOptionCombinationLeavesTheListValid) {
  evlist::ReleaseList(false);
  const cal::DayNumber today = cal::Today();
  int n = 0;
  while (ev::EventRecord* e = evlist::AppendRecord()) {
    e->Deleted = n % 97 == 5;  // a few records that are not events any more
    e->DueNumber = e->StickyNumber = e->WarnStart = today + n % 400;
    e->DueDate = e->StickyDate = cal::DateOfDayNumber(e->DueNumber);
    e->Text = (n % 3 ? "Call Smith " : "Pay rent ") + std::to_string(n);
    e->Memos.set(1, n % 5 ? "" : "Robert");
    e->Category = "@AB*"[n % 4];
    ++evlist::List.EventCount;
    ++n;
  }
  ASSERT_GE(n, 32000);
  evlist::List.AnyActive = true;
  EnterMainScreen();
  term->SetIdleHook([this] {
    IdleGuard();
    term->PushKey(tui::KeyEnter);  // the "Search results" box
  });
  std::unordered_set<const ev::EventRecord*> records;
  for (const ev::EventRecord* e = evlist::List.First; e; e = e->Next) records.insert(e);
  const auto valid = [&records](const ev::EventRecord* r) { return records.count(r) == 1; };
  const char* const keywords[] = {"smith", "ROB", "2027", "nothing-like-it", ""};
  for (int mask = 0; mask < 64; ++mask) {
    for (const char* words : keywords) {
      SearchCriteriaRecord& c = SearchCriteria;
      const auto flag = [mask](int bit) { return std::string(mask & (1 << bit) ? "Y" : "N"); };
      c.Keywords = words;
      c.IgnoreCase = flag(0);
      c.Phonetic = flag(1);
      c.ShowAll = flag(2);
      c.WithMemos = flag(3);
      c.FromFirst = flag(4);
      c.Forward = flag(5);
      c.CategoryCode = mask % 3 ? "A" : "*";
      c.FromDate = mask % 5 ? "" : cal::DateText(cal::DateOfDayNumber(today + 100));
      RunCommand(12);
      const std::string what = std::string(words) + " " + std::to_string(mask);
      ASSERT_GE(CursorRow, 1) << what;
      ASSERT_LE(CursorRow, ListPageSize) << what;
      for (int row = 1; row <= ListPageSize; ++row) {
        const ev::EventRecord* r = ListRows[static_cast<std::size_t>(row)];
        ASSERT_TRUE(r == nullptr || valid(r)) << what << " row " << row;
      }
      if (mask % 7 == 0) RunCommand(tui::KeyPgDn);  // the next search starts elsewhere
    }
  }
}

}  // namespace
}  // namespace lv::search
