#pragma once
// One character of UTF-8 text, read only when it is well formed: what the
// programs keep of a file's or a caller's UTF-8 and what they show as bytes.
#include <cstddef>
#include <string_view>

namespace dialdex::platform {

// The length (1 to 4) of the well-formed character at text[at], its code
// point in *cp; 0 when there is none there: a stray or cut byte, an overlong
// form, a surrogate, a value past U+10FFFF, or `at` past the end.
std::size_t Utf8CharAt(std::string_view text, std::size_t at, char32_t* cp);

}  // namespace dialdex::platform
