// lorvet: the run from start-up to "End of run.".
#pragma once

#include <string>

namespace lv::app {

// Runs the program on its command tail; returns the exit code.
int RunLorvet(const std::string& commandTail);

}  // namespace lv::app
