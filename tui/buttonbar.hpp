// The button bar of a dialog: push buttons chosen by keys or the mouse.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "tui/keyboard.hpp"
#include "tui/mouse.hpp"

namespace lv::tui {

class ButtonBar {
 public:
  static constexpr int MaxButtons = 10;
  static constexpr int ButtonWidth = 10;

  // Takes the current text window as the bar's rectangle and adds the standard buttons of
  // the letters (C CANCEL, D PgDn, N NO, O OK, U PgUp, Y YES); the default letter chooses
  // the button selected first.
  ButtonBar(std::string_view letters, char defaultLetter);
  virtual ~ButtonBar() = default;

  // Appends a button (at most 10); the label is centred in 8 characters.
  virtual void AddButton(std::string_view label, char letter, KeyCode key);
  // Remembers the help procedure and adds the "Help" button, whose code is the help key.
  virtual void SetButtonHelp(std::function<void(std::uint8_t)> help, std::uint8_t argument, KeyCode helpKey);
  // Runs whenever no input arrived; returning true ends the bar with the selected button.
  void SetButtonPoll(std::function<bool()> poll) { poll_ = std::move(poll); }
  // Shows the buttons until one is chosen; the chosen code is left in LastKey.
  virtual void RunButtonBar();
  virtual void DrawButtons();
  virtual void StopButtonBar() { done_ = true; }

  int Selected() const { return selected_; }
  int Count() const { return adding_; }
  const std::string& Label(int n) const { return labels_[n - 1]; }
  const std::string& Letters() const { return letters_; }
  KeyCode Code(int n) const { return static_cast<KeyCode>(keys_[n - 1]); }
  std::uint8_t ButtonBackground() const { return buttonBg_; }

 private:
  int Position(char letter) const;

  int selected_ = 0;
  int left_, right_, top_, bottom_;
  int count_ = 0;
  KeyCode helpKey_ = 0;
  char defaultLetter_;
  std::uint8_t helpArgument_ = 0;
  std::uint8_t savedAttr_ = 0;
  int adding_ = 0;
  std::uint8_t labelFg_ = 0;
  std::uint8_t buttonBg_;
  std::string letters_;
  bool done_ = false;
  std::array<std::string, MaxButtons> labels_;
  std::string keys_;
  MouseRegionBlock savedRegions_{};
  bool savedVisible_ = false;
  std::function<bool()> poll_;
  std::function<void(std::uint8_t)> help_;
};

// The procedural constructor: a bar the caller owns and frees.
std::unique_ptr<ButtonBar> CreateButtonBar(std::string_view letters, char defaultLetter);

}  // namespace lv::tui
