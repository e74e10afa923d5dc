// The windows of the event list on the headless terminal: the data-error
// dialog with its line and carets, the memory question and the message line.
#include "screens/listdialogs.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/clock.hpp"
#include "tui/screen.hpp"
#include "tests/mainscreen_fixture.hpp"

namespace lv::listdialogs {
namespace {

using evlist::List;

class ListDialogs : public lv::testing::MainScreenTest {
 protected:
  void TearDown() override {
    unsetenv("LORVET_CAPACITY");
    MainScreenTest::TearDown();
  }
};

TEST_F(ListDialogs, DataErrorShowsLineNumberLineAndCarets) {
  Answer({'O'});
  Load({"03/15/2024 O 0 Good", "", "01/01/1992 m 0 x", "03/16/2024 O 0 Also good"});
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(RowShowing(0, "Error"), 7);
  EXPECT_EQ(AskedCols(0, 9, 6, 39), "  Data error on line 2.  Contents:");
  EXPECT_EQ(AskedCols(0, 10, 6, 23), "  01/01/1992 m 0 x");
  EXPECT_EQ(AskedCols(0, 11, 18, 20), " ^ ") << "one caret under the frequency";
  EXPECT_EQ(AskedAttr(0, 8, 10), 0x4F) << "the line in white on red";
  EXPECT_EQ(AskedAttr(0, 19, 11), 0x4E) << "the carets in yellow on red";
  EXPECT_EQ(RowShowing(0, "Ignore this record and continue loading?"), 12);
  EXPECT_TRUE(Shown(0, "CANCEL"));
  // OK: the bad line is skipped and loading goes on.
  EXPECT_EQ(List.EventCount, 2);
  EXPECT_FALSE(List.Incomplete);
}

struct CaretCase {
  std::vector<std::string> lines;
  std::string shown;       // as the dialog's line row shows it (from column 8)
  int caretFrom, caretTo;  // screen columns
};

TEST_F(ListDialogs, CaretsStandUnderTheFault) {
  const std::string far = ".To:12/31/2024" + std::string(70, ' ') + "bad";
  const CaretCase cases[] = {
      {{"01/15/1992 M 3"}, "01/15/1992 M 3", 22, 22},              // too short: after its end
      {{"13/15/1992 M 3 Text"}, "13/15/1992 M 3 Text", 8, 17},     // the date
      {{"01/01/1992 M 1x Rent"}, "01/01/1992 M 1x Rent", 21, 22},  // the warning field
      {{"03/15/2024 O 0 Good", ".Cat:BB"}, "Cat:BB", 8, 13},       // continuation, without its "."
  };
  for (const CaretCase& c : cases) {
    Answer({'O'});
    Load(c.lines);
    ASSERT_EQ(asked.size(), 1u) << c.shown;
    EXPECT_EQ(AskedCols(0, 10, 8, 7 + static_cast<int>(c.shown.size())), c.shown);
    const int n = c.caretTo - c.caretFrom + 1;
    EXPECT_EQ(AskedCols(0, 11, c.caretFrom - 1, c.caretTo + 1),
              " " + std::string(static_cast<std::size_t>(n), '^') + " ")
        << c.shown;
  }

  // A fault beyond the window's width: the row starts further in, the carets
  // stay under the word.
  Answer({'O'});
  Load({"03/15/2024 O 0 Good", far});
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(AskedCols(0, 10, 72, 74), "bad");
  EXPECT_EQ(AskedCols(0, 11, 71, 74), " ^^^");
}

TEST_F(ListDialogs, CancelLeavesAnEmptyList) {
  Answer({tui::KeyEsc});
  Load({"03/15/2024 O 0 Good", "01/01/1992 m 0 x", "03/16/2024 O 0 Also good"});
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(List.First, nullptr);
  EXPECT_EQ(List.EventCount, 0);
  EXPECT_TRUE(List.Incomplete) << "never saved over the file";
}

TEST_F(ListDialogs, MemoryQuestionTruncatesOrDrops) {
  setenv("LORVET_CAPACITY", "2", 1);
  Answer({'Y'});
  Load({"03/15/2024 O 0 One", "03/15/2024 O 0 Two", "03/15/2024 O 0 Three"});
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(RowShowing(0, "Load Error"), 7);
  EXPECT_EQ(RowShowing(0, "Insufficient memory to process all lorveters."), 9);
  EXPECT_EQ(RowShowing(0, "Truncate file at record 2?"), 10);
  EXPECT_EQ(List.EventCount, 2);

  Answer({'N'});
  Load({"03/15/2024 O 0 One", "03/15/2024 O 0 Two", "03/15/2024 O 0 Three"});
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(List.EventCount, 0);
}

// A loop's progress text, counting how often the screen asked for it.
struct CountedProgress final : evlist::ProgressText {
  void Write(std::string& out) const override {
    ++Written;
    out = " Working";
  }
  mutable int Written = 0;
};

// However many texts earlier loops showed, a new loop's first text comes on the
// screen at once when the screen is due.
TEST_F(ListDialogs, EachLoopsFirstProgressIsShownWhenDue) {
  std::int64_t now = platform::SteadyMilliseconds();
  platform::SetSteadyClock([&now] { return now += 1000; });  // every reading a second on: always due
  ScreenListUI ui;
  for (const int earlier : {0, 1, 5, 31, 32, 33}) {
    CountedProgress loop;
    for (int i = 0; i < earlier; ++i) ui.ShowProgress(loop);
    ui.SettleProgress();
    CountedProgress next;
    ui.ShowProgress(next);
    EXPECT_EQ(next.Written, 1) << "after a loop of " << earlier;
    ui.SettleProgress();
  }
  platform::SetSteadyClock(nullptr);
  tui::FlushScreen();  // the last showing back on the real clock, for the tests after this one
}

TEST_F(ListDialogs, MessagesStayOnTheirRow) {
  ScreenUI().ShowMessage(" " + std::string(100, 'm'));
  EXPECT_EQ(Row(22), " " + std::string(79, 'm'));
  EXPECT_EQ(Row(21), std::string(80, ' '));
  ScreenUI().ShowMessage("");
  EXPECT_EQ(Row(22), std::string(80, ' '));
}

}  // namespace
}  // namespace lv::listdialogs
