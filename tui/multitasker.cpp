// Multitasker services. Linux is the multitasker: it is always there (as version 2.00),
// and giving up the time slice waits for input for at most about 20 ms.
#include "tui/multitasker.hpp"

#include "tui/screen.hpp"

namespace lv::tui {

// Set before detection too, so that an idle key loop never spins.
bool MultitaskerPresent = true;
std::uint16_t MultitaskerVersion = 0x0200;
bool MultitaskerConnected = true;

namespace {
constexpr int TimeSliceMs = 20;
}

void DetectMultitasker() {
  MultitaskerPresent = true;
  MultitaskerVersion = 0x0200;
}

void OpenMultitaskerApi() { MultitaskerConnected = MultitaskerPresent && MultitaskerVersion >= 0x0200; }

void CloseMultitaskerApi() { MultitaskerConnected = false; }

void GiveUpTimeSlice() { PauseShown(TimeSliceMs); }

}  // namespace lv::tui
