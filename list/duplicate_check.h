#pragma once
// The rule that keeps one board from being listed twice: a new entry may not
// share any unique field of the table (its name, its phone number) with an
// entry on file. Texts compare as stored (upper-cased by the form), byte for
// byte; names in their normal form (NormalName), so blanks cannot make a
// second board of one.
#include <cstddef>
#include <optional>
#include <vector>

#include "list/bbs_record.h"
#include "list/record_fields.h"

namespace dialdex::list {

// The first unique field the two share, in table order.
std::optional<Field> CompareForDuplicate(const BbsRecord& onFile, const BbsRecord& candidate);

// The first of records[0..upTo) the candidate duplicates, as an entry number
// from 1; 0 when there is none. `shared`, when given, receives what matched.
int FindDuplicate(const std::vector<BbsRecord>& records, std::size_t upTo, const BbsRecord& candidate,
                  std::optional<Field>* shared = nullptr);

// Edit: the first entry of `records` other than entry `self` (from 1) that
// `after` shares a unique field with, among the fields the edit changed from
// `before`, as an entry number from 1; 0 when there is none. A field left as
// it was is not held against the entry, so an entry that shared it already
// (a list made elsewhere) can still be edited.
int FindEditDuplicate(const std::vector<BbsRecord>& records, int self, const BbsRecord& before,
                      const BbsRecord& after, std::optional<Field>* shared = nullptr);

}  // namespace dialdex::list
