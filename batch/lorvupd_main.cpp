// lorvupd's entry point.
#include "batch/lorvupd.hpp"
#include "platform/env.hpp"

int main(int argc, char** argv) { return lv::batch::RunLorvupd(lv::platform::CommandTail(argc, argv)); }
