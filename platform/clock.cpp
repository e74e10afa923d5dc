// Local time from the system clock, or from a clock set by a test.
#include "platform/clock.hpp"

#include <chrono>
#include <ctime>
#include <sys/time.h>

namespace lv::platform {

namespace {

// An empty function means the system clock is used; being function-local, it exists before any
// caller reaches it.
std::function<LocalTime()>& Override() {
  static std::function<LocalTime()> clock;
  return clock;
}

// timegm is called only to have it fill tm_wday, 0 = Sunday, the same numbering as
// LocalTime::weekday.
int WeekdayOfDate(int y, int m, int d) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = m - 1;
  t.tm_mday = d;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  timegm(&t);
  return t.tm_wday;
}

}  // namespace

LocalTime Now() {
  if (Override()) {
    LocalTime t = Override()();
    // A test clock's weekday is always replaced by the one derived from its date, so a test needs
    // to give only the date.
    t.weekday = WeekdayOfDate(t.year, t.month, t.day);
    return t;
  }
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm tm{};
  time_t secs = tv.tv_sec;
  localtime_r(&secs, &tm);
  LocalTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  t.millisecond = static_cast<int>(tv.tv_usec / 1000);
  t.weekday = tm.tm_wday;
  return t;
}

std::int32_t TicksSinceMidnight() {
  const LocalTime t = Now();
  const double secs = t.hour * 3600.0 + t.minute * 60.0 + t.second + t.millisecond / 1000.0;
  // One hour after midnight: 3600 s × 18.2065 = 65543.4, truncated to 65543 ticks; midnight gives
  // 0.
  return static_cast<std::int32_t>(secs * 18.2065);
}

namespace {
std::function<std::int64_t()>& SteadyOverride() {
  static std::function<std::int64_t()> clock;
  return clock;
}
}  // namespace

void SetSteadyClock(std::function<std::int64_t()> clock) { SteadyOverride() = std::move(clock); }

std::int64_t SteadyMilliseconds() {
  // A test's steady clock replaces the system one entirely.
  if (SteadyOverride()) return SteadyOverride()();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SetClock(std::function<LocalTime()> clock) { Override() = std::move(clock); }

void SetFixedClock(int year, int month, int day, int hour, int minute, int second) {
  LocalTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  // The moment is captured by value, so every call returns it unchanged.
  SetClock([t] { return t; });
}

}  // namespace lv::platform
