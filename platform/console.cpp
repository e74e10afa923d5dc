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

}  // namespace lv::platform
