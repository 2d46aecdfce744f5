#include "listtool/records_on_file.h"

#include "door/bbs_list.h"
#include "platform/pc/dos_file.h"

namespace dialdex::listtool {

std::vector<door::BbsRecord> RecordsOnFile(const std::string& dataDir) {
  std::int64_t size = 0;
  if (!platform::FindFirstFile(door::ListFileName(dataDir), &size)) return {};
  door::BbsList list;
  door::Load(list, dataDir);
  list.entries.resize(static_cast<std::size_t>(list.count));
  return list.entries;
}

}  // namespace dialdex::listtool
