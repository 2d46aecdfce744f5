#pragma once
// Where the List command makes its files. The list directory
// (archivedListPath) may be shared with other local accounts, so BBSLIST.TXT
// and the archive are made in a directory of the door's own inside it, where
// the archiver runs; only the finished archive is moved out into the list
// directory, under the name the driver is given, just before it runs. What
// the caller receives is then always the archive just made, and no archiver
// writes through a name somebody else planted.
#include <string>
#include <string_view>

#include "platform/pc/private_dir.h"
#include "toolkit/door_config.h"

namespace dialdex::door {

class ListFiles {
 public:
  // Ends the door with a run-time error when the list directory cannot be
  // used: not there (3), or one where another account could swap the
  // archive's name after it is moved there: owned by another account, or
  // writable by every account without the sticky bit (5). To be made under
  // the list directory's lock (ListDirLock): work directories of ours left
  // there by a door killed outright are removed.
  explicit ListFiles(const toolkit::DoorConfig& config);

  platform::PrivateDir& Work() { return work_; }

  // Moves BBSLIST.<ext> out of the work directory to the name
  // archivedListPath + "BBSLIST." + ext leads to, and makes sure that name
  // leads to it now. 0, or a DOS error code with *why.
  [[nodiscard]] int PlaceArchive(std::string_view ext, std::string* why);

 private:
  const toolkit::DoorConfig& config_;
  std::string listDir_;  // host path
  platform::PrivateDir work_;
};

}  // namespace dialdex::door
