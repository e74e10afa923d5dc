// Start-up of the whole screen toolkit, in the order the program starts its modules.
#pragma once

namespace lv::tui {

// Colours and cursor, multitasker, windows (InitScreen), keyboard, mouse: every module's
// start-up state. The page is blank and the full screen is not entered.
void InitToolkit();

}  // namespace lv::tui
