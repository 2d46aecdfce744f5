#pragma once
// Letter case as DOS has it: only the ASCII letters change; the bytes from
// 80h up are CP437 glyphs and stay as they are.
#include <cstddef>
#include <string>
#include <string_view>

namespace dialdex::platform {

constexpr char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char LowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Equal but for letter case, as DOS compares names.
constexpr bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (UpperCase(a[k]) != UpperCase(b[k])) return false;
  return true;
}

inline std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperCase(c);
  return out;
}

inline std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerCase(c);
  return out;
}

}  // namespace dialdex::platform
