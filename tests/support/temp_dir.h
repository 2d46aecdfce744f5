#pragma once
// A fresh directory under the system's temporary directory, removed with all
// it holds when the object goes, also where a test took the permissions away.
#include <string>
#include <string_view>
#include <utility>

namespace dialdex::test_support {

class TempDir {
 public:
  // The name starts dialdex-<tag>-, so that a left-over says whose it is.
  explicit TempDir(std::string_view tag = "test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // The directory goes with the new owner.
  TempDir(TempDir&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  TempDir& operator=(TempDir&&) = delete;

  const std::string& Path() const { return path_; }   // no trailing separator
  std::string Prefix() const { return path_ + "/"; }  // as a directory setting
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// Removes path and everything under it, giving back the owner's permissions
// on the way; quiet about what is not there.
void RemoveTree(const std::string& path);

}  // namespace dialdex::test_support
