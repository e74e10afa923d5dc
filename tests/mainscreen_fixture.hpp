// Test fixture: the main screen on a headless terminal, over an event file in a
// scratch directory, on Friday 15 March 2024.
#pragma once

#include <string>
#include <vector>

#include "core/category.hpp"
#include "core/enginereset.hpp"
#include "core/eventfile.hpp"
#include "core/eventlist.hpp"
#include "core/history.hpp"
#include "screens/listdialogs.hpp"
#include "screens/mainscreen.hpp"
#include "screens/mainscreenstate.hpp"
#include "screens/screensreset.hpp"
#include "screens/settingsrecord.hpp"
#include "tests/testutil.hpp"
#include "tests/toolkit_fixture.hpp"
#include "tui/keyboard.hpp"

namespace lv::testing {

class MainScreenTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    SetDate(2024, 3, 15);
    unsetenv("LORVET_CAPACITY");
    core::ResetRunState();
    screens::ResetRunState();
    settings::Settings.EventFileName = FileName();
    hist::History.HistoryFileName = dir / "LORVETER.HST";
    mainscreen::Dialogs = {};
  }
  void TearDown() override {
    core::ResetRunState();
    screens::ResetRunState();
    mainscreen::Dialogs = {};
    ToolkitTest::TearDown();
  }

  // The clock stands at this day, at `hour` o'clock (a test may move either).
  void SetDate(int y, int m, int d) {
    year = y;
    month = m;
    day = d;
    platform::SetClock([this] {
      platform::LocalTime t;
      t.year = year;
      t.month = month;
      t.day = day;
      t.hour = hour;
      return t;
    });
  }

  std::string FileName() const { return dir / "LORVETER.DAT"; }
  std::string HistoryName() const { return dir / "LORVETER.HST"; }

  static std::string Lines(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
  }

  // What the run sequence does before the main screen: load, update, sort.
  void Load(const std::vector<std::string>& lines) {
    WriteFile(FileName(), Lines(lines));
    LoadFile();
  }
  void LoadFile() {
    evlist::ReleaseList(false);
    evlist::ListUI& ui = listdialogs::ScreenUI();
    evfile::LoadEventFile(FileName(), ui);
    evlist::BringUpToDate(ui, settings::Settings.UseHistory);
    evlist::SortEvents(ui);
    mainscreen::AutoUpdated = evlist::List.ListChanged;
    evlist::List.ListChanged = false;
  }
  void Show(const std::vector<std::string>& lines) {
    Load(lines);
    mainscreen::EnterMainScreen();
  }

  // The loop with the keys given, ended by F4 (which saves nothing).
  void RunKeys(const std::vector<std::uint8_t>& keys) {
    for (std::uint8_t k : keys) term->PushKey(k);
    term->PushKey(tui::KeyF4);
    mainscreen::MainCommandLoop();
  }

  // Text of list row n (1-based) as UTF-8, and its attribute at a column.
  static std::string ListRow(int n) { return Row(mainscreen::ListTop + n - 1); }
  static std::uint8_t ListAttr(int n, int col = 10) { return Attr(col, mainscreen::ListTop + n - 1); }
  // The event text shown on list row n (columns 28-80, trimmed).
  static std::string ListText(int n) {
    std::string s = Text(mainscreen::ListTop + n - 1, 28, 79);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  // Answers the questions to come, one key each time the program waits with
  // nothing to read, keeping the screen as it was when it waited.
  void Answer(std::vector<std::uint8_t> keys) {
    answers = std::move(keys);
    asked.clear();
    pages.clear();
    term->SetIdleHook([this] {
      IdleGuard();
      if (answers.empty()) return;
      std::vector<std::string> rows;
      for (int r = 1; r <= tui::ScreenRows; ++r) rows.push_back(Row(r));
      asked.push_back(rows);
      pages.push_back(platform::Page().Cells());
      term->PushKey(answers.front());
      answers.erase(answers.begin());
    });
  }
  // The screen at the n-th question (0-based) shows the text.
  bool Shown(std::size_t n, const std::string& part) const {
    if (n >= asked.size()) return false;
    for (const std::string& r : asked[n])
      if (r.find(part) != std::string::npos) return true;
    return false;
  }
  // The row (1-based) that shows the text at the n-th question, 0 when none does.
  int RowShowing(std::size_t n, const std::string& part) const {
    if (n >= asked.size()) return 0;
    for (std::size_t r = 0; r < asked[n].size(); ++r)
      if (asked[n][r].find(part) != std::string::npos) return static_cast<int>(r) + 1;
    return 0;
  }

  // Columns from..to of a row at the n-th question, as code page 437 bytes, and
  // the attribute of one cell then.
  std::string AskedCols(std::size_t n, int row, int from, int to) const {
    std::string out;
    for (int c = from; c <= to; ++c)
      out += static_cast<char>(pages.at(n).at(static_cast<std::size_t>((row - 1) * 80 + c - 1)).ch);
    return out;
  }
  std::uint8_t AskedAttr(std::size_t n, int col, int row) const {
    return pages.at(n).at(static_cast<std::size_t>((row - 1) * 80 + col - 1)).attr;
  }

  // For idle hooks: a program that keeps waiting although the test has nothing
  // more to give it fails instead of hanging.
  void IdleGuard() {
    if (++idleCalls > 1000000) {
      ADD_FAILURE() << "the program keeps waiting for input";
      std::abort();
    }
  }

  // The history file as lines.
  std::vector<std::string> HistoryLines() const {
    std::vector<std::string> out;
    // Records of the run wait in the pending file until the save commits them.
    const std::string pending = hist::PendingName(HistoryName());
    const std::string all = ReadFile(HistoryName()) + (testing::Exists(pending) ? ReadFile(pending) : "");
    std::size_t p = 0;
    while (p < all.size()) {
      std::size_t e = all.find("\r\n", p);
      if (e == std::string::npos) e = all.size();
      out.push_back(all.substr(p, e - p));
      p = e + 2;
    }
    return out;
  }

  ScratchDir dir;
  int year = 2024, month = 3, day = 15, hour = 12;
  long idleCalls = 0;
  std::vector<std::uint8_t> answers;
  std::vector<std::vector<std::string>> asked;
  std::vector<std::vector<platform::Cell>> pages;
};

}  // namespace lv::testing
