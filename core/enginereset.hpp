// The event engine's run state back to what a new run starts with.
#pragma once

namespace lv::core {

// Frees the list (this run's history withdrawn), lets history be written again
// with the usual lock wait,
// leaves only the two built-in categories and reads today's date anew.
void ResetRunState();

}  // namespace lv::core
