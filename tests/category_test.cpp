// The category table: the two built-in categories, codes, positions and the limit.
#include "core/category.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/enginereset.hpp"
#include "core/paths.hpp"
#include "tests/testutil.hpp"

namespace lv::cat {
namespace {

// ResetCategoryTable drops entries added before it and leaves only the two built-ins. Positions
// count from 1, so position 0 and any position past the count read as an empty description.
// CategoryPosition gives 0 for a code the table lacks.
TEST(CategoryTable, StartsWithTheTwoBuiltInCategories) {
  // An entry is added first, so the reset has something to remove.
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

// Valid codes are '*', '@', digits and capital letters; lower case, punctuation, blank, '?' and
// '[' are refused.
TEST(CategoryTable, ValidCodes) {
  for (char c : std::string("*@0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
    EXPECT_TRUE(ev::IsCategoryCode(c)) << c;
  for (char c : std::string("a#- ?z[")) EXPECT_FALSE(ev::IsCategoryCode(c)) << c;
}

// Thirty-six codes plus the two built-ins make MaxCategories (38), the count the loop must reach
// before the refusal below.
TEST(CategoryTable, AppendsUpToThirtyEightCategories) {
  ResetCategoryTable();
  const std::string codes = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (char c : codes) ASSERT_TRUE(AppendCategory(c, std::string("Code ") + c)) << c;
  EXPECT_EQ(CategoryCount(), MaxCategories);
  // The refused 39th entry leaves the table as it was: 'Z' still holds position 38 with its own
  // description.
  EXPECT_FALSE(AppendCategory('Z', "One too many"));
  EXPECT_EQ(CategoryPosition('Z'), 38);
  EXPECT_EQ(CategoryDescription(38), "Code Z");

  ResetCategoryTable();
  // AppendCategory refuses a lower-case code, although reading the file upper-cases one (the
  // "lower-case code" case below). It also refuses a description of 16 characters; 15 fit.
  EXPECT_FALSE(AppendCategory('a', "lower case"));
  EXPECT_FALSE(AppendCategory('A', "sixteen chars..."));
  EXPECT_TRUE(AppendCategory('A', "fifteen chars.."));
  // A built-in description can be changed; position 4 is refused because the table holds only
  // three entries.
  EXPECT_TRUE(SetCategoryDescription(1, "No category"));
  EXPECT_EQ(CategoryDescription(1), "No category");
  EXPECT_FALSE(SetCategoryDescription(4, "Nothing there"));
  // The table is shared global state, so the test leaves it reset for the next one.
  ResetCategoryTable();
}

// The table after reading these lines: codes, descriptions and what was refused.
struct FileCase {
  const char* what;
  std::vector<std::string> lines;
  // The codes expected in CategoryCodes after reading, built-ins first.
  std::string codes;
  // Expected descriptions by position from 1; an empty string leaves that position unchecked.
  std::vector<std::string> descriptions;
  std::vector<std::string> messages;  // problems, in order
  // The refused lines, in file order, expected in UnloadedLines.
  std::vector<std::string> unloaded;
};

// Every character from `from` to `to` inclusive, e.g. Range('0', '9') is "0123456789".
std::string Range(char from, char to) {
  std::string s;
  for (char c = from; c <= to; ++c) s += c;
  return s;
}

// One valid line per code, e.g. 'B' gives "B Cat B".
std::vector<std::string> LinesFor(const std::string& codes) {
  std::vector<std::string> lines;
  for (char c : codes) lines.push_back(std::string(1, c) + " Cat " + c);
  return lines;
}

TEST(CategoryFile, ReadsLinesIntoTheTable) {
  // The 36 codes fill every place beside the two built-ins.
  std::vector<std::string> full = LinesFor(Range('0', '9') + Range('A', 'Z'));  // 36 codes
  std::vector<std::string> redefined = full;
  // Lines for @ and * replace the built-in descriptions instead of taking new places, so all 38
  // lines still fit.
  redefined.insert(redefined.begin(), {"@ Nothing", "* Everything"});
  std::vector<std::string> tooMany = full;
  // Two lines past the limit: both are refused, yet only one "Too many categories specified"
  // problem is reported.
  tooMany.push_back("Q One more");
  tooMany.push_back("R And more");
  const FileCase cases[] = {
      {"code and description",
       {"A Work items"},
       "@*A",
       {"Uncategorized", "All Categories", "Work items"},
       {},
       {}},
      {"lower-case code, blanks around", {"a  Home  "}, "@*A", {"", "", "Home"}, {}, {}},
      {"empty lines are skipped but counted",
       {"", "A Work", "", "AB Bad"},
       "@*A",
       {"", "", "Work"},
       {"Incorrect category format at record 4"},
       {"AB Bad"}},
      {"sixteen characters are too many",
       {"A 123456789012345", "B 1234567890123456"},
       "@*A",
       {"", "", "123456789012345"},
       {"Incorrect category format at record 2"},
       {"B 1234567890123456"}},
      {"blanks only, no description, invalid code",
       {"   ", "D", "# Hash", "E Fine"},
       "@*E",
       {},
       {"Incorrect category format at record 1"},
       {"   ", "D", "# Hash"}},
      {"@ and * replace descriptions",
       {"@ None", "* Every", "B Bee"},
       "@*B",
       {"None", "Every", "Bee"},
       {},
       {}},
      {"repeated codes are kept", {"B One", "B Two"}, "@*BB", {"", "", "One", "Two"}, {}, {}},
      {"all 36 codes and both built-ins fit",
       redefined,
       "@*" + Range('0', '9') + Range('A', 'Z'),
       {"Nothing"},
       {},
       {}},
      {"beyond the room",
       tooMany,
       "@*" + Range('0', '9') + Range('A', 'Z'),
       {},
       {"Too many categories specified"},
       {"Q One more", "R And more"}},
  };
  // A format problem is reported once, at the first bad record, e.g. record 1 in the blanks-only
  // case though three lines are refused. An empty line is skipped but still counted, which makes
  // "AB Bad" record 4, while a line of blanks is refused.
  for (const FileCase& c : cases) {
    ResetCategoryTable();
    const std::vector<CategoryFileProblem> problems = ReadCategoryLines(c.lines);
    EXPECT_EQ(CategoryCodes, c.codes) << c.what;
    for (std::size_t i = 0; i < c.descriptions.size(); ++i) {
      if (!c.descriptions[i].empty()) {
        EXPECT_EQ(CategoryDescription(static_cast<int>(i) + 1), c.descriptions[i]) << c.what << " " << i;
      }
    }
    std::vector<std::string> messages;
    for (const CategoryFileProblem& p : problems) messages.push_back(p.message);
    EXPECT_EQ(messages, c.messages) << c.what;
    // Every refused line lands in UnloadedLines, whether or not it produced a message.
    EXPECT_EQ(UnloadedLines, c.unloaded) << c.what;
  }
  ResetCategoryTable();
}

// Lines end at CRLF or LF, and a last line without an ending is kept. A byte 26 alone on the last
// line is dropped as an end marker, with or without a line break after it. Empty text gives no
// lines.
TEST(CategoryFile, SplitsLinesOfAnyEnding) {
  EXPECT_EQ(SplitCategoryText("A One\r\nB Two\nC Three"),
            (std::vector<std::string>{"A One", "B Two", "C Three"}));
  EXPECT_EQ(SplitCategoryText("A One\r\n\x1A"), (std::vector<std::string>{"A One"}));
  EXPECT_EQ(SplitCategoryText("A One\r\n\x1A\r\n"), (std::vector<std::string>{"A One"}));
  // A byte 26 with text after it is no end marker: nothing after it is lost.
  EXPECT_EQ(SplitCategoryText("A O\x1Ane\nB Two\n"), (std::vector<std::string>{"A O\x1Ane", "B Two"}));
  EXPECT_EQ(SplitCategoryText(""), std::vector<std::string>{});
}

// Loading and saving in a scratch directory with its own per-user directory.
class CategoryFileTest : public ::testing::Test {
 protected:
  // Each test starts from a reset run state. XDG_CONFIG_HOME is under the scratch directory, so
  // the per-user file is dir/config/lorvet/LORVETER.CAT. DPATH is unset, and PATH holds only
  // dir/bin, which FindCategoryFile searches before the event file's directory.
  void SetUp() override {
    core::ResetRunState();
    for (const char* v : {"XDG_CONFIG_HOME", "DPATH", "PATH"}) {
      const char* old = std::getenv(v);
      // Whether the variable was set is kept apart from its value, so TearDown can tell an unset
      // variable from an empty one and restore either.
      saved.push_back({v, old ? old : "", old != nullptr});
    }
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    unsetenv("DPATH");
    setenv("PATH", (dir / "bin").c_str(), 1);
  }
  // The three variables are restored as they were and the run state is reset, so the changed
  // environment and the loaded table do not reach later tests.
  void TearDown() override {
    for (const auto& s : saved) {
      if (s.set)
        setenv(s.name, s.value.c_str(), 1);
      else
        unsetenv(s.name);
    }
    core::ResetRunState();
  }
  std::string UserFile() const { return dir / "config/lorvet/LORVETER.CAT"; }

  struct Saved {
    const char* name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved;
  lv::testing::ScratchDir dir;
};

TEST_F(CategoryFileTest, EverythingTheFileHeldIsWrittenBack) {
  const std::string bytes =
      "a Home\r\n\r\nAB Bad line\r\n@ Nothing\nZ sixteen chars...\r\n\x01\xFF binary\r\nB Bee\r\n";
  lv::testing::WriteFile(dir / "LORVETER.CAT", bytes);
  // The argument is the event file name; the category file found for it is recorded in
  // CategoryFileName, which the save later writes to.
  const std::vector<CategoryFileProblem> problems = LoadCategoryFile("LORVETER.DAT");
  EXPECT_EQ(CategoryFileName, dir / "LORVETER.CAT");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].message, "Incorrect category format at record 3");
  EXPECT_EQ(problems[0].line, "AB Bad line");
  EXPECT_EQ(CategoryCodes, "@*AB");

  ASSERT_TRUE(AddCategorySorted('0', "Zero"));
  // An empty message means the save worked.
  EXPECT_EQ(SaveCategoryFile().message, "");
  // The saved file holds the table in order with CRLF endings, codes upper-cased and the empty
  // line gone, then every unloaded line as it was read.
  EXPECT_EQ(lv::testing::ReadFile(dir / "LORVETER.CAT"),
            "@ Nothing\r\n* All Categories\r\n0 Zero\r\nA Home\r\nB Bee\r\n"
            "AB Bad line\r\nZ sixteen chars...\r\n\x01\xFF binary\r\n");
  // Read again, the same table and the same refused lines.
  ResetCategoryTable();
  LoadCategoryFile("LORVETER.DAT");
  EXPECT_EQ(CategoryCodes, "@*0AB");
  EXPECT_EQ(UnloadedLines,
            (std::vector<std::string>{"AB Bad line", "Z sixteen chars...", "\x01\xFF binary"}));
}

TEST_F(CategoryFileTest, HundredsOfLinesLoseNothing) {
  std::string bytes;
  for (int i = 0; i < 500; ++i)
    bytes += std::string(1, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[i % 36]) + " Line " + std::to_string(i) +
             (i % 2 ? "\n" : "\r\n");
  bytes += std::string(300, 'x') + "\r\n";
  lv::testing::WriteFile(dir / "LORVETER.CAT", bytes);
  const std::vector<CategoryFileProblem> problems = LoadCategoryFile("LORVETER.DAT");
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].message, "Too many categories specified");
  EXPECT_EQ(problems[1].message, "Incorrect category format at record 501");
  EXPECT_EQ(CategoryCount(), MaxCategories);
  EXPECT_EQ(UnloadedLines.size(), 465u);
  // The save and reload keep all 465 refused lines in order, the long line last.
  ASSERT_EQ(SaveCategoryFile().message, "");
  ResetCategoryTable();
  LoadCategoryFile("LORVETER.DAT");
  EXPECT_EQ(CategoryCount(), MaxCategories);
  EXPECT_EQ(UnloadedLines.size(), 465u);
  EXPECT_EQ(UnloadedLines.back(), std::string(300, 'x'));
}

// A full table saved after editing gives 38 lines, the two built-ins included. Loading them
// reports nothing, because the @ and * lines replace descriptions instead of needing room.
TEST_F(CategoryFileTest, ATableTheEditorWritesLoadsWhole) {
  ResetCategoryTable();
  for (char c : Range('0', '9') + Range('A', 'Z')) ASSERT_TRUE(AddCategorySorted(c, "Cat"));
  // No load ran, so the file name is set by hand for the save.
  CategoryFileName = dir / "LORVETER.CAT";
  ASSERT_EQ(SaveCategoryFile().message, "");
  ResetCategoryTable();
  EXPECT_TRUE(LoadCategoryFile("LORVETER.DAT").empty());
  EXPECT_EQ(CategoryCount(), MaxCategories);
  EXPECT_TRUE(UnloadedLines.empty());
}

TEST_F(CategoryFileTest, WhereTheFileIsFound) {
  mkdir((dir / "data").c_str(), 0755);
  // None anywhere: the program's directory, where the first save creates it.
  EXPECT_EQ(FindCategoryFile("data/EV.DAT"), paths::JoinPath(paths::ProgramDirectory(), "LORVETER.CAT"));
  // Beside the event file.
  lv::testing::WriteFile(dir / "data/LORVETER.CAT", "A One\r\n");
  // Once a file exists in the event file's directory, it is found there.
  EXPECT_EQ(FindCategoryFile("data/EV.DAT"), dir / "data/LORVETER.CAT");
  // Along the search path first.
  mkdir((dir / "bin").c_str(), 0755);
  lv::testing::WriteFile(dir / "bin/LORVETER.CAT", "B Two\r\n");
  EXPECT_EQ(FindCategoryFile("data/EV.DAT"), dir / "bin/LORVETER.CAT");
}

// The bin directory is made read-only, so the save cannot go where the file was found. It goes to
// the per-user file instead, leaves the original as it was, and CategoryFileName follows it.
TEST_F(CategoryFileTest, AFileThatCannotBeWrittenIsSavedToTheUserDirectory) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
  mkdir((dir / "bin").c_str(), 0755);
  lv::testing::WriteFile(dir / "bin/LORVETER.CAT", "A One\r\n");
  chmod((dir / "bin").c_str(), 0555);
  LoadCategoryFile("LORVETER.DAT");
  EXPECT_EQ(CategoryFileName, dir / "bin/LORVETER.CAT");
  ASSERT_TRUE(AddCategorySorted('B', "Two"));
  EXPECT_EQ(SaveCategoryFile().message, "");
  EXPECT_EQ(CategoryFileName, UserFile());
  EXPECT_EQ(lv::testing::ReadFile(UserFile()), "@ Uncategorized\r\n* All Categories\r\nA One\r\nB Two\r\n");
  EXPECT_EQ(lv::testing::ReadFile(dir / "bin/LORVETER.CAT"), "A One\r\n");
  // From now on the changed copy is the one found.
  ResetCategoryTable();
  LoadCategoryFile("LORVETER.DAT");
  // The per-user copy is now found before the one along PATH.
  EXPECT_EQ(CategoryFileName, UserFile());
  EXPECT_EQ(CategoryCodes, "@*AB");
  chmod((dir / "bin").c_str(), 0755);
}

// A file with mode 0200 cannot be read, and the load reports it. The save then refuses with the
// same message instead of overwriting content it never read.
TEST_F(CategoryFileTest, AFileThatCouldNotBeReadIsNeverReplaced) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads unreadable files";
  lv::testing::WriteFile(dir / "LORVETER.CAT", "A One\r\n");
  chmod((dir / "LORVETER.CAT").c_str(), 0200);
  const std::vector<CategoryFileProblem> problems = LoadCategoryFile("LORVETER.DAT");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].message, "Error opening category file");
  ASSERT_TRUE(AddCategorySorted('B', "Two"));
  EXPECT_EQ(SaveCategoryFile().message, "Error opening category file");
  EXPECT_EQ(CategoryPosition('B'), 3) << "the change stays in memory";
  // Read permission is given back so the test can check the file is unchanged.
  chmod((dir / "LORVETER.CAT").c_str(), 0644);
  EXPECT_EQ(lv::testing::ReadFile(dir / "LORVETER.CAT"), "A One\r\n");
}

