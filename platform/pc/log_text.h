#pragma once
// Text from callers and files as it goes into the sysop log and into every
// program's diagnostics: always one line and never a terminal sequence,
// whatever it holds.
#include <string>
#include <string_view>

namespace dialdex::platform {

// Bytes (CP437 records, side-file lines, banners): control bytes below 32
// and DEL become caret notation (ESC is "^[", a line feed "^J", DEL "^?");
// the 8-bit controls 80h-9Fh, which a terminal takes as ESC and a letter
// (9Bh is CSI), become "\x9B". A caret, and a backslash before an "x", are
// doubled so that neither notation can be faked. Other bytes are kept.
std::string VisibleText(std::string_view text);

// The same for UTF-8 text (file names, imported texts, exported glyphs):
// well-formed characters are kept, the C1 controls U+0080-U+009F and every
// byte that is not part of a well-formed character show as "\xNN" per byte,
// so the result is well-formed UTF-8 with no control in it.
std::string VisibleUtf8(std::string_view text);

}  // namespace dialdex::platform
