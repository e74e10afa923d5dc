// Terminal input decoding: xterm, VT220, rxvt and Linux-console key sequences and SGR mouse
// reports become the program's key codes and mouse-driver reports.
#include "platform/input.hpp"

#include <vector>

#include "text/cp437.hpp"

namespace lv::platform {

namespace {

// PC scan codes of the keys the decoder produces.
constexpr int ScanShiftTab = 15;
constexpr int ScanAltO = 24;
constexpr int ScanF1 = 59, ScanShiftF1 = 84, ScanCtrlF1 = 94, ScanAltF1 = 104;
constexpr int ScanHome = 71, ScanUp = 72, ScanPgUp = 73, ScanLeft = 75, ScanRight = 77;
constexpr int ScanEnd = 79, ScanDown = 80, ScanPgDn = 81, ScanIns = 82, ScanDel = 83;

// Alt + letter: the scan code of the letter's key, a to z.
constexpr int AltLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                   49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

constexpr int ModShift = 1, ModAlt = 2, ModCtrl = 4;

// xterm's modifier parameter is 1 + a bit mask (shift 1, alt 2, ctrl 4, meta 8).
int ModifiersOf(int param) {
  if (param < 2) return 0;
  const int bits = param - 1;
  int mods = 0;
  if (bits & 1) mods |= ModShift;
  if (bits & (2 | 8)) mods |= ModAlt;
  if (bits & 4) mods |= ModCtrl;
  return mods;
}

std::vector<int> Numbers(const std::string& params) {
  std::vector<int> out;
  int value = -1;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 100000) value = 100000;
    } else if (c == ';') {
      out.push_back(value);
      value = -1;
    } else {
      return {};  // private markers or intermediates: not a key we know
    }
  }
  out.push_back(value);
  return out;
}

}  // namespace

void InputDecoder::Reset() {
  state_ = State::Ground;
  alt_ = false;
  params_.clear();
  x10_.clear();
  utf8Left_ = 0;
  utf8Char_ = 0;
  buttons_ = 0;
  out_.clear();
}

std::int64_t InputDecoder::Deadline() const {
  switch (state_) {
    case State::Ground:
    case State::Utf8:
      return -1;
    default:
      return lastByteMs_ + EscTimeoutMs;
  }
}

void InputDecoder::Tick(std::int64_t nowMs) {
  const std::int64_t deadline = Deadline();
  if (deadline >= 0 && nowMs >= deadline) EndEsc();
}

void InputDecoder::Flush() {
  if (Deadline() >= 0) EndEsc();
  if (state_ == State::Utf8) {
    state_ = State::Ground;
    EmitCharacter(0xFFFD);  // cut short
  }
}

bool InputDecoder::Next(DecodedInput& out) {
  if (out_.empty()) return false;
  out = out_.front();
  out_.pop_front();
  return true;
}

void InputDecoder::Feed(const std::string& bytes, std::int64_t nowMs) {
  for (char c : bytes) Feed(static_cast<std::uint8_t>(c), nowMs);
}

void InputDecoder::EmitKey(int code) {
  DecodedInput in;
  in.key = static_cast<std::uint8_t>(code & 0xFF);
  out_.push_back(in);
}

void InputDecoder::EmitCharacter(char32_t c) {
  if (c < 0x80) {
    EmitKey(static_cast<int>(c));
    return;
  }
  DecodedInput in;
  const int b = text::Cp437UpperOf(c);
  in.kind = b >= 0 ? KeyKind::Character : KeyKind::Untypable;
  in.key = static_cast<std::uint8_t>(b >= 0 ? b : 0);
  out_.push_back(in);
}

void InputDecoder::EmitModifiedKey(int code, int mods) {
  if (code == 13) {
    EmitKey(mods & ModCtrl ? 10 : 13);  // Ctrl-Enter is 10, as Ctrl-J is
  } else if (code == 9) {
    if (mods & ModShift)
      EmitScan(ScanShiftTab);
    else
      EmitKey(9);
  } else if (code == 27 || code == 8) {
    EmitKey(code);
  } else if (code == 127) {
    EmitKey(8);
  } else if (code >= 'a' && code <= 'z' && (mods & (ModCtrl | ModAlt))) {
    if (mods & ModAlt)
      EmitScan(AltLetterScan[code - 'a']);
    else
      EmitKey(code - 'a' + 1);
  } else if (code >= 32 && code != 127 && code <= 0x10FFFF && !(mods & (ModCtrl | ModAlt))) {
    EmitCharacter(static_cast<char32_t>(code));
  }
}

