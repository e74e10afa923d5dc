// Every command key of the main screen reaches the dialog registered for it at
// start-up; a dialog that exists but is not registered fails here.
#include "app/dialogs.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/mainscreen_fixture.hpp"

namespace lv::app {
namespace {

using mainscreen::DialogHooks;
using tui::KeyCode;

// One dialog: the keys that open it, and whether it has been built. When a
// dialog lands, its row says true and RegisterDialogs must assign it.
struct Route {
  const char* dialog;
  std::vector<KeyCode> keys;
  bool built;
  // Whether the hook is set, and a stand-in that counts its calls.
  std::function<bool(const DialogHooks&)> registered;
  std::function<void(DialogHooks&, int&)> spy;
};

template <typename Hook>
Route Make(const char* dialog, std::vector<KeyCode> keys, bool built, Hook DialogHooks::*hook) {
  Route r{dialog, std::move(keys), built, nullptr, nullptr};
  r.registered = [hook](const DialogHooks& d) { return static_cast<bool>(d.*hook); };
  r.spy = [hook](DialogHooks& d, int& calls) { d.*hook = [&calls](auto&&...) { ++calls; }; };
  return r;
}

std::vector<Route> Routes() {
  using namespace tui;
  return {
      Make("event form", {KeyF5, 'A', 'a', KeyIns, KeyF6, 'U', 'u', KeyEnter}, true,
           &DialogHooks::EventForm),
      Make("search", {KeyF8, 'S', 's', 12, KeyAltS}, true, &DialogHooks::SearchEvents),
      Make("category display", {KeyAltF2, 'C', 'c'}, true, &DialogHooks::SelectCategoryDisplay),
      Make("printing", {KeyAltP}, true, &DialogHooks::PrintEvents),
      Make("file selection", {KeyAltF}, true, &DialogHooks::NewFileDialog),
      Make("command shell", {KeyF7}, true, &DialogHooks::DosShell),
      Make("options", {KeyAltO}, true, &DialogHooks::OptionsDialog),
  };
}

class DialogRegistry : public lv::testing::MainScreenTest {};

TEST_F(DialogRegistry, EveryBuiltDialogIsRegistered) {
  RegisterDialogs();
  for (const Route& route : Routes()) {
    if (route.built)
      EXPECT_TRUE(route.registered(mainscreen::Dialogs))
          << "the " << route.dialog << " dialog is not registered";
    else
      EXPECT_FALSE(route.registered(mainscreen::Dialogs))
          << "the " << route.dialog << " dialog is registered: mark it built in this table";
  }
}

TEST_F(DialogRegistry, EveryCommandKeyReachesItsHook) {
  Show({"03/15/2024 M 0 Rent"});
  for (const Route& route : Routes()) {
    for (const KeyCode key : route.keys) {
      int calls = 0;
      mainscreen::Dialogs = {};
      route.spy(mainscreen::Dialogs, calls);
      mainscreen::RunCommand(key);
      EXPECT_EQ(calls, 1) << route.dialog << ", key " << int{key};
    }
  }
}

// Every hook of the main screen has a row, so none is left out of the checks.
TEST_F(DialogRegistry, EveryHookHasARoute) {
  const std::vector<Route> routes = Routes();
  DialogHooks all;
  int unused = 0;
  for (const Route& route : routes) route.spy(all, unused);
  for (const Route& route : routes) EXPECT_TRUE(route.registered(all)) << route.dialog;
  EXPECT_EQ(routes.size() * sizeof(std::function<void()>), sizeof(DialogHooks));
}

}  // namespace
}  // namespace lv::app
