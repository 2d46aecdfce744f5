#pragma once
// The one form a board's name takes on the list. Names that differ only in
// blanks (one at either end, two between words, a no-break space for a blank)
// read the same to a caller, so they are one board: the duplicate check
// compares this form, and every writer stores it.
#include <string>
#include <string_view>

namespace dialdex::list {

// CP437 text with every no-break space (0xFF) taken as a blank, blanks at
// either end removed and each run of blanks between words made one.
std::string CollapseBlanks(std::string_view cp437);

// CollapseBlanks, cut to the name field's capacity (a blank the cut leaves
// at the end goes too).
std::string NormalName(std::string_view cp437);

}  // namespace dialdex::list
