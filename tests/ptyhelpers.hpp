// Helpers for tests that run the real programs on a pseudo-terminal.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "tests/vtscreen.hpp"

namespace lv::testing {

// MM/DD/YYYY of today plus n days, by the system's local calendar.
inline std::string DateIn(int days) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  tm.tm_mday += days;
  tm.tm_hour = 12;
  std::mktime(&tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%m/%d/%Y", &tm);
  return buf;
}

// Feeds what the program writes on the terminal's master side (non-blocking)
// into the screen model until the condition holds, the program has closed the
// terminal or timeoutMs have passed; the condition's last answer.
inline bool ReadUntil(int master, VtScreen& screen, const std::function<bool()>& condition, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 50) > 0) {
      char buf[4096];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) {
        screen.Feed(std::string_view(buf, static_cast<std::size_t>(n)));
        continue;
      }
      if (n == 0 || (errno != EAGAIN && errno != EINTR)) return condition();
    }
  }
  return condition();
}

}  // namespace lv::testing
