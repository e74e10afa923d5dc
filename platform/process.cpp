// Child programs through posix_spawn: default signals, empty mask, nothing inherited but
// the standard descriptors, and the terminal's foreground taken back after an
// interactive one.
#include "platform/process.hpp"

#include <malloc.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "platform/env.hpp"

extern char** environ;

namespace lv::platform {

namespace {

std::vector<char*> Pointers(const std::vector<std::string>& texts) {
  std::vector<char*> out;
  out.reserve(texts.size() + 1);
  for (const std::string& t : texts) out.push_back(const_cast<char*>(t.c_str()));
  out.push_back(nullptr);
  return out;
}

// Both posix_spawn objects, released on every way out.
struct SpawnSetup {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  SpawnSetup() {
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
};

// Takes the foreground for our process group; SIGTTOU is blocked because until this
// succeeds we are a background process of the terminal.
void TakeTerminalForeground() {
  if (!isatty(STDIN_FILENO)) return;
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  sigprocmask(SIG_BLOCK, &block, &old);
  tcsetpgrp(STDIN_FILENO, getpgrp());
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

int SpawnProgram(const std::string& path, const std::vector<std::string>& argv,
                 const std::vector<std::string>& env, const SpawnOptions& options, pid_t& pid) {
  pid = -1;
  if (path.empty()) return ENOENT;
  SpawnSetup s;
  sigset_t defaults, empty;
  sigfillset(&defaults);
  sigdelset(&defaults, SIGKILL);
  sigdelset(&defaults, SIGSTOP);
  sigemptyset(&empty);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  posix_spawnattr_setsigdefault(&s.attr, &defaults);
  posix_spawnattr_setsigmask(&s.attr, &empty);
  if (options.ownProcessGroup) {
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&s.attr, 0);
  }
  posix_spawnattr_setflags(&s.attr, flags);
  if (options.stdinFd >= 0 && options.stdinFd != STDIN_FILENO)
    posix_spawn_file_actions_adddup2(&s.actions, options.stdinFd, STDIN_FILENO);
  if (options.quietOutput) {
    posix_spawn_file_actions_addopen(&s.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&s.actions, STDOUT_FILENO, STDERR_FILENO);
  }
  // Whatever was opened without close-on-exec (a lock above all) stays ours.
  posix_spawn_file_actions_addclosefrom_np(&s.actions, 3);
  std::vector<char*> args = Pointers(argv);
  std::vector<char*> envp = Pointers(env);
  const int err = posix_spawn(&pid, path.c_str(), &s.actions, &s.attr, args.data(), envp.data());
  if (err != 0) pid = -1;
  return err;
}

ChildEnd DecodeWaitStatus(int status) {
  ChildEnd end;
  if (WIFEXITED(status)) {
    end.exited = true;
    end.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    end.signal = WTERMSIG(status);
  }
  return end;
}

bool ChildHasEnded(pid_t pid, ChildEnd& end) {
  if (pid <= 0) return true;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid, &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == 0) return false;
  // A child that cannot be waited for any more (ECHILD) has ended as far as we can tell.
  end = r == pid ? DecodeWaitStatus(status) : ChildEnd{};
  return true;
}

void KillChild(pid_t pid, bool processGroup) {
  if (pid <= 0) return;
  kill(processGroup ? -pid : pid, SIGKILL);
  if (processGroup) kill(pid, SIGKILL);  // in case it had not reached its group yet
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

std::vector<std::string> EnvironmentWith(const std::string& name, const std::string& value) {
  std::vector<std::string> env;
  const std::string prefix = name + "=";
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    if (entry.compare(0, prefix.size(), prefix) != 0) env.push_back(entry);
  }
  env.push_back(prefix + value);
  return env;
}

int ProcessId() { return static_cast<int>(getpid()); }

int RunInteractive(const std::string& path, const std::vector<std::string>& env) {
  // What we wrote must be on the terminal before the program writes there.
  std::fflush(nullptr);
  struct sigaction ignore {
  }, oldInt{}, oldQuit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);

