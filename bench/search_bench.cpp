// Times a search over a large event list from the key press (Ctrl-L, the last
// criteria) to the redrawn main screen, on the headless terminal.
//   lorvet_search_bench [--runs N]
// For 7,500, 15,000 and 30,000 events it prints the median of N runs (default 9)
// of each search: ignore case with memos, phonetic, show all matches; and the
// cost of the progress messages such a search writes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/calendar.hpp"
#include "core/eventlist.hpp"
#include "platform/terminal.hpp"
#include "screens/mainscreen.hpp"
#include "screens/mainscreenstate.hpp"
#include "screens/search.hpp"
#include "screens/searchcriteria.hpp"
#include "text/text.hpp"
#include "tui/colors.hpp"
#include "tui/prompt.hpp"
#include "tui/screen.hpp"
#include "tui/toolkit.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

const char* const Words[] = {"Call", "dentist", "Meeting",  "with", "Jones", "about",  "the",    "budget",
                             "Pay",  "rent",    "Birthday", "of",   "Smith", "Review", "report", "car"};

// n events over the coming year; every tenth mentions Robertson, the last one the
// only Zebulon (in a memo line), so single-match searches walk the whole list.
void BuildList(int n) {
  lv::evlist::ReleaseList(false);
  const lv::cal::DayNumber today = lv::cal::Today();
  for (int i = 0; i < n; ++i) {
    lv::ev::EventRecord* e = lv::evlist::AppendRecord();
    if (!e) break;
    e->Deleted = false;
    e->DueNumber = e->StickyNumber = e->WarnStart = today + i % 300;
    e->DueDate = e->StickyDate = lv::cal::DateOfDayNumber(e->DueNumber);
    std::string text;
    for (int w = 0; w < 6; ++w) text += std::string(w ? " " : "") + Words[(i * 7 + w * 3) % 16];
    if (i % 10 == 0) text += " Robertson";
    e->Text = text + " " + lv::text::IntToText(i);
    e->Memos.set(1, "memo line of event " + lv::text::IntToText(i));
    if (i == n - 1) e->Memos.set(2, "ask Zebulon");
    ++lv::evlist::List.EventCount;
  }
}

struct Case {
  const char* name;
  const char* keywords;
  const char* ignoreCase;
  const char* phonetic;
  const char* showAll;
  const char* memos;
};

double TimeSearch(const Case& c) {
  using namespace lv;
  search::SearchCriteria = search::SearchCriteriaRecord{};
  search::SearchCriteria.Keywords = c.keywords;
  search::SearchCriteria.IgnoreCase = c.ignoreCase;
  search::SearchCriteria.Phonetic = c.phonetic;
  search::SearchCriteria.ShowAll = c.showAll;
  search::SearchCriteria.WithMemos = c.memos;
  mainscreen::ViewActive = true;
  mainscreen::ListRows.fill(nullptr);
  mainscreen::ListRows[1] = evlist::List.First;
  mainscreen::CursorRow = 1;
  const auto t0 = Clock::now();
  mainscreen::RunCommand(12);  // Ctrl-L: the last search again, then the list redrawn
  tui::FlushScreen();
  const auto t1 = Clock::now();
  return Ms(t0, t1);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lv;
  int runs = 9;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));

  platform::UseHeadlessTerminal(80, 25);
  tui::InitToolkit();
  tui::SetDefaultColors();
  cal::InitToday();
  mainscreen::Dialogs.SearchEvents = search::SearchEvents;
  mainscreen::DrawMainScreen();

  const Case cases[] = {
      {"ignore case, memos", "zebulon", "Y", "N", "N", "Y"},
      {"phonetic", "Zebulun", "N", "Y", "N", "Y"},
      {"show all matches", "robertson", "Y", "N", "Y", "N"},
  };
  std::printf("%-8s %-20s %10s\n", "events", "search", "median ms");
  for (const int n : {7500, 15000, 30000}) {
    BuildList(n);
    for (const Case& c : cases) {
      std::vector<double> times;
      for (int r = 0; r < runs; ++r) times.push_back(TimeSearch(c));
      // What the search found, so that a fast wrong answer does not pass unseen.
      int marked = 0;
      for (const ev::EventRecord* e = evlist::List.First; e; e = e->Next) marked += e->SearchMatch;
      const bool right =
          mainscreen::ShowMatches ? marked == (n + 9) / 10 : mainscreen::ListRows[1] == evlist::List.Last;
      std::printf("%-8d %-20s %10.2f%s\n", n, c.name, Median(times), right ? "" : "  WRONG RESULT");
    }
  }
  // The progress messages of a 30,000-event search: one every 10 events.
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    const auto t0 = Clock::now();
    for (int i = 10; i <= 30000; i += 10) {
      tui::ShowMessageLine(" Searching in progress " + text::IntToText(i) + " events searched...");
      tui::FlushProgress();
    }
    times.push_back(Ms(t0, Clock::now()));
  }
  std::printf("progress messages of 30000 events: %.2f ms\n", Median(times));
  evlist::ReleaseList(false);
  return 0;
}
