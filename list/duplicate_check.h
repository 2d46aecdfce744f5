#pragma once
// The rule that keeps one board from being listed twice: a new entry may not
// share its name or its phone number with an entry on file. Texts compare as
// stored (upper-cased by the form), byte for byte.
#include <cstddef>
#include <vector>

#include "list/bbs_record.h"

namespace dialdex::list {

enum class DuplicateOf { kNone, kName, kPhone };

DuplicateOf CompareForDuplicate(const BbsRecord& onFile, const BbsRecord& candidate);

// The first of records[0..upTo) the candidate duplicates, as an entry number
// from 1; 0 when there is none. `kind` receives what matched.
int FindDuplicate(const std::vector<BbsRecord>& records, std::size_t upTo, const BbsRecord& candidate,
                  DuplicateOf* kind = nullptr);

}  // namespace dialdex::list
