// lorvupd's entry point.
#include <cstring>

#include "batch/lorvupd.hpp"
#include "platform/console.hpp"
#include "platform/env.hpp"
#include "text/cp437.hpp"

// The record text is stored in code page 437.
int main(int argc, char** argv) {
  // Only as the first word, so that a record text may hold these words; read before
  // the key and the event line: no event file is touched.
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    lv::platform::ConsoleWriteLine(lv::batch::Banner);
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
    for (const char* const* line = lv::batch::UsageLines; *line; ++line)
      lv::platform::ConsoleWriteLine(*line);
    return 0;
  }
  return lv::batch::RunLorvupd(lv::text::Utf8ToCp437(lv::platform::CommandTail(argc, argv, false)));
}
