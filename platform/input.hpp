// Terminal input decoding: bytes and the time in, key codes and mouse reports out.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace lv::platform {

// A mouse report in the form a PC mouse driver hands its event handler. Positions are
// pixels: 8 x (column - 1) and 8 x (row - 1).
struct MouseReport {
  std::uint16_t events = 0;   // MouseMoved | MouseLeftPressed | ...
  std::uint16_t buttons = 0;  // button mask after the event: 1 left, 2 right
  int x = 0;
  int y = 0;
  bool operator==(const MouseReport&) const = default;
};

inline constexpr std::uint16_t MouseMoved = 1;
inline constexpr std::uint16_t MouseLeftPressed = 2;
inline constexpr std::uint16_t MouseLeftReleased = 4;
inline constexpr std::uint16_t MouseRightPressed = 8;
inline constexpr std::uint16_t MouseRightReleased = 16;
// One notch of the wheel (the buttons stay as they are).
inline constexpr std::uint16_t MouseWheelUp = 32;
inline constexpr std::uint16_t MouseWheelDown = 64;

// What a key code stands for. A character typed beyond ASCII that code page 437 holds is
// its byte there (128-255), the same codes as 128 + scan code of the extended keys, so it
// travels marked as a character and never acts as a command key. A character the code page
// lacks (or a broken UTF-8 sequence) comes as Untypable, with code 0.
enum class KeyKind : std::uint8_t { Key, Character, Untypable };

// One decoded input: a key code (128 + scan code for an extended key) or a mouse report.
struct DecodedInput {
  bool isMouse = false;
  std::uint8_t key = 0;
  KeyKind kind = KeyKind::Key;
  MouseReport mouse;
};

// Turns the bytes an xterm, a VT220 or the Linux console sends into key codes and mouse
// reports. Pure: it is fed bytes and the current time in milliseconds and does no I/O.
// A lone ESC becomes Esc only once EscTimeoutMs have passed with nothing after it.
class InputDecoder {
 public:
  static constexpr int EscTimeoutMs = 30;

  void Feed(std::uint8_t byte, std::int64_t nowMs);
  void Feed(const std::string& bytes, std::int64_t nowMs);
  // Completes a sequence whose wait has run out (a lone ESC becomes Esc).
  void Tick(std::int64_t nowMs);
  // The moment Tick must run to end the sequence in progress; -1 when none is.
  std::int64_t Deadline() const;
  // Ends whatever is in progress as if the wait had run out (end of input).
  void Flush();
  bool Next(DecodedInput& out);
  bool HasOutput() const { return !out_.empty(); }
  void Reset();

 private:
  enum class State { Ground, Esc, EscEsc, Csi, CsiLinux, Ss3, X10Mouse, Utf8 };

  void Ground(std::uint8_t b);
  void EndEsc();
  void FinishCsi(std::uint8_t final);
  void FinishSs3(std::uint8_t final);
  void FinishX10();
  void Mouse(int code, int col, int row, bool release);
  void EmitKey(int code);
  void EmitCharacter(char32_t c);
  // xterm's modifyOtherKeys (CSI 27;m;k~) and the CSI k;m u form: key k with modifiers.
  void EmitModifiedKey(int code, int modifiers);
  void EmitScan(int scan) { EmitKey(128 + scan); }
  void EmitNavigation(int key, int modifiers);
  void EmitFunction(int n, int modifiers);
  // The finals that mean the same after CSI and SS3: arrows, Home, End, F1-F4.
  bool EmitCursorOrFunction(std::uint8_t final, int modifiers);

  State state_ = State::Ground;
  bool alt_ = false;    // the sequence came after an extra ESC (Alt held)
  std::string params_;  // CSI parameter and intermediate bytes
  std::string x10_;     // the three bytes of a legacy mouse report
  int utf8Left_ = 0;    // continuation bytes still to come
  char32_t utf8Char_ = 0;
  std::int64_t lastByteMs_ = 0;
  std::uint16_t buttons_ = 0;
  std::deque<DecodedInput> out_;
};

}  // namespace lv::platform
