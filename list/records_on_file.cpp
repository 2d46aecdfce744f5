#include "list/records_on_file.h"

#include "list/bbs_list.h"
#include "platform/pc/dos_file.h"

namespace dialdex::list {

std::vector<BbsRecord> RecordsOnFile(const std::string& dataDir) {
  std::int64_t size = 0;
  if (!platform::FindFirstFile(ListFileName(dataDir), &size)) return {};
  BbsList list;
  Load(list, dataDir);
  return list.entries;
}

}  // namespace dialdex::list
