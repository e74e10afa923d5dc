// lorvupd's entry point.
#include <cstring>

#include "batch/lorvupd.hpp"
#include "platform/console.hpp"
#include "platform/env.hpp"
#include "text/cp437.hpp"

// The record text is stored in code page 437.
int main(int argc, char** argv) {
  // Read before the key and the event line: no event file is touched.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      lv::platform::ConsoleWriteLine(lv::batch::Banner);
      return 0;
    }
  }
  return lv::batch::RunLorvupd(lv::text::Utf8ToCp437(lv::platform::CommandTail(argc, argv)));
}
