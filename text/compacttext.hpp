// A short text that costs one pointer while it is empty: the memo lines of an
// event, which most events leave empty, are kept this way so that a large event
// list stays small in memory.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace lv::text {

class CompactText {
 public:
  CompactText() = default;
  CompactText(std::string_view s) { assign(s); }
  CompactText(const std::string& s) { assign(s); }
  CompactText(const char* s) { assign(std::string_view(s)); }
  CompactText(const CompactText& other) { assign(other.view()); }
  CompactText(CompactText&&) noexcept = default;
  CompactText& operator=(const CompactText& other) {
    if (this != &other) assign(other.view());
    return *this;
  }
  CompactText& operator=(CompactText&&) noexcept = default;
  CompactText& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  CompactText& operator=(const std::string& s) { return *this = std::string_view(s); }
  CompactText& operator=(const char* s) { return *this = std::string_view(s); }

  void assign(std::string_view s) {
    if (s.empty()) {
      data_.reset();
      return;
    }
    const auto n = static_cast<std::uint32_t>(s.size());
    std::unique_ptr<char[]> d(new char[sizeof n + n]);
    std::memcpy(d.get(), &n, sizeof n);
    std::memcpy(d.get() + sizeof n, s.data(), n);
    data_ = std::move(d);
  }
  void clear() { data_.reset(); }

  std::size_t size() const {
    if (!data_) return 0;
    std::uint32_t n;
    std::memcpy(&n, data_.get(), sizeof n);
    return n;
  }
  bool empty() const { return !data_; }
  std::string_view view() const {
    return data_ ? std::string_view(data_.get() + sizeof(std::uint32_t), size()) : std::string_view();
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
  std::unique_ptr<char[]> data_;  // the length, then the characters; none when empty
};

}  // namespace lv::text
