/*
 * Decides whether a path could be changed by accounts outside the board, and refuses to run when
 * it could. FindStrictFault makes the path absolute and has Walk check it from the root down,
 * following links itself; the first fault found ends the walk. CheckSettingsFile and
 * EnforceStrictModes take the policy from the installed settings, turn a fault into a line of text
 * and pass it to RefuseUntrusted, which reports it and returns the exit code. The settings must
 * therefore be installed before either is called.
 */
#include "platform/pc/strict_modes.h"

#include "platform/pc/pc_settings.h"

#include <grp.h>
#include <pwd.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/pc/ascii_case.h"
#include "platform/pc/directory_names.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/sysop_log.h"

namespace dialdex::platform {
namespace {

namespace fs = std::filesystem;

// Links followed on one path, as the kernel's own bound.
constexpr int kMaxLinks = 40;

std::string Octal(mode_t mode) {
  char text[8];
  // The mask drops the file type and leaves at most four octal digits, so the text fits: 0100664
  // gives 0664.
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

bool OursOrRoot(uid_t uid) { return uid == 0 || uid == ::geteuid(); }

// Without st the owner, group and mode keep their defaults, as for a path that could not be
// examined.
StrictFault Fault(const std::string& at, StrictFaultKind kind, std::string why, const struct stat* st = nullptr) {
  StrictFault f{at, kind, std::move(why)};
  if (st != nullptr) {
    f.owner = st->st_uid;
    f.group = st->st_gid;
    f.mode = st->st_mode;
  }
  return f;
}

// What is wrong with who may write to an entry. `above`: a directory on the
// way to a trusted one, where a sticky bit keeps others' hands off our
// entries.
std::optional<StrictFault> WhoMayWrite(const std::string& at, const struct stat& st, const StrictPolicy& policy,
                                       bool above) {
  // Sticky counts for directories only. A directory of mode 1777 owned by root passes on the way
  // to a trusted one, since others cannot rename or delete our entries there, but fails as the
  // trusted directory itself, where they could still add names.
  const bool sticky = S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0;
  if (!OursOrRoot(st.st_uid))
    return Fault(at, StrictFaultKind::kOtherOwner,
                 "owned by another account, " + AccountNameOf(st.st_uid) + " (uid " + std::to_string(st.st_uid) + ")",
                 &st);
  if ((st.st_mode & S_IWOTH) != 0 && !(above && sticky))
    return Fault(at, StrictFaultKind::kEveryone, "writable by every account (mode " + Octal(st.st_mode) + ")", &st);
  // With no board group set, group write is a fault whatever the group.
  if ((st.st_mode & S_IWGRP) != 0 && !(above && sticky) && !(policy.boardGroup && st.st_gid == *policy.boardGroup))
    return Fault(at, StrictFaultKind::kGroup,
                 "writable by group " + GroupNameOf(st.st_gid) + " (" + std::to_string(st.st_gid) +
                     "), which is not the board's (mode " + Octal(st.st_mode) + ")",
                 &st);
  return std::nullopt;
}

std::optional<StrictFault> KindMismatch(const std::string& at, const struct stat& st, Trusted kind) {
  if (kind == Trusted::kDirectory && !S_ISDIR(st.st_mode))
    return Fault(at, StrictFaultKind::kNotDirectory, "not a directory", &st);
  if (kind == Trusted::kFile && !S_ISREG(st.st_mode))
    return Fault(at, StrictFaultKind::kNotFile, "not a regular file", &st);
  return std::nullopt;
}

std::string Absolute(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path.empty() ? "." : path, ec);
  return (ec ? fs::path(path) : p).lexically_normal().string();
}

using Found = std::optional<StrictFault>;

// One Walk serves one path: links counts across the recursion of Check, so a fresh object is
// needed for each path.
struct Walk {
  const StrictPolicy& policy;
  int links = 0;

  static Found Other(const std::string& at, const std::string& why) { return Fault(at, StrictFaultKind::kOther, why); }

