#pragma once
// The drop file a BBS host writes before it starts a door: DOOR32.SYS, eleven
// lines ended by LF or CR LF.
#include <cstdint>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dialdex::launcher {

enum class CommType { kLocal = 0, kSerial = 1, kTelnet = 2 };

struct DropFile {
  CommType commType = CommType::kLocal;
  long handle = 0;
  long baud = 0;
  std::string bbsId;
  long userRecord = 0;  // the host's own record number; ours are kept by name
  std::string realName;
  std::string alias;
  long securityLevel = 0;
  long minutesLeft = 0;
  int emulation = 0;  // 0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 Max Graphics
  long node = 0;

  // A caller on a line: a host sits between the door and the caller. Comm
  // type 0 with handle -1 is a host's door on standard I/O (Synchronet writes
  // it so for every caller): the caller's line, not the sysop's console.
  bool OnStdio() const { return commType == CommType::kLocal && handle == -1; }
  bool OnLine() const { return commType != CommType::kLocal || OnStdio(); }
  bool Ansi() const { return emulation >= 1; }
};

struct DropFileResult {
  std::optional<DropFile> drop;
  std::string error;  // one line, set when drop is empty
};

// Parses the text of a DOOR32.SYS. Lines past the eleventh are ignored.
DropFileResult ParseDoor32(std::string_view text);

// Reads and parses the file; the error names the file. A file longer than
// kMaxDropFileSize is a bad drop file. A name that is not there as written is
// looked for without regard to letter case, as the door's names are (hosts
// write DOOR32.SYS and door32.sys).
inline constexpr std::size_t kMaxDropFileSize = 64 * 1024;
DropFileResult ReadDoor32(const std::string& path);

}  // namespace dialdex::launcher