// A sequence cut short by the timeout: what was typed up to there.
void InputDecoder::EndEsc() {
  switch (state_) {
    case State::Esc:
      EmitKey(27);
      break;
    case State::EscEsc:
      EmitKey(27);
      EmitKey(27);
      break;
    case State::Ss3:
      // ESC O alone is Alt-O, not the start of a function key.
      if (params_.empty()) {
        if (alt_) EmitKey(27);
        EmitScan(ScanAltO);
      }
      break;
    default:
      break;  // an unfinished CSI (Alt-[ and the like) means nothing here
  }
  state_ = State::Ground;
  alt_ = false;
  params_.clear();
}

void InputDecoder::Feed(std::uint8_t b, std::int64_t nowMs) {
  const std::int64_t deadline = Deadline();
  if (deadline >= 0 && nowMs >= deadline) EndEsc();
  lastByteMs_ = nowMs;

  switch (state_) {
    case State::Ground:
      Ground(b);
      return;

    case State::Utf8:
      if ((b & 0xC0) == 0x80) {
        utf8Char_ = (utf8Char_ << 6) | (b & 0x3F);
        if (--utf8Left_ == 0) {
          state_ = State::Ground;
          EmitCharacter(utf8Char_);
        }
        return;
      }
      state_ = State::Ground;
      EmitCharacter(0xFFFD);  // a broken sequence: the character is not one the program has
      Ground(b);
      return;

    case State::Esc:
      if (b == '[') {
        state_ = State::Csi;
        params_.clear();
      } else if (b == 'O') {
        state_ = State::Ss3;
        params_.clear();
      } else if (b == 0x1B) {
        state_ = State::EscEsc;
      } else if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z')) {
        EmitScan(AltLetterScan[(b | 0x20) - 'a']);
        state_ = State::Ground;
      } else {
        // Alt with a key the PC program has no code for.
        state_ = State::Ground;
        if (b >= 0x80) Ground(b);
      }
      return;

    case State::EscEsc:
      if (b == '[' || b == 'O') {
        alt_ = true;
        params_.clear();
        state_ = b == '[' ? State::Csi : State::Ss3;
      } else {
        EmitKey(27);
        state_ = State::Esc;
        lastByteMs_ = nowMs;
        Feed(b, nowMs);
      }
      return;

    case State::Csi:
      if (params_.empty() && b == '[') {
        state_ = State::CsiLinux;
      } else if (params_.empty() && b == 'M') {
        state_ = State::X10Mouse;
        x10_.clear();
      } else if (b >= 0x30 && b <= 0x3F) {
        if (params_.size() < 32) params_ += static_cast<char>(b);
      } else if (b == '$') {
        FinishCsi(b);  // rxvt's shifted keys end in '$'
      } else if (b >= 0x20 && b <= 0x2F) {
        if (params_.size() < 32) params_ += static_cast<char>(b);
      } else if (b >= 0x40 && b <= 0x7E) {
        FinishCsi(b);
      } else {
        state_ = State::Ground;
        alt_ = false;
        params_.clear();
        Ground(b);
      }
      return;

    case State::CsiLinux:
      state_ = State::Ground;
      if (b >= 'A' && b <= 'E') EmitFunction(b - 'A' + 1, alt_ ? ModAlt : 0);
      alt_ = false;
      return;

    case State::Ss3:
      if (b >= '0' && b <= '9' && params_.size() < 4) {
        params_ += static_cast<char>(b);  // old xterms: ESC O 5 P for Ctrl-F1
        return;
      }
      FinishSs3(b);
      return;

    case State::X10Mouse:
      x10_ += static_cast<char>(b);
      if (x10_.size() == 3) FinishX10();
      return;
  }
}

