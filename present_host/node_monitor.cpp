#include "present_host/node_monitor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/pc/dos_file.h"

namespace dialdex::present_host {
namespace {

// A few pictures a second are enough for someone watching the node.
constexpr int kMonitorIntervalMs = 250;

// The monitor file is a live image, rebuilt from the screen at any time: it
// is replaced by a rename, so it is never seen torn, but nothing waits for
// the disk. A sysop's link goes the careful way, which keeps the link.
bool ReplaceLiveImage(const std::string& path, std::string_view bytes) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return platform::ReplaceHostFile(path, bytes) == 0;
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // a new file of its own, never a planted one
  if (fd < 0) return false;
  const bool written = ::fchmod(fd, 0644) == 0 &&
                       ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  if (::close(fd) != 0 || !written || std::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

// A new file of its own at `name` in `dirFd`: one left there (a crash, or
// planted) is removed by name, never followed, and the name made afresh.
int CreateTemporary(int dirFd, const std::string& name) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::openat(dirFd, name.c_str(), kFlags, 0644);
  if (fd < 0 && errno == EEXIST && ::unlinkat(dirFd, name.c_str(), 0) == 0) fd = ::openat(dirFd, name.c_str(), kFlags, 0644);
  return fd;
}

std::pair<std::string, std::string> DirectoryAndName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

LiveImageFile::LiveImageFile(std::string path) : path_(std::move(path)) {
  auto [dir, name] = DirectoryAndName(path_);
  name_ = std::move(name);
  tempName_ = name_ + "." + std::to_string(::getpid());
  if (!name_.empty()) dirFd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

LiveImageFile::~LiveImageFile() {
  if (dirFd_ >= 0) ::close(dirFd_);
}

bool LiveImageFile::Replace(std::string_view bytes) const {
  return dirFd_ >= 0 ? ReplaceInDirectory(bytes) : ReplaceLiveImage(path_, bytes);
}

bool LiveImageFile::ReplaceInDirectory(std::string_view bytes) const {
  struct stat st {};
  if (::fstatat(dirFd_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
    return platform::ReplaceHostFile(path_, bytes) == 0;
  const int fd = CreateTemporary(dirFd_, tempName_);
  if (fd < 0) return false;
  const bool written = ::fchmod(fd, 0644) == 0 &&
                       ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  if (::close(fd) != 0 || !written || !Publish()) {
    ::unlinkat(dirFd_, tempName_.c_str(), 0);
    return false;
  }
  return true;
}

// The new picture takes the name in one step. Swapping it with the one shown
// and then dropping that keeps the file system from pushing the new data
// towards the disk, as it does when a rename replaces a file; the first
// picture, with nothing to swap, is renamed in.
bool LiveImageFile::Publish() const {
  if (::renameat2(dirFd_, tempName_.c_str(), dirFd_, name_.c_str(), RENAME_EXCHANGE) == 0) {
    ::unlinkat(dirFd_, tempName_.c_str(), 0);
    return true;
  }
  return ::renameat(dirFd_, tempName_.c_str(), dirFd_, name_.c_str()) == 0;
}

void FillVideoMemoryImage(const platform::ScreenGrid& grid, std::string* bytes) {
  bytes->resize(2 * grid.cells.size());
  std::size_t at = 0;
  for (const platform::Cell& c : grid.cells) {
    (*bytes)[at++] = static_cast<char>(c.ch);
    (*bytes)[at++] = static_cast<char>(c.attr);
  }
}

std::string VideoMemoryImage(const platform::ScreenGrid& grid) {
  std::string bytes;
  FillVideoMemoryImage(grid, &bytes);
  return bytes;
}

platform::ScreenGrid GridFromVideoMemory(const std::string& bytes) {
  platform::ScreenGrid grid;
  for (std::size_t i = 0; i < grid.cells.size() && 2 * i + 1 < bytes.size(); ++i) {
    grid.cells[i].ch = static_cast<std::uint8_t>(bytes[2 * i]);
    grid.cells[i].attr = static_cast<std::uint8_t>(bytes[2 * i + 1]);
  }
  return grid;
}

MonitorSink::MonitorSink(const platform::Crt& crt, platform::OutputSink* inner, std::string file)
    : crt_(crt), inner_(inner), file_(std::move(file)) {}

MonitorSink::~MonitorSink() {
  if (inner_) inner_->Later(nullptr, 0);
  WriteMonitorFile();
}

void MonitorSink::WriteMonitorFile() {
  lastWrite_ = std::chrono::steady_clock::now();
  const platform::ScreenGrid& local = crt_.Screen();
  if (!written_ || *written_ != local) {
    // A monitor that cannot be written must not end the caller's session.
    FillVideoMemoryImage(local, &image_);
    if (file_.Replace(image_)) written_ = local;
  }
}

// After the caller's picture, and no sooner than the interval allows: the
// file then shows the screen as it is when it is written.
void MonitorSink::WriteLater() {
  if (!inner_) {
    WriteMonitorFile();
    return;
  }
  const auto since = std::chrono::steady_clock::now() - lastWrite_;
  const auto left = kMonitorIntervalMs - std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  inner_->Later([this] { WriteMonitorFile(); }, static_cast<int>(std::max<long long>(0, left)));
}

void MonitorSink::Present(const platform::ScreenState& state) {
  if (inner_) inner_->Present(state);
  WriteLater();
}

void MonitorSink::PresentBeforeKeyWait(const platform::ScreenState& state) {
  if (inner_) inner_->PresentBeforeKeyWait(state);
  WriteLater();
}

void MonitorSink::Invalidate() {
  if (inner_) inner_->Invalidate();
}

}  // namespace dialdex::present_host
