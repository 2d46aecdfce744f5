#pragma once
// A shell script for a test to run: written whole, then made runnable by its
// owner only (mode 0700).
#include <filesystem>
#include <fstream>
#include <string>

namespace dialdex::test_support {

inline void WriteScript(const std::string& path, const std::string& text) {
  {
    std::ofstream out(path);
    out << text;
  }
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

}  // namespace dialdex::test_support
