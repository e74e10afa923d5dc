// Keyboard and the one input poll: key codes, LastKey, InputEvent and GetKey.
#pragma once

#include <cstdint>

#include "text/text.hpp"

namespace lv::tui {

// A typed character, or 128 + scan code (modulo 256) for an extended key; 0 is no key.
using KeyCode = std::uint8_t;
// A letter key in upper case; every other code as it is.
inline KeyCode UpCaseKey(KeyCode k) { return static_cast<KeyCode>(text::UpCase(static_cast<char>(k))); }

inline constexpr KeyCode KeyCtrlC = 3;
inline constexpr KeyCode KeyBackspace = 8;
inline constexpr KeyCode KeyTab = 9;
inline constexpr KeyCode KeyCtrlEnter = 10;
inline constexpr KeyCode KeyEnter = 13;
inline constexpr KeyCode KeyEsc = 27;
inline constexpr KeyCode KeyShiftTab = 143;
inline constexpr KeyCode KeyAltO = 152;
inline constexpr KeyCode KeyAltP = 153;
inline constexpr KeyCode KeyAltS = 159;
inline constexpr KeyCode KeyAltF = 161;
inline constexpr KeyCode KeyAltX = 173;
inline constexpr KeyCode KeyAltV = 175;
inline constexpr KeyCode KeyF1 = 187;
inline constexpr KeyCode KeyF2 = 188;
inline constexpr KeyCode KeyF3 = 189;
inline constexpr KeyCode KeyF4 = 190;
inline constexpr KeyCode KeyF5 = 191;
inline constexpr KeyCode KeyF6 = 192;
inline constexpr KeyCode KeyF7 = 193;
inline constexpr KeyCode KeyF8 = 194;
inline constexpr KeyCode KeyF9 = 195;
inline constexpr KeyCode KeyF10 = 196;
inline constexpr KeyCode KeyHome = 199;
inline constexpr KeyCode KeyUp = 200;
inline constexpr KeyCode KeyPgUp = 201;
inline constexpr KeyCode KeyLeft = 203;
inline constexpr KeyCode KeyRight = 205;
inline constexpr KeyCode KeyEnd = 207;
inline constexpr KeyCode KeyDown = 208;
inline constexpr KeyCode KeyPgDn = 209;
inline constexpr KeyCode KeyIns = 210;
inline constexpr KeyCode KeyDel = 211;
inline constexpr KeyCode KeyAltF2 = 233;
inline constexpr KeyCode KeyAltF3 = 234;
inline constexpr KeyCode KeyAltF9 = 240;
inline constexpr KeyCode KeyCtrlEnd = 245;
inline constexpr KeyCode KeyCtrlPgDn = 246;
// Scan code 132 taken modulo 256, as the PC gives it.
inline constexpr KeyCode KeyCtrlPgUp = 4;

enum InputEventKind : std::uint8_t { InputNone, InputKey, InputClick, InputCloseBox, InputAcceptBox };

extern KeyCode LastKey;
extern std::uint8_t InputEvent;
// A character beyond ASCII that code page 437 holds, typed as the last key event: its byte
// there (128-255). LastKey is 0 then, so it never acts as the command key sharing its code;
// text fields take it from here. 0 for every other event.
extern std::uint8_t TypedChar;

// Start-up: no pending scan code.
void InitKeyboard();
// A key is waiting (or the second half of an extended key).
bool KeyWaiting();
// The next character; for an extended key 0 first and its scan code on the next call.
std::uint8_t ReadRawKey();

// Polls keyboard and mouse once (never waits for input, but gives up the time slice when
// nothing happened): sets InputEvent, LastKey and TypedChar. A typed character the code page
// lacks rings the bell, whatever the sound setting, and is no event. Flushes the page first. A held left
// button repeats only Up, Down, PgUp, PgDn, Left and Right. With wheel true, each notch of
// the mouse wheel gives three Up or Down keys (InputKey); otherwise notches are dropped.
void GetKey(bool wheel = false);

}  // namespace lv::tui