  pid_t pid = -1;
  const int err = SpawnProgram(path, {path}, env, SpawnOptions{}, pid);
  if (err == 0) {
    int status = 0;
    for (;;) {
      const pid_t r = waitpid(pid, &status, WUNTRACED);
      if (r < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (!WIFSTOPPED(status)) break;
      // Nobody else could ever continue it: a stopped shell would hang us. One stopped for
      // using the terminal from the background gets the terminal's foreground first.
      const int sig = WSTOPSIG(status);
      if ((sig == SIGTTIN || sig == SIGTTOU) && isatty(STDIN_FILENO)) {
        sigset_t block, old;
        sigemptyset(&block);
        sigaddset(&block, SIGTTOU);
        sigprocmask(SIG_BLOCK, &block, &old);
        tcsetpgrp(STDIN_FILENO, getpgid(pid));
        sigprocmask(SIG_SETMASK, &old, nullptr);
      }
      kill(pid, SIGCONT);
    }
  }

  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  TakeTerminalForeground();
  return err;
}

int ExecBeside(const std::string& name, const std::string& fallbackDir, char* const* argv) {
  std::vector<std::string> tries;
  const std::string self = ProgramPath();
  if (const std::size_t slash = self.rfind('/'); slash != std::string::npos)
    tries.push_back(self.substr(0, slash + 1) + name);
  if (!fallbackDir.empty()) tries.push_back(fallbackDir + (fallbackDir.back() == '/' ? "" : "/") + name);
  int err = ENOENT;
  for (const std::string& path : tries) {
    execv(path.c_str(), argv);
    err = errno;
  }
  return err;
}

int ExecErrorCode(int err) {
  switch (err) {
    case 0:
      return 0;
    case ENOENT:
    case ENOTDIR:
    case EACCES:
    case ELOOP:
    case ENAMETOOLONG:
      return 2;
    case ENOMEM:
    case EAGAIN:
      return 8;
    case E2BIG:
      return 10;
    case ENOEXEC:
      return 11;
    default:
      return 5;
  }
}

}  // namespace lv::platform

namespace lv::platform {

void ReturnFreeMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void TouchNewMemory(void* block, std::size_t bytes) {
#if defined(__linux__)
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older C libraries do not name it
#endif
  // The whole pages inside the block; an older system that lacks the request
  // refuses it, and the pages come one fault at a time as before.
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto from = (reinterpret_cast<std::uintptr_t>(block) + page - 1) & ~(page - 1);
  const auto to = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(page - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)block;
  (void)bytes;
#endif
}

void MergeFreedBlocksAtOnce() {
#if defined(__GLIBC__)
  mallopt(M_MXFAST, 0);
#endif
}

namespace {

bool WriteWhole(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool ReadWhole(int fd, std::string& text) {
  const off_t size = lseek(fd, 0, SEEK_END);
  if (size < 0) return false;
  text.resize(static_cast<std::size_t>(size));
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

int UsableProcessors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return CPU_COUNT(&set);
}

}  // namespace

bool RunBesideInCopy(const std::function<std::string()>& other, const std::function<void()>& own,
                     std::string& otherText) {
  otherText.clear();
  if (UsableProcessors() < 2) {
    own();
    return false;
  }
  const int fd = memfd_create("lorvet-part", MFD_CLOEXEC);
  if (fd < 0) {
    own();
    return false;
  }
  std::fflush(nullptr);  // nothing buffered is written twice
  const pid_t pid = fork();
  if (pid == 0) {
    // The copy ends with its part written, or fails; it never returns to the caller.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    bool ok = false;
    try {
      ok = WriteWhole(fd, other());
    } catch (...) {
      ok = false;
    }
    _exit(ok ? 0 : 1);
  }
  own();
  bool ok = false;
  if (pid > 0) {
    int status = 0;
    pid_t r;
    do {
      r = waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    ok = r == pid && DecodeWaitStatus(status).Success() && ReadWhole(fd, otherText);
  }
  close(fd);
  if (!ok) otherText.clear();
  return ok;
}

}  // namespace lv::platform
