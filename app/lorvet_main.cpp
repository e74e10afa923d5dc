// lorvet's entry point.
#include "app/lorvet.hpp"
#include "platform/env.hpp"

int main(int argc, char** argv) { return lv::app::RunLorvet(lv::platform::CommandTail(argc, argv, true)); }
