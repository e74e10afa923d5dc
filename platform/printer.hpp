// The printer: the file, device or command that LORVET_PRINTER names, written without
// blocking, with a 2-second time-out on a monotonic clock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace lv::platform {

inline constexpr const char* PrinterVariable = "LORVET_PRINTER";
inline constexpr const char* DefaultPrinterFile = "LORVETER.PRN";
// A destination that takes nothing for this long is not ready.
inline constexpr int PrinterTimeoutMs = 2000;

// A new print run: LORVET_PRINTER is read now (unset or empty: LORVETER.PRN in the current
// directory; "|command": a command run by /bin/sh; else a file or device). Whatever the
// last run left open is closed. Nothing is opened before the first byte is sent.
void StartPrinterRun();

// Where the run's output goes, for the user: the full path of the file or device, or
// "|" and the command.
std::string PrinterDestination();

struct PrinterWrite {
  std::size_t taken = 0;  // bytes the destination took
  bool notReady = false;  // it cannot be opened, a write failed, the pipe broke, or it
                          // took nothing for PrinterTimeoutMs
};
// Sends from data what the destination takes until deadlineMs (the printer clock),
// opening it first when needed.
PrinterWrite PrinterSend(std::string_view data, std::int64_t deadlineMs);

enum class PrinterEnd { Done, Waiting, Failed };
// The end of the data: a file is closed; a command's pipe is closed and the command waited
// for until deadlineMs: Waiting while it runs, Failed when it ended with a non-zero status
// or by a signal, or has not ended PrinterTimeoutMs after its input was closed.
PrinterEnd PrinterFinish(std::int64_t deadlineMs);

// After a failure: the command has ended, so the next byte starts a new one (and the
// run must start over for its output to be whole).
bool PrinterCommandEnded();
// Retry after not ready: the time-out starts anew.
void PrinterRetry();
// CANCEL: a command is killed with its process group before its pipe is closed, so it
// prints nothing; a file is closed.
void PrinterCancel();

// The running command's process id (0 when none), for tests.
int PrinterCommandId();

// The monotonic clock of the time-outs, in milliseconds; tests set their own (nullptr:
// the steady clock).
std::int64_t PrinterClock();
void SetPrinterClock(std::function<std::int64_t()> clock);

}  // namespace lv::platform
