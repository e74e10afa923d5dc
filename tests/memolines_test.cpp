// The memo lines' block: each line kept apart, whatever the others do.
#include "text/memolines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace lv::text {
namespace {

// Checks all three lines and that empty() is true exactly when every line is empty, so each call
// also tests the block's emptiness.
void ExpectLines(const MemoLines& m, std::string_view l1, std::string_view l2, std::string_view l3) {
  EXPECT_EQ(m.line(1), l1);
  EXPECT_EQ(m.line(2), l2);
  EXPECT_EQ(m.line(3), l3);
  EXPECT_EQ(m.empty(), l1.empty() && l2.empty() && l3.empty());
}

// Assigning or setting empty strings on an empty block must leave it empty.
TEST(MemoLines, AllEmptyHoldNoBlock) {
  MemoLines m;
  ExpectLines(m, "", "", "");
  m.assign("", "", "");
  ExpectLines(m, "", "", "");
  m.set(2, "");
  ExpectLines(m, "", "", "");
  // Emptied line by line, the block goes with the last line.
  m.assign("a", "", "c");
  m.set(1, "");
  ExpectLines(m, "", "", "c");
  m.set(3, "");
  ExpectLines(m, "", "", "");
}

TEST(MemoLines, SettingOneLineLeavesTheOthers) {
  MemoLines m;
  m.set(2, "call Bob");
  ExpectLines(m, "", "call Bob", "");
  m.assign("one", "two", "three");
  m.set(2, "a longer second line");
  ExpectLines(m, "one", "a longer second line", "three");
  m.set(1, "");
  ExpectLines(m, "", "a longer second line", "three");
  m.set(3, "3");
  ExpectLines(m, "", "a longer second line", "3");
  m.clear();
  ExpectLines(m, "", "", "");
}

TEST(MemoLines, LongLinesAndAnyByte) {
  // Each line is exactly MaxLineLength bytes, the longest a line keeps.
  const std::string a(MemoLines::MaxLineLength, 'a'), b(MemoLines::MaxLineLength, 'b'),
      c(MemoLines::MaxLineLength, 'c');
  MemoLines m;
  m.assign(a, b, c);
  ExpectLines(m, a, b, c);
  m.set(2, "");
  ExpectLines(m, a, "", c);
  // A longer line is cut to the longest kept.
  m.set(2, b + "b");
  ExpectLines(m, a, b, c);
  // Lengths, not separators: no byte is special.
  const std::string odd("\x1C\0\n\r\x1A\xFF", 6);
  m.assign(odd, "", odd + odd);
  ExpectLines(m, odd, "", odd + odd);
}

TEST(MemoLines, LinesSetFromTheirOwnBlock) {
  MemoLines m;
  m.assign("first", "second", "third");
  m.set(1, m.line(3));
  ExpectLines(m, "third", "second", "third");
  // substr(1, 4) of "second" gives "econ", read from the same block being changed.
  m.set(3, m.line(2).substr(1, 4));
  ExpectLines(m, "third", "second", "econ");
  // Every argument is read from m itself, and the expected result is the rotation of the old
  // lines.
  m.assign(m.line(3), m.line(1), m.line(2));
  ExpectLines(m, "econ", "third", "second");
}

TEST(MemoLines, CopiesAndMoves) {
  MemoLines m;
  m.assign("one", "", "three");
  MemoLines copy = m;
  copy.set(1, "changed");
  ExpectLines(m, "one", "", "three");
  ExpectLines(copy, "changed", "", "three");
  // operator== compares the lines, so one changed line makes the blocks unequal.
  EXPECT_FALSE(copy == m);
  copy = m;
  EXPECT_TRUE(copy == m);
  MemoLines moved = std::move(copy);
  ExpectLines(moved, "one", "", "three");
  // Assigning a default-constructed block empties all three lines.
  m = MemoLines();
  ExpectLines(m, "", "", "");
}

}  // namespace
}  // namespace lv::text
