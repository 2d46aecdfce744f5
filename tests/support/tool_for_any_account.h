#pragma once
// A built program where another account (the board's, in tests run as root)
// may run it: the build tree may sit in a directory only its owner can enter,
// as a clone made with mktemp -d does. One copy per test process.
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace dialdex::test_support {

inline const std::string& ToolForAnyAccount(const std::string& built) {
  namespace fs = std::filesystem;
  static TempDir dir("tool");
  static const std::string path = [&] {
    fs::permissions(dir.Path(), fs::perms(0755));
    const std::string to = dir.Path() + "/" + fs::path(built).filename().string();
    fs::copy_file(built, to, fs::copy_options::overwrite_existing);
    fs::permissions(to, fs::perms(0755));
    return to;
  }();
  return path;
}

}  // namespace dialdex::test_support
