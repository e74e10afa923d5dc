// A clean start-up for the settings and run-sequence tests: a scratch directory
// as the current directory, no option sources in the environment, a fixed date
// and a headless terminal in line mode.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <string>

#include "app/rundefaults.hpp"
#include "platform/clock.hpp"
#include "platform/env.hpp"
#include "platform/fs.hpp"
#include "platform/terminal.hpp"
#include "testutil.hpp"
#include "tui/colors.hpp"
#include "tui/keyboard.hpp"
#include "tui/mouse.hpp"
#include "tui/screen.hpp"
#include "tui/toolkit.hpp"
#include "tui/window.hpp"

namespace lv::testing {

class StartupFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"LORVET", "DPATH", "PATH", "XDG_CONFIG_HOME", "LORVET_SHELL", "NO_COLOR"}) {
      const char* v = std::getenv(name);
      saved_[name] = v ? std::optional<std::string>(v) : std::nullopt;
    }
    unsetenv("LORVET");
    unsetenv("DPATH");
    unsetenv("LORVET_SHELL");
    unsetenv("NO_COLOR");
    setenv("PATH", "", 1);
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    // The program lives in its own directory, so no run file of another run is found.
    mkdir((dir_ / "bin").c_str(), 0755);
    platform::SetProgramPath(dir_ / "bin/lorvet");
    platform::SetFixedClock(2024, 5, 15, 9, 30);
    term_ = &platform::UseHeadlessTerminal(80, 25);
    tui::InitToolkit();
    if (tui::InFullScreen()) tui::LeaveFullScreen();
    app::SetDefaults();
  }

  void TearDown() override {
    platform::SetClock(nullptr);
    platform::SetProgramPath("");
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

  // Everything written in line mode, with plain "\n" line ends.
  std::string Console() const {
    std::string out;
    for (char c : term_->ConsoleText())
      if (c != '\r') out += c;
    return out;
  }

  // A file time for a local date and time.
  static std::time_t LocalTime(int year, int month, int day, int hour = 12) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
  }

  ScratchDir dir_;
  platform::HeadlessTerminal* term_ = nullptr;

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace lv::testing
