/*
 * Reads the BBS list from the data directory; without a list file it answers no records and never
 * calls Load.
 */
#include "listtool/records_on_file.h"

#include "list/bbs_list.h"
#include "platform/pc/dos_file.h"

namespace dialdex::listtool {

std::vector<list::BbsRecord> RecordsOnFile(const std::string& dataDir) {
  std::int64_t size = 0;
  if (!platform::FindFirstFile(list::ListFileName(dataDir), &size)) return {};
  list::BbsList list;
  list::Load(list, dataDir);
  return list.entries;
}

}  // namespace dialdex::listtool
