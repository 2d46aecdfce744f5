#include "platform/pc/dos_name.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <vector>

#include "platform/pc/ascii_case.h"
#include "platform/pc/directory_names.h"
#include "platform/pc/dos_wildcard.h"
#include "platform/pc/link_rule.h"
#include "platform/pc/pc_settings.h"

namespace dialdex::platform {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

enum class Lookup { kFound, kMissing, kUnreadable };

// Finds `name` in the host directory `dir`: the exact spelling when it exists,
// else the first entry (in byte order) equal to it without regard to case.
// "." and ".." are taken as they are.
// `exactStat`, where given, receives the lstat of a name found as written
// (and is left alone otherwise), so the caller need not ask again.
Lookup FindEntry(const std::string& dir, std::string_view name, std::string* found,
                 std::optional<struct stat>* exactStat = nullptr) {
  struct stat st;
  std::string exact = JoinPath(dir, name);
  if (name == "." || name == "..") {
    *found = std::string(name);
    return Lookup::kFound;
  }
  if (lstat(exact.c_str(), &st) == 0) {
    *found = std::string(name);
    if (exactStat != nullptr) *exactStat = st;
    return Lookup::kFound;
  }
  int error = 0;
  const std::vector<std::string> same =
      NamesIn(dir, [&](std::string_view entry) { return SameLetters(entry, name); }, &error);
  if (error != 0) return error == ENOENT || error == ENOTDIR ? Lookup::kMissing : Lookup::kUnreadable;
  if (same.empty()) return Lookup::kMissing;
  *found = *std::min_element(same.begin(), same.end());
  return Lookup::kFound;
}

struct SplitName {
  std::string base;                     // host directory the components start from ("" = current)
  std::vector<std::string> components;  // as written, empty ones dropped
  bool trailingSeparator = false;
  int error = 0;
};

SplitName Split(std::string_view dosName) {
  SplitName out;
  // The host path would end at the NUL and name another file (a directory
  // setting "LIST.DAT\0" would make BBSLIST.TXT overwrite LIST.DAT).
  if (dosName.find('\0') != std::string_view::npos) {
    out.error = dos_error::kPathNotFound;
    return out;
  }
  std::string_view rest = dosName;
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    // The program's DIALDEX_DRIVE_<LETTER>, as its main installed it.
    const std::string& dir =
        InstalledPcSettings().drives[static_cast<std::size_t>(UpperCase(rest[0]) - 'A')];
    if (dir.empty()) {
      out.error = dos_error::kPathNotFound;
      return out;
    }
    out.base = dir;
    rest.remove_prefix(2);
  } else if (!rest.empty() && IsSeparator(rest[0])) {
    out.base = "/";
  }
  std::size_t start = 0;
  for (std::size_t k = 0; k <= rest.size(); ++k) {
    if (k == rest.size() || IsSeparator(rest[k])) {
      if (k > start) out.components.emplace_back(rest.substr(start, k - start));
      start = k + 1;
    }
  }
  out.trailingSeparator = !rest.empty() && IsSeparator(rest.back());
  return out;
}

// Walks the first `upTo` components, each a directory matched without regard
// to case. Answers the host directory reached.
DosResult WalkDirectories(const SplitName& split, std::size_t upTo, std::string* dir) {
  std::string path = split.base;
  for (std::size_t k = 0; k < upTo; ++k) {
    std::string found;
    std::optional<struct stat> seen;
    switch (FindEntry(path, split.components[k], &found, &seen)) {
      case Lookup::kFound: break;
      case Lookup::kMissing: return dos_error::kPathNotFound;
      case Lookup::kUnreadable: return dos_error::kAccessDenied;
    }
    path = JoinPath(path, found);
    if (DosResult e = CheckDirectory(path, seen ? &*seen : nullptr); e != 0) return e;
  }
  *dir = path;
  return 0;
}

// Finds the first entry matching the name's last component; `regularOnly`
// skips directories and devices.
bool Find(std::string_view dosName, bool regularOnly, std::int64_t* size) {
  SplitName split = Split(dosName);
  if (split.error != 0 || split.components.empty() || split.trailingSeparator) return false;
  std::string dir;
  if (WalkDirectories(split, split.components.size() - 1, &dir) != 0) return false;
  const std::string& last = split.components.back();
  auto accept = [&](const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    if (regularOnly && !S_ISREG(st.st_mode)) return false;
    if (size != nullptr) *size = static_cast<std::int64_t>(st.st_size);
    return true;
  };
  if (!HasWildcards(last)) {
    std::string found;
    if (FindEntry(dir, last, &found) != Lookup::kFound) return false;
    return accept(JoinPath(dir, found));
  }
  std::vector<std::string> names =
      NamesIn(dir, [&](std::string_view n) { return n != "." && n != ".." && DosMatch(last, n); });
  std::sort(names.begin(), names.end());
  for (const std::string& n : names)
    if (accept(JoinPath(dir, n))) return true;
  return false;
}

}  // namespace

ResolvedName ResolveDosName(std::string_view dosName, bool forCreate) {
  ResolvedName out;
  SplitName split = Split(dosName);
  if (split.error != 0) {
    out.error = split.error;
    return out;
  }
  if (split.components.empty()) {
    // "C:" or "\" alone: the directory itself.
    if (split.base.empty() && dosName.empty()) {
      out.error = dos_error::kFileNotFound;
      return out;
    }
    out.hostPath = split.base.empty() ? "." : split.base;
    return out;
  }
  // A name ending in a separator names a directory: every component must exist.
  bool lastIsFile = !split.trailingSeparator;
  std::size_t dirs = lastIsFile ? split.components.size() - 1 : split.components.size();
  std::string dir;
  if (DosResult e = WalkDirectories(split, dirs, &dir); e != 0) {
    out.error = e.Code();
    out.why = e.Why();
    return out;
  }
  if (!lastIsFile) {
    out.hostPath = dir.empty() ? "." : dir;
    return out;
  }
  const std::string& last = split.components.back();
  std::string found;
  switch (FindEntry(dir, last, &found, &out.seen)) {
    case Lookup::kFound: break;
    case Lookup::kMissing:
      if (!forCreate) {
        out.error = dos_error::kFileNotFound;
        return out;
      }
      found = last;
      break;
    case Lookup::kUnreadable:
      out.error = dos_error::kAccessDenied;
      return out;
  }
  out.hostPath = JoinPath(dir, found);
  return out;
}

bool FindFirst(std::string_view dosName) { return Find(dosName, false, nullptr); }

bool FindFirstFile(std::string_view dosName, std::int64_t* size) {
  std::int64_t s = 0;
  if (!Find(dosName, true, &s)) return false;
  if (size != nullptr) *size = s;
  return true;
}

}  // namespace dialdex::platform
