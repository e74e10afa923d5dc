// Helpers for tests that run the real programs on a pseudo-terminal.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/vtscreen.hpp"

namespace lv::testing {

// Generous: a loaded machine running the sanitizer build is slow, and a test
// only waits this long when it is failing anyway.
inline constexpr int PtyTimeoutMs = 30000;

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
// into the screen model until the condition holds, every writer has closed the
// terminal and all it wrote has been read, or timeoutMs have passed; the
// condition's last answer.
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
      // EIO once the last writer is gone and its output is read.
      if (n == 0 || (errno != EAGAIN && errno != EINTR)) return condition();
    }
  }
  return condition();
}

// The environment of a lorvet started by a test, in dir: its own run, option
// and per-user files, no date check, no once-per-day rule, no quick start.
inline void SetLorvetEnvironment(const std::string& dir, const char* options = "/ND /NO /NQ") {
  setenv("TERM", "xterm-256color", 1);
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  setenv("LORVET", options, 1);
  unsetenv("NO_COLOR");
  unsetenv("LORVET_SHELL");
  unsetenv("LORVET_CAPACITY");
}

// One child process on a pseudo-terminal of 80 x 25, what it writes read into a
// screen model. The child is killed and reaped if the test ends before it does.
class PtyChild {
 public:
  PtyChild() = default;
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;
  ~PtyChild() { Stop(); }

  // Forks on a new terminal; the child runs body, which should exec (exit code
  // 127 when it returns). False when no terminal could be had.
  bool Start(const std::function<void()>& body) {
    Stop();
    screen_ = VtScreen(80, 25);
    std::fflush(nullptr);  // nothing buffered here is written twice
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      body();
      _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    return true;
  }
  // lorvet (the program at path) in dir with the test environment.
  bool StartLorvet(const std::string& dir, const std::string& program, const std::vector<std::string>& args = {},
                   const char* options = "/ND /NO /NQ") {
    return Start([&] {
      if (chdir(dir.c_str()) != 0) _exit(127);
      SetLorvetEnvironment(dir, options);
      std::vector<char*> argv{const_cast<char*>("lorvet")};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
    });
  }

  bool Started() const { return pid_ > 0 && master_ >= 0; }
  pid_t Pid() const { return pid_; }

  // Reads what the child writes until the condition holds on the screen model or
  // the terminal has no writer left; false on time-out.
  bool WaitUntil(const std::function<bool()>& condition) {
    return ReadUntil(master_, screen_, condition, PtyTimeoutMs);
  }
  bool WaitFor(const std::string& text) {
    return WaitUntil([&] { return screen_.Shows(text); });
  }
  bool Send(const std::string& bytes) {
    return write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }

  // Reads until the child has closed the terminal and everything it wrote is in
  // the screen model, then reaps it: its wait status, or -1 on time-out.
  int WaitForEnd() {
    if (master_ >= 0) ReadUntil(master_, screen_, [] { return false; }, PtyTimeoutMs);
    return Reap();
  }
  // The exit code after a normal end, else -1.
  int WaitForExit() {
    const int status = WaitForEnd();
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The terminal window closes: the master side goes, nothing more is read.
  void CloseTerminal() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }
  // Waits for the child's end without reading its terminal: its wait status, or -1.
  int Reap() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(PtyTimeoutMs);
    while (pid_ > 0) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      if (std::chrono::steady_clock::now() >= end) break;
      usleep(5000);
    }
    return -1;
  }

  const VtScreen& Screen() const { return screen_; }
  // Texts to notice however briefly they are shown (see VtScreen::Watch).
  void Watch(const std::string& text) { screen_.Watch(text); }
  bool Seen(const std::string& text) const { return screen_.Seen(text); }
  bool Shows(const std::string& text) const { return screen_.Shows(text); }
  std::string Dump() const { return screen_.Dump(); }

  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    CloseTerminal();
  }

 private:
  VtScreen screen_{80, 25};
  pid_t pid_ = -1;
  int master_ = -1;
};

}  // namespace lv::testing
