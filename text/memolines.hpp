// The three memo lines of an event in one block: one pointer while all are empty.
#pragma once

#include <cstddef>
#include <string_view>

namespace lv::text {

// The block (from the compact texts' slabs) holds the three lengths, a byte each,
// then the lines one after the other. Lengths instead of separators, so that a
// line may hold any byte.
class MemoLines {
 public:
  static constexpr int Count = 3;
  // The longest line kept: a longer one is cut. No event file line is longer.
  static constexpr std::size_t MaxLineLength = 255;

  MemoLines() = default;
  MemoLines(const MemoLines& other) { assign(other.line(1), other.line(2), other.line(3)); }
  MemoLines(MemoLines&& other) noexcept : data_(other.data_) { other.data_ = nullptr; }
  ~MemoLines() { release(); }
  MemoLines& operator=(const MemoLines& other) {
    if (this != &other) assign(other.line(1), other.line(2), other.line(3));
    return *this;
  }
  MemoLines& operator=(MemoLines&& other) noexcept {
    if (this != &other) {
      release();
      data_ = other.data_;
      other.data_ = nullptr;
    }
    return *this;
  }

  // Line i (1-3); empty when it is not set (and for any other i).
  std::string_view line(int i) const {
    if (!data_ || i < 1 || i > Count) return {};
    const auto* const n = reinterpret_cast<const unsigned char*>(data_);
    std::size_t at = Count;
    for (int k = 0; k < i - 1; ++k) at += n[k];
    return std::string_view(data_ + at, n[i - 1]);
  }
  // All three at once; the views may lie in this block.
  void assign(std::string_view line1, std::string_view line2, std::string_view line3);
  // Line i (1-3) alone; the others stay (any other i changes nothing). The view
  // may lie in this block.
  void set(int i, std::string_view s);
  void clear() { release(); }
  // No line set.
  bool empty() const { return !data_; }

  friend bool operator==(const MemoLines& a, const MemoLines& b) {
    return a.line(1) == b.line(1) && a.line(2) == b.line(2) && a.line(3) == b.line(3);
  }

 private:
  std::size_t blockSize() const;
  void release();
  char* data_ = nullptr;  // the lengths, then the lines; none when all are empty
};

}  // namespace lv::text
