// Times the file list of Alt-F over a directory of 50,000 event files, from the
// key press (Alt-F, then Enter on the blank name) to the drawn list, on the
// headless terminal; and the listing with its sort alone.
//   lorvet_filelist_bench [--runs N] [--files N]
// Prints the median of N runs (default 9). The directory is made under /tmp and
// removed at the end.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "core/calendar.hpp"
#include "platform/terminal.hpp"
#include "screens/fileselect.hpp"
#include "screens/mainscreen.hpp"
#include "screens/mainscreenstate.hpp"
#include "screens/settingsrecord.hpp"
#include "tui/colors.hpp"
#include "tui/keyboard.hpp"
#include "tui/picklist.hpp"
#include "tui/screen.hpp"
#include "tui/toolkit.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Processor time of this process, in ms: on a busy machine the wall clock also
// counts the time other processes had the processor.
double CpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lv;
  int runs = 9, files = 50000;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    if (a == "--files" && i + 1 < argc) files = std::max(2, std::atoi(argv[++i]));
  }

  char tmpl[] = "/tmp/lorvet-filelist-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  // Names in shuffled order, so that the sort has work to do.
  std::vector<int> order(static_cast<std::size_t>(files));
  for (int i = 0; i < files; ++i) order[static_cast<std::size_t>(i)] = (i * 7919) % files;
  for (const int n : order) {
    char name[32];
    std::snprintf(name, sizeof name, "/F%07d.DAT", n);
    std::ofstream(dir + name) << "";
  }

  platform::HeadlessTerminal& term = platform::UseHeadlessTerminal(80, 25);
  tui::InitToolkit();
  tui::SetDefaultColors();
  cal::InitToday();
  settings::Settings.EventFileDir = dir + "/";
  settings::Settings.EventFileName = dir + "/LORVETER.DAT";
  mainscreen::Dialogs.NewFileDialog = filesel::NewFileDialog;
  mainscreen::DrawMainScreen();

  std::vector<double> keyToList, listing, keyToListCpu, listingCpu;
  int lines = 0;
  for (int r = 0; r < runs; ++r) {
    filesel::LastFileEntry.clear();
    Clock::time_point shown{};
    double shownCpu = 0;
    int waits = 0;
    term.SetIdleHook([&] {
      if (waits++ == 0) {
        // The list is drawn and waits for its first key.
        tui::FlushScreen();
        shown = Clock::now();
        shownCpu = CpuMs();
        term.PushKey(tui::KeyEsc);
      } else {
        term.PushKey(tui::KeyAltX);
      }
    });
    term.PushKey(tui::KeyEnter);
    const auto t0 = Clock::now();
    const double c0 = CpuMs();
    mainscreen::RunCommand(tui::KeyAltF);
    keyToList.push_back(Ms(t0, shown));
    keyToListCpu.push_back(shownCpu - c0);
    term.SetIdleHook(nullptr);

    const auto t1 = Clock::now();
    const double c1 = CpuMs();
    filesel::ListDirectory(dir + "/*.*");
    filesel::SortDirectoryList();
    listing.push_back(Ms(t1, Clock::now()));
    listingCpu.push_back(CpuMs() - c1);
    lines = static_cast<int>(filesel::DirectoryList.size());
    filesel::ClearDirectoryList();
  }
  std::printf("%d files (%d entries listed)\n", files, lines);
  std::printf("Alt-F to the drawn list: median %.1f ms (processor time %.1f ms)\n", Median(keyToList),
              Median(keyToListCpu));
  std::printf("listing and sorting alone: median %.1f ms (processor time %.1f ms)\n", Median(listing),
              Median(listingCpu));

  const std::string cmd = "rm -rf '" + dir + "'";
  return std::system(cmd.c_str()) == 0 && lines == files + 2 ? 0 : 1;
}
