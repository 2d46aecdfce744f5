/*
 * Brings a name to one form by collapsing its blanks and then cutting it to the field's capacity.
 */
#include "list/entry_name.h"

#include "list/bbs_record.h"

namespace dialdex::list {
namespace {

constexpr char kNoBreakSpace = '\xFF';

bool Blank(char c) { return c == ' ' || c == kNoBreakSpace; }

}  // namespace

std::string CollapseBlanks(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  bool blankBefore = false;
  for (char c : cp437) {
    if (Blank(c)) {
      // The blank is only remembered here and written before the next character, so "  A  B "
      // gives "A B": leading and trailing blanks never reach the output.
      blankBefore = !out.empty();
      continue;
    }
    if (blankBefore) out += ' ';
    blankBefore = false;
    out += c;
  }
  return out;
}

std::string NormalName(std::string_view cp437) {
  std::string out = CollapseBlanks(cp437);
  constexpr std::size_t kCapacity = decltype(BbsRecord::name)::kCapacity;
  if (out.size() > kCapacity) out.resize(kCapacity);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace dialdex::list
