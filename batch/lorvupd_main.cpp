// lorvupd's entry point.
#include "batch/lorvupd.hpp"
#include "platform/env.hpp"
#include "text/cp437.hpp"

// The record text is stored in code page 437.
int main(int argc, char** argv) {
  return lv::batch::RunLorvupd(lv::text::Utf8ToCp437(lv::platform::CommandTail(argc, argv)));
}
