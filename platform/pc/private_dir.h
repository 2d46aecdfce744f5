#pragma once
// A directory of the program's own inside a directory that other accounts
// may share: made by mkdtemp (mode 0700, so nobody else can put, swap or read
// a name in it), reached only through its descriptor, and removed with all
// it holds when the object goes (on every way out, Halt's unwinding
// included). Children can be started in it, so that what they make stays
// private until it is moved out whole.
#include <sys/stat.h>

#include <string>
#include <string_view>

namespace dialdex::platform {

class PrivateDir {
 public:
  PrivateDir() = default;
  ~PrivateDir();
  PrivateDir(const PrivateDir&) = delete;
  PrivateDir& operator=(const PrivateDir&) = delete;

  // Makes it inside the directory at hostDir. 0 or a DOS error code.
  [[nodiscard]] int Make(const std::string& hostDir);
  // Removes the directories of ours of the same kind that a program killed
  // outright left beside this one. Only for a caller who knows that no other
  // is in use (it holds the lock of the directory they are in).
  void RemoveLeftovers();

  int Fd() const { return fd_; }
  int ParentFd() const { return parentFd_; }
  const std::string& HostPath() const { return path_; }  // for messages and tests

  // A new file of that name in it, holding bytes. 0 or a DOS error code.
  [[nodiscard]] int WriteNewFile(std::string_view name, std::string_view bytes);
  // 0, 2 when there is no such name, or another DOS error code.
  [[nodiscard]] int Erase(std::string_view name);
  // A regular file of that name in it (a link there is none).
  [[nodiscard]] bool HasFile(std::string_view name) const;
  // Renames name out into the directory it was made in, as target: whatever
  // has the target name there is replaced, never followed. *moved gets the
  // file's identity. 0 or a DOS error code.
  [[nodiscard]] int MoveOut(std::string_view name, std::string_view target, struct stat* moved);

 private:
  void Remove() noexcept;
  int parentFd_ = -1;
  int fd_ = -1;
  std::string name_;  // in the parent
  std::string path_;
  struct stat st_ {};
};

}  // namespace dialdex::platform