  // Checks `path` (absolute, normal) from / down; its last component is of
  // `kind`, the rest are directories above it. `lastAbove`: the path is
  // itself on the way to a trusted one (a link's target on the way).
  Found Check(const std::string& path, Trusted kind, bool lastAbove = false) {
    const fs::path p(path);
    std::vector<std::string> parts;
    for (const fs::path& part : p.relative_path()) {
      // A path ending in a slash yields an empty last component, which would otherwise be taken as
      // the entry to check.
      if (!part.empty()) parts.push_back(part.string());
    }
    std::string at = "/";
    // The root is checked before the loop, as the loop only sees names below it. It is judged as
    // the trusted entry itself only when the path is "/" and not a link's target on the way.
    if (Found why = CheckEntry(at, parts.empty() ? kind : Trusted::kDirectory, !parts.empty() || lastAbove)) return why;
    for (std::size_t k = 0; k < parts.size(); ++k) {
      const bool last = k + 1 == parts.size();
      // Only the last component must be of the kind asked for; those before it must be
      // directories.
      const Trusted want = last ? kind : Trusted::kDirectory;
      std::string next = (at == "/" ? at : at + "/") + parts[k];
      struct stat st;
      if (::lstat(next.c_str(), &st) != 0) {
        // A missing component is no fault in itself, so the walk ends here with the verdict on the
        // directory that would hold it.
        if (errno != ENOENT) return Other(next, std::strerror(errno));
        // Whoever may add names where it would be made could make it: that
        // directory must pass as a trusted one itself, sticky or not.
        return CheckEntry(at, Trusted::kDirectory, false);
      }
      if (S_ISLNK(st.st_mode)) {
        // The link's own mode bits say nothing, so its owner is what is judged; whoever owns it
        // chose where it points.
        if (!OursOrRoot(st.st_uid))
          return Fault(next, StrictFaultKind::kLinkOwner, "a link owned by another account", &st);
        std::string target;
        if (Found why = Follow(next, &target)) return why;
        // The target is walked from the root again, because its parents may differ from those
        // already passed. With /srv/board linked to /data/board, /data is checked here, and the
        // next component is then looked up below /data/board.
        if (Found why = Check(target, want, !last || lastAbove)) return why;
        at = target;
        continue;
      }
      if (Found why = CheckStat(next, st, want, !last || lastAbove)) return why;
      at = next;
    }
    return std::nullopt;
  }

  Found Follow(const std::string& link, std::string* target) {
    // The 41st link is refused, which also ends a circle of links.
    if (++links > kMaxLinks) return Other(link, "too many links");
    char buffer[PATH_MAX];
    ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (n < 0) return Other(link, std::strerror(errno));
    // readlink writes no terminating zero, so the length comes from n.
    std::string to(buffer, static_cast<std::size_t>(n));
    // A relative target counts from the directory the link is in, not from the working directory.
    fs::path base = fs::path(link).parent_path();
    *target = (fs::path(to).is_absolute() ? fs::path(to) : base / to).lexically_normal().string();
    return std::nullopt;
  }

  Found CheckEntry(const std::string& at, Trusted want, bool above) {
    struct stat st;
    if (::lstat(at.c_str(), &st) != 0) return Other(at, std::strerror(errno));
    return CheckStat(at, st, want, above);
  }

