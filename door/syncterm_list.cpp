#include "door/syncterm_list.h"

#include "list/syncterm_format.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/halt.h"

namespace dialdex::door {

std::string SynctermArchiveTail(bool offered) { return offered ? " " + std::string(kSynctermListName) : ""; }

void WriteSynctermList(bool offered, const list::ListReading& reading, platform::PrivateDir& dir,
                       const std::string& textName) {
  if (!offered) return;
  // Only a list the door would load goes into a directory: one Load refuses
  // ends the door here as it would there.
  list::RefuseWhatLoadRefuses(reading);
  const std::string bytes = list::ListToSyncterm(reading.records, reading.addresses);
  if (int err = dir.WriteNewFile(kSynctermListName, bytes)) platform::RunError(err, "write", textName);
}

void EraseSynctermList(bool offered, platform::PrivateDir& dir, const std::string& textName) {
  if (!offered) return;
  if (int err = dir.Erase(kSynctermListName); err != 0 && err != platform::dos_error::kFileNotFound)
    platform::RunError(err, "erase", textName);
}

}  // namespace dialdex::door
