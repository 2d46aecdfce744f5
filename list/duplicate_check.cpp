/*
 * Finds entries that share a unique field with a new or edited one, going by the field table, so a
 * field marked unique there is checked here without further code. Entry numbers start at 1, which
 * leaves 0 free to mean none.
 */
#include "list/duplicate_check.h"

#include "list/entry_name.h"

namespace dialdex::list {
namespace {

bool SameText(const RecordField& field, const BbsRecord& a, const BbsRecord& b) {
  if (field.id == Field::kName) return NormalName(field.get(a)) == NormalName(field.get(b));
  return field.get(a) == field.get(b);
}

}  // namespace

std::optional<Field> CompareForDuplicate(const BbsRecord& onFile, const BbsRecord& candidate) {
  for (const RecordField& field : RecordFields())
    if (field.comparison == Comparison::kUnique && SameText(field, onFile, candidate)) return field.id;
  return std::nullopt;
}

int FindDuplicate(const std::vector<BbsRecord>& records, std::size_t upTo, const BbsRecord& candidate,
                  std::optional<Field>* shared) {
  if (upTo > records.size()) upTo = records.size();
  for (std::size_t i = 0; i < upTo; ++i) {
    if (const std::optional<Field> found = CompareForDuplicate(records[i], candidate)) {
      if (shared != nullptr) *shared = found;
      return static_cast<int>(i + 1);
    }
  }
  if (shared != nullptr) shared->reset();
  return 0;
}

int FindEditDuplicate(const std::vector<BbsRecord>& records, int self, const BbsRecord& before,
                      const BbsRecord& after, std::optional<Field>* shared) {
  if (shared != nullptr) shared->reset();
  for (const RecordField& field : RecordFields()) {
    // Changed is judged by SameText too, so an edit that only adds blanks to the name does not
    // count as one. With the fields in the outer loop, a clash on an earlier field at entry 9 is
    // answered before one on a later field at entry 2.
    if (field.comparison != Comparison::kUnique || SameText(field, before, after)) continue;
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (static_cast<int>(i + 1) == self || !SameText(field, records[i], after)) continue;
      if (shared != nullptr) *shared = field.id;
      return static_cast<int>(i + 1);
    }
  }
  return 0;
}

}  // namespace dialdex::list