void InputDecoder::Ground(std::uint8_t b) {
  if (b == 0x1B) {
    state_ = State::Esc;
    alt_ = false;
  } else if (b == 0x7F) {
    EmitKey(8);  // DEL is Backspace
  } else if (b == 0) {
    // Ctrl-Space: no key of the program
  } else if (b < 0x80) {
    EmitKey(b);
  } else if (b >= 0xC2 && b <= 0xF4) {
    // A typed character outside ASCII: its continuation bytes follow.
    utf8Left_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    utf8Char_ = b >= 0xF0 ? (b & 0x07) : b >= 0xE0 ? (b & 0x0F) : (b & 0x1F);
    state_ = State::Utf8;
  } else {
    EmitCharacter(0xFFFD);  // a stray byte of no UTF-8 character
  }
}

void InputDecoder::EmitNavigation(int scan, int mods) {
  if (mods & ModCtrl) {
    switch (scan) {
      case ScanLeft:
        EmitScan(115);
        return;
      case ScanRight:
        EmitScan(116);
        return;
      case ScanEnd:
        EmitScan(117);
        return;
      case ScanPgDn:
        EmitScan(118);
        return;
      case ScanHome:
        EmitScan(119);
        return;
      case ScanPgUp:
        EmitScan(132);
        return;
      default:
        break;
    }
  }
  // Shifted and Alt cursor keys, and Ctrl with the other keys, act as the plain key: their
  // PC codes would wrap into the control characters (Ctrl-Up into Enter).
  EmitScan(scan);
}

void InputDecoder::EmitFunction(int n, int mods) {
  if (n < 1 || n > 10) return;
  if (mods & ModAlt)
    EmitScan(ScanAltF1 + n - 1);
  else if (mods & ModCtrl)
    EmitScan(ScanCtrlF1 + n - 1);
  else if (mods & ModShift)
    EmitScan(ScanShiftF1 + n - 1);
  else
    EmitScan(ScanF1 + n - 1);
}

bool InputDecoder::EmitCursorOrFunction(std::uint8_t final, int mods) {
  switch (final) {
    case 'A':
      EmitNavigation(ScanUp, mods);
      return true;
    case 'B':
      EmitNavigation(ScanDown, mods);
      return true;
    case 'C':
      EmitNavigation(ScanRight, mods);
      return true;
    case 'D':
      EmitNavigation(ScanLeft, mods);
      return true;
    case 'H':
      EmitNavigation(ScanHome, mods);
      return true;
    case 'F':
      EmitNavigation(ScanEnd, mods);
      return true;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      EmitFunction(final - 'P' + 1, mods);
      return true;
    default:
      return false;
  }
}

void InputDecoder::FinishSs3(std::uint8_t final) {
  const int mods = (alt_ ? ModAlt : 0) | (params_.empty() ? 0 : ModifiersOf(std::stoi(params_)));
  const bool hadParams = !params_.empty();
  state_ = State::Ground;
  const bool alt = alt_;
  alt_ = false;
  params_.clear();
  if (EmitCursorOrFunction(final, mods)) return;
  switch (final) {
    case 'M':
      EmitKey(13);
      return;  // keypad Enter in application mode
    case 'j':
      EmitKey('*');
      return;
    case 'k':
      EmitKey('+');
      return;
    case 'm':
      EmitKey('-');
      return;
    case 'n':
      EmitKey('.');
      return;
    case 'o':
      EmitKey('/');
      return;
    default:
      break;
  }
  if (final >= 'p' && final <= 'y') {
    EmitKey('0' + (final - 'p'));
    return;
  }
  // Not a key sequence: it was Alt-O followed by an ordinary key.
  if (!hadParams) {
    if (alt) EmitKey(27);
    EmitScan(ScanAltO);
    Ground(final);
  }
}

