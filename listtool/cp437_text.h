#pragma once
// Texts between the list file's code page 437 and the UTF-8 of the exported
// files.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dialdex::listtool {

// Every byte as its CP437 glyph.
std::string Cp437ToUtf8(std::string_view cp437);

// Offset of the first byte that does not belong to well-formed UTF-8, if any.
std::optional<std::size_t> FirstBadUtf8(std::string_view text);

struct Cp437Conversion {
  std::string cp437;
  std::optional<char32_t> unmappable;  // the first character CP437 cannot hold
};

// UTF-8 (well formed) to CP437. Only printable glyphs map: line breaks, tabs
// and other control characters are characters CP437 text cannot hold.
Cp437Conversion Utf8ToCp437(std::string_view utf8);

// "U+00E9" and the like.
std::string CodePointName(char32_t codePoint);

}  // namespace dialdex::listtool
