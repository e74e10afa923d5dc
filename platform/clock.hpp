// The one clock of the program: local date and time, replaceable by tests.
#pragma once

#include <cstdint>
#include <functional>

namespace lv::platform {

struct LocalTime {
  int year = 1970, month = 1, day = 1;  // month 1-12, day 1-31
  int hour = 0, minute = 0, second = 0;
  int millisecond = 0;
  int weekday = 4;  // 0 = Sunday ... 6 = Saturday
};

// Local time now, from the system or from the clock a test set.
LocalTime Now();

// BIOS-style ticks since local midnight (18.2065 per second).
std::int32_t TicksSinceMidnight();

// Milliseconds from a steady clock, for timeouts and repeat delays.
std::int64_t SteadyMilliseconds();

// Replaces the steady clock (nullptr restores it), so that a test can make time
// pass at a rate of its own choosing.
void SetSteadyClock(std::function<std::int64_t()> clock);

// Replaces the system clock (nullptr restores it). The weekday is derived.
void SetClock(std::function<LocalTime()> clock);

// A clock standing still at the given moment.
void SetFixedClock(int year, int month, int day, int hour = 12, int minute = 0, int second = 0);

}  // namespace lv::platform
