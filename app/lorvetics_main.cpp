// lorvet-ics's entry point: lorvet's command line with the iCalendar modes at hand
// (lorvet hands such a command line over to it).
#include "app/calendarmodes.hpp"
#include "app/lorvet.hpp"
#include "platform/env.hpp"

int main(int argc, char** argv) {
  return lv::app::RunLorvet(lv::platform::CommandTail(argc, argv, true), lv::app::RunCalendarModes);
}
