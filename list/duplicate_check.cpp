#include "list/duplicate_check.h"

namespace dialdex::list {

DuplicateOf CompareForDuplicate(const BbsRecord& onFile, const BbsRecord& candidate) {
  if (onFile.name == candidate.name) return DuplicateOf::kName;
  if (onFile.phone == candidate.phone) return DuplicateOf::kPhone;
  return DuplicateOf::kNone;
}

int FindDuplicate(const std::vector<BbsRecord>& records, std::size_t upTo, const BbsRecord& candidate,
                  DuplicateOf* kind) {
  if (upTo > records.size()) upTo = records.size();
  for (std::size_t i = 0; i < upTo; ++i) {
    const DuplicateOf found = CompareForDuplicate(records[i], candidate);
    if (found != DuplicateOf::kNone) {
      if (kind != nullptr) *kind = found;
      return static_cast<int>(i + 1);
    }
  }
  if (kind != nullptr) *kind = DuplicateOf::kNone;
  return 0;
}

}  // namespace dialdex::list
