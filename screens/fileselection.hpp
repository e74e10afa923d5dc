// State of the event file selection kept between its dialogs.
#pragma once

#include <string>

namespace lv::filesel {

// The text of the file-name field, kept from one file dialog to the next.
inline std::string LastFileEntry;

}  // namespace lv::filesel