// AppendCategory adds at the end, while AddCategorySorted inserts by code after the built-ins. For
// example, 'B' goes between 'A' and 'C', and '0' before 'A' because digits sort before capitals.
TEST(CategoryEditing, AddsInOrderAndRemoves) {
  ResetCategoryTable();
  ASSERT_TRUE(AppendCategory('A', "Alpha"));
  ASSERT_TRUE(AppendCategory('C', "Charlie"));
  ASSERT_TRUE(AddCategorySorted('B', "Bravo"));
  EXPECT_EQ(CategoryCodes, "@*ABC");
  EXPECT_EQ(CategoryDescription(4), "Bravo");
  EXPECT_EQ(CategoryDescription(5), "Charlie");
  ASSERT_TRUE(AddCategorySorted('0', "Zero"));
  EXPECT_EQ(CategoryCodes, "@*0ABC");
  // RemoveCategory refuses the built-ins at positions 1 and 2, and position 7, which is past the
  // six entries.
  EXPECT_FALSE(RemoveCategory(1));
  EXPECT_FALSE(RemoveCategory(2));
  EXPECT_FALSE(RemoveCategory(7));
  // Removing position 4 ('A') moves later entries down one place, so Bravo is now at 4.
  ASSERT_TRUE(RemoveCategory(4));
  EXPECT_EQ(CategoryCodes, "@*0BC");
  EXPECT_EQ(CategoryDescription(4), "Bravo");
  // CategoryDescriptions is read from 0 here: index 5 is the slot just past the five remaining
  // entries.
  EXPECT_EQ(CategoryDescriptions[5], "") << "the last entry is emptied";
  ResetCategoryTable();
}

}  // namespace
}  // namespace lv::cat
