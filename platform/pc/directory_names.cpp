/*
 * Lists the directory entries a given filter accepts, and joins a directory to a name; both take
 * an empty directory as the current one.
 */
#include "platform/pc/directory_names.h"

#include <dirent.h>

#include <cerrno>
#include <memory>

namespace dialdex::platform {
namespace {

struct DirCloser {
  void operator()(DIR* d) const noexcept { closedir(d); }
};

}  // namespace

std::vector<std::string> NamesIn(const std::string& dir, const std::function<bool(std::string_view)>& keep,
                                 int* openError) {
  const std::unique_ptr<DIR, DirCloser> d(opendir(dir.empty() ? "." : dir.c_str()));
  // Without openError, a failed open looks the same as no matching names.
  if (openError != nullptr) *openError = d ? 0 : errno;
  std::vector<std::string> names;
  if (!d) return names;
  while (const dirent* e = readdir(d.get())) {
    const std::string_view name = e->d_name;
    // "." and ".." come through here too, so keep must refuse them if unwanted.
    if (keep(name)) names.emplace_back(name);
  }
  return names;
}

std::string JoinPath(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  if (dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

}  // namespace dialdex::platform
