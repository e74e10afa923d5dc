// A small model of the terminal for end-to-end tests: it reads what a program
// writes to a pseudo-terminal (cursor moves, clears, SGR, the alternate screen,
// UTF-8 text) into a grid of cells, and remembers every full screen it showed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lv::testing {

class VtScreen {
 public:
  VtScreen(int cols, int rows) : cols_(cols), rows_(rows) {
    normal_ = Blank();
    alternate_ = Blank();
  }

  void Feed(std::string_view bytes) {
    for (const char ch : bytes) Byte(static_cast<unsigned char>(ch));
  }

  // Rows of the screen now shown, as UTF-8 text.
  const std::vector<std::string>& Rows() const {
    rowsText_.clear();
    for (const auto& row : Grid()) {
      std::string line;
      for (const std::string& cell : row) line += cell;
      rowsText_.push_back(line);
    }
    return rowsText_;
  }
  bool Shows(std::string_view text) const {
    for (const std::string& row : Rows())
      if (row.find(text) != std::string::npos) return true;
    return false;
  }
  // The text of the full screen as it was when the program left it, and
  // whether it is up now.
  bool Shown(std::string_view text) const {
    for (const std::string& row : lastAlternate_)
      if (row.find(text) != std::string::npos) return true;
    return false;
  }
  // Texts to look out for while the screen changes: Seen tells whether one was
  // ever shown, however briefly (a later write in the same read may cover it).
  void Watch(std::string text) { watched_.push_back({std::move(text), false}); }
  bool Seen(std::string_view text) const {
    for (const auto& w : watched_)
      if (w.text == text) return w.seen;
    return false;
  }
  bool AlternateScreen() const { return onAlternate_; }
  std::string Dump() const {
    std::string s;
    for (const std::string& row : Rows()) s += row + "\n";
    return s;
  }

 private:
  using Grid_ = std::vector<std::vector<std::string>>;
  Grid_ Blank() const { return Grid_(rows_, std::vector<std::string>(cols_, " ")); }
  Grid_& Grid() { return onAlternate_ ? alternate_ : normal_; }
  const Grid_& Grid() const { return onAlternate_ ? alternate_ : normal_; }

  void Byte(unsigned char b) {
    if (state_ == State::Escape) {
      if (b == '[') {
        state_ = State::Csi;
        params_.clear();
      } else {
        state_ = State::Text;  // other escapes (charset, keypad) change nothing here
      }
      return;
    }
    if (state_ == State::Csi) {
      if (b >= 0x40 && b <= 0x7E) {
        state_ = State::Text;
        Csi(static_cast<char>(b));
      } else {
        params_ += static_cast<char>(b);
      }
      return;
    }
    if (utf8Left_ > 0) {
      glyph_ += static_cast<char>(b);
      if (--utf8Left_ == 0) Put(glyph_);
      return;
    }
    switch (b) {
      case 0x1b:
        state_ = State::Escape;
        return;
      case '\r':
        col_ = 0;
        return;
      case '\n':
        LineFeed();
        return;
      case '\b':
        if (col_ > 0) --col_;
        return;
      case 0x07:
        return;
      default:
        break;
    }
    if (b >= 0xC0) {
      glyph_.assign(1, static_cast<char>(b));
      utf8Left_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
      return;
    }
    if (b >= 0x20) Put(std::string(1, static_cast<char>(b)));
  }

  void Put(const std::string& glyph) {
    if (col_ >= cols_) {
      if (!autowrap_) return;  // clipped
      col_ = 0;
      LineFeed();
    }
    Grid()[row_][col_++] = glyph;
    if (!watched_.empty()) NoteWatched();
  }

  void NoteWatched() {
    std::string line;
    for (const std::string& cell : Grid()[row_]) line += cell;
    for (auto& w : watched_)
      if (!w.seen && line.find(w.text) != std::string::npos) w.seen = true;
  }

  void LineFeed() {
    if (row_ + 1 < rows_) {
      ++row_;
      return;
    }
    Grid_& g = Grid();
    g.erase(g.begin());
    g.push_back(std::vector<std::string>(cols_, " "));
  }

  std::vector<int> Numbers() const {
    std::vector<int> n;
    int v = -1;
    for (const char c : params_) {
      if (c >= '0' && c <= '9') {
        v = (v < 0 ? 0 : v * 10) + (c - '0');
      } else if (c == ';') {
        n.push_back(v);
        v = -1;
      }
    }
    n.push_back(v);
    return n;
  }

  void Csi(char final) {
    const std::vector<int> n = Numbers();
    const auto arg = [&n](std::size_t i, int otherwise) {
      return i < n.size() && n[i] >= 0 ? n[i] : otherwise;
    };
    if (!params_.empty() && params_[0] == '?') {
      if (final != 'h' && final != 'l') return;
      const bool on = final == 'h';
      if (arg(0, 0) == 7) autowrap_ = on;
      if (arg(0, 0) == 1049 && on != onAlternate_) {
        if (!on) lastAlternate_ = Rows();
        onAlternate_ = on;
        if (on) alternate_ = Blank();
      }
      return;
    }
    switch (final) {
      case 'H':
      case 'f':
        row_ = std::min(arg(0, 1), rows_) - 1;
        col_ = std::min(arg(1, 1), cols_) - 1;
        break;
      case 'J':
        if (arg(0, 0) == 2) Grid() = Blank();
        break;
      case 'K':
        for (int c = col_; c < cols_; ++c) Grid()[row_][c] = " ";
        break;
      default:
        break;  // colours, cursor shape
    }
  }

  enum class State { Text, Escape, Csi };
  int cols_, rows_;
  Grid_ normal_, alternate_;
  bool onAlternate_ = false;
  bool autowrap_ = true;
  int row_ = 0, col_ = 0;
  State state_ = State::Text;
  std::string params_;
  std::string glyph_;
  int utf8Left_ = 0;
  std::vector<std::string> lastAlternate_;
  mutable std::vector<std::string> rowsText_;
  struct Watched {
    std::string text;
    bool seen;
  };
  std::vector<Watched> watched_;
};

}  // namespace lv::testing
