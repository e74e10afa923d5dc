// The screens' run state back to what a new run starts with.
#pragma once

namespace lv::screens {

// The settings record and quick mode as declared, the main screen's view, category,
// headings and run flags, the search criteria, the last file entry, the event type
// texts, the print selection and the shell's error code. The dialog hooks stay: the
// run registers them once.
void ResetRunState();

}  // namespace lv::screens
