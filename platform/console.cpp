// Line-mode console output on standard output, UTF-8 encoded.
#include "platform/console.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "text/cp437.hpp"

namespace lv::platform {

namespace {
// The errno of the first write to standard output that failed.
int g_outputError = 0;
// Only the first failure is kept. A failure that left errno at 0 is recorded as EIO.
void NoteOutputError() {
  if (!g_outputError) g_outputError = errno ? errno : EIO;
}
}  // namespace

bool ConsoleIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

void ConsoleWrite(std::string_view text) {
  const std::string out = text::VisibleCp437(text, true);
  std::fwrite(out.data(), 1, out.size(), stdout);
}

void ConsoleWriteRaw(std::string_view text) {
  // errno is cleared first, so that a short write that sets no errno is not blamed on a stale
  // value.
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) NoteOutputError();
}

void ConsoleWriteLine(std::string_view text) {
  ConsoleWrite(text);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// "\r" returns to column 1 and ESC [K erases from there to the end of the row.
void ConsoleClearRow() { std::fputs("\r\x1b[K", stdout); }

void ConsoleFlush() { std::fflush(stdout); }

void UseConsoleForData() { std::signal(SIGPIPE, SIG_IGN); }

// Takes in errors of earlier buffered writes through ferror. After this, standard output is closed
// and no more console output can follow.
int CloseConsoleOutput() {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) NoteOutputError();
  errno = 0;
  if (std::fclose(stdout) != 0) NoteOutputError();
  return g_outputError;
}

void ErrorWriteLine(std::string_view text) {
  const std::string out = text::VisibleUtf8(text);
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

// Flushes first, so that text already buffered reaches the real output before descriptor 1 is
// redirected. If dup fails, nothing is diverted and the negative result tells RestoreConsoleOutput
// so.
int DivertConsoleToErrors() {
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  if (saved >= 0) dup2(STDERR_FILENO, STDOUT_FILENO);
  return saved;
}

void RestoreConsoleOutput(int saved) {
  // Diverted text is flushed to standard error before descriptor 1 is put back.
  std::fflush(stdout);
  if (saved < 0) return;
  dup2(saved, STDOUT_FILENO);
  close(saved);
}

}  // namespace lv::platform
