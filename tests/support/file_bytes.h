#pragma once
// A file's whole contents as bytes, for tests that look at what was written
// ("" when it cannot be read).
#include <fstream>
#include <iterator>
#include <string>

namespace dialdex::test_support {

inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace dialdex::test_support
