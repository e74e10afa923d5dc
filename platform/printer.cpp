// The printer on Linux: a file or device opened for appending without blocking, or a
// command reading a non-blocking pipe, each given up on after 2 seconds without progress.
#include "platform/printer.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "platform/clock.hpp"
#include "platform/env.hpp"
#include "platform/fs.hpp"
#include "platform/process.hpp"

extern char** environ;

namespace lv::platform {

namespace {

struct PrinterState {
  bool command = false;
  std::string target;  // file name or command text
  int fd = -1;
  pid_t pid = -1;
  bool commandEnded = false;
  bool inputClosed = false;  // a command's pipe was closed by PrinterFinish
  std::int64_t lastProgress = 0;
};
PrinterState g;

std::function<std::int64_t()>& ClockOverride() {
  static std::function<std::int64_t()> clock;
  return clock;
}

void CloseFd() {
  if (g.fd >= 0) close(g.fd);
  g.fd = -1;
}

// Collects a command that has ended (or is ending: its pipe broke).
void ReapCommand() {
  if (g.pid <= 0) return;
  ChildEnd end;
  if (!ChildHasEnded(g.pid, end)) KillChild(g.pid, true);
  g.pid = -1;
  g.commandEnded = true;
}

bool OpenCommand() {
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) return false;
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  SpawnOptions options;
  options.stdinFd = p[0];
  options.quietOutput = true;
  options.ownProcessGroup = true;
  pid_t pid = -1;
  const int err = SpawnProgram("/bin/sh", {"sh", "-c", g.target}, env, options, pid);
  close(p[0]);
  if (err != 0) {
    close(p[1]);
    return false;
  }
  fcntl(p[1], F_SETFL, fcntl(p[1], F_GETFL) | O_NONBLOCK);
  g.fd = p[1];
  g.pid = pid;
  g.commandEnded = false;
  g.inputClosed = false;
  return true;
}

bool Open() {
  if (g.command) return OpenCommand();
  // Never our controlling terminal, never a wait for a device or a FIFO's reader.
  g.fd = open(g.target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  return g.fd >= 0;
}

}  // namespace

std::int64_t PrinterClock() { return ClockOverride() ? ClockOverride()() : SteadyMilliseconds(); }
void SetPrinterClock(std::function<std::int64_t()> clock) { ClockOverride() = std::move(clock); }

void StartPrinterRun() {
  // A command that ends early breaks our pipe: that is a printer failure, not our end.
  std::signal(SIGPIPE, SIG_IGN);
  PrinterCancel();
  const std::string value = GetEnv(PrinterVariable);
  g.command = !value.empty() && value[0] == '|';
  g.target = value.empty() ? DefaultPrinterFile : g.command ? value.substr(1) : value;
  g.commandEnded = false;
  g.inputClosed = false;
  g.lastProgress = PrinterClock();
}

std::string PrinterDestination() { return g.command ? "|" + g.target : ExpandPath(g.target); }

PrinterWrite PrinterSend(std::string_view data, std::int64_t deadlineMs) {
  PrinterWrite w;
  if (g.fd < 0) {
    if (g.inputClosed || !Open()) {
      w.notReady = true;
      return w;
    }
    g.lastProgress = PrinterClock();
  }
  bool waited = false;
  while (w.taken < data.size()) {
    const ssize_t n = write(g.fd, data.data() + w.taken, data.size() - w.taken);
    if (n > 0) {
      w.taken += static_cast<std::size_t>(n);
      g.lastProgress = PrinterClock();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      const std::int64_t now = PrinterClock();
      if (now - g.lastProgress >= PrinterTimeoutMs) {
        w.notReady = true;
        break;
      }
      // One wait per call at most, so a caller always gets control back by its deadline.
      const std::int64_t wait = std::min(deadlineMs - now, PrinterTimeoutMs - (now - g.lastProgress));
      if (waited || wait <= 0) break;
      waited = true;
      pollfd p{g.fd, POLLOUT, 0};
      poll(&p, 1, static_cast<int>(wait));
      continue;
    }
    // A broken pipe, an I/O error, a full disk.
    w.notReady = true;
    if (errno == EPIPE) {
      CloseFd();
      ReapCommand();
    }
    break;
  }
  return w;
}

PrinterEnd PrinterFinish(std::int64_t deadlineMs) {
  if (!g.command) {
    CloseFd();
    return PrinterEnd::Done;
  }
  if (g.pid <= 0) return g.commandEnded ? PrinterEnd::Failed : PrinterEnd::Done;
  if (!g.inputClosed) {
    CloseFd();
    g.inputClosed = true;
    g.lastProgress = PrinterClock();
  }
  // At most 1 ms a round, as many rounds as the deadline allows: a test clock that stands
  // still cannot keep us here.
  const std::int64_t rounds = std::max<std::int64_t>(0, deadlineMs - PrinterClock());
  for (std::int64_t round = 0;; ++round) {
    ChildEnd end;
    if (ChildHasEnded(g.pid, end)) {
      g.pid = -1;
      g.inputClosed = false;
      if (end.Success()) return PrinterEnd::Done;
      g.commandEnded = true;
      return PrinterEnd::Failed;
    }
    const std::int64_t now = PrinterClock();
    if (now - g.lastProgress >= PrinterTimeoutMs) return PrinterEnd::Failed;
    if (now >= deadlineMs || round >= rounds) return PrinterEnd::Waiting;
    usleep(1000);
  }
}

bool PrinterCommandEnded() { return g.commandEnded; }

void PrinterRetry() { g.lastProgress = PrinterClock(); }

void PrinterCancel() {
  if (g.pid > 0) KillChild(g.pid, true);
  g.pid = -1;
  CloseFd();
  g.inputClosed = false;
}

int PrinterCommandId() { return g.pid > 0 ? static_cast<int>(g.pid) : 0; }

}  // namespace lv::platform
