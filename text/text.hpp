// Text helpers: pure functions on single-byte (code page 437) texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lv::text {

// Texts never grow beyond this many characters.
inline constexpr std::size_t MaxTextLength = 255;

// Cuts a text to MaxTextLength characters.
std::string Limit(std::string s);
// The first n characters of a text (all of it when it is shorter).
inline std::string Cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, n)); }

std::string Trim(std::string_view s);
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
inline char UpCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
std::string PadRight(std::string_view s, int width, char fill = ' ');
std::string PadLeft(std::string_view s, int width, char fill = ' ');
std::string CenterText(std::string_view s, int width);
std::string RepeatText(std::string_view s, int count);
std::string IntToText(std::int32_t value);
std::int32_t TextToInt(std::string_view s);
bool TextIsOfClass(std::string_view s, char classLetter);

// Words are maximal runs of non-blank characters; positions are 1-based.
// ForEachWord calls f(word, start) with each word and its 0-based start until f
// returns false; it returns false when f stopped it.
template <typename F>
bool ForEachWord(std::string_view s, F f) {
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    if (i >= s.size()) break;
    const std::size_t b = i;
    while (i < s.size() && s[i] != ' ') ++i;
    if (!f(s.substr(b, i - b), b)) return false;
  }
  return true;
}
int WordCount(std::string_view s);
int WordPosition(std::string_view s, int n);
std::string GetWord(std::string_view s, int n);
std::string GetWords(std::string_view s, int first, int count);
std::string DeleteWord(std::string_view s, int n);
int FindWordSequence(std::string_view s, std::string_view pattern);
int ScanChars(std::string_view s, std::string_view chars, char mode, int start);

}  // namespace lv::text
