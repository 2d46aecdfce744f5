#pragma once
// Strict modes: before a program reads, writes or runs anything, the
// directories and files it trusts (the board's data, host and list
// directories, the directories of the programs it runs, the log's directory,
// its settings files) must be out of other accounts' reach. Each must be
// owned by the program's own user or root and not writable by anyone else:
// world-writable (sticky or not) is refused, group-writable only when the
// group is the board's. Every directory above one, up to /, must be owned by
// root or the user and not writable by others, except a sticky directory such
// as /tmp (its entry on the path is then ours or root's, so nobody can rename
// it away). A link on the way is followed only when it is ours or root's.
//
// The program's settings set the policy (pc_settings.h): DIALDEX_STRICT_MODES=no
// turns the check off, DIALDEX_BOARD_GROUP names the board's group (a name or
// a number).
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dialdex::platform {

struct StrictPolicy {
  bool enabled = true;
  std::optional<gid_t> boardGroup;
};

struct PolicyResult {
  StrictPolicy policy;
  std::string error;  // an unknown group or a value that is neither yes nor no
};

// `modes`: yes or no (null or empty: yes); `group`: a group's name or number
// (null or empty: none).
PolicyResult ParseStrictPolicy(const char* modes, const char* group);
// The policy of the program's installed settings.
PolicyResult ProgramStrictPolicy();

enum class Trusted { kDirectory, kFile };

struct TrustedPath {
  std::string path;  // a host path; relative ones start at the working directory
  Trusted kind;
};

// What keeps a path from being trusted, as the refusal says it and as a
// check that suggests the mend needs it.
enum class StrictFaultKind {
  kOtherOwner,    // owned by another account than the program's user or root
  kEveryone,      // writable by every account
  kGroup,         // writable by a group that is not the board's
  kLinkOwner,     // a link another account owns
  kNotDirectory,
  kNotFile,
  kSpelling,      // a settings file in more than one spelling
  kOther,         // it cannot be looked at (the reason is the system's)
};

struct StrictFault {
  std::string path;  // where on the way the fault is: the path or a directory above it
  StrictFaultKind kind = StrictFaultKind::kOther;
  std::string why;   // "writable by group bbs (995), which is not the board's (mode 0775)"
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;
  std::string Line() const { return path + ": " + why; }
};

// The name of an account or a group ("uid 999", "gid 995" without one).
std::string AccountNameOf(uid_t uid);
std::string GroupNameOf(gid_t gid);

// The first fault on the way to the path, none when it passes.
std::optional<StrictFault> FindStrictFault(const TrustedPath& trusted, const StrictPolicy& policy);

// "" when the path and the directories above it pass, else one line naming
// the path that does not and why. A path that does not exist passes once the
// part of it that does has, its last directory under the rule of a trusted
// one (nobody else may make the missing part there).
std::string CheckTrustedPath(const TrustedPath& trusted, const StrictPolicy& policy);

// More than one entry of `dir` equal to `name` without regard to case: the
// line naming them, else "". A settings file has one spelling.
std::string CheckOneSpelling(const std::string& dir, std::string_view name);

// Exit code of a refusal (DOS access denied).
inline constexpr int kStrictModesExit = 5;

// Reports a refusal: "<program>: refused: <why>" on stderr, and in the sysop
// log when the log's own directory passes; answers kStrictModesExit.
int RefuseUntrusted(std::string_view why, const StrictPolicy& policy = {});

// The host path a DOS name (a directory setting with its trailing separator,
// or a file) stands for, as far as it exists (matched as DOS names are), the
// rest as written; "" for a name that maps nowhere (an unmapped drive).
std::string TrustedHostPath(std::string_view dosName);

// The directory of the files a DOS directory setting is joined to by plain
// concatenation ("" is the working directory); an empty path when it maps
// nowhere (the program reports that itself).
TrustedPath TrustedPrefixDirectory(const std::string& dosPrefix);

// The directory a host path's file is in ("." for a bare name).
std::string DirectoryOf(const std::string& hostPath);

// The directory of the sysop log DIALDEX_LOG names, "" without one.
std::string SysopLogDirectory();

// A settings file `name` in the host directory `dir`: refused when more than
// one spelling of it is there (whatever the policy), and under strict modes
// unless it and its directory pass (none there passes: nothing is read). The
// refusal's line, else "".
std::string SettingsFileRefusal(const std::string& dir, std::string_view name, const StrictPolicy& policy);
std::optional<StrictFault> SettingsFileFault(const std::string& dir, std::string_view name,
                                             const StrictPolicy& policy);
// The same under the environment's policy: 0, or the refusal's exit code,
// reported.
[[nodiscard]] int CheckSettingsFile(const std::string& dir, std::string_view name);

// Checks each path under the policy of the environment (a bad policy is a
// refusal too). 0 when all pass or the check is off, else the refusal's exit
// code, reported.
[[nodiscard]] int EnforceStrictModes(const std::vector<TrustedPath>& paths);
[[nodiscard]] int EnforceStrictModes(const std::vector<TrustedPath>& paths, const StrictPolicy& policy);

}  // namespace dialdex::platform
