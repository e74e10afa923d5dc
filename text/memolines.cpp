// The memo lines' block: built whole at every change.
#include "text/memolines.hpp"

#include <cstring>

#include "text/compacttext.hpp"

namespace lv::text {

void MemoLines::assign(std::string_view line1, std::string_view line2, std::string_view line3) {
  const std::string_view lines[Count] = {line1.substr(0, MaxLineLength), line2.substr(0, MaxLineLength),
                                         line3.substr(0, MaxLineLength)};
  std::size_t total = 0;
  for (const std::string_view l : lines) total += l.size();
  if (total == 0) {
    release();
    return;
  }
  // The new block is filled before the old one goes: the lines may lie in it.
  char* const d = AllocateTextBlock(Count + total);
  char* p = d + Count;
  for (int k = 0; k < Count; ++k) {
    d[k] = static_cast<char>(static_cast<unsigned char>(lines[k].size()));
    if (!lines[k].empty()) std::memcpy(p, lines[k].data(), lines[k].size());
    p += lines[k].size();
  }
  release();
  data_ = d;
}

void MemoLines::set(int i, std::string_view s) {
  if (i < 1 || i > Count) return;
  std::string_view lines[Count] = {line(1), line(2), line(3)};
  lines[i - 1] = s;
  assign(lines[0], lines[1], lines[2]);
}

std::size_t MemoLines::blockSize() const {
  const auto* const n = reinterpret_cast<const unsigned char*>(data_);
  return Count + n[0] + n[1] + n[2];
}

void MemoLines::release() {
  if (!data_) return;
  FreeTextBlock(data_, blockSize());
  data_ = nullptr;
}

}  // namespace lv::text
