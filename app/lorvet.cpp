// lorvet's run sequence. For now only the start-up banner: the full screen,
// settings and the event file come with the toolkit and main screen.
#include "app/lorvet.hpp"

#include "platform/console.hpp"

namespace lv::app {

int RunLorvet(const std::string&) {
  platform::ConsoleWriteLine();
  platform::ConsoleWriteLine("Lorvet  Version 3.1  ");
  platform::ConsoleWriteLine();
  platform::ConsoleWriteLine("End of run.");
  return 0;
}

}  // namespace lv::app
