#pragma once
// A DOS text file as tests write one: each line ended CR LF, the last too.
#include <string>
#include <vector>

namespace dialdex::test_support {

inline std::string CrlfLines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

}  // namespace dialdex::test_support
