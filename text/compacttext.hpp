// A short text that costs one pointer while it is empty: the memo lines of an
// event, which most events leave empty, are kept this way so that a large event
// list stays small in memory.
#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace lv::text {

// The blocks of compact texts: the length and the characters, taken from slabs
// in steps of 8 bytes (a 30-character text takes 40 bytes, not the 48 of a general
// allocation with its header), freed blocks kept for texts of their size.
char* AllocateTextBlock(std::size_t bytes);
void FreeTextBlock(char* block, std::size_t bytes);

class CompactText {
 public:
  CompactText() = default;
  CompactText(std::string_view s) { assign(s); }
  CompactText(const std::string& s) { assign(s); }
  CompactText(const char* s) { assign(std::string_view(s)); }
  CompactText(const CompactText& other) { assign(other.view()); }
  CompactText(CompactText&& other) noexcept : data_(other.data_) { other.data_ = nullptr; }
  ~CompactText() { release(); }
  CompactText& operator=(const CompactText& other) {
    if (this != &other) assign(other.view());
    return *this;
  }
  CompactText& operator=(CompactText&& other) noexcept {
    if (this != &other) {
      release();
      data_ = other.data_;
      other.data_ = nullptr;
    }
    return *this;
  }
  CompactText& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  CompactText& operator=(const std::string& s) { return *this = std::string_view(s); }
  CompactText& operator=(const char* s) { return *this = std::string_view(s); }

  void assign(std::string_view s) {
    if (s.empty()) {
      release();
      return;
    }
    // The new block is filled before the old one goes: s may lie in it.
    const auto n = static_cast<std::uint32_t>(s.size());
    char* const d = AllocateTextBlock(sizeof n + n);
    std::memcpy(d, &n, sizeof n);
    std::memcpy(d + sizeof n, s.data(), n);
    release();
    data_ = d;
  }
  void clear() { release(); }

  std::size_t size() const {
    if (!data_) return 0;
    std::uint32_t n;
    std::memcpy(&n, data_, sizeof n);
    return n;
  }
  bool empty() const { return !data_; }
  std::string_view view() const {
    return data_ ? std::string_view(data_ + sizeof(std::uint32_t), size()) : std::string_view();
  }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }
  operator std::string() const { return str(); }

  friend bool operator==(const CompactText& a, const CompactText& b) { return a.view() == b.view(); }
  friend bool operator==(const CompactText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const CompactText& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const CompactText& a, const char* b) { return a.view() == b; }
  friend std::string operator+(std::string a, const CompactText& b) { return a.append(b.view()); }
  friend std::string& operator+=(std::string& a, const CompactText& b) { return a.append(b.view()); }
  friend std::ostream& operator<<(std::ostream& os, const CompactText& t) { return os << t.view(); }

 private:
  void release() {
    if (!data_) return;
    FreeTextBlock(data_, sizeof(std::uint32_t) + size());
    data_ = nullptr;
  }
  char* data_ = nullptr;  // the length, then the characters; none when empty
};

}  // namespace lv::text
