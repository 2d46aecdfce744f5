/*
 * Splits pattern and name the same way, then accepts the name only when both stem and extension
 * match.
 */
#include "platform/pc/dos_wildcard.h"

#include <cstddef>

#include "platform/pc/ascii_case.h"

namespace dialdex::platform {
namespace {

// Returns at the first '*', so nothing after it is compared: "A*B" accepts "AXC".
bool MatchPart(std::string_view pattern, std::string_view text) {
  std::size_t t = 0;
  for (std::size_t p = 0; p < pattern.size(); ++p) {
    char pc = pattern[p];
    if (pc == '*') return true;
    if (pc == '?') {
      if (t < text.size()) ++t;
      continue;
    }
    if (t >= text.size() || UpperCase(pc) != UpperCase(text[t]))
      return false;
    ++t;
  }
  return t == text.size();
}

void SplitExtension(std::string_view name, std::string_view* stem, std::string_view* ext) {
  std::size_t dot = name.rfind('.');
  // A leading dot starts no extension: ".cfg" is all stem.
  if (dot == std::string_view::npos || dot == 0) {
    *stem = name;
    *ext = {};
  } else {
    *stem = name.substr(0, dot);
    *ext = name.substr(dot + 1);
  }
}

}  // namespace

bool DosMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") return true;  // every name, with or without an extension
  std::string_view ps, pe, ns, ne;
  SplitExtension(pattern, &ps, &pe);
  SplitExtension(name, &ns, &ne);
  // An empty pattern extension matches only an empty one, so "*" rejects "A.TXT".
  return MatchPart(ps, ns) && MatchPart(pe, ne);
}

bool HasWildcards(std::string_view s) { return s.find_first_of("?*") != std::string_view::npos; }

}  // namespace dialdex::platform