  Found CheckStat(const std::string& at, const struct stat& st, Trusted want, bool above) const {
    // The kind goes first, so a wrong type is reported before any trouble with its owner or mode.
    if (Found why = KindMismatch(at, st, want)) return why;
    return WhoMayWrite(at, st, policy, above);
  }
};

std::optional<gid_t> GroupNamed(const std::string& name) {
  // Digits alone are taken as a group number without asking whether it exists. The limit of nine
  // digits keeps stoul and the cast from overflowing; a longer run of digits is looked up as a
  // name.
  if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos && name.size() < 10)
    return static_cast<gid_t>(std::stoul(name));
  std::vector<char> buffer(16384);
  struct group entry;
  struct group* found = nullptr;
  if (::getgrnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
    return std::nullopt;
  return found->gr_gid;
}

}  // namespace

// Null and empty both mean the default: strict modes as the policy starts out, and no board group.
// The group is looked up even when modes is "no", and its error replaces one about the modes.
PolicyResult ParseStrictPolicy(const char* modes, const char* group) {
  PolicyResult result;
  const std::string m = modes ? modes : "";
  if (m == "no") {
    result.policy.enabled = false;
  } else if (!m.empty() && m != "yes") {
    result.error = "strict modes must be yes or no, not \"" + m + "\"";
  }
  if (group != nullptr && *group != '\0') {
    result.policy.boardGroup = GroupNamed(group);
    if (!result.policy.boardGroup) result.error = "the board's group \"" + std::string(group) + "\" does not exist";
  }
  return result;
}

PolicyResult ProgramStrictPolicy() {
  const PcSettings& s = InstalledPcSettings();
  return ParseStrictPolicy(s.strictModes.c_str(), s.boardGroup.c_str());
}

// Falls back to the number, so a message can still name an account that has been deleted.
std::string AccountNameOf(uid_t uid) {
  std::vector<char> buffer(16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
    return "uid " + std::to_string(uid);
  return found->pw_name;
}

std::string GroupNameOf(gid_t gid) {
  std::vector<char> buffer(16384);
  struct group entry;
  struct group* found = nullptr;
  if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
    return "gid " + std::to_string(gid);
  return found->gr_name;
}

// The policy must outlive the walk, which holds only a reference to it.
std::optional<StrictFault> FindStrictFault(const TrustedPath& trusted, const StrictPolicy& policy) {
  Walk walk{policy};
  return walk.Check(Absolute(trusted.path), trusted.kind);
}

std::string CheckTrustedPath(const TrustedPath& trusted, const StrictPolicy& policy) {
  const std::optional<StrictFault> fault = FindStrictFault(trusted, policy);
  return fault ? fault->Line() : "";
}

// On a host that tells case apart, BOARD.CFG and board.cfg can both exist and the programs could
// read either. Returns an empty string for one spelling or none.
std::string CheckOneSpelling(const std::string& dir, std::string_view name) {
  std::vector<std::string> same = NamesIn(dir, [&](std::string_view entry) { return SameLetters(entry, name); });
  if (same.size() < 2) return "";
  // Sorted so that the message does not depend on the order the directory is read in.
  std::sort(same.begin(), same.end());
  const std::string where = dir.empty() || dir == "." ? "" : (dir.back() == '/' ? dir : dir + "/");
  std::string line = where + same[0];
  for (std::size_t k = 1; k < same.size(); ++k) line += " and " + where + same[k];
  return line + ": more than one spelling of one settings file";
}

// Does not exit itself: the caller must end the program with the code returned. The text goes to
// stderr with an explicit length because a string_view need not end in a zero.
int RefuseUntrusted(std::string_view why, const StrictPolicy& policy) {
  std::fprintf(stderr, "%s: refused: %.*s\n", program_invocation_short_name, static_cast<int>(why.size()),
               why.data());
  // A log whose directory failed the check is no place to write to.
  const std::string logDir = SysopLogDirectory();
  if (!logDir.empty() && (!policy.enabled || CheckTrustedPath({logDir, Trusted::kDirectory}, policy).empty()))
    LogEvent("refused: " + std::string(why));
  return kStrictModesExit;
}

// Gives a host path even for a name whose directories are not there yet, by cutting components off
// the end until the remainder resolves. If C:\BBS resolves but C:\BBS\NEW\X does not, rest grows
// to NEW/X and is joined to the host path of C:\BBS.
std::string TrustedHostPath(std::string_view dosName) {
  std::string name(dosName);
  std::string rest;  // the components that do not exist yet, as written
  for (;;) {
    if (name.empty()) return rest;  // relative to the working directory
    if (ResolvedName r = ResolveDosName(name, true); r.error == 0)
      return rest.empty() ? r.hostPath : (fs::path(r.hostPath) / rest).lexically_normal().string();
    while (!name.empty() && (name.back() == '\\' || name.back() == '/')) name.pop_back();
    const std::size_t cut = name.find_last_of("\\/");
    const std::size_t start = cut == std::string::npos ? 0 : cut + 1;
    const std::string last = name.substr(start);
    // Nothing is left to cut but a root or a drive such as "C:", which did not resolve either; the
    // empty result tells callers there is no host path.
    if (last.empty() || (cut == std::string::npos && last.size() == 2 && last[1] == ':')) return "";
    rest = rest.empty() ? last : last + "/" + rest;
    name.resize(start);
  }
}

TrustedPath TrustedPrefixDirectory(const std::string& dosPrefix) {
  const std::string file = TrustedHostPath(dosPrefix + "X");
  return {file.empty() ? "" : DirectoryOf(file), Trusted::kDirectory};
}

std::string DirectoryOf(const std::string& hostPath) {
  const fs::path dir = fs::path(hostPath).parent_path();
  // A bare file name has no parent path; it lies in the working directory.
  return dir.empty() ? "." : dir.string();
}

std::string SysopLogDirectory() {
  const std::string log = SysopLogFile();
  return log.empty() ? "" : DirectoryOf(log);
}

std::optional<StrictFault> SettingsFileFault(const std::string& dir, std::string_view name,
                                             const StrictPolicy& policy) {
  // Two spellings are a fault even with strict modes off, as this comes before the test of
  // enabled.
  if (std::string why = CheckOneSpelling(dir, name); !why.empty()) {
    // The line names both spellings itself.
    const std::size_t colon = why.rfind(": ");
    // Splits the line into its paths and its reason. The search runs from the end because a path
    // may itself contain a colon and a space, while the reason does not.
    return StrictFault{why.substr(0, colon), StrictFaultKind::kSpelling, why.substr(colon + 2)};
  }
  if (!policy.enabled) return std::nullopt;
  const std::string at = dir.empty() ? "." : dir;
  // The file as the programs find it: its one spelling, whatever the case.
  // None at all: nothing will be read from there.
  ResolvedName r = ResolveDosName((fs::path(at) / std::string(name)).string());
  if (r.error == dos_error::kFileNotFound) return std::nullopt;
  // The directory is checked before the file: whoever can write to it could swap the file, however
  // strict the file's own mode.
  if (std::optional<StrictFault> fault = FindStrictFault({at, Trusted::kDirectory}, policy)) return fault;
  return r.error == 0 ? FindStrictFault({r.hostPath, Trusted::kFile}, policy) : std::nullopt;
}

std::string SettingsFileRefusal(const std::string& dir, std::string_view name, const StrictPolicy& policy) {
  const std::optional<StrictFault> fault = SettingsFileFault(dir, name, policy);
  return fault ? fault->Line() : "";
}

int CheckSettingsFile(const std::string& dir, std::string_view name) {
  const PolicyResult env = ProgramStrictPolicy();
  // A policy that could not be read stops the program here, before its enabled flag is used.
  if (!env.error.empty()) return RefuseUntrusted(env.error, env.policy);
  if (std::string why = SettingsFileRefusal(dir, name, env.policy); !why.empty())
    return RefuseUntrusted(why, env.policy);
  return 0;
}

int EnforceStrictModes(const std::vector<TrustedPath>& paths) {
  const PolicyResult env = ProgramStrictPolicy();
  if (!env.error.empty()) return RefuseUntrusted(env.error, env.policy);
  return EnforceStrictModes(paths, env.policy);
}

int EnforceStrictModes(const std::vector<TrustedPath>& paths, const StrictPolicy& policy) {
  if (!policy.enabled) return 0;
  for (const TrustedPath& p : paths) {
    // An empty path means no host path was found; it has to be skipped, as Absolute would turn it
    // into the working directory.
    if (p.path.empty()) continue;
    // The first fault ends the check, so at most one refusal is reported per call.
    if (std::string why = CheckTrustedPath(p, policy); !why.empty()) return RefuseUntrusted(why, policy);
  }
  return 0;
}

}  // namespace dialdex::platform
