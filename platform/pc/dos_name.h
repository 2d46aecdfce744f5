#pragma once
// DOS names on POSIX. The programs build DOS names by plain concatenation;
// ResolveDosName maps one to a host path: '\' and '/' both separate, an
// absolute Linux path is taken as it is, a drive letter maps to the directory
// the program's DIALDEX_DRIVE_<LETTER> names (pc_settings.h; none: error 3),
// each existing component is matched without regard to letter case, and a new
// file takes its name as written. A link at a directory's name is taken under the link rule
// (link_rule.h). FindFirst looks a name up as DOS find-first does, wildcards
// included.
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pc/dos_error.h"

namespace dialdex::platform {

struct ResolvedName {
  std::string hostPath;  // valid when error == 0
  int error = 0;
  std::string why;  // the reason of a refused directory link
  // The lstat of the last component when it was found as written, for a
  // check that follows at once (CheckWritableName) to take.
  std::optional<struct stat> seen;
  DosResult Result() const { return DosResult(error, why); }
};

// forCreate: the last component need not exist (it keeps its spelling when it
// does not); the directories before it must.
[[nodiscard]] ResolvedName ResolveDosName(std::string_view dosName, bool forCreate = false);

// DOS find-first with every attribute: true when a file or a directory of that
// name exists. Wildcards ? and * in the last component match as DOS matches.
[[nodiscard]] bool FindFirst(std::string_view dosName);
// As FindFirst, for ordinary files only; gives the size of the one found.
[[nodiscard]] bool FindFirstFile(std::string_view dosName, std::int64_t* size);

}  // namespace dialdex::platform
