// Times loading an event file, bringing it up to date, sorting and saving it, as
// lorvet does at start-up and exit.
//   lorvet_load_bench [--runs N] [--today YYYY-MM-DD] [--once] FILE
// Prints the median of each step over N runs (default 7); with --once it makes a
// single run and prints nothing, for timing the whole process from outside.
// The input file is not changed: the save goes to a scratch file beside it, and
// the history the update writes is withdrawn after each run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/eventfile.hpp"
#include "core/eventlist.hpp"
#include "core/history.hpp"
#include "platform/clock.hpp"
#include "platform/fs.hpp"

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

struct Times {
  double load = 0, update = 0, sort = 0, save = 0;
  int events = 0, saved = 0, history = 0;
};

Times RunOnce(const std::string& input, const std::string& output) {
  lv::evlist::SilentListUI ui;
  bool useHistory = true;
  Times t;
  const auto t0 = Clock::now();
  lv::evlist::ResetList();
  lv::evfile::LoadEventFile(input, ui);
  const auto t1 = Clock::now();
  lv::evlist::BringUpToDate(ui, useHistory);
  const auto t2 = Clock::now();
  lv::evlist::SortEvents(ui);
  // The scratch file of the previous round would be taken for the file another
  // program changed since the load, and merged first: each save starts without it.
  lv::platform::DeleteFile(output);
  const auto t3 = Clock::now();
  const lv::evfile::SaveResult saved = lv::evfile::WriteEventFile(output, false, ui);
  const auto t4 = Clock::now();
  if (!saved.Ok()) std::fprintf(stderr, "save failed\n");
  t.load = Ms(t0, t1);
  t.update = Ms(t1, t2);
  t.sort = Ms(t2, t3);
  t.save = Ms(t3, t4);
  t.events = lv::evlist::List.EventCount;
  t.saved = saved.Saved;
  t.history = lv::hist::History.HistoryCount;
  lv::evlist::ReleaseList(true);  // withdraws the history, so every run starts alike
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 7;
  bool once = false;
  int year = 2027, month = 1, day = 1;
  std::string input;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--today" && i + 1 < argc)
      std::sscanf(argv[++i], "%d-%d-%d", &year, &month, &day);
    else if (a == "--once")
      once = true;
    else
      input = a;
  }
  if (input.empty()) {
    std::fprintf(stderr, "usage: lorvet_load_bench [--runs N] [--today YYYY-MM-DD] [--once] FILE\n");
    return 2;
  }
  input = lv::platform::ExpandPath(input);
  const std::string dir = input.substr(0, input.rfind('/') + 1);
  const std::string output = dir + "BENCHOUT.DAT";
  lv::platform::SetFixedClock(year, month, day);
  lv::cal::InitToday();
  lv::hist::History.HistoryFileName = dir + "BENCH.HST";

  if (once) {
    RunOnce(input, output);
    return 0;
  }
  std::vector<double> load, update, sort, save, total;
  Times last;
  for (int i = 0; i < runs; ++i) {
    last = RunOnce(input, output);
    load.push_back(last.load);
    update.push_back(last.update);
    sort.push_back(last.sort);
    save.push_back(last.save);
    total.push_back(last.load + last.update + last.sort + last.save);
  }
  lv::platform::DeleteFile(output);
  std::printf("events %d saved %d history %d | load %.1f update %.1f sort %.1f save %.1f total %.1f ms\n",
              last.events, last.saved, last.history, Median(load), Median(update), Median(sort), Median(save),
              Median(total));
  return 0;
}
