// Line-mode console output on standard output, UTF-8 encoded.
#include "platform/console.hpp"

#include <cstdio>
#include <unistd.h>

#include "text/cp437.hpp"

namespace lv::platform {

bool ConsoleIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

void ConsoleWrite(std::string_view text) {
  const std::string out = text::Cp437ToUtf8(text);
  std::fwrite(out.data(), 1, out.size(), stdout);
}

void ConsoleWriteRaw(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void ConsoleWriteLine(std::string_view text) {
  ConsoleWrite(text);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void ConsoleClearRow() { std::fputs("\r\x1b[K", stdout); }

void ConsoleFlush() { std::fflush(stdout); }

void ErrorWriteLine(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

int DivertConsoleToErrors() {
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  if (saved >= 0) dup2(STDERR_FILENO, STDOUT_FILENO);
  return saved;
}

void RestoreConsoleOutput(int saved) {
  std::fflush(stdout);
  if (saved < 0) return;
  dup2(saved, STDOUT_FILENO);
  close(saved);
}

}  // namespace lv::platform
