// Test fixture: the toolkit started on a headless terminal, with a clock the test moves.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/terminal.hpp"
#include "text/cp437.hpp"
#include "tui/colors.hpp"
#include "tui/cursor.hpp"
#include "tui/mouse.hpp"
#include "tui/screen.hpp"
#include "tui/toolkit.hpp"
#include "tui/window.hpp"

namespace lv::testing {

class ToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("NO_COLOR");  // the colour tests must not depend on the caller's environment
    Start(80, 25);
  }
  void TearDown() override {
    platform::SetClock(nullptr);
    unsetenv("NO_COLOR");
  }

  // A fresh headless terminal of this size and the toolkit started on it.
  void Start(int cols, int rows) {
    term = &platform::UseHeadlessTerminal(cols, rows);
    SetTicks(100000);
    tui::InitToolkit();
    tui::SetDefaultColors();
  }

  // The clock at this many BIOS ticks after midnight of 15 Jan 2024.
  void SetTicks(std::int32_t t) {
    ticks = t;
    platform::SetClock([this] {
      platform::LocalTime lt;
      lt.year = 2024;
      lt.month = 1;
      lt.day = 15;
      const double secs = (ticks + 0.5) / 18.2065;
      const long ms = static_cast<long>(secs * 1000.0);
      lt.hour = static_cast<int>(ms / 3600000);
      lt.minute = static_cast<int>(ms / 60000 % 60);
      lt.second = static_cast<int>(ms / 1000 % 60);
      lt.millisecond = static_cast<int>(ms % 1000);
      return lt;
    });
  }

  static std::string Row(int row) { return platform::Page().RowText(row); }
  // Columns from..to of a row, as UTF-8 glyphs.
  static std::string Text(int row, int from, int to) {
    std::string s;
    for (int c = from; c <= to; ++c) s += text::GlyphUtf8(platform::Page().At(c, row).ch);
    return s;
  }
  // Columns from..to of a row, as code page 437 bytes.
  static std::string Cols(int row, int from, int to) {
    std::string s;
    for (int c = from; c <= to; ++c) s += platform::Page().RowCp437(row)[static_cast<std::size_t>(c - 1)];
    return s;
  }
  static std::uint8_t Ch(int col, int row) { return platform::Page().At(col, row).ch; }
  static std::uint8_t Attr(int col, int row) { return platform::Page().At(col, row).attr; }

  // Fills the page with a pattern that shows any cell a test did not expect to change.
  static void FillPattern() {
    auto& page = platform::Page();
    for (int r = 1; r <= page.Rows(); ++r)
      for (int c = 1; c <= page.Cols(); ++c)
        page.At(c, r) = platform::Cell{static_cast<std::uint8_t>('A' + (c + r) % 26),
                                       static_cast<std::uint8_t>(0x10 + (c % 7))};
  }

  platform::HeadlessTerminal* term = nullptr;
  std::int32_t ticks = 0;
};

// Everything a dialog must leave as it found it: colour and cursor stacks, the
// window stack and text window, mouse regions and pointer, hot spots, every cell.
struct ToolkitState {
  int colorDepth, cursorDepth;
  bool cursorVisible;
  tui::CursorShape shape;
  tui::ColorPair color;
  std::uint8_t attr;
  std::size_t windows;
  tui::TextWindow window;
  tui::MouseRegionBlock regions;
  int visibility;
  tui::HotSpots hotSpots;
  std::vector<platform::Cell> cells;

  static ToolkitState Take() {
    return {tui::ColorDepth(),     tui::CursorDepth(),    tui::CursorVisible,      tui::CurrentCursorShape,
            tui::CurrentColor,     tui::TextAttr,         tui::WindowStack.size(), tui::CurrentTextWindow(),
            tui::MouseRegionTable, tui::Mouse.visibility, tui::WindowHotSpots,     platform::Page().Cells()};
  }
  void ExpectSame(const ToolkitState& o) const {
    EXPECT_EQ(colorDepth, o.colorDepth);
    EXPECT_EQ(cursorDepth, o.cursorDepth);
    EXPECT_EQ(cursorVisible, o.cursorVisible);
    EXPECT_EQ(shape, o.shape);
    EXPECT_EQ(color, o.color);
    EXPECT_EQ(attr, o.attr);
    EXPECT_EQ(windows, o.windows);
    EXPECT_EQ(window, o.window);
    EXPECT_EQ(regions, o.regions);
    EXPECT_EQ(visibility, o.visibility);
    EXPECT_EQ(hotSpots, o.hotSpots);
    EXPECT_TRUE(cells == o.cells) << "the screen was not restored";
  }
};

}  // namespace lv::testing