void InputDecoder::FinishCsi(std::uint8_t final) {
  const std::string params = params_;
  const bool alt = alt_;
  state_ = State::Ground;
  alt_ = false;
  params_.clear();

  if (!params.empty() && params[0] == '<') {
    if (final != 'M' && final != 'm') return;
    const std::vector<int> n = Numbers(params.substr(1));
    if (n.size() != 3 || n[0] < 0 || n[1] < 0 || n[2] < 0) return;
    Mouse(n[0], n[1], n[2], final == 'm');
    return;
  }

  const std::vector<int> n = Numbers(params);
  if (n.empty()) return;
  const int first = n[0] < 0 ? 1 : n[0];
  int mods = n.size() > 1 ? ModifiersOf(n[1]) : 0;
  if (alt) mods |= ModAlt;

  if (final == 'u') {
    EmitModifiedKey(first, mods);
    return;
  }
  if (final == '~' && first == 27 && n.size() == 3) {
    EmitModifiedKey(n[2], mods);
    return;
  }
  if (EmitCursorOrFunction(final, mods)) return;
  switch (final) {
    case 'a':
      EmitNavigation(ScanUp, mods);
      return;  // rxvt's shifted arrows
    case 'b':
      EmitNavigation(ScanDown, mods);
      return;
    case 'c':
      EmitNavigation(ScanRight, mods);
      return;
    case 'd':
      EmitNavigation(ScanLeft, mods);
      return;
    case 'Z':
      EmitScan(ScanShiftTab);
      return;
    case '~':
    case '^':
    case '$':
    case '@':
      break;
    default:
      return;  // focus reports, keypad centre and the like
  }

  // rxvt marks Ctrl with '^', Shift with '$', both with '@'.
  if (final == '^') mods |= ModCtrl;
  if (final == '$') mods |= ModShift;
  if (final == '@') mods |= ModCtrl | ModShift;
  switch (first) {
    case 1:
    case 7:
      EmitNavigation(ScanHome, mods);
      return;
    case 2:
      EmitNavigation(ScanIns, mods);
      return;
    case 3:
      EmitNavigation(ScanDel, mods);
      return;
    case 4:
    case 8:
      EmitNavigation(ScanEnd, mods);
      return;
    case 5:
      EmitNavigation(ScanPgUp, mods);
      return;
    case 6:
      EmitNavigation(ScanPgDn, mods);
      return;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      EmitFunction(first - 10, mods);
      return;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      EmitFunction(first - 11, mods);
      return;
    default:
      return;  // F11, F12 and others: the program has no codes for them
  }
}

void InputDecoder::FinishX10() {
  state_ = State::Ground;
  alt_ = false;
  const int code = static_cast<std::uint8_t>(x10_[0]) - 32;
  const int col = static_cast<std::uint8_t>(x10_[1]) - 32;
  const int row = static_cast<std::uint8_t>(x10_[2]) - 32;
  if (code < 0 || col < 1 || row < 1) return;
  // The legacy encoding has no release per button: code 3 releases whatever is held.
  Mouse(code, col, row, (code & 3) == 3 && !(code & 32));
}

void InputDecoder::Mouse(int code, int col, int row, bool release) {
  if (code & 128) return;  // extra buttons
  MouseReport r;
  r.x = 8 * ((col < 1 ? 1 : col) - 1);
  r.y = 8 * ((row < 1 ? 1 : row) - 1);
  const int button = code & 3;
  if (code & 64) {
    // Wheel: 64 up, 65 down, sent as a press only; 66 and 67 scroll sideways.
    if (release || (code & 32) || button > 1) return;
    r.events = button == 0 ? MouseWheelUp : MouseWheelDown;
  } else if (code & 32) {
    r.events = MouseMoved;
  } else if (release) {
    if (button == 0) {
      r.events = MouseLeftReleased;
      buttons_ &= ~1u;
    } else if (button == 2) {
      r.events = MouseRightReleased;
      buttons_ &= ~2u;
    } else if (button == 3) {
      r.events = static_cast<std::uint16_t>(((buttons_ & 1) ? MouseLeftReleased : 0) |
                                            ((buttons_ & 2) ? MouseRightReleased : 0));
      buttons_ = 0;
      if (r.events == 0) return;
    } else {
      return;  // the middle button means nothing to the program
    }
  } else {
    if (button == 0) {
      r.events = MouseLeftPressed;
      buttons_ |= 1u;
    } else if (button == 2) {
      r.events = MouseRightPressed;
      buttons_ |= 2u;
    } else {
      return;
    }
  }
  r.buttons = buttons_;
  DecodedInput in;
  in.isMouse = true;
  in.mouse = r;
  out_.push_back(in);
}

}  // namespace lv::platform
