// Multitasker services: on Linux the system is the multitasker; the time slice is a short wait.
#pragma once

#include <cstdint>

namespace lv::tui {

extern bool MultitaskerPresent;
extern std::uint16_t MultitaskerVersion;  // major in the high byte
extern bool MultitaskerConnected;

void DetectMultitasker();
void OpenMultitaskerApi();
void CloseMultitaskerApi();
// Waits for input for at most about 20 ms (the page is flushed first).
void GiveUpTimeSlice();

}  // namespace lv::tui
